// Rendering through the renderer's table of operations, with exact or tightly bounded
// expected pixels on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/vector/AggRenderer.h"
#include "graphics/vector/VecRenderer.h"

namespace vb::vec {
namespace {

// A surface inside a larger buffer: the border rows and columns must stay untouched.
struct Canvas {
  static constexpr uint32_t kCanary = 0x5A5A5A5A;
  int w, h, pad = 4;
  std::vector<uint32_t> buf;
  Canvas(int w_, int h_) : w(w_), h(h_), buf(static_cast<size_t>(w_ + 2 * 4) * (h_ + 2 * 4), kCanary) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(x, y) = 0;
  }
  uint32_t& At(int x, int y) { return buf[static_cast<size_t>(y + pad) * (w + 2 * pad) + x + pad]; }
  uint32_t* Pixels() { return &At(0, 0); }
  int Stride() const { return (w + 2 * pad) * 4; }
  int Alpha(int x, int y) { return static_cast<int>(At(x, y) >> 24); }
  bool BorderIntact() {
    const int W = w + 2 * pad, H = h + 2 * pad;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool inside = x >= pad && x < pad + w && y >= pad && y < pad + h;
        if (!inside && buf[static_cast<size_t>(y) * W + x] != kCanary) return false;
      }
    return true;
  }
  double AlphaSum() {
    double s = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s += Alpha(x, y) / 255.0;
    return s;
  }
};

struct Fixture : ::testing::Test {
  Canvas c{16, 16};
  TAggRenderer r{AggCreateBuiltin()};
  void SetUp() override {
    r.Attach(c.Pixels(), c.w, c.h, c.Stride());
    r.FillColour(0xFF0000FF);  // opaque red (0xAABBGGRR)
    r.NoLine();
  }
  void Poly(std::initializer_list<TPointF> pts) {
    bool first = true;
    for (const TPointF& p : pts) {
      if (first)
        r.MoveTo(p.X, p.Y);
      else
        r.LineTo(p.X, p.Y);
      first = false;
    }
    r.ClosePath();
  }
};

TEST_F(Fixture, AlignedRectangleIsExactAndColourIsSwappedToSurfaceOrder) {
  r.Rectangle(2, 3, 6, 5);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool in = x >= 2 && x < 6 && y >= 3 && y < 5;
      ASSERT_EQ(c.At(x, y), in ? 0xFFFF0000u : 0u) << x << "," << y;
    }
  EXPECT_TRUE(c.BorderIntact());
}

TEST_F(Fixture, PartialPixelsGetTheirExactArea) {
  // Corners cover a quarter, edges a half, a thin sliver its width.
  r.Rectangle(0.5, 0.5, 2.5, 2.5);
  EXPECT_EQ(c.Alpha(0, 0), 64);
  EXPECT_EQ(c.Alpha(1, 0), 128);
  EXPECT_EQ(c.Alpha(1, 1), 255);
  EXPECT_EQ(c.Alpha(2, 2), 64);
  EXPECT_EQ(c.Alpha(3, 3), 0);
  r.Rectangle(10, 10, 10.2, 14);
  EXPECT_EQ(c.Alpha(10, 11), 51);
  // A diagonal through a pixel leaves half of it; a triangle inside one pixel its area.
  r.NewPath();
  Poly({{4, 8}, {5, 8}, {4, 9}});
  r.Render(0);
  EXPECT_EQ(c.Alpha(4, 8), 128);
  r.NewPath();
  Poly({{12.25, 1.25}, {12.75, 1.25}, {12.25, 1.75}});
  r.Render(0);
  EXPECT_EQ(c.Alpha(12, 1), 32);  // 0.125 of the pixel
}

