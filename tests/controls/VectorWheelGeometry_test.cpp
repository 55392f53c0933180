// The knob's geometry: pointer and fill angles, click-to-set, the precise hit test, the
// ruler and its pauses, and the derived colours.
#include "controls/VectorWheelGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/VectorWheelPaint.h"

namespace vb {
namespace {

constexpr double kPi = kWheelPi;
constexpr float kFullTurn = 4.712388992309571f;  // both angles of the editor's knobs
const double kGapStart = (1.5 - 1.0 / 7) * kPi, kGapEnd = (1.5 + 1.0 / 7) * kPi;

TEST(VectorWheelGeometry, PointerRunsClockwiseFromTheStart) {
  EXPECT_DOUBLE_EQ(WheelSweep(kFullTurn, kFullTurn), 2 * kPi);
  EXPECT_NEAR(WheelSweep(kGapStart, kGapEnd), 2 * kPi * 6 / 7, 1e-12);  // 308.6 degrees
  EXPECT_DOUBLE_EQ(PointerAngle(0, kFullTurn, kFullTurn), kFullTurn);
  EXPECT_NEAR(PointerAngle(0.5, kFullTurn, kFullTurn), kFullTurn - kPi, 1e-6);  // the top
  EXPECT_NEAR(PointerAngle(1, kGapStart, kGapEnd), kGapEnd - 2 * kPi, 1e-12);
}

TEST(VectorWheelGeometry, FillRangeFollowsTheOptions) {
  struct Case {
    const char* Name;
    double Position, Start, End;
    TWheelOptions Options;
    double From, To;
  };
  const double s = kFullTurn;
  const Case cases[] = {
      {"plain: start to pointer", 0.25, s, s, 0, s - kPi / 2, s},
      {"centred, middle: nothing", 0.5, s, s, WheelBit(wwCentered), s - kPi, s - kPi},
      {"centred, maximum: half a turn", 1, s, s, WheelBit(wwCentered), s - 2 * kPi, s - kPi},
      {"centred, minimum: the other half", 0, s, s, WheelBit(wwCentered), s - kPi, s},
      {"right: pointer to the end", 0.25, kGapStart, kGapEnd, WheelBit(wwRight), kGapEnd - 2 * kPi,
       kGapStart - 0.25 * (2 * kPi - kGapEnd + kGapStart)},
      {"endless without gap: pointer +- 0.2356", 0.5, s, s, WheelBit(wwEndless) | WheelBit(wwCentered),
       s - kPi - 0.2356, s - kPi + 0.2356},
      {"endless with a gap fills as usual", 0.5, kGapStart, kGapEnd, WheelBit(wwEndless),
       kGapStart - 0.5 * (2 * kPi - kGapEnd + kGapStart), kGapStart},
  };
  for (const Case& c : cases) {
    const TFillRange r = FillRange(c.Position, c.Start, c.End, c.Options);
    EXPECT_NEAR(r.From, c.From, 1e-6) << c.Name;
    EXPECT_NEAR(r.To, c.To, 1e-6) << c.Name;
  }
}

TEST(VectorWheelGeometry, ClickSetsTheValueUnderThePoint) {
  struct Case {
    const char* Name;
    double X, Y;
    double Start, End;
    int32_t Min, Max, Value;
  };
  // A 57-pixel knob has its centre on pixel 28.
  const Case cases[] = {
      {"left edge: a quarter of the range", 0, 28, kFullTurn, kFullTurn, -128, 128, -64},
      {"top: half", 28, 0, kFullTurn, kFullTurn, -128, 128, 0},
      {"right edge: three quarters", 56, 28, kFullTurn, kFullTurn, -128, 128, 64},
      {"just left of the bottom: the start", 27.99, 56, kFullTurn, kFullTurn, 0, 320, 0},
      {"just right of the bottom: the end", 28.01, 56, kFullTurn, kFullTurn, 0, 320, 320},
      {"gap, start side: minimum", 26, 56, kGapStart, kGapEnd, 0, 100, 0},
      {"gap, end side: maximum", 30, 56, kGapStart, kGapEnd, 0, 100, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValueAtPoint(c.X, c.Y, 57, 57, c.Min, c.Max, c.Start, c.End), c.Value) << c.Name;
}

TEST(VectorWheelGeometry, PreciseHitIsTheDiscWidenedByTheHotSides) {
  // 56 x 56: centre 27.5, radius 27.5, so the disc reaches 28.5 from the centre.
  EXPECT_TRUE(PreciseHit(27.5, 27.5 - 28.5, 56, 56, 0, 0));
  EXPECT_FALSE(PreciseHit(27.5, 27.5 - 28.6, 56, 56, 0, 0));
  EXPECT_FALSE(PreciseHit(0, 0, 56, 56, 0, 0));              // a corner lies outside the disc
  EXPECT_TRUE(PreciseHit(27.5 + 31.5, 27.5, 56, 56, 3, 3));  // 3 px of hot side to the right
  EXPECT_FALSE(PreciseHit(27.5 + 31.6, 27.5, 56, 56, 3, 3));
  EXPECT_TRUE(PreciseHit(27.5 + 3 + 20, 27.5 + 3 + 20, 56, 56, 3, 3));  // 28.28 from the shifted centre
  EXPECT_FALSE(PreciseHit(27.5 + 3 + 20.2, 27.5 + 3 + 20.2, 56, 56, 3, 3));
}

TEST(VectorWheelGeometry, RulerTicksAndTheirPauses) {
  EXPECT_TRUE(BuildRuler(0, 0, 0).empty());
  // The editor's knobs: eight big steps, no small ones: nine big ticks.
  const auto editor = BuildRuler(8, 0, 0);
  ASSERT_EQ(editor.size(), 9u);
  for (size_t i = 0; i < editor.size(); ++i) {
    EXPECT_FLOAT_EQ(editor[i].Position, float(i) / 8);
    EXPECT_EQ(editor[i].Size, -1.0f);
  }
  const auto mixed = BuildRuler(2, 4, 0);  // 8 steps, big every fourth tick
  ASSERT_EQ(mixed.size(), 9u);
  EXPECT_EQ(mixed[0].Size, -1.0f);
  EXPECT_EQ(mixed[1].Size, 1.0f);
  EXPECT_EQ(mixed[4].Size, -1.0f);
  const auto onlySmall = BuildRuler(0, 3, kRulerGrowing);  // no big ticks at all
  ASSERT_EQ(onlySmall.size(), 4u);
  EXPECT_FLOAT_EQ(onlySmall[0].Size, 0.1f);
  EXPECT_FLOAT_EQ(onlySmall[3].Size, 1.0f);
  const auto middle = BuildRuler(1, 2, kRulerFromMiddle);
  EXPECT_FLOAT_EQ(middle[1].Size, 0.1f);
  EXPECT_FLOAT_EQ(middle[0].Size, -1.0f);

  // Pauses: big ticks snapped to whole values strictly inside the range.
  EXPECT_EQ(RulerPauses(mixed, 0, 10, WheelBit(wwRulerPauses)), (std::vector<int32_t>{5}));
  EXPECT_EQ(RulerPauses(mixed, 0, 10, WheelBit(wwRulerPauses) | WheelBit(wwRulerPauses_Small)),
            (std::vector<int32_t>{1, 2, 4, 5, 6, 8, 9}));  // 1.25 -> 1, 2.5 -> 2 (halves to even)
  // Endless: the range counts one more value and the minimum is a pause too.
  EXPECT_EQ(RulerPauses(mixed, 0, 7, WheelBit(wwRulerPauses) | WheelBit(wwEndless)),
            (std::vector<int32_t>{0, 4}));
  // Ticks that snap onto the same value make one pause.
  EXPECT_EQ(RulerPauses(BuildRuler(8, 0, 0), 0, 3, WheelBit(wwRulerPauses)), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(RulerPauses(mixed, 0, 10, 0).empty());
}

TEST(VectorWheelColors, ShadesAndHighlight) {
  // Luma 50 of the editor's rail: shaded by -80 is lightened by -15 (truncated towards zero);
  // the top byte stays 0, the toolkit's opaque.
  EXPECT_EQ(WheelLuma(0x38342E), 50u);
  EXPECT_EQ(ShadeColor(0x38342E, -80), 0x0029251Fu);
  EXPECT_EQ(GearOutlineFromRail(0x38342E), 0x0029251Fu);
  EXPECT_EQ(LightenColor(0xFF4D483F, -48), 0xCF1D180Fu);  // all four bytes
  EXPECT_EQ(LightenColor(0xFF4D483F, 80), 0xFF9D988Fu);
  // Highlight of a grey: lightness of the shaded grey times 1.5; opaque.
  const uint32_t h = HighlightFromGearOutline(0x404040);  // luma 64: +28 -> 0x5C, *1.5 -> 0x8A
  EXPECT_EQ(h, 0xFF8A8A8Au);
  EXPECT_EQ(HighlightFromGearOutline(0xFFFFFF) & 0xFFFFFFu, 0xFFFFFFu);  // capped at white
}

}  // namespace
}  // namespace vb
