// The frame renderer: corner geometry, content rectangles, the colour rules of the set-up,
// exact pixels where the numbers are known, and the contact sheet of every vector style
// against its golden.
#include "graphics/FrameRenderer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "graphics/vector/DIBRenderer.h"
#include "graphics/vector/PremulPixel.h"
#include "tests/support/Golden.h"
#include "tools/framesheet/FrameSheet.h"

namespace vb {
namespace {

constexpr float kEps = 1.0f / 65536.0f;

// A 32-bit surface cleared to `fill` (new pixels are not cleared).
struct TSurface : TDIB {
  TSurface(int w, int h, uint32_t fill = 0) : TDIB(w, h, 32) { FillRect(BoundsRect(), fill, 256); }
};

class FrameRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vec::InstallVectorRenderer();
    M192.SetPPI(192, 192);
  }
  TFrameParams Params(TFrameRect r, uint8_t style, TQuickBorderStyleEx border, uint8_t corner = BC_Square,
                      const TDispMetrics* m = nullptr) const {
    TFrameParams p(m ? *m : M96);
    p.Rect = r;
    p.Style = style;
    p.BorderEx = border;
    p.SetAllCorners(corner);
    return p;
  }
  TDispMetrics M96, M192;
};

uint32_t SwapRB(uint32_t c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF); }

std::vector<uint32_t> Pixels(const TDIB& d) {
  std::vector<uint32_t> v;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) v.push_back(d.ReadPixel(x, y));
  return v;
}

// ---------------------------------------------------------------- corners

struct TCornerCase {
  uint8_t Corner;
  int Ppi;
  float RadiusX, RadiusY, Curvature;
  uint8_t Kind;
};

TEST_F(FrameRendererTest, CornerStylesResolveToTheirRadiiKindsAndCurvatures) {
  // A 100 x 20 rectangle: a = 50, d = 10, m = 10.
  const TCornerCase cases[] = {
      {BC_Square, 96, 0, 0, 1, 0},
      {BC_Rounded_Light, 96, 1.0f / 3.0f, 1.0f / 3.0f, 1, 1},
      {BC_Rounded_Medium, 96, 3.5f, 3.5f, 1, 1},
      {BC_Rounded_Medium, 192, 7, 7, 1, 1},
      {BC_Rounded_Full, 96, 10, 10, 1, 1},
      {BC_Rounded_Full_V, 96, 50, 50, 1, 1},
      {BC_Balloon_Full, 96, 50, 10, 0.5f, 1},
      {BC_CRT, 96, 50, 10, 0, 1},
      {BC_Pad_Soft, 96, 9, 9, 0.92f, 12},
      {BC_Pad_Full, 192, 8, 8, 0.76f, 13},
      {BC_Pad_Cut, 96, 4, 4, 1.0f / 3.0f, 12},
      {BC_Bulge_H, 192, 8, 10, 2.0f / 3.0f, 1},
      {BC_Drop_H, 96, 20.0f / 3.0f, 10, 1, 1},
      {BC_Bean_Alt_H, 96, 10, 10, 0.15f, 1},
      {BC_Cushion_Medium_H, 96, 5, 10, 0.1f, 1},
      {BC_Arrow_In_H, 96, -3.85f, 10, 0.45f, 4},  // nearest(-3.709) + 0.15
      {BC_Arrow_Out_H, 96, 8, 10, 0.225f, 2},     // nearest(8.24)
      {BC_Arrow_Out_V, 96, 50, 41, 0.225f, 3},    // nearest(41.21)
      {BC_Skew_H, 96, float(0.6590990320875273 * 20), 20, 0.3f, 8},
      {BC_AltSkew_V, 96, 100, float(0.7121320427833697 * 100), 0.3f, 11},
      {BC_SharpSkew_H, 96, 10, 20, 1, 0},
      {BC_SharpSkew_V, 96, 100, 50, 1, 0},
      {38, 96, 0, 0, 1, 0},   // past the last member: square
      {200, 96, 0, 0, 1, 0},  // and so is anything else
  };
  for (const TCornerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "corner " << int(c.Corner) << " at " << c.Ppi);
    const TCornerShape s =
        ComputeCorners(Params({0, 0, 100, 20}, FS_Sober, 0, c.Corner, c.Ppi == 192 ? &M192 : &M96));
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(s.RadiusX[size_t(i)], c.RadiusX);
      EXPECT_FLOAT_EQ(s.RadiusY[size_t(i)], c.RadiusY);
      EXPECT_FLOAT_EQ(s.Curvature[size_t(i)], c.Curvature);
      EXPECT_EQ(s.Kind[size_t(i)], c.Kind);
    }
  }
}