TEST_F(Fixture, NonZeroAndEvenOddRules) {
  // Two squares wound the same way: non-zero fills the inner one, even-odd leaves a hole.
  auto nested = [&](int rule, int dirInner) {
    c = Canvas(16, 16);
    r.Attach(c.Pixels(), c.w, c.h, c.Stride());
    r.FillRule(rule);
    r.NewPath();
    Poly({{1, 1}, {15, 1}, {15, 15}, {1, 15}});
    if (dirInner > 0)
      Poly({{5, 5}, {11, 5}, {11, 11}, {5, 11}});
    else
      Poly({{5, 5}, {5, 11}, {11, 11}, {11, 5}});
    r.Render(0);
    return std::pair(c.Alpha(8, 8), c.Alpha(3, 3));
  };
  EXPECT_EQ(nested(0, +1), std::pair(255, 255));
  EXPECT_EQ(nested(1, +1), std::pair(0, 255));
  EXPECT_EQ(nested(0, -1), std::pair(0, 255));
  EXPECT_EQ(nested(1, -1), std::pair(0, 255));
  // Even-odd folds coverage per pixel: a half-covered pixel under two layers is empty.
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  r.FillRule(1);
  r.NewPath();
  Poly({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
  Poly({{0, 0}, {3.5, 0}, {3.5, 8}, {0, 8}});
  r.Render(0);
  EXPECT_EQ(c.Alpha(1, 1), 0);
  EXPECT_EQ(c.Alpha(3, 1), 128);
  EXPECT_EQ(c.Alpha(5, 1), 255);
}

// Curves are flattened to chords within 1/40 pixel of the curve, and chords lie inside a
// convex curve: areas may come out short by at most 2/3 × 1/40 × the perimeter.
constexpr double kChordLoss = 2.0 / 3 / 40;

TEST_F(Fixture, DiscAreaAndSymmetry) {
  r.Ellipse(8, 8, 6, 6);
  EXPECT_LE(c.AlphaSum(), std::numbers::pi * 36 + 1e-3);
  EXPECT_GE(c.AlphaSum(), std::numbers::pi * 36 - kChordLoss * 12 * std::numbers::pi);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_NEAR(c.Alpha(x, y), c.Alpha(15 - x, y), 1);
      EXPECT_NEAR(c.Alpha(x, y), c.Alpha(y, x), 1);
    }
}

TEST_F(Fixture, CurvesAndArcsFollowTheirShape) {
  // A quarter circle as an arc and as a cubic: area of (quarter disc + triangle).
  r.NewPath();
  r.MoveTo(2, 14);
  r.LineTo(14, 14);
  r.ArcTo(12, 12, 0, 0, 0, 2, 2);
  r.ClosePath();
  r.Render(0);
  EXPECT_NEAR(c.AlphaSum(), std::numbers::pi * 144 / 4, kChordLoss * 6 * std::numbers::pi);
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  // A quadratic with control point (8, 0) over chord y = 12 from x 0 to 16 encloses 2/3 of
  // the triangle: 2/3 × 16 × 12 / 2 = 64.
  r.NewPath();
  r.MoveTo(0, 12);
  r.QuadTo(8, -12, 16, 12);
  r.ClosePath();
  r.Render(0);
  EXPECT_NEAR(c.AlphaSum(), 128, 0.3);
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  // The cubic with the same curve (degree-raised) fills the same pixels.
  r.NewPath();
  r.MoveTo(0, 12);
  r.CubicTo(16.0 / 3, -4, 32.0 / 3, -4, 16, 12);
  r.ClosePath();
  r.Render(0);
  EXPECT_NEAR(c.AlphaSum(), 128, 0.3);
}

TEST_F(Fixture, StrokesWithCapsAndJoins) {
  r.LineColour(0xFF00FF00);
  r.LineWidth(2);
  struct Case {
    int cap;
    double area;
  } cases[] = {{0, 16}, {1, 20}, {2, 16 + std::numbers::pi - kChordLoss * 2 * std::numbers::pi / 2}};
  for (const Case& k : cases) {
    c = Canvas(16, 16);
    r.Attach(c.Pixels(), c.w, c.h, c.Stride());
    r.LineCap(k.cap);
    r.Line(4, 8, 12, 8);
    EXPECT_NEAR(c.AlphaSum(), k.area, 0.05) << "cap " << k.cap;
    EXPECT_EQ(c.At(5, 7), 0xFF00FF00u);
    EXPECT_EQ(c.Alpha(5, 9), 0);
  }
  // A right-angle corner: miter fills the outer corner square, bevel half of it, round π/4.
  struct Join {
    int join;
    double extra;
  } joins[] = {{0, 1}, {1, 0.5}, {2, std::numbers::pi / 4}};
  for (const Join& j : joins) {
    c = Canvas(16, 16);
    r.Attach(c.Pixels(), c.w, c.h, c.Stride());
    r.LineCap(0);
    r.LineJoin(j.join);
    r.NewPath();
    r.MoveTo(2, 4);
    r.LineTo(10, 4);
    r.LineTo(10, 12);
    r.Render(1);
    // Two 8 × 2 arms sharing a 1 × 1 square, plus the outer corner piece.
    EXPECT_NEAR(c.AlphaSum(), 16 + 16 - 1 + j.extra, 0.06) << "join " << j.join;
  }
}

TEST_F(Fixture, TransformsScaleAndTranslateInDeviceSpace) {
  r.Translate(3, 2);
  r.Rectangle(0, 0, 2, 2);
  EXPECT_EQ(c.Alpha(3, 2), 255);
  EXPECT_EQ(c.Alpha(5, 4), 0);
  EXPECT_EQ(c.Alpha(2, 2), 0);
  // Scaling about (8, 8): translate, scale, translate back.
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  r.ResetTransform();
  r.Translate(-8, -8);
  r.Scale(2, 3);
  r.Translate(8, 8);
  r.Rectangle(7, 7, 9, 9);  // becomes (6, 5) .. (10, 11)
  EXPECT_NEAR(c.AlphaSum(), 24, 1e-3);
  EXPECT_EQ(c.Alpha(6, 5), 255);
  EXPECT_EQ(c.Alpha(9, 10), 255);
  EXPECT_EQ(c.Alpha(10, 10), 0);
  EXPECT_EQ(c.Alpha(6, 4), 0);
}

TEST_F(Fixture, ClipBoxLimitsPixelsButNotShape) {
  r.ClipBox(4, 4, 8, 8);
  r.NewPath();
  Poly({{-100, 0}, {6.5, 0}, {6.5, 16}, {-100, 16}});  // starts far left of the clip
  r.Render(0);
  EXPECT_EQ(c.Alpha(3, 5), 0);
  EXPECT_EQ(c.Alpha(4, 5), 255);
  EXPECT_EQ(c.Alpha(6, 5), 128);
  EXPECT_EQ(c.Alpha(7, 5), 0);
  EXPECT_EQ(c.Alpha(5, 3), 0);
  EXPECT_EQ(c.Alpha(5, 8), 0);
  // A clip box larger than the surface is cut to the surface.
  r.ClipBox(-50, -50, 500, 500);
  r.Rectangle(-1000, -1000, 1000, 1000);
  EXPECT_EQ(c.Alpha(0, 0), 255);
  EXPECT_EQ(c.Alpha(15, 15), 255);
  EXPECT_TRUE(c.BorderIntact());
}

TEST_F(Fixture, BadCoordinatesDrawNothingAndStayInside) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  r.NewPath();
  Poly({{1, 1}, {nan, 5}, {10, 10}});
  Poly({{1, 1}, {inf, 5}, {10, 10}});
  Poly({{-1e300, -1e300}, {1e300, 1e300}, {0, 1e300}});
  r.Render(0);
  r.LineColour(0xFFFFFFFF);
  r.LineWidth(nan);
  r.Line(0, 0, 10, 10);
  r.LineWidth(1e9);
  r.Line(0, 0, 10, 10);
  EXPECT_TRUE(c.BorderIntact());
  // Nothing is attached: every drawing call is a no-op.
  TAggRenderer blank(AggCreateBuiltin());
  blank.Rectangle(0, 0, 10, 10);
  blank.Render(5);
  blank.Attach(c.Pixels(), -3, 4, 0);
  blank.Ellipse(2, 2, 2, 2);
  EXPECT_TRUE(c.BorderIntact());
}

