// The classic borders on a real device context: the surface's own, through a toolkit
// canvas, give the colours of the surface painter (the system writes no alpha).

#include <windows.h>

#include <gtest/gtest.h>

#include "graphics/ClassicFrames.h"
#include "toolkit/Canvas.h"

namespace vb {
namespace {

TEST(ClassicBorderDC, DrawsTheSurfacePaintersColoursWithoutAlpha) {
  const TBevelColors colors = MakeBevelColors(0x00A08060);
  for (int i = 0; i < kQuickBorderStyleCount; ++i) {
    const auto style = TQuickBorderStyle(i);
    SCOPED_TRACE(testing::Message() << "border style " << i);
    TDIB bySurface(10, 8, 32);
    // The fill's top byte is 0x5A, so a pixel the border leaves alone can be told from one GDI
    // wrote with a zero top byte.
    bySurface.FillRect(bySurface.BoundsRect(), 0x5A3C2D1E);
    // On a 10 x 8 surface this rectangle leaves a one-pixel margin on every side, where stray
    // drawing would show.
    DrawClassicBorder(style, bySurface, {1, 1, 9, 7}, colors);

    TDIB byDC(10, 8, 32);
    byDC.FillRect(byDC.BoundsRect(), 0x5A3C2D1E);
    TCanvas canvas;
    {
      const TCanvasBinding binding(canvas, byDC.CanvasDC());
      ASSERT_TRUE(canvas.HandleAllocated());
      DrawClassicBorderDC(style, canvas, {1, 1, 9, 7}, colors);
      // GDI may batch drawing calls; without the flush the pixel reads below could run before the
      // border lands.
      GdiFlush();
    }
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        const uint32_t want = bySurface.ReadPixel(x, y);
        const uint32_t got = byDC.ReadPixel(x, y);
        // Untouched pixels must match in all 32 bits; for drawn ones the expected top byte is
        // cleared, so 0xFF102030 becomes 0x00102030.
        if (want == 0x5A3C2D1Eu)
          EXPECT_EQ(got, want) << x << ", " << y;
        else
          EXPECT_EQ(got, want & 0xFFFFFF) << x << ", " << y;
      }
  }
}

TEST(ClassicBorderDC, KeepsToTheContextsClip) {
  const TBevelColors colors = MakeBevelColors(0x00A08060);
  TDIB s(10, 8, 32);
  s.FillRect(s.BoundsRect(), 0x5A3C2D1E);
  HDC dc = static_cast<HDC>(s.CanvasDC());
  const int saved = SaveDC(dc);
  // The right edge is exclusive: columns 0 to 4 stay drawable, 5 to 9 do not.
  IntersectClipRect(dc, 0, 0, 5, 8);
  TCanvas canvas;
  {
    const TCanvasBinding binding(canvas, dc);
    DrawClassicBorderDC(bsBlack, canvas, {0, 0, 10, 8}, colors);
    GdiFlush();
  }
  RestoreDC(dc, saved);
  EXPECT_EQ(s.ReadPixel(0, 0), 0u);
  EXPECT_EQ(s.ReadPixel(4, 7), 0u);
  EXPECT_EQ(s.ReadPixel(9, 0), 0x5A3C2D1Eu);
  EXPECT_EQ(s.ReadPixel(9, 4), 0x5A3C2D1Eu);
}

}  // namespace
}  // namespace vb
