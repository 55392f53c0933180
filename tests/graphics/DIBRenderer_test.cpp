// The renderer on a TDIB: created on first use, it follows the surface's pixels, clip
// rectangle and origin.
#include "graphics/vector/DIBRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace vb::vec