TEST_F(Fixture, GradientsReadTheirRamps) {
  // Ramp from black to white (alpha opaque): channel value = entry index.
  auto fillRamp = [&](int sel) {
    TRampEntry* ramp = r.Ramp(sel);
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<int16_t>(i * 128);
      ramp[i] = {v, v, v, static_cast<int16_t>(255 * 128)};
    }
  };
  fillRamp(1);
  r.LinearGradient(0, 0, 16, 0, 1);
  r.Rectangle(0, 0, 16, 16);
  for (int x = 0; x < 16; ++x) EXPECT_NEAR(static_cast<int>(c.At(x, 3) & 0xFF), (x + 0.5) / 16 * 255, 1) << x;
  EXPECT_EQ(c.Alpha(7, 7), 255);
  // Radial from the centre, and stretched twice as wide.
  r.RadialGradient(8, 8, 8, 1);
  r.Rectangle(0, 0, 16, 16);
  EXPECT_NEAR(static_cast<int>(c.At(8, 8) & 0xFF), std::hypot(0.5, 0.5) / 8 * 255, 1);
  EXPECT_NEAR(static_cast<int>(c.At(12, 8) & 0xFF), std::hypot(4.5, 0.5) / 8 * 255, 1);
  EXPECT_EQ(static_cast<int>(c.At(0, 0) & 0xFF), 255);
  r.RadialGradientStretched(8, 8, 4, 2, 1);
  r.Rectangle(0, 0, 16, 16);
  EXPECT_NEAR(static_cast<int>(c.At(12, 8) & 0xFF), std::hypot(4.5 / 2, 0.5) / 4 * 255, 1);
  EXPECT_NEAR(static_cast<int>(c.At(8, 10) & 0xFF), std::hypot(0.25, 2.5) / 4 * 255, 1);
  // The line paint has its own ramp (selector 0).
  fillRamp(0);
  EXPECT_NE(r.Ramp(0), r.Ramp(1));
}