TEST_F(FrameRendererTest, FullRoundedCornersMakeACapsuleWhoseContentMovesInByAQuarterRadius) {
  TFrameParams p = Params({0, 0, 100, 20}, FS_Sober, 0, BC_Rounded_Full);
  const TCornerShape s = ComputeCorners(p);
  EXPECT_EQ(s.Rect, p.Rect);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.RadiusX[size_t(i)], 10.0f);
    EXPECT_EQ(s.RadiusY[size_t(i)], 10.0f);
  }
  TSurface d(100, 20);
  ASSERT_TRUE(BuildFramePath(p, d));
  // A capsule: the straight middle and the round ends are inside, the corners are not.
  EXPECT_TRUE(FrameHitTest(p, d, 50, 1));
  EXPECT_TRUE(FrameHitTest(p, d, 2, 10));
  EXPECT_FALSE(FrameHitTest(p, d, 1, 1));
  EXPECT_FALSE(FrameHitTest(p, d, 98, 18));
  FrameContentRect(p);
  EXPECT_EQ(p.Rect, (TFrameRect{2.5f + kEps, 2.5f + kEps, 97.5f - kEps, 17.5f - kEps}));
}

TEST_F(FrameRendererTest, ArrowInCornersNotchTheLeftEdgeWhileTheirPointsStayOnTheFrame) {
  TFrameParams p = Params({10, 0, 110, 20}, FS_Sober, 0);
  p.Corners = {BC_Arrow_In_H, BC_Square, BC_Square, BC_Arrow_In_H};
  const TCornerShape s = ComputeCorners(p);
  EXPECT_FLOAT_EQ(s.Rect.Left, 13.85f);  // moved right by |RadiusX|
  EXPECT_EQ(s.Rect.Right, 110.0f);
  EXPECT_FLOAT_EQ(s.Rect.Left + s.RadiusX[fcTopLeft], 10.0f);  // the corner points
  EXPECT_FLOAT_EQ(s.Rect.Left + s.RadiusX[fcBottomLeft], 10.0f);
  TSurface d(120, 20);
  EXPECT_TRUE(FrameHitTest(p, d, 11, 0));    // beside the top corner point
  EXPECT_FALSE(FrameHitTest(p, d, 12, 10));  // in the notch at mid-height
  EXPECT_TRUE(FrameHitTest(p, d, 15, 10));
  EXPECT_TRUE(FrameHitTest(p, d, 11, 19));
  // The content keeps clear of the notch: nearest(0.371 d) = 4.
  FrameContentRect(p);
  EXPECT_FLOAT_EQ(p.Rect.Left, 14.0f + kEps);
  EXPECT_FLOAT_EQ(p.Rect.Right, 110.0f - kEps);
}

TEST_F(FrameRendererTest, ContentInsetsFollowEachCornersStyle) {
  struct TCase {
    std::array<uint8_t, 4> Corners;
    TFrameRect Content;  // before the 2^-16 on each side
  } cases[] = {
      {{BC_Square, BC_Square, BC_Square, BC_Square}, {0, 0, 100, 20}},
      {{BC_Rounded_Full_MoreRoom, BC_Square, BC_Square, BC_Square}, {1, 1, 100, 20}},
      {{BC_Square, BC_Rounded_Full_H, BC_Arrow_Out_H, BC_Square}, {0, 0, 97.5f, 20}},
      {{BC_Arrow_Out_V, BC_Square, BC_Square, BC_Square}, {0, 50.0f / 3.0f, 100, 20}},
      {{BC_Square, BC_Square, BC_Drop_V, BC_Square}, {0, 0, 100, 20 - 20.0f / 3.0f / 4.0f}},
      {{BC_Drop_In_H, BC_Square, BC_Square, BC_Square}, {20.0f / 3.0f, 0, 100, 20}},
      {{BC_Square, BC_Skew_H, BC_Square, BC_Skew_H}, {6, 0, 94, 20}},
      {{BC_Skew_V, BC_Square, BC_Square, BC_Square}, {0, 30, 100, 20}},  // inverted, still handed back
      {{BC_Arrow_In_V, BC_Square, BC_Square, BC_Square}, {0, 19, 100, 20}},
  };
  for (const TCase& c : cases) {
    TFrameParams p = Params({0, 0, 100, 20}, FS_Sober, 0);
    p.Corners = c.Corners;
    FrameContentRect(p);
    EXPECT_FLOAT_EQ(p.Rect.Left, c.Content.Left + kEps);
    EXPECT_FLOAT_EQ(p.Rect.Top, c.Content.Top + kEps);
    EXPECT_FLOAT_EQ(p.Rect.Right, c.Content.Right - kEps);
    EXPECT_FLOAT_EQ(p.Rect.Bottom, c.Content.Bottom - kEps);
  }
}

