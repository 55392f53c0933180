// The vector forms' rules without any window: hit zones and their cursors, the bounds of
// sizing drags (with the Shift rule that squares the window), the animation steps and their
// snapping, the background alpha by glass state, the inactive form's lighter background,
// the glow shape and colours, two-finger taps and pan starts.
#include "forms/VectorFormRules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "util/ColorOps.h"

namespace vb {
namespace {

TZoneFrame Frame(int32_t w, int32_t h, int32_t border) {
  TZoneFrame f;
  f.Width = w;
  f.Height = h;
  f.HasBorder = border > 0;
  f.Resizable = true;
  f.MinMax = {0, 0, 8192, 8192};
  f.Corner = 12;
  return f;
}

TEST(VectorHitZone, EdgesCornersAndTheGripInsideTheBorderedArea) {
  const TZoneFrame f = Frame(200, 100, 4);
  struct {
    int X, Y, Want;
  } cases[] = {
      {197, 50, 2},  // 3 px inside the right edge, on the 4 px border
      {199, 50, 2}, {188, 50, 2},
      {187, 50, 0},  // 12 px from the edge
      {0, 50, 1},   {11, 50, 1},
      {12, 50, 0},  {100, 0, 3},
      {100, 99, 6}, {100, 50, 0},
      {5, 5, 4},    {194, 5, 5},
      {5, 94, 7},   {197, 97, 8 + kZoneGrip},  // the bottom-right corner carries the grip
      {200, 50, 0}, {-1, 50, 0},               // outside the window
  };
  for (const auto& c : cases) EXPECT_EQ(VectorHitZone(f, {c.X, c.Y}), c.Want) << c.X << "," << c.Y;
}

TEST(VectorHitZone, FixedDirectionsNoBorderAndNoMoveFromClient) {
  TZoneFrame f = Frame(200, 100, 4);
  f.MinMax = {150, 0, 150, 8192};  // width fixed
  EXPECT_EQ(VectorHitZone(f, {197, 50}), 0);
  EXPECT_EQ(VectorHitZone(f, {197, 95}), 6 + kZoneGrip);  // the vertical part stays
  f.MinMax = {0, 80, 8192, 80};                           // height fixed
  EXPECT_EQ(VectorHitZone(f, {100, 95}), 0);
  EXPECT_EQ(VectorHitZone(f, {197, 95}), 2 + kZoneGrip);
  f = Frame(200, 100, 0);  // no border: never sized
  EXPECT_EQ(VectorHitZone(f, {197, 50}), 0);
  f = Frame(200, 100, 4);
  f.Resizable = false;  // maximised or fixed in both directions
  EXPECT_EQ(VectorHitZone(f, {197, 50}), 0);
  f.NoMoveFromClient = true;
  EXPECT_EQ(VectorHitZone(f, {100, 50}), kZoneNoMove);
  f.Resizable = true;
  EXPECT_EQ(VectorHitZone(f, {100, 50}), kZoneNoMove);
  EXPECT_EQ(VectorHitZone(f, {197, 50}), 2);
  // Small forms: corner zones are a quarter of the side at most.
  f = Frame(40, 40, 4);
  EXPECT_EQ(VectorHitZone(f, {9, 20}), 1);
  EXPECT_EQ(VectorHitZone(f, {10, 20}), 0);
}

TEST(VectorHitZone, EveryZoneShowsItsCursor) {
  const struct {
    int32_t Zone;
    TCursor Want;
  } cases[] = {{0, crDefault},  {kZoneNoMove, crDefault},
               {1, crSizeWE},   {2, crSizeWE},
               {3, crSizeNS},   {6, crSizeNS},
               {4, crSizeNWSE}, {8 + kZoneGrip, crSizeNWSE},
               {5, crSizeNESW}, {7, crSizeNESW}};
  for (const auto& c : cases) EXPECT_EQ(ZoneCursor(c.Zone), c.Want) << c.Zone;
}

TEST(SizingDrag, EdgesFollowThePointerFromTheirAnchor) {
  const TRect b{100, 100, 300, 200};
  // A press 3 px inside the right edge, then 10 px to the right.
  const TPoint a = DragAnchor(b, {297, 150}, 2);
  EXPECT_EQ(a, (TPoint{-3, 50}));
  EXPECT_EQ(SizingDragBounds(b, {307, 150}, a, 2, false), (TRect{100, 100, 310, 200}));
  // Left and top follow the pointer as well.
  const TPoint tl = DragAnchor(b, {102, 103}, 4);
  EXPECT_EQ(SizingDragBounds(b, {90, 80}, tl, 4, false), (TRect{88, 77, 300, 200}));
  // Shift: the bottom corners give a height equal to the width, the top corners too.
  const TPoint br = DragAnchor(b, {298, 198}, 8 + kZoneGrip);
  EXPECT_EQ(SizingDragBounds(b, {318, 230}, br, 8 + kZoneGrip, true), (TRect{100, 100, 320, 320}));
  EXPECT_EQ(SizingDragBounds(b, {318, 230}, br, 8, false), (TRect{100, 100, 320, 232}));
  const TPoint bl = DragAnchor(b, {101, 198}, 7);
  EXPECT_EQ(SizingDragBounds(b, {51, 230}, bl, 7, true), (TRect{50, 100, 300, 350}));
  const TPoint tr = DragAnchor(b, {298, 101}, 5);
  EXPECT_EQ(SizingDragBounds(b, {248, 150}, tr, 5, true), (TRect{100, 50, 250, 200}));
  // Shift on a plain edge changes nothing.
  EXPECT_EQ(SizingDragBounds(b, {307, 150}, a, 2, true), (TRect{100, 100, 310, 200}));
}

TEST(AnimationSteps, LevelsApproachTheirTargetsAndSnap) {
  // After the rise time a level has gone 99 % of the way.
  EXPECT_NEAR(StepLevel(0, true, 200, kGlowTimes), 0.99f, 1e-6);
  EXPECT_NEAR(StepLevel(1, false, 600, kFocusTimes), 0.01f, 1e-6);
  // Close to the target it snaps there.
  EXPECT_EQ(StepLevel(0.9998f, true, 1, kFocusTimes), 1.0f);
  EXPECT_LT(StepLevel(0.999f, true, 0.01, kFocusTimes), 1.0f);
  EXPECT_EQ(StepLevel(0.000245f, false, 1, kFocusTimes), 0.0f);
  EXPECT_GT(StepLevel(0.001f, false, 0.01, kFocusTimes), 0.0f);
  EXPECT_FLOAT_EQ(StepShow(0, 450), 0.5f);
  EXPECT_EQ(StepShow(0.9f, 100), 1.0f);
}

TEST(FormColours, BackgroundByGlassStateFocusAndBorder) {
  const struct {
    uint8_t State;
    float Focus;
    int32_t Want;
  } alphas[] = {{0, 0, 256},
                {0, 1, 256},
                {kGlassBlur, 0, 256},
                {kGlassExtended, 1, 250},
                {kGlassExtended, 0, 242},
                {kGlassExtended | kGlassBlur, 1, 234},
                {kGlassExtended | kGlassBlur, 0, 214},
                {kGlassExtended, 0.5f, 246}};
  for (const auto& a : alphas)
    EXPECT_EQ(GlassBackAlpha(a.State, a.Focus), a.Want) << int(a.State) << " " << a.Focus;
  // An inactive form is 4 levels lighter; white saturates.
  EXPECT_EQ(FocusBackColor(0xFF405060, 0, 4), 0xFF445464u);
  EXPECT_EQ(FocusBackColor(0xFF405060, 1, 4), 0xFF405060u);
  EXPECT_EQ(FocusBackColor(0xFF405060, 0.5f, 4), 0xFF425262u);
  EXPECT_EQ(FocusBackColor(0xFFFFFFFF, 0, 4), 0xFFFFFFFFu);
  // The border base: 76 * luminance / 256 darker, alpha kept. Grey 100: luminance 100, d 29.
  EXPECT_EQ(BorderBaseColor(0xFF646464), 0xFF474747u);
  EXPECT_EQ(BorderBaseColor(0xFF000000), 0xFF000000u);
}

TEST(FormColours, GlowAndFlashKeepTheHue) {
  const TFormColors c = FormColors(0x000000C0);  // a dark red (toolkit colour)
  EXPECT_EQ(c.Glow >> 24, 0xFFu);
  EXPECT_EQ(c.Flash >> 24, 0xFFu);
  const THSL glow = ToHSL(c.Glow), flash = ToHSL(c.Flash);
  EXPECT_NEAR(glow.Hue, 0, 1e-3);
  EXPECT_NEAR(glow.Lightness, 0.7, 0.01);
  EXPECT_NEAR(glow.Saturation, 1.0, 0.01);  // the colour's own saturation when above 0.9
  EXPECT_NEAR(flash.Lightness, 0.8, 0.01);
  const THSL grey = ToHSL(FormColors(0x00808080).Glow);
  EXPECT_NEAR(grey.Saturation, 0.9, 0.01);
}

TEST(GlowShape, CentreOnTheZonesEdgeAndALargerRadiusAtCorners) {
  const struct {
    int32_t Zone;
    TGlowShape Want;
  } cases[] = {{1, {0, 30, 40}}, {2, {120, 30, 40}}, {3, {60, 0, 40}}, {6, {60, 60, 40}},
               {4, {0, 0, 70}},  {5, {120, 0, 70}},  {7, {0, 60, 70}}, {8 + kZoneGrip, {120, 60, 70}},
               {0, {60, 30, 40}}};
  for (const auto& c : cases) {
    const TGlowShape g = GlowShape(c.Zone, 120, 60);
    EXPECT_DOUBLE_EQ(g.X, c.Want.X) << c.Zone;
    EXPECT_DOUBLE_EQ(g.Y, c.Want.Y) << c.Zone;
    EXPECT_DOUBLE_EQ(g.Radius, c.Want.Radius) << c.Zone;
  }
}

TEST(Gestures, TwoFingerTapsAndPanStarts) {
  const TRect large{0, 0, 8192, 8192}, wideOnly{0, 0, 8192, 300}, limited{0, 0, 640, 480};
  const struct {
    int32_t Distance;
    TRect MinMax;
    TTapAction Want;
  } taps[] = {{40, large, TTapAction::ToggleMaximized},
              {40, wideOnly, TTapAction::ToggleMaximized},
              {124, limited, TTapAction::None},
              {125, limited, TTapAction::Close},
              {300, large, TTapAction::Close}};
  for (const auto& t : taps) EXPECT_EQ(TwoFingerTap(t.Distance, 125, t.MinMax), t.Want) << t.Distance;
  // A pan near the left or right edge sizes there: b = min(96, width / 3).
  EXPECT_EQ(PanZone(95, 600, 96), 4);
  EXPECT_EQ(PanZone(96, 600, 96), 0);
  EXPECT_EQ(PanZone(504, 600, 96), 5);
  EXPECT_EQ(PanZone(33, 100, 96), 0);
  EXPECT_EQ(PanZone(32, 100, 96), 4);
}

}  // namespace
}  // namespace vb