// Renderer colours are premultiplied surface colours with red and blue swapped: they are
// drawn as they are, never premultiplied a second time.
TEST_F(Fixture, ColoursAndRampsArePremultipliedAlready) {
  r.Rectangle(0, 0, 16, 16);  // opaque red everywhere
  r.FillColour(0x80800000);   // blue 128 at alpha 128 (0xAABBGGRR)
  r.Rectangle(0, 0, 4, 4);
  // Source over: red × 127/255, blue 128, alpha 128 + 255 × 127/255.
  EXPECT_EQ(c.At(1, 1), 0xFF7F0080u);
  r.BlendMode(28);
  r.FillColour(0x80000080);  // red 128 at alpha 128
  r.Rectangle(8, 8, 12, 12);
  EXPECT_EQ(c.At(9, 9), 0x80800000u);  // twice premultiplied it would be 0x80400000
  // Half coverage replaces halfway: (128 × 128 + 255 × 127) / 255 in alpha and red.
  r.Rectangle(4, 12, 4.5, 16);
  EXPECT_EQ(c.At(4, 13), 0xBFBF0000u);
  // Ramps too: every entry red 64 at alpha 128, replacing and then over transparency.
  TRampEntry* ramp = r.Ramp(1);
  for (int i = 0; i < 256; ++i) ramp[i] = {0, 0, 64 * 128, 128 * 128};
  r.LinearGradient(0, 0, 16, 0, 1);
  r.Rectangle(12, 0, 16, 4);
  EXPECT_EQ(c.At(13, 1), 0x80400000u);
  r.BlendMode(16);
  c.At(14, 6) = 0;
  r.Rectangle(14, 6, 15, 7);
  EXPECT_EQ(c.At(14, 6), 0x80400000u);
  // A fully transparent colour draws nothing over.
  r.FillColour(0x00000000);
  r.Rectangle(0, 0, 16, 16);
  EXPECT_EQ(c.At(1, 1), 0xFF7F0080u);
  EXPECT_EQ(c.At(9, 9), 0x80800000u);
}

TEST_F(Fixture, ColourBrighterThanItsAlphaIsLimitedToIt) {
  // 0x40FF00FF claims red and blue 255 at alpha 64: drawn as red and blue 64, so source
  // over white gives 64 + 191 in red and blue (green 191) instead of carrying red and blue
  // into their neighbours.
  for (int x = 0; x < 16; ++x) c.At(x, 0) = 0xFFFFFFFF;
  r.FillColour(0x40FF00FF);
  r.Rectangle(0, 0, 8, 1);
  EXPECT_EQ(c.At(2, 0), 0xFFFFBFFFu);
  r.BlendMode(28);
  r.Rectangle(8, 0, 16, 1);
  EXPECT_EQ(c.At(10, 0), 0x40400040u);
  EXPECT_EQ(SurfaceColourOf(0x40FF00FF), 0x40400040u);
  EXPECT_EQ(SurfaceColourOf(0x80000080), 0x80800000u);
  EXPECT_EQ(SurfaceColourOf(0xFF112233), 0xFF332211u);
}