TEST_F(FrameRendererTest, EdgeSpansLeaveOutTheCornersExceptBeansAndTrimArrows) {
  TFrameParams p = Params({0, 0, 100, 20}, FS_Sober, 0, BC_Rounded_Full);
  EXPECT_EQ(FrameEdgeSpan(p, 1).From, 10.0f);
  EXPECT_EQ(FrameEdgeSpan(p, 1).To, 10.0f);
  EXPECT_EQ(FrameEdgeSpan(p, 0).From, 10.0f);
  EXPECT_EQ(FrameEdgeSpan(p, 0).To, 90.0f);
  p.Corners = {BC_Square, BC_Square, BC_Arrow_Out_H, BC_Bean};
  EXPECT_EQ(FrameEdgeSpan(p, 2).From, 0.0f);
  EXPECT_FLOAT_EQ(FrameEdgeSpan(p, 2).To, 100 - 0.85f * 8);
  EXPECT_EQ(FrameEdgeSpan(p, 1).To, 20 - 0.85f * 10);
}

// ---------------------------------------------------------------- set-up and colours

TEST_F(FrameRendererTest, SquareSoberWithoutBorderFillsThePathInsetByTheLineWidth) {
  for (const TDispMetrics* m : {&M96, &M192}) {
    const float lw = float(m->LineWidth());
    SCOPED_TRACE(lw);
    TFrameParams p = Params({0, 0, 40, 16}, FS_Sober, 0, BC_Square, m);
    p.Color = 0x808080;
    const TFrameSetup s = FrameSetup(p);
    EXPECT_EQ(s.S, lw);
    EXPECT_EQ(s.Gap, 0);
    EXPECT_FALSE(s.HasBorder);
    TSurface d(40, 16);
    DrawFrame(p, d);
    EXPECT_EQ(p.Rect, (TFrameRect{2 * lw + kEps, 2 * lw + kEps, 40 - 2 * lw - kEps, 16 - 2 * lw - kEps}));
    // The path the frame leaves behind is the rectangle inset by lw.
    vec::TAggRenderer* r = vec::VectorRenderer(d);
    EXPECT_TRUE(r->Contains(lw + 0.01, 8));
    EXPECT_FALSE(r->Contains(lw - 0.01, 8));
    EXPECT_TRUE(r->Contains(20, 16 - lw - 0.01));
    EXPECT_FALSE(r->Contains(20, 16 - lw + 0.01));
  }
  // At 96: F(0x808080) = 1.925, so the band runs J = 18.4 F -> M = -6 F (+35 -> -12) from
  // the top row to the bottom row, and the body +8 -> -27 ((I +- 9) F, I = -5), curve 0.1,
  // along the gradient from y = 0.5 to 15.5.
  TFrameParams p = Params({0, 0, 40, 16}, FS_Sober, 0);
  p.Color = 0x808080;
  TSurface d(40, 16);
  DrawFrame(p, d);
  EXPECT_EQ(d.ReadPixel(20, 0), 0xFFA3A3A3u);
  EXPECT_EQ(d.ReadPixel(20, 15), 0xFF747474u);
  int16_t ramp[256 * 4];
  TDIB::FillRampShade(ramp, 0xFF808080u, 8, -27, 0.1f, 0);
  for (const int y : {2, 7, 13}) {
    const int i = int(double(y) / 15.0 * 255 + 0.5);
    const uint32_t v = uint32_t(std::clamp((ramp[4 * i] + 64) >> 7, 0, 255));
    EXPECT_EQ(d.ReadPixel(20, y), 0xFF000000u | v * 0x010101u) << "row " << y;
  }
}

struct TContrastCase {
  uint32_t Color, BackColor;
  TQuickBorderStyleEx Border;
  uint32_t Expected;  // toolkit form with alpha
};

