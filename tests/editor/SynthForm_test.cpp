// The Balance editor's own numbers and drawing: the meter's dB geometry at several GUI
// scales, peaks as meter values, the read-out texts, the background (light, scale,
// ticks, numbers) against goldens and exact pixels, the bars with their colour
// boundaries and hold markers, and the fade.
#include "editor/SynthForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "forms/QuickDispMetrics.h"
#include "tests/editor/SynthFormSite.h"
#include "tests/support/Golden.h"

namespace vb {
namespace {

constexpr int32_t kMeterDesignHeight = 118;

// Displayed pixels of a meter value on a meter of the given height (the meter's rule with
// Max 65536 and no snapping).
float Displayed(int32_t value, int32_t height) {
  return value <= 0 ? 0.0f : float(double(value) * height / kMeterMax);
}

// ---- geometry and values -------------------------------------------------------------------

TEST(MeterGeometry, FromDesignHeightAndScale) {
  struct TCase {
    double scale;
    int32_t range, zeroHeight, minusSix, zeroValue;
  } cases[] = {
      {1.0, 112, 95, 33, 95 * 65536 / 112},
      {1.25, 112, 95, 33, 95 * 65536 / 112},  // r(3.75) = 3
      {1.5, 110, 93, 33, 93 * 65536 / 110},   // r(4.5) = 4
      {2.0, 106, 89, 33, 89 * 65536 / 106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const auto g = TMeterGeometry::FromDesign(kMeterDesignHeight, c.scale);
    EXPECT_FLOAT_EQ(g.PixelsPerDB, 117.0f / 42.0f);
    EXPECT_EQ(g.Range, c.range);
    EXPECT_EQ(g.ZeroDBHeight, c.zeroHeight);
    EXPECT_EQ(g.MinusSixDBLine, c.minusSix);
    EXPECT_EQ(g.ZeroDBValue, c.zeroValue);
  }
}

TEST(MeterGeometry, DegenerateHeightsStayUsable) {
  for (const int32_t h : {-5, 0, 1, 2, 6}) {
    SCOPED_TRACE(h);
    const auto g = TMeterGeometry::FromDesign(h, 2.0);
    EXPECT_GE(g.Range, 1);
    EXPECT_EQ(MeterValue(g, 1.0f), g.ZeroDBValue);
  }
}

TEST(MeterValue, PeaksAreLinearInDecibels) {
  const auto g = TMeterGeometry::FromDesign(kMeterDesignHeight, 1.0);
  EXPECT_EQ(MeterValue(g, 1.0f), g.ZeroDBValue);
  // Each dB moves the bar by the same number of pixels, whatever the level.
  for (const double dB : {-30.0, -18.0, -6.0, -1.0, 3.0}) {
    SCOPED_TRACE(dB);
    const float p = float(std::pow(10.0, dB / 20.0));
    const double pixels = Displayed(MeterValue(g, p), kMeterDesignHeight);
    const double expected = (g.ZeroDBHeight + dB * g.PixelsPerDB) * kMeterDesignHeight / g.Range;
    EXPECT_NEAR(pixels, expected, 0.01);
  }
}

TEST(MeterValue, NothingToShowAndBrokenPeaks) {
  const auto g = TMeterGeometry::FromDesign(kMeterDesignHeight, 1.5);
  EXPECT_EQ(MeterValue(g, 0.0f), 0);
  EXPECT_EQ(MeterValue(g, -1.0f), 0);  // the "nothing new" mark
  EXPECT_EQ(MeterValue(g, std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_LT(MeterValue(g, 1e-30f), 0);  // far below the bottom: an empty bar
  const int32_t inf = MeterValue(g, std::numeric_limits<float>::infinity());
  EXPECT_GT(inf, kMeterMax);  // a full bar, and no overflow
  EXPECT_GT(MeterValue(g, std::numeric_limits<float>::max()), kMeterMax);
}

// ---- texts -------------------------------------------------------------------------------------

std::string Shout(const std::string& text) { return text == "Centered" ? "CENTRE" : text; }

TEST(ParamValueText, BalanceAndVolumeReadOuts) {
  struct TCase {
    int32_t index, value;
    const char* text;
  } cases[] = {
      {1, 320, "5.6dB  1.90"}, {1, 128, "-12.7dB  0.23"}, {1, 256, "0.0dB  1.00"}, {1, 0, "-INFdB  0.00"},
      {0, 0, "Centered"},      {0, 64, "50% right"},      {0, -128, "100% left"},  {0, 1, "1% right"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = ParamValueText(c.index, c.value, nullptr);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, c.text);
  }
  EXPECT_EQ(ParamValueText(0, 0, &Shout), "CENTRE");  // the balance goes through the language
  EXPECT_FALSE(ParamValueText(2, 10, nullptr).has_value());
  EXPECT_FALSE(ParamValueText(-1, 10, nullptr).has_value());
}

// ---- the fade ----------------------------------------------------------------------------------

TEST(FadeLevel, RisesByTwentyAndStopsAtFull) {
  TFadeLevel f;
  EXPECT_FLOAT_EQ(f.Level(), 256);
  EXPECT_FALSE(f.Running());
  EXPECT_FALSE(f.Step());  // not running: nothing moves
  f.Start();
  EXPECT_FLOAT_EQ(f.Level(), 0);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_TRUE(f.Step()) << i;
    EXPECT_FLOAT_EQ(f.Level(), 20.0f * float(i));
  }
  EXPECT_FALSE(f.Step());  // 260 is held to 256 and the fade ends
  EXPECT_FLOAT_EQ(f.Level(), 256);
  EXPECT_FALSE(f.Running());
}

// ---- the bars ------------------------------------------------------------------------------------

constexpr uint32_t kUnder = 0xFF102030;  // what lies under the bars in these fixtures

struct TMeterFixture {
  int32_t W = 46, H = 118;
  double s = 1;
  TDIB surface{46, 118, 32};
  TMeterBarsInput in;
  explicit TMeterFixture(int ppi) {
    TDispMetrics dm;
    dm.SetPPI(ppi, ppi);
    s = dm.GuiScale();
    W = dm.Scale(46);
    H = dm.Scale(118);
    surface.SetFormat(W, H, 32);
    surface.FillRect(surface.BoundsRect(), kUnder);
    in.Width = W;
    in.Height = H;
    in.Scale = s;
  }
  void Peak(float p, TMeterLines lines) {
    const auto g = TMeterGeometry::FromDesign(118, s);
    in.Displayed[0] = in.Displayed[1] = Displayed(MeterValue(g, p), H);
    in.Lines = lines;
  }
  // The colour of each row of column x, top first, as runs "colour:first-last".
  std::string Runs(int32_t x) const {
    std::string out;
    int32_t start = 0;
    for (int32_t y = 1; y <= H; ++y)
      if (y == H || surface.ReadPixel(x, y) != surface.ReadPixel(x, start)) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%08X:%d-%d", out.empty() ? "" : " ", surface.ReadPixel(x, start),
                      start, y - 1);
        out += buf;
        start = y;
      }
    return out;
  }
};

TEST(MeterBars, ZeroDecibelsAt96PixelsPerInch) {
  TMeterFixture m(96);
  m.Peak(1.0f, {16, 34});
  PaintMeterBars(m.surface, m.in);
  // Bar top at 18, just under the 0 dB tick (17); amber down to the -6 dB tick (34), then
  // green to the bar's bottom (118 - 2); no red: that starts above row 16.
  const std::string column = "FF102030:0-17 FFF6BF46:18-33 FFB1DC4A:34-115 FF102030:116-117";
  for (const int32_t x : {5, 12, 18, 27, 40}) EXPECT_EQ(m.Runs(x), column) << x;
  // The bars' sides: 5 ... 18 and 27 ... 40 (inset by 3s and s from each channel's half,
  // the left one moved right by s).
  for (const int32_t x : {0, 4, 19, 22, 26, 41, 45}) EXPECT_EQ(m.Runs(x), "FF102030:0-117") << x;
}

TEST(MeterBars, RedAboveZeroDecibels) {
  TMeterFixture m(96);
  m.Peak(float(std::pow(10.0, 3.0 / 20.0)), {16, 34});  // +3 dB
  PaintMeterBars(m.surface, m.in);
  const int32_t top = int32_t(std::nearbyint(118 - m.in.Displayed[0] + 0.5));
  ASSERT_LT(top, 16);
  EXPECT_EQ(m.Runs(10), "FF102030:0-" + std::to_string(top - 1) + " FFFD7830:" + std::to_string(top) +
                            "-15 FFF6BF46:16-33 FFB1DC4A:34-115 FF102030:116-117");
}

TEST(MeterBars, TheBarNeverReachesAboveTwiceTheLineWidth) {
  TMeterFixture m(192);  // s1 = 2
  m.in.Displayed[0] = m.in.Displayed[1] = float(m.H) + 50;
  m.in.Lines = {30, 60};
  PaintMeterBars(m.surface, m.in);
  const std::string c = m.Runs(m.W / 4);
  EXPECT_EQ(c.substr(0, 28), "FF102030:0-3 FFFD7830:4-29 F") << c;
}

TEST(MeterBars, SilenceEmptiesTheBarAndLeavesTheHoldMarker) {
  TMeterFixture m(96);
  m.in.Lines = {16, 34};
  m.in.Displayed[0] = m.in.Displayed[1] = 0;
  m.in.Hold[0] = 100.0f;  // rows 18 and 19 from the top, a whole pixel: two full rows
  m.in.Hold[1] = 99.5f;   // 18.5: half a pixel into row 18, so three rows
  PaintMeterBars(m.surface, m.in);
  TDIB hold(1, 1, 32);
  hold.FillRect({0, 0, 1, 1}, kUnder);
  hold.FillRect({0, 0, 1, 1}, 0xFFC89C25, 160);  // 0xF0C44D lightened by -40, opacity 160
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", hold.ReadPixel(0, 0));
  // Drawn at the marker's rows plus the bar's top inset (2).
  EXPECT_EQ(m.Runs(10), std::string("FF102030:0-19 ") + buf + ":20-21 FF102030:22-117");
  EXPECT_EQ(m.Runs(30), std::string("FF102030:0-19 ") + buf + ":20-22 FF102030:23-117");
}

TEST(MeterBars, HoldMarkerHiddenByTheBar) {
  TMeterFixture m(96);
  m.in.Lines = {16, 34};
  m.in.Displayed[0] = 60;
  m.in.Hold[0] = 60;  // at the bar's top: nothing of it shows above the bar
  PaintMeterBars(m.surface, m.in);
  EXPECT_EQ(m.Runs(10), "FF102030:0-57 FFB1DC4A:58-115 FF102030:116-117");
}

TEST(MeterBars, WallpaperCopiedUnderTheMeterWithinTheClip) {
  TDIB wallpaper(60, 40, 32);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) wallpaper.WritePixel(x, y, 0xFF000000u | uint32_t(x << 8 | y));
  TDIB target(20, 10, 32);
  target.FillRect(target.BoundsRect(), kUnder);
  target.SetClipRect({0, 2, 20, 8});
  CopyWallpaperUnder(wallpaper, Bounds(30, 12, 20, 10), target);
  target.ResetClipRect();
  EXPECT_EQ(target.ReadPixel(0, 1), kUnder);
  EXPECT_EQ(target.ReadPixel(0, 2), 0xFF000000u | (30u << 8) | 14u);
  EXPECT_EQ(target.ReadPixel(19, 7), 0xFF000000u | (49u << 8) | 19u);
  EXPECT_EQ(target.ReadPixel(19, 8), kUnder);
}

// ---- the background --------------------------------------------------------------------------

// The background with the fonts as installed.
class SynthBackgroundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Fonts = std::make_unique<test::TInstalledFonts>("vb_synth_background_test");
  }
  static void TearDownTestSuite() { Fonts.reset(); }
  void SetUp() override { Fonts->StartUp(); }
  void TearDown() override { FontUnitShutDown(); }

  struct TPainted {
    TDIBmp wallpaper;
    TSynthBackgroundLayout layout;
    TMeterLines lines;
  };
  // The panel's background as the form paints it at ppi.
  static std::unique_ptr<TPainted> Paint(int ppi) {
    TDispMetrics dm;
    dm.SetPPI(ppi, ppi);
    auto p = std::make_unique<TPainted>();
    const auto g = TMeterGeometry::FromDesign(kMeterDesignHeight, dm.GuiScale());
    auto sc = [&](int v) { return v * ppi / 96; };
    p->layout = {sc(227), sc(148),       Bounds(sc(89), sc(16), sc(46), sc(118)),
                 g.Range, dm.GuiScale(), 18.0 * dm.GuiScale()};
    const auto font = CreateScaleFont();
    p->lines = PaintSynthBackground(p->wallpaper, p->layout, *font, {0, g.MinusSixDBLine});
    return p;
  }
  static inline std::unique_ptr<test::TInstalledFonts> Fonts;
};