TEST_F(Fixture, EdgeBandsAndRings) {
  r.LineColour(0xFFFFFFFF);
  r.NewPath();
  Poly({{2, 2}, {14, 2}, {14, 14}, {2, 14}});
  // (0, 1): the one-pixel ring just inside the outline.
  r.EdgeBand(0, 1);
  r.Render(1);
  EXPECT_EQ(c.Alpha(2, 2), 255);
  EXPECT_EQ(c.Alpha(8, 2), 255);
  EXPECT_EQ(c.Alpha(8, 3), 0);
  EXPECT_EQ(c.Alpha(8, 1), 0);
  EXPECT_NEAR(c.AlphaSum(), 12 * 12 - 10 * 10, 0.05);
  // (2, 1): one pixel wide, one pixel outside the outline; (-2, -1): inside shrunk by 2.
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  r.EdgeBand(2, 1);
  r.Render(1);
  EXPECT_EQ(c.Alpha(8, 0), 255);
  EXPECT_EQ(c.Alpha(8, 1), 0);
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  r.EdgeBand(-2, -1);
  r.Render(1);
  EXPECT_NEAR(c.AlphaSum(), 8 * 8, 0.05);
  EXPECT_EQ(c.Alpha(4, 4), 255);
  EXPECT_EQ(c.Alpha(3, 8), 0);
  // Offsets are in user units: scaled three times horizontally, (2, 1) lies 3..6 pixels
  // left and right of the outline and 1..2 above and below.
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  r.Translate(-8, -8);
  r.Scale(3, 1);
  r.Translate(8, 8);
  r.NewPath();
  Poly({{7, 6}, {9, 6}, {9, 10}, {7, 10}});  // device (5, 6) .. (11, 10)
  r.EdgeBand(2, 1);
  r.Render(1);
  EXPECT_EQ(c.Alpha(0, 8), 255);  // 5 px left of x = 5
  EXPECT_EQ(c.Alpha(3, 8), 0);
  EXPECT_EQ(c.Alpha(15, 8), 255);
  EXPECT_EQ(c.Alpha(8, 4), 255);
  EXPECT_EQ(c.Alpha(8, 5), 0);
  r.ResetTransform();
  // The surface's ring helper: line paint between radius − 0.707 and radius + width,
  // the fill inside the radius on top.
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  r.LineColour(0xFF00FF00);
  r.FillColour(0xFF0000FF);
  r.NewPath();
  r.AddEllipse(8, 8, 6, 6, 1);
  r.AddEllipse(8, 8, 4 - 0.70710678118, 4 - 0.70710678118, 0);
  r.Render(3);
  r.NewPath();
  r.AddEllipse(8, 8, 4, 4, 1);
  r.Render(0);
  EXPECT_EQ(c.At(8, 3), 0xFF00FF00u);  // in the ring
  EXPECT_EQ(c.At(8, 12), 0xFF00FF00u);
  EXPECT_EQ(c.At(8, 8), 0xFFFF0000u);  // fill
  EXPECT_EQ(c.At(0, 0), 0u);
}

TEST_F(Fixture, PointInPathAndResolutionFactor) {
  r.NewPath();
  Poly({{2, 2}, {10, 2}, {10, 10}, {2, 10}});
  Poly({{4, 4}, {4, 8}, {8, 8}, {8, 4}});
  EXPECT_TRUE(r.Contains(3, 3));
  EXPECT_FALSE(r.Contains(6, 6));
  EXPECT_FALSE(r.Contains(11, 3));
  r.Translate(10, 0);
  EXPECT_TRUE(r.Contains(13, 3));
  // A coarser resolution factor flattens curves with fewer points, within its tolerance.
  r.ResetTransform();
  r.ResolutionFactor(4);
  r.Ellipse(8, 8, 6, 6);
  EXPECT_LT(c.AlphaSum(), std::numbers::pi * 36 - 0.5);
  EXPECT_GE(c.AlphaSum(), std::numbers::pi * 36 - 4 * kChordLoss * 12 * std::numbers::pi);
}

// The slot numbers the renderer defines; every other slot must be a harmless no-op.
constexpr int kDefinedSlots[] = {0,   1,   15,  26,  29,  31,  42,  44,  46,  52, 56,  58,
                                 61,  63,  67,  82,  83,  85,  87,  91,  93,  97, 101, 102,
                                 103, 104, 120, 121, 122, 123, 124, 126, 127, 129};

std::array<void*, kAggSlots> SlotsOf(const TAggInstance* inst) {
  std::array<void*, kAggSlots> slots{};
  std::memcpy(slots.data(), inst->Operations, sizeof(TAggOperations));
  return slots;
}