TEST_F(FrameRendererTest, BorderContrastRule) {
  // Sober, released, K = L = 60. Against 0xE0E0E0 (V = 224 x 16384) a grey body 0x808080
  // has c2 = C + nearest(-6 F) = 116 grey: X = 256 V - 196 x 116 x 16384 = 567017472, so
  // the opaque border is 224 - (X >> 22 = 135) = 89 and the black one has alpha X / V = 154.
  const TContrastCase cases[] = {
      {0x000000, 0xE0E0E0, bsxSingle, 0xFF000000},  // X = 256 V: opaque black
      {0x808080, 0x000000, bsxSingle, 0x00000000},  // V = 0: alpha 0
      {0x808080, 0xE0E0E0, bsxSingle, 0x9A000000},
      {0x808080, 0xE0E0E0, bsxSingle | bsxOpaque, 0xFF595959},
      {0x000000, 0xE0E0E0, bsxSingle | bsxOpaque, 0xFF000000},  // 224 - 224
  };
  for (const TContrastCase& c : cases) {
    TFrameParams p = Params({0, 0, 40, 16}, FS_Sober, c.Border);
    p.Color = c.Color;
    p.BackColor = c.BackColor;
    const TFrameSetup s = FrameSetup(p);
    EXPECT_TRUE(s.HasBorder);
    EXPECT_EQ(s.BorderColor, c.Expected) << std::hex << c.Color << " on " << c.BackColor;
    EXPECT_EQ(s.Gap, 1);
    EXPECT_EQ(s.N, 1.0);
  }
  // In pixels: the outermost row is the border's alone.
  for (const uint32_t back : {0xE0E0E0u, 0x000000u}) {
    TFrameParams p = Params({0, 0, 40, 16}, FS_Sober, bsxSingle);
    p.BackColor = back;
    TSurface d(40, 16, 0xFF336699);
    DrawFrame(p, d);
    EXPECT_EQ(d.ReadPixel(20, 0), back ? 0xFF000000u : 0xFF336699u);
    EXPECT_EQ(d.ReadPixel(0, 8), back ? 0xFF000000u : 0xFF336699u);
  }
}

TEST_F(FrameRendererTest, DoubleBorderCastsAShadowOnlyWhenReleased) {
  TFrameParams p = Params({0, 0, 40, 16}, FS_Sober, bsxDouble | bsxOpaque);
  p.Color = 0x808080;
  p.BackColor = 0xE0E0E0;
  const TFrameSetup released = FrameSetup(p);
  EXPECT_EQ(released.V, 0.25);
  EXPECT_EQ(released.N, 1.75);
  EXPECT_EQ(released.Gap, 2);
  TSurface up(40, 16);
  TFrameParams q = p;
  DrawFrame(q, up);
  // The shadow ring reaches the frame's bottom row, at three eighths of the border's alpha;
  // the border itself ends a line width above.
  const uint32_t border = SwapRB(released.BorderColor);
  EXPECT_EQ(up.ReadPixel(20, 14), border);
  EXPECT_EQ(up.ReadPixel(20, 15) >> 24, (3u * 255u) / 8u);
  EXPECT_EQ(up.ReadPixel(20, 15), vec::ScalePx(border & 0xFFFFFF, 95) | 95u << 24);

  p.Amount = 1;
  const TFrameSetup pressed = FrameSetup(p);
  EXPECT_EQ(pressed.V, 0.0);
  EXPECT_EQ(pressed.N, 1.0);
  TSurface down(40, 16);
  DrawFrame(p, down);
  EXPECT_EQ(down.ReadPixel(20, 15), 0u);
  EXPECT_EQ(down.ReadPixel(20, 14) >> 24, 255u);
  // FS_SoberCombo keeps its shadow when pressed; bsxDoubleAlt has a deeper one.
  p.Style = FS_SoberCombo;
  p.BorderEx = bsxDoubleAlt | bsxOpaque;
  const TFrameSetup combo = FrameSetup(p);
  EXPECT_FLOAT_EQ(float(combo.V), 0.8f);
  EXPECT_FLOAT_EQ(float(combo.N), 1.2f);
}