TEST_F(SynthBackgroundTest, LinesAndTicksAt96PixelsPerInch) {
  const auto p = Paint(96);
  EXPECT_EQ(p->lines.ZeroDB, 16);      // the 0 dB tick (17) less the line width
  EXPECT_EQ(p->lines.MinusSixDB, 34);  // the -6 dB tick
  const TDIBmp& w = p->wallpaper;
  const int32_t left = 89, top = 16;
  // The scale's black frame and the gradient inside it.
  EXPECT_EQ(w.ReadPixel(left, top), 0xFF000000u);
  EXPECT_EQ(w.ReadPixel(left + 45, top + 117), 0xFF000000u);
  EXPECT_NE(w.ReadPixel(left + 1, top + 1), 0xFF000000u);
  // The 0 dB tick's two dotted lines: from left + 9 to 23 - 9 and from 23 + 9 to 46 - 9,
  // every other pixel lighter.
  const uint32_t dot = w.ReadPixel(left + 9, top + 17), gap = w.ReadPixel(left + 10, top + 17);
  EXPECT_NE(dot, gap);
  EXPECT_EQ(w.ReadPixel(left + 11, top + 17), dot);
  EXPECT_EQ(w.ReadPixel(left + 32, top + 17), dot);
  EXPECT_EQ(w.ReadPixel(left + 36, top + 17), w.ReadPixel(left + 36 - 2, top + 17));
  EXPECT_NE(w.ReadPixel(left + 37, top + 17), w.ReadPixel(left + 35, top + 17));  // past the line
  // The gradient row above the tick is untouched by it.
  EXPECT_EQ(w.ReadPixel(left + 8, top + 17) >> 24, 0xFFu);
}