// A scene that uses state the no-op slots could disturb: paints, transform, path, band.
std::vector<uint32_t> DrawScene(bool callUnusedSlots) {
  Canvas c(16, 16);
  TAggInstance* inst = AggCreateBuiltin();
  TAggRenderer r(inst);
  const auto slots = SlotsOf(inst);
  const auto noise = [&] {
    if (!callUnusedSlots) return;
    for (int slot = 0; slot < kAggSlots; ++slot)
      if (std::find(std::begin(kDefinedSlots), std::end(kDefinedSlots), slot) == std::end(kDefinedSlots))
        reinterpret_cast<TAggUnused>(slots[static_cast<size_t>(slot)])(inst);
  };
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  noise();
  r.FillColour(0xFF204080);
  r.LineColour(0xC0102030);
  r.LineWidth(1.5);
  r.Translate(0.25, 0.5);
  noise();
  r.NewPath();
  r.MoveTo(2, 2);
  r.LineTo(13, 3);
  noise();
  r.QuadTo(14, 12, 3, 13);
  r.ClosePath();
  r.EdgeBand(0.5, 1);
  noise();
  r.Render(5);
  return c.buf;
}

// A band of an outline that the previous band also used shares that band's coverage and
// distances: it must come out exactly as on a renderer that draws it first. A narrower
// earlier band, a moved outline or another clip box must not be taken for the same.
TEST(EdgeBand, ABandAfterAnotherOfTheSameOutlineDrawsAsOnItsOwn) {
  // The first band, then the second either by the same renderer or by a fresh one that
  // has seen nothing before, on the same pixels.
  auto draw = [](double firstA, double firstB, double dx, TClipBox clip, bool fresh) {
    Canvas c(32, 28);
    TAggRenderer first{AggCreateBuiltin()}, other{AggCreateBuiltin()};
    auto outline = [](TAggRenderer& r, double x) {
      r.NewPath();
      r.MoveTo(8 + x, 8);
      r.LineTo(22 + x, 9);
      r.QuadTo(24 + x, 19, 10 + x, 18);
      r.ClosePath();
    };
    for (TAggRenderer* r : {&first, &other}) {
      r->Attach(c.Pixels(), c.w, c.h, c.Stride());
      r->LineColour(0x80FFFFFF);
    }
    outline(first, 0);
    first.EdgeBand(firstA, firstB);
    first.Render(1);
    TAggRenderer& second = fresh ? other : first;
    second.ClipBox(clip.X1, clip.Y1, clip.X2, clip.Y2);
    outline(second, dx);
    second.EdgeBand(3, 1.2);
    second.Render(1);
    return c.buf;
  };
  const TClipBox all{0, 0, 32, 28}, part{0, 0, 16, 28};
  EXPECT_EQ(draw(4, 1, 0, all, false), draw(4, 1, 0, all, true));          // a wider band first: shared
  EXPECT_EQ(draw(0.2, 0.1, 0, all, false), draw(0.2, 0.1, 0, all, true));  // a narrower one: not
  EXPECT_EQ(draw(4, 1, 1, all, false), draw(4, 1, 1, all, true));          // the outline moved
  EXPECT_EQ(draw(4, 1, 0, part, false), draw(4, 1, 0, part, true));        // another clip box
}