TEST_F(FrameRendererTest, SwitchOutlineAtRestDrawsNothingButHandsBackItsContent) {
  TFrameParams p = Params({0, 0, 100, 20}, FS_SoberOutlineSwitch, bsxSingle, BC_Rounded_Full);
  p.Color = 0x2040C0;
  TSurface d(100, 20, 0xFF102030);
  const auto before = Pixels(d);
  DrawFrame(p, d);
  EXPECT_EQ(Pixels(d), before);
  // Inset by lw (98 x 18, m = 9), the content (9 / 4 = 2.25), outset by lw again.
  EXPECT_EQ(p.Rect, (TFrameRect{2.25f + kEps, 2.25f + kEps, 97.75f - kEps, 17.75f - kEps}));
  // Without a border even the rectangle stays as it was.
  p.Rect = {0, 0, 100, 20};
  p.BorderEx = 0;
  p.Amount = 1;
  DrawFrame(p, d);
  EXPECT_EQ(Pixels(d), before);
  EXPECT_EQ(p.Rect, (TFrameRect{0, 0, 100, 20}));
  // Lit, it draws.
  p.BorderEx = bsxSingle;
  DrawFrame(p, d);
  EXPECT_NE(Pixels(d), before);
}

TEST_F(FrameRendererTest, TitleBarNeverHasABorderWhilePadAlwaysHasOne) {
  TSurface plain(40, 16);
  TFrameParams p = Params({0, 0, 40, 16}, FS_TitleBar, 0);
  p.Color = 0x808080;
  p.BackColor = 0xE0E0E0;
  DrawFrame(p, plain);
  for (const TQuickBorderStyleEx border :
       {TQuickBorderStyleEx(bsxSingle), TQuickBorderStyleEx(bsxDouble | bsxOpaque),
        TQuickBorderStyleEx(bsxDoubleOutline), TQuickBorderStyleEx(bsxSingle | bsxBlackFill)}) {
    TFrameParams q = Params({0, 0, 40, 16}, FS_TitleBar, border);
    q.Color = 0x808080;
    q.BackColor = 0xE0E0E0;
    EXPECT_FALSE(FrameSetup(q).HasBorder);
    TSurface d(40, 16);
    DrawFrame(q, d);
    EXPECT_EQ(Pixels(d), Pixels(plain)) << "border " << border;
  }
  // FS_Pad with no border at all: N = nearest(0.8) = 1, and the border colour is C
  // lightened by -nearest(20 F) on all four bytes: F(0x808080) is a hair above 1.925, so
  // 20 F = 38.5000003 gives -39 (0xD8595959).
  TFrameParams pad = Params({0, 0, 40, 16}, FS_Pad, 0);
  pad.Color = 0x808080;
  const TFrameSetup s = FrameSetup(pad);
  EXPECT_TRUE(s.HasBorder);
  EXPECT_EQ(s.BorderColor, 0xD8595959u);
  EXPECT_EQ(s.N, 1.0);
  TSurface d(40, 16);
  DrawFrame(pad, d);
  EXPECT_EQ(d.ReadPixel(20, 0), 0xD84B4B4Bu);  // premultiplied: 89 x 216 / 255
}

TEST_F(FrameRendererTest, StylesOutsideTheVectorRangeDrawLikeSober) {
  TSurface sober(40, 16);
  TFrameParams p = Params({0, 0, 40, 16}, FS_Sober, bsxSingle, BC_Rounded_Medium);
  p.Color = 0x3070B0;
  p.BackColor = 0xE0E0E0;
  TFrameParams q = p;
  DrawFrame(q, sober);
  for (const uint8_t style : {uint8_t(FS_Gol3D), uint8_t(39), uint8_t(255)}) {
    TSurface d(40, 16);
    TFrameParams r = p;
    r.Style = style;
    DrawFrame(r, d);
    EXPECT_EQ(Pixels(d), Pixels(sober)) << int(style);
    EXPECT_EQ(r.Rect, q.Rect);
  }
}

TEST_F(FrameRendererTest, CornersOf255KeepTheCallersPath) {
  TSurface d(40, 16);
  TFrameParams outline = Params({0, 0, 20, 16}, FS_Sober, 0);
  ASSERT_TRUE(BuildFramePath(outline, d));
  TFrameParams p = Params({0, 0, 40, 16}, FS_SoberFlat, 0, kCornersKeepPath);
  p.Color = 0x808080;
  DrawFrame(p, d);
  EXPECT_NE(d.ReadPixel(10, 8), 0u);
  EXPECT_EQ(d.ReadPixel(30, 8), 0u);  // outside the path that was there
}

