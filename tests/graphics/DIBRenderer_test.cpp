// The renderer on a TDIB: created on first use, it follows the surface's pixels, clip
// rectangle and origin.
#include "graphics/vector/DIBRenderer.h"
#include "graphics/vector/DIBVectorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vb::vec {
namespace {

uint32_t At(TDIB& d, int x, int y) {
  return reinterpret_cast<const uint32_t*>(d.PixelBase() + static_cast<ptrdiff_t>(y) * d.Stride())[x];
}

TEST(DIBRenderer, FollowsPixelsClipAndOrigin) {
  InstallVectorRenderer();
  TDIB d(24, 16, 32);
  std::fill(d.PixelBase(), d.PixelBase() + 16 * d.Stride(), 0);  // new pixels are not cleared
  TAggRenderer* r = VectorRenderer(d);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(VectorRenderer(d), r);  // one per surface
  r->FillColour(0xFF0000FF);
  r->NoLine();
  r->Rectangle(1, 1, 3, 3);
  EXPECT_EQ(At(d, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(At(d, 3, 3), 0u);
  // The origin moves the drawing; the clip rectangle (drawing coordinates) limits it.
  d.MoveOrigin(10, 4, 1);
  d.SetClipRect({0, 0, 4, 4}, 1);
  r->Rectangle(-5, -5, 100, 100);
  EXPECT_EQ(At(d, 10, 4), 0xFFFF0000u);
  EXPECT_EQ(At(d, 13, 7), 0xFFFF0000u);
  EXPECT_EQ(At(d, 14, 7), 0u);
  EXPECT_EQ(At(d, 9, 4), 0u);
  EXPECT_EQ(At(d, 10, 3), 0u);
  // A new format gives the renderer the new pixels and the whole surface as clip.
  d.SetFormat(8, 8, 32);
  r = VectorRenderer(d);
  r->Rectangle(-100, -100, 100, 100);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(d, x, y), 0xFFFF0000u) << x << "," << y;
  // Other depths are not drawn on.
  TDIB g(8, 8, 24);
  const std::vector<uint8_t> before(g.PixelBase(), g.PixelBase() + 8 * g.Stride());
  TAggRenderer* r24 = VectorRenderer(g);
  ASSERT_NE(r24, nullptr);
  r24->FillColour(0xFFFFFFFF);
  r24->Rectangle(0, 0, 8, 8);
  EXPECT_EQ(std::vector<uint8_t>(g.PixelBase(), g.PixelBase() + 8 * g.Stride()), before);
}

TEST(DIBRenderer, ScaleAboutKeepsThePointAndAddsTheOffset) {
  InstallVectorRenderer();
  TDIB d(32, 32, 32);
  std::fill(d.PixelBase(), d.PixelBase() + 32 * d.Stride(), 0);
  d.MoveOrigin(4, 2, 1);
  TAggRenderer* r = VectorRenderer(d);
  ASSERT_NE(r, nullptr);
  r->FillColour(0xFF0000FF);
  r->NoLine();
  // Twice the size about (10, 10): (8, 8)-(10, 10) becomes (6, 6)-(10, 10), then one pixel to
  // the right; in pixels, with the origin, (11, 8)-(15, 12).
  ASSERT_TRUE(ScaleAbout(d, 10, 10, 2, 2, 1, 0));
  r->Rectangle(8, 8, 10, 10);
  struct Case {
    int x, y;
    uint32_t pixel;
  };
  const Case cases[] = {{11, 8, 0xFFFF0000u}, {14, 11, 0xFFFF0000u}, {10, 8, 0u},
                        {15, 11, 0u},         {11, 7, 0u},           {11, 12, 0u}};
  for (const Case& c : cases) EXPECT_EQ(At(d, c.x, c.y), c.pixel) << c.x << "," << c.y;
  // The origin reset undoes it.
  d.MoveOrigin(0, 0, 1);
  r->Rectangle(0, 0, 1, 1);
  EXPECT_EQ(At(d, 4, 2), 0xFFFF0000u);
  EXPECT_EQ(At(d, 5, 2), 0u);
}

TEST(DIBRenderer, RingIsADiscInTheFillPaintInsideARimInTheLinePaint) {
  InstallVectorRenderer();
  TDIB d(40, 40, 32);
  std::fill(d.PixelBase(), d.PixelBase() + 40 * d.Stride(), 0);
  d.MoveOrigin(3, 5, 1);
  TAggRenderer* r = VectorRenderer(d);
  ASSERT_NE(r, nullptr);
  r->FillColour(0xFFFF0000);  // blue
  r->LineColour(0xFF0000FF);  // red
  ASSERT_TRUE(DrawRing(d, 15.5, 12.5, 6, 4));
  // Pixel (x, y) has its centre at distance |(x + 0.5, y + 0.5) - (18.5, 17.5)| from the centre.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const double dist = std::hypot(x + 0.5 - 18.5, y + 0.5 - 17.5);
      const uint32_t p = At(d, x, y);
      if (dist < 5) {
        ASSERT_EQ(p, 0xFF0000FFu) << "disc at " << x << "," << y;
      } else if (dist > 7 && dist < 9) {
        ASSERT_EQ(p, 0xFFFF0000u) << "rim at " << x << "," << y;
      } else if (dist > 11) {
        ASSERT_EQ(p, 0u) << "outside at " << x << "," << y;
      } else if (dist >= 6 && dist <= 7) {
        // Where the disc's edge fades the rim is already whole: opaque, no background between.
        ASSERT_EQ(p >> 24, 0xFFu) << "seam at " << x << "," << y;
      }
    }
  // Without a renderer nothing is drawn and the helpers say so.
  TDIB::SetRendererFactory(nullptr);
  TDIB none(8, 8, 32);
  std::fill(none.PixelBase(), none.PixelBase() + 8 * none.Stride(), 0);
  EXPECT_FALSE(DrawRing(none, 4, 4, 2, 1));
  EXPECT_FALSE(ScaleAbout(none, 4, 4, 2, 2));
  EXPECT_EQ(At(none, 4, 4), 0u);
  InstallVectorRenderer();
}

}  // namespace
}  // namespace vb::vec