// The AVX2 row kernels give the SSE2 code's bytes: solid and gradient paints, opaque and
// translucent, over a patterned translucent background, on rows of every length and start
// (the kernels take whole groups of eight and leave the rest). One radial gradient puts
// pixel centres at whole distances where the entry index sits exactly on a whole number,
// where the kernel's float root is not sure and takes the double one.
TEST(RowKernels, Avx2GivesTheSse2Bytes) {
  auto draw = [](bool avx2) {
    UseAvx2(avx2);
    Canvas c(71, 53);
    uint32_t seed = 12345;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t a = (x + y) % 7 == 0 ? 0 : seed >> 24, v = a ? (seed >> 8) % (a + 1) : 0;
        c.At(x, y) = a << 24 | v << 16 | (a - v) << 8 | v / 2;
      }
    TAggRenderer r{AggCreateBuiltin()};
    r.Attach(c.Pixels(), c.w, c.h, c.Stride());
    r.NoLine();
    for (int sel : {0, 1}) {  // every index its own translucent colour
      TRampEntry* ramp = r.Ramp(sel);
      for (int i = 0; i < 256; ++i) {
        const int a = 128 + i / 2;
        ramp[i] = {static_cast<int16_t>(std::min(i, a) * 128), static_cast<int16_t>((255 - i) / 2 * 128),
                   static_cast<int16_t>((i * 7 % 256) * a / 255 * 128), static_cast<int16_t>(a * 128)};
      }
    }
    auto shapes = [&r](double dx) {
      r.NewPath();
      r.AddEllipse(20.3 + dx, 21.7, 17.6, 15.2, 1);
      r.AddEllipse(20.3 + dx, 21.7, 6.1, 6.1, 0);
      r.Render(0);
      r.NewPath();
      r.MoveTo(2 + dx, 50);
      r.LineTo(61 + dx / 2, 3.5);
      r.LineTo(66, 44.25);
      r.ClosePath();
      r.Render(0);
    };
    r.FillColour(0xFF3366CC);  // opaque
    shapes(0);
    r.FillColour(0x80402010);  // translucent
    shapes(3.3);
    r.RadialGradient(30.5, 25.5, 510, 1);  // index = distance / 2 + 1/2: whole at odd distances
    shapes(1.1);
    r.RadialGradientStretched(35.2, 20.9, 23.7, 1.7, 1);
    shapes(-2.4);
    r.LinearGradient(3, 7, 60, 41, 1);
    shapes(0.6);
    return c.buf;
  };
  const auto sse2 = draw(false);
  const bool avx2 = UseAvx2(true);
  if (!avx2) GTEST_SKIP() << "no AVX2 here: the SSE2 code is the only one";
  EXPECT_EQ(draw(true), sse2);
}

TEST(AggTable, EachDefinedSlotHasItsOwnOperationAndTheRestDoNothing) {
  TAggInstance* inst = AggCreateBuiltin();
  const auto slots = SlotsOf(inst);
  // Every defined slot holds a different function: two slots wired to one operation
  // (a fill colour answering the line colour's slot) would show here.
  std::vector<void*> defined;
  for (int slot : kDefinedSlots) defined.push_back(slots[static_cast<size_t>(slot)]);
  std::sort(defined.begin(), defined.end());
  EXPECT_EQ(std::adjacent_find(defined.begin(), defined.end()), defined.end());
  // The other slots all hold one function, which is none of the operations.
  const void* noOp = slots[2];
  for (int slot = 0; slot < kAggSlots; ++slot) {
    const bool isDefined =
        std::find(std::begin(kDefinedSlots), std::end(kDefinedSlots), slot) != std::end(kDefinedSlots);
    ASSERT_NE(slots[static_cast<size_t>(slot)], nullptr) << slot;
    if (!isDefined) {
      EXPECT_EQ(slots[static_cast<size_t>(slot)], noOp) << slot;
    }
  }
  EXPECT_FALSE(std::binary_search(defined.begin(), defined.end(), noOp));
  inst->Operations->Destroy(inst);
  // Calling every undefined slot in the middle of a drawing leaves its pixels as they were.
  const std::vector<uint32_t> quiet = DrawScene(false), noisy = DrawScene(true);
  EXPECT_EQ(quiet, noisy);
  EXPECT_NE(std::count(quiet.begin(), quiet.end(), 0u), static_cast<std::ptrdiff_t>(quiet.size()));
}

TEST(AggTable, SurfaceSetUpUsesResolutionClipAndOrigin) {
  Canvas c(16, 16);
  TAggRenderer r(AggCreateBuiltin());
  TSurfaceView v{c.Pixels(), c.w, c.h, c.Stride()};
  SetUpRenderer(r, v, {2, 2, 10, 10}, 3, 4, 192);
  r.FillColour(0xFFFFFFFF);
  r.NoLine();
  r.Rectangle(-10, -10, 100, 100);
  EXPECT_EQ(c.Alpha(1, 5), 0);
  EXPECT_EQ(c.Alpha(2, 5), 255);
  EXPECT_EQ(c.Alpha(9, 9), 255);
  EXPECT_EQ(c.Alpha(10, 9), 0);
  c = Canvas(16, 16);
  r.Attach(c.Pixels(), c.w, c.h, c.Stride());
  r.Rectangle(0, 0, 1, 1);  // at the origin (3, 4)
  EXPECT_EQ(c.Alpha(3, 4), 255);
  EXPECT_NEAR(c.AlphaSum(), 1, 1e-9);
}

}  // namespace
}  // namespace vb::vec