TEST_F(FrameRendererTest, FramesOnSurfacesWithoutPixelsOrWithNothingInsideStillAnswer) {
  // A 24-bit surface: the renderer has no pixels, so only the geometry comes back.
  TDIB d(40, 16, 24);
  TFrameParams p = Params({0, 0, 40, 16}, FS_Sober, bsxSingle);
  DrawFrame(p, d);
  EXPECT_EQ(p.Rect, (TFrameRect{3 + kEps, 3 + kEps, 37 - kEps, 13 - kEps}));
  // Empty and inverted rectangles are drawn (to nothing) and hand back what they give.
  TSurface e(8, 8);
  for (const TFrameRect r : {TFrameRect{4, 4, 4, 4}, TFrameRect{6, 6, 2, 2}}) {
    for (uint8_t style = FS_Sober; style <= FS_ChannelPulse; ++style) {
      TFrameParams q = Params(r, style, bsxDouble | bsxGradient | bsxOpaque, BC_Pad_Soft);
      q.Amount = 0.5f;
      DrawFrame(q, e);
      const bool empty = !(q.Rect.Left < q.Rect.Right) || !(q.Rect.Top < q.Rect.Bottom);
      EXPECT_TRUE(std::isfinite(q.Rect.Left) && std::isfinite(q.Rect.Bottom) && empty) << int(style);
    }
  }
}

TEST_F(FrameRendererTest, NonFiniteInputDrawsNothingAndKeepsTheRectangle) {
  const float nan = std::nanf(""), inf = INFINITY;
  TSurface d(40, 16, 0xFF336699);
  const auto before = Pixels(d);
  for (int i = 0; i < 3; ++i) {
    TFrameParams p = Params({0, 0, 40, 16}, FS_Pad2Color, bsxDouble | bsxOpaque | bsxGradient, BC_Arrow_In_H);
    if (i == 0) p.Rect.Right = nan;
    if (i == 1) p.Amount = inf;
    if (i == 2) p.Shift = -inf;
    const TFrameRect r = p.Rect;
    DrawFrame(p, d);
    EXPECT_EQ(Pixels(d), before) << i;
    // Bit for bit: NaN compares unequal to itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(p.Rect.Left), std::bit_cast<uint32_t>(r.Left)) << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(p.Rect.Right), std::bit_cast<uint32_t>(r.Right)) << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(p.Rect.Top), std::bit_cast<uint32_t>(r.Top)) << i;
  }
  // The geometry helpers answer without drawing or faulting.
  TFrameParams p = Params({0, 0, nan, 16}, FS_Sober, bsxSingle, BC_Arrow_Out_V);
  (void)ComputeCorners(p);
  (void)FrameEdgeSpan(p, 1);
  EXPECT_FALSE(FrameHitTest(p, d, 5, 5));
  EXPECT_TRUE(DrawArrowGlyph(d, nan, 4, 8, 1, 0, 0, 0xFF000000u, 0));
  EXPECT_EQ(Pixels(d), before);
}

// ---------------------------------------------------------------- glyphs

TEST_F(FrameRendererTest, ArrowGlyphPointsDownFourHighAndEightWide) {
  TSurface d(24, 24);
  ASSERT_TRUE(
      DrawArrowGlyph(d, 10, 10, 8, 1, 0, float(1.5 * 3.14159265358979323846), 0xFF000000u, agFreeSize));
  // s = 4, g = -2: the base from x = 6.5 to 14.5 at y = 8.5, the tip at (10.5, 12.5).
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  std::vector<int> width(24, 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (d.ReadPixel(x, y) >> 24) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
        maxY = std::max(maxY, y);
        ++width[size_t(y)];
      }
  EXPECT_EQ(minX, 6);
  EXPECT_EQ(maxX, 14);
  EXPECT_EQ(minY, 8);
  EXPECT_EQ(maxY, 12);
  for (int y = minY; y < maxY; ++y) EXPECT_GE(width[size_t(y)], width[size_t(y + 1)]) << "row " << y;
  EXPECT_EQ(width[8], 9);   // the base spans columns 6 .. 14
  EXPECT_LE(width[12], 3);  // the rounded tip, around pixel 10
  // Mirror-symmetric about x = 10.5, the middle of pixel 10.
  for (int y = minY; y <= maxY; ++y)
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(double(d.ReadPixel(10 - k, y) >> 24), double(d.ReadPixel(10 + k, y) >> 24), 1) << y;
  // The full row just under the base is solid.
  EXPECT_EQ(d.ReadPixel(10, 9), 0xFF000000u);
}

// ---------------------------------------------------------------- contact sheet

TEST_F(FrameRendererTest, ContactSheetMatchesItsGolden) {
  TDIBmp sheet;
  EXPECT_EQ(DrawFrameSheet(sheet), 24 * 12 * 2);
  EXPECT_TRUE(vbtest::MatchesGolden(sheet, VB_GOLDEN_DIR "/frames.png"));
}

}  // namespace
}  // namespace vb