TEST_F(SynthBackgroundTest, TheWallpaperIsOpaqueEverywhere) {
  for (const int ppi : {96, 144}) {
    const auto p = Paint(ppi);
    for (int32_t y = 0; y < p->wallpaper.Height(); ++y)
      for (int32_t x = 0; x < p->wallpaper.Width(); ++x)
        ASSERT_EQ(p->wallpaper.ReadPixel(x, y) >> 24, 0xFFu) << ppi << " at " << x << ", " << y;
  }
}

TEST_F(SynthBackgroundTest, TheLightFallsFromTheTopMiddle) {
  const auto p = Paint(96);
  const TDIBmp& w = p->wallpaper;
  const auto green = [&](int32_t x, int32_t y) { return (w.ReadPixel(x, y) >> 8) & 0xFF; };
  EXPECT_GT(green(113, 1), green(40, 1));
  EXPECT_GT(green(40, 1), green(3, 146));
  EXPECT_EQ(w.ReadPixel(0, 147), 0xFF7B8489u);  // the bottom corners are out of the light
}

TEST_F(SynthBackgroundTest, GoldensAtFourDensities) {
  for (const int ppi : {96, 120, 144, 192}) {
    SCOPED_TRACE(ppi);
    const auto p = Paint(ppi);
    EXPECT_TRUE(
        vbtest::MatchesGolden(p->wallpaper, VB_GOLDEN_DIR "/background_" + std::to_string(ppi) + ".png"));
  }
}

}  // namespace
}  // namespace vb
