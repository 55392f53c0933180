// The vector knob's painting, through PaintVectorWheel into plain surfaces: the exact
// cases of its geometry (fill ranges, pause dots, the outside rectangle, dents that grow
// with the highlight, the dimmed look) and goldens of the editor's two knobs.
#include "controls/VectorWheelPaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "forms/QuickDispMetrics.h"
#include "graphics/vector/DIBRenderer.h"
#include "tests/controls/VectorWheelFixtures.h"
#include "tests/support/Golden.h"

namespace vb {
namespace {

// A pixel by its place in the surface, whatever the origin.
uint32_t At(const TDIB& d, int x, int y) {
  return reinterpret_cast<const uint32_t*>(d.PixelBase() + ptrdiff_t(y) * d.Stride())[x];
}
// Its colour with the alpha divided out again (0x00RRGGBB).
uint32_t Straight(uint32_t px) {
  const uint32_t a = px >> 24;
  if (a == 0) return 0;
  auto ch = [&](int s) { return std::min(255u, (((px >> s) & 0xFF) * 255 + a / 2) / a); };
  return ch(16) << 16 | ch(8) << 8 | ch(0);
}
bool CloseColors(uint32_t a, uint32_t b, int tolerance) {
  for (int s : {0, 8, 16})
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}

// Every pixel of the surface set to one value (new pixels are not cleared).
void Blank(TDIB& d, uint32_t color = 0) { d.FillRect(d.GetClipRect(), color); }

// A bare knob: flat rail, nothing above it unless a case asks for it.
TParams_VectorWheel Bare(int size) {
  TParams_VectorWheel p;
  p.Width = p.Height = size;
  p.RailStyle = VWR_FlatGauge;
  p.GearStyle = VWG_None;
  p.CapStyle = VWC_Nothing;
  p.PointerStyle = VWP_None;
  p.StartAngle = p.EndAngle = 4.712388992309571f;
  p.RailColor = 0x000000;
  p.FillColor = p.FillPressedColor = 0xFFFFFF;
  return p;
}

class VectorWheelPaint : public ::testing::Test {
 protected:
  void SetUp() override { vec::InstallVectorRenderer(); }
};

// Red-free greys everywhere except the fill, which is pure red: a pixel with more red than
// green belongs to the fill.
bool IsFill(uint32_t px) { return ((px >> 16) & 0xFF) > ((px >> 8) & 0xFF) + 8; }

TEST_F(VectorWheelPaint, CentredFillIsEmptyInTheMiddleAndHalfATurnAtTheEnds) {
  TParams_VectorWheel p = Bare(56);
  p.RailColor = 0x404040;
  p.FillColor = p.FillPressedColor = 0x0000FF;
  p.Options = WheelBit(wwCentered);
  struct Case {
    const char* Name;
    double Position;
    TWheelOptions Options;
    bool Left, Right;  // fill at the left and right side of the rail
  };
  const Case cases[] = {
      {"centred, middle: no fill", 0.5, WheelBit(wwCentered), false, false},
      {"centred, maximum: the right half", 1, WheelBit(wwCentered), false, true},
      {"centred, minimum: the left half", 0, WheelBit(wwCentered), true, false},
      {"plain, maximum: the whole disc", 1, 0, true, true},
      {"plain, minimum: nothing", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    p.DisplayPos = c.Position;
    p.Options = c.Options;
    TDIB d(56, 56, 32);
    Blank(d);
    PaintVectorWheel(d, p);
    int fill = 0;
    for (int y = 0; y < 56; ++y)
      for (int x = 0; x < 56; ++x) fill += IsFill(At(d, x, y));
    EXPECT_EQ(IsFill(At(d, 3, 28)), c.Left) << c.Name;
    EXPECT_EQ(IsFill(At(d, 52, 28)), c.Right) << c.Name;
    EXPECT_EQ(IsFill(At(d, 27, 3)), c.Left) << c.Name;  // the top: the halves meet between 27 and 28
    EXPECT_EQ(IsFill(At(d, 28, 3)), c.Right) << c.Name;
    if (!c.Left && !c.Right) {
      EXPECT_EQ(fill, 0) << c.Name;
    }
    if (c.Left && c.Right) {
      // A whole disc: every pixel well inside the rail is fill.
      for (int y = 2; y < 54; ++y)
        for (int x = 2; x < 54; ++x)
          if (std::hypot(x + 0.5 - 28, y + 0.5 - 28) < 25) {
            ASSERT_TRUE(IsFill(At(d, x, y))) << c.Name << x << y;
          }
    }
  }
}

TEST_F(VectorWheelPaint, PauseDotSitsOutsideTheKnobAndTheOutsideRectHoldsIt) {
  // The balance knob at rest on its pause at the top, 96 dpi.
  TParams_VectorWheel p = EditorKnob(kPanKnob, 96, 0.5, 0, false, false);
  TRect outside{0, 0, 56, 56};
  TDIB untouched(8, 8, 32);
  Blank(untouched, 0x12345678);
  PaintVectorWheel(untouched, p, &outside);
  EXPECT_EQ(outside, (TRect{-5, -5, 61, 61}));  // nearest(2.8 + 2 + 0.5) on every side
  EXPECT_EQ(At(untouched, 3, 3), 0x12345678u);  // measuring draws nothing

  TDIB d(66, 66, 32);
  Blank(d);
  d.MoveOrigin(5, 5, 1);
  d.SetClipRect({-5, -5, 61, 61}, 1);
  PaintVectorWheel(d, p);
  // Everything above the knob is the dot: its centroid lies 31.4 px above the centre
  // (27.5, 27.5 as pixel indexes), straight up.
  double sum = 0, sx = 0, sy = 0;
  int top = 66;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 66; ++x) {
      const double a = At(d, x, y) >> 24;
      if (a > 0) top = std::min(top, y);
      sum += a, sx += a * x, sy += a * y;
    }
  ASSERT_GT(sum, 0);
  EXPECT_NEAR(sx / sum - 5, 27.5, 0.01);
  EXPECT_NEAR(27.5 - (sy / sum - 5), 31.4, 0.03);
  EXPECT_GE(top, 0);  // within the outside rectangle
  // At rest on the pause the dot takes the fill colour (toolkit 0xEE5C82: red 0x82, blue 0xEE);
  // off it, the rail shade.
  EXPECT_TRUE(CloseColors(Straight(At(d, 32, 1)), 0x825CEE, 2)) << std::hex << At(d, 32, 1);
  p.RestingPause = -1;
  p.DisplayPos = 0.25;
  Blank(d);
  PaintVectorWheel(d, p);
  EXPECT_TRUE(CloseColors(Straight(At(d, 32, 1)), 0x1F2529, 2)) << std::hex << At(d, 32, 1);

  // Without pause marks the outside rectangle is the bounds.
  p.PauseMarkState = 0;
  outside = {0, 0, 56, 56};
  PaintVectorWheel(untouched, p, &outside);
  EXPECT_EQ(outside, (TRect{0, 0, 56, 56}));
}

// How many dents a circle of radius r through the gear crosses: runs of uncovered pixels
// (with a margin between covered and uncovered, so that edge pixels do not count twice).
int DentsAlong(const TDIB& d, double r) {
  std::vector<int> state;  // 1 covered, 0 uncovered
  for (int i = 0; i < 1440; ++i) {
    const double a = i * kWheelPi / 720;
    const uint32_t alpha =
        At(d, int(std::floor(28 + r * std::cos(a))), int(std::floor(28 - r * std::sin(a)))) >> 24;
    if (alpha > 200) state.push_back(1);
    if (alpha < 56) state.push_back(0);
  }
  int runs = 0;
  for (size_t i = 0; i < state.size(); ++i)
    runs += state[i] == 0 && state[(i + state.size() - 1) % state.size()] == 1;
  return runs;
}

TEST_F(VectorWheelPaint, DentsGrowInWithTheHighlight) {
  TParams_VectorWheel p = Bare(56);
  p.RailStyle = VWR_None;  // the gear takes the whole radius: Rg = nearest(28 * 0.9) = 25
  p.GearStyle = VWG_Dented;
  p.GearTexture = VWGT_Plain;  // no outline pass: the body is the outline
  p.GearShadowSize = 0;
  p.GearColor = 0xFF808080;
  p.DentCount = 5;
  p.DentSize = 0.07f;
  p.DentGap = -0.3f;
  const double rg = 25, dent = 2 * 0.07 * rg;  // full depth at full highlight
  // At full highlight the rim lies at Rg + L = 26 and a dent's floor about 23.9 out: between
  // between them a circle is cut by every dent.
  const double probe = rg + 1 - 0.4 * dent;
  for (float fx : {0.0f, 1.0f}) {
    p.FXLevel = fx;
    TDIB d(56, 56, 32);
    Blank(d);
    PaintVectorWheel(d, p);
    if (fx == 1) {
      EXPECT_EQ(DentsAlong(d, probe), 5);

    } else {  // a plain circle of radius Rg: symmetric under a quarter turn
      for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 56; ++x)
          ASSERT_NEAR(int(At(d, x, y) >> 24), int(At(d, 55 - y, x) >> 24), 1) << x << "," << y;
    }
  }
  // The dents turn with the pointer: the rim is centred on it and a dent lies half a step on.
  p.FXLevel = 1;
  p.DisplayPos = 0;  // pointer at the bottom
  TDIB d(56, 56, 32);
  Blank(d);
  PaintVectorWheel(d, p);
  auto covered = [&](double a) {
    return (At(d, int(std::floor(28 + probe * std::cos(a))), int(std::floor(28 - probe * std::sin(a)))) >>
            24) >= 128;
  };
  EXPECT_TRUE(covered(1.5 * kWheelPi));
  EXPECT_FALSE(covered(1.5 * kWheelPi + kWheelPi / 5));
}

TEST_F(VectorWheelPaint, ShowDisabledDimsFillAndPointer) {
  // White fill and pointer over black: a fill pixel reads its alpha, a pointer pixel its opacity.
  TParams_VectorWheel p = Bare(56);
  p.DisplayPos = 1;  // the fill covers the whole rail
  p.Options = WheelBit(wwShowDisabled);
  TDIB d(56, 56, 32);
  Blank(d);
  PaintVectorWheel(d, p);
  EXPECT_EQ(At(d, 28, 4), 0xFF606060u);  // 0x60 of white over black
  p.Options = 0;
  Blank(d);
  PaintVectorWheel(d, p);
  EXPECT_EQ(At(d, 28, 4), 0xFFFFFFFFu);

  // The pointer: a long line over a black gear and cap.
  p = Bare(56);
  p.DisplayPos = 0.5;  // pointing up
  p.GearStyle = VWG_Dented;
  p.GearTexture = VWGT_Plain;
  p.GearColor = 0xFF000000;
  p.GearShadowSize = 0;
  p.CapStyle = VWC_Flat;
  p.CapColor = 0x000000;
  p.PointerStyle = VWP_LongLine;
  p.CapSize = 0.6f;  // Rc = 13: the line runs from 12.5 to the gear's edge at 24
  p.Options = WheelBit(wwShowDisabled);
  Blank(d);
  PaintVectorWheel(d, p);
  // Pointing up from the centre between columns 27 and 28: both are fully inside the line.
  const uint32_t dim = At(d, 27, 10);
  EXPECT_EQ(dim, At(d, 28, 10));
  EXPECT_NEAR(int(dim & 0xFF), 85, 1);  // a third of white over black
  EXPECT_EQ(dim >> 24, 0xFFu);
  p.Options = 0;
  Blank(d);
  PaintVectorWheel(d, p);
  EXPECT_EQ(At(d, 27, 10), 0xFFFFFFFFu);
}

TEST_F(VectorWheelPaint, EditorKnobsMatchTheirGoldens) {
  for (int ppi : {96, 120, 144, 192}) {
    TDIBmp sheet;
    DrawEditorKnobSheet(sheet, ppi);
    EXPECT_TRUE(
        vbtest::MatchesGolden(sheet, VB_GOLDEN_DIR "/vectorwheel_editor_" + std::to_string(ppi) + ".png"));
  }
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// Records an OnAdjustParams handler may have spoiled: each paints without touching a pixel
// outside the clip and without failing, and a spoiled value paints as its default would.
TEST_F(VectorWheelPaint, SpoiledRecordsPaintSoundlyWithinTheClip) {
  const double nan = std::nan("");
  const double badPauses[] = {nan, -3, 0.5, 7};
  const std::vector<TRulerTick> badRuler = {{float(nan), 1}, {0.5f, float(nan)}, {0.25f, -1e30f}};
  struct Case {
    const char* Name;
    void (*Spoil)(TParams_VectorWheel&);
  };
  static const double* pausesPtr = badPauses;
  static const std::vector<TRulerTick>* rulerPtr = &badRuler;
  const Case cases[] = {
      {"position not a number", [](TParams_VectorWheel& p) { p.DisplayPos = std::nan(""); }},
      {"angles not numbers", [](TParams_VectorWheel& p) { p.StartAngle = p.EndAngle = float(std::nan("")); }},
      {"sizes infinite",
       [](TParams_VectorWheel& p) {
         p.GearSize = p.CapSize = p.DentSize = float(INFINITY);
         p.GearShadowSize = 1e30f;
       }},
      {"dent count 0, styles beyond their families",
       [](TParams_VectorWheel& p) {
         p.DentCount = 0;
         p.RailStyle = p.GearStyle = p.GearTexture = p.CapStyle = p.PointerStyle = p.PauseStepStyle = 200;
       }},
      {"pauses outside 0..1, resting index past the end",
       [](TParams_VectorWheel& p) {
         p.PausePositions = std::span<const double>(pausesPtr, 4);
         p.RestingPause = 99;
       }},
      {"ruler ticks not numbers or huge",
       [](TParams_VectorWheel& p) {
         p.RailStyle = VWR_RulerOut;
         p.Ruler = *rulerPtr;
       }},
      {"line widths not numbers",
       [](TParams_VectorWheel& p) { p.LineWidth = p.HalfLine = float(std::nan("")); }},
      {"a knob far larger than its clip", [](TParams_VectorWheel& p) { p.Width = p.Height = 30000; }},
  };
  for (const Case& c : cases) {
    TParams_VectorWheel p = EditorKnob(kVolKnob, 96, 0.8, 1, true, false);
    c.Spoil(p);
    TDIB d(80, 80, 32);
    Blank(d, 0x12345678);
    d.SetClipRect({12, 12, 68, 68}, 1);
    PaintVectorWheel(d, p);
    TRect outside{0, 0, std::min(p.Width, 30000), std::min(p.Height, 30000)};
    PaintVectorWheel(d, p, &outside);
    EXPECT_LE(outside.Left, 0) << c.Name;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        if (x < 12 || y < 12 || x >= 68 || y >= 68) {
          ASSERT_EQ(At(d, x, y), 0x12345678u) << c.Name << " at " << x << "," << y;
        }
  }
  // A position that is not a number paints as position 0.
  TParams_VectorWheel p = EditorKnob(kVolKnob, 96, 0, 0, false, false), q = p;
  q.DisplayPos = nan;
  TDIB a(56, 56, 32), b(56, 56, 32);
  Blank(a);
  Blank(b);
  PaintVectorWheel(a, p);
  PaintVectorWheel(b, q);
  EXPECT_EQ(0, std::memcmp(a.PixelBase(), b.PixelBase(), size_t(a.Stride()) * 56));
}

}  // namespace
}  // namespace vb
