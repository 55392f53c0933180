// TVectorWheel as a control on the headless window side: the editor's knob
// composed through its paint root draws exactly what its paint record draws,
// click-to-set by angle, the precise hit test and hot rectangle, the stepping
// zones, the outside rectangle, derived colours and parity-keeping scaling.
#include "controls/VectorWheel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/vector/DIBRenderer.h"
#include "tests/controls/HeadlessTree.h"
#include "tests/controls/VectorWheelFixtures.h"

namespace vb {
namespace {

class VectorKnob : public test::HeadlessTree {
 protected:
  void SetUp() override {
    vec::InstallVectorRenderer();
    test::HeadlessTree::SetUp();
  }
  // The editor's balance knob (its own set-up), at (10, 10) of the root.
  TVectorWheel* PanWheel(int32_t value) {
    auto* w = new TVectorWheel(Root);
    w->SetBounds(10, 10, 56, 56);
    SetUpEditorKnob(*w);
    SetUpBalanceKnob(*w);
    w->SetValue(value);  // still without a parent: the display jumps
    w->SetParent(Root);
    w->UpdateOutside();
    return w;
  }
  std::unique_ptr<TDIB> Compose() {
    auto s = std::make_unique<TDIB>(Root->Width(), Root->Height(), 32);
    s->FillRect(s->GetClipRect(), 0);
    PaintControlTo(*Root, *s, 0, 0);
    return s;
  }
  static std::unique_ptr<TDIB> Direct(const TParams_VectorWheel& p, int32_t w, int32_t h) {
    auto s = std::make_unique<TDIB>(w, h, 32);
    s->FillRect(s->GetClipRect(), 0);
    s->MoveOrigin(10, 10, 1);
    s->SetClipRect({-10, -10, w - 10, h - 10}, 1);
    PaintVectorWheel(*s, p);
    return s;
  }
  static bool Same(const TDIB& a, const TDIB& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
      if (std::memcmp(a.PixelBase() + ptrdiff_t(y) * a.Stride(), b.PixelBase() + ptrdiff_t(y) * b.Stride(),
                      size_t(a.Width()) * 4) != 0)
        return false;
    return true;
  }
};

TEST_F(VectorKnob, EditorKnobDrawsWhatItsRecordDraws) {
  struct TCase {
    int32_t value;
    double position;
  } cases[] = {{0, 0.5}, {-128, 0}, {128, 1}};
  for (const TCase& c : cases) {
    TVectorWheel* w = PanWheel(c.value);
    ASSERT_DOUBLE_EQ(w->DisplayPos(), c.position);
    const auto composed = Compose();
    const auto direct =
        Direct(EditorKnob(kPanKnob, 96, c.position, 0, false, false), Root->Width(), Root->Height());
    EXPECT_TRUE(Same(*composed, *direct)) << c.value;
    // Something was drawn at all, and a record changed by OnAdjustParams is what is drawn.
    EXPECT_NE(composed->ReadPixel(38, 38), 0u);
    Free(w);
  }
}

TEST_F(VectorKnob, AdjustedParamsAndTheHighlightChangeThePicture) {
  TVectorWheel* w = PanWheel(64);
  const auto plain = Compose();
  struct TAdjust {
    void Adjust(TObject*, TParams_VectorWheel& p) { p.FillColor = 0x00FF00; }
  } adjust;
  w->OnAdjustParams = TOnAdjustParams_VectorWheel::Bind<TAdjust, &TAdjust::Adjust>(&adjust);
  const auto adjusted = Compose();
  EXPECT_FALSE(Same(*plain, *adjusted));
  TParams_VectorWheel p = w->Params();
  p.FillColor = 0x00FF00;
  EXPECT_TRUE(Same(*adjusted, *Direct(p, Root->Width(), Root->Height())));
}

// A smoothed move costs one knob paint per display frame and a settled knob
// costs nothing: OnAdjustParams is raised once by every paint.
TEST_F(VectorKnob, SmoothingPaintsOncePerFrameAndNothingWhenSettled) {
  TVectorWheel* w = PanWheel(0);
  struct TCount {
    int Paints = 0;
    void Adjust(TObject*, TParams_VectorWheel&) { ++Paints; }
  } count;
  w->OnAdjustParams = TOnAdjustParams_VectorWheel::Bind<TCount, &TCount::Adjust>(&count);
  Root->Invalidate();
  Pump();
  ASSERT_GT(count.Paints, 0);
  count.Paints = 0;
  w->SetValue(128);
  Pump();
  EXPECT_EQ(count.Paints, 0);  // the display moves with the next frame
  int frames = 0;
  while (Animations() && frames < 1000) {
    Frame();
    Pump();
    ++frames;
    ASSERT_EQ(count.Paints, frames);
  }
  EXPECT_GT(frames, 5);
  count.Paints = 0;
  for (int i = 0; i < 10; ++i) {
    Frame();
    Pump();
  }
  EXPECT_EQ(count.Paints, 0);
  EXPECT_TRUE(Sys->InvalidRect(Root->Handle()).IsEmpty());
}

TEST_F(VectorKnob, OutsideRectangleHoldsThePauseDot) {
  TVectorWheel* w = PanWheel(0);
  EXPECT_EQ(w->GetRect_Outside(), (TRect{-5, -5, 61, 61}));
  // Without pauses the knob stays inside its bounds.
  w->SetOptions(WheelBit(wwCentered));
  EXPECT_EQ(w->Pauses().size(), 0u);
  EXPECT_EQ(w->GetRect_Outside(), (TRect{0, 0, 56, 56}));
}

TEST_F(VectorKnob, ClickOnTheLeftEdgeSetsAQuarterOfTheRange) {
  TVectorWheel* w = PanWheel(0);
  w->SetBounds(10, 10, 57, 57);  // odd: the centre is the pixel (28, 28)
  struct TCase {
    int32_t x, y, value;
  } cases[] = {
      {0, 28, -64},    // left: a quarter of the way, clockwise from the bottom
      {28, 0, 0},      // top: half
      {56, 28, 64},    // right: three quarters
      {27, 56, -127},  // just left of the bottom: the start of the sweep
      {29, 56, 127},   // just right of it: the end
  };
  for (const TCase& c : cases) {
    w->SetValue(100);
    Click(At(*w, c.x, c.y), mbRight);
    EXPECT_EQ(w->Value(), c.value) << c.x << "," << c.y;
  }
  // wwNoRightClick: no click-to-set, the right button drags instead.
  w->SetOptions(w->Options() | WheelBit(wwNoRightClick));
  w->SetValue(100);
  Click(At(*w, 0, 28), mbRight);
  EXPECT_EQ(w->Value(), 100);
}

TEST_F(VectorKnob, PreciseHitTestAndHotRectangle) {
  TVectorWheel* w = PanWheel(0);
  EXPECT_EQ(w->HotRect(), (TRect{-3, -3, 59, 59}));
  struct TCase {
    int32_t x, y;
    bool hit;
  } cases[] = {{28, 28, true}, {28, 0, true}, {0, 28, true}, {1, 1, false}, {55, 55, false}, {8, 8, true}};
  for (const TCase& c : cases)
    EXPECT_EQ(w->Perform(CM_HITTEST, 0, PointToLParam({c.x, c.y})) != 0, c.hit) << c.x << "," << c.y;
  w->SetPreciseHitTest(false);
  EXPECT_NE(w->Perform(CM_HITTEST, 0, PointToLParam({1, 1})), 0);
}

TEST_F(VectorKnob, SteppingZonesInPlainPixels) {
  TVectorWheel* w = PanWheel(0);
  w->SetOptions(w->Options() | WheelBit(wwIncMode));
  w->SetVertical(false);  // any orientation counts here
  // From -3 to 59: 62 pixels, zones of 20, margins of 7.
  const struct {
    int32_t y, speed;
  } zones[] = {{-3, 7}, {3, 1}, {10, 0}, {28, 0}, {45, 0}, {51, 0}, {52, -1}, {58, -7}};
  for (const auto& z : zones) EXPECT_EQ(w->IncrementZone(z.y), z.speed) << z.y;
}

TEST_F(VectorKnob, RailColourDerivesOutlineAndHighlight) {
  TVectorWheel* w = PanWheel(0);
  EXPECT_EQ(w->GearOutColor(), GearOutlineFromRail(0x38342E));
  EXPECT_EQ(w->HighlightColor(), HighlightFromGearOutline(GearOutlineFromRail(0x38342E)));
  w->SetGearColor(0x123456);
  EXPECT_EQ(w->GearColor(), 0xFF123456u);
  w->SetKnobColor(0x445566);
  EXPECT_EQ(w->KnobColor(), 0x445566u);
  EXPECT_EQ(w->RailColor(), 0x445566u);
  EXPECT_EQ(w->GearColor(), 0xFF445566u);
  EXPECT_EQ(w->GearOutColor(), GearOutlineFromRail(0x445566));
  // With vwAutoGearOutColor the rail leaves the outline alone.
  w->SetVectorOptions(VectorBit(vwAutoGearOutColor));
  const uint32_t outline = w->GearOutColor();
  w->SetRailColor(0x101010);
  EXPECT_EQ(w->GearOutColor(), outline);
}

TEST_F(VectorKnob, ScalingKeepsTheWidthsParity) {
  struct TCase {
    int32_t size, m, d, expected;
  } cases[] = {{57, 3, 2, 87}, {56, 3, 2, 84}, {29, 5, 4, 37}, {56, 5, 4, 70}, {57, 2, 1, 115}};
  for (const TCase& c : cases) {
    auto* w = new TVectorWheel(Root);
    w->SetBounds(0, 0, c.size, c.size);
    w->SetParent(Root);
    w->ChangeScale(c.m, c.d, false);
    EXPECT_EQ(w->Width(), c.expected) << c.size << " x " << c.m << "/" << c.d;
    EXPECT_EQ(w->Height(), c.expected) << c.size << " x " << c.m << "/" << c.d;
    Free(w);
  }
}

TEST_F(VectorKnob, ConstructorValues) {
  TVectorWheel w(nullptr);
  EXPECT_EQ(w.Max(), 65536);
  EXPECT_EQ(w.Width(), 29);
  EXPECT_TRUE(w.Transparent());
  EXPECT_TRUE(w.PaintFlags() & qfKeepHandle);
  EXPECT_EQ(w.RailStyle(), VWR_Gauge);
  EXPECT_EQ(w.CapStyle(), VWC_SoftBump);
  EXPECT_EQ(w.PointerStyle(), VWP_Dot);
  EXPECT_EQ(w.GearStyle(), VWG_None);
  EXPECT_EQ(w.FillColor(), 0x30A8FFu);
  EXPECT_EQ(w.CapPressedColor(), kWheelColorNone);
  EXPECT_EQ(w.DentCount(), 7);
  EXPECT_FLOAT_EQ(w.StartAngle(), float((1.5 - 1.0 / 7) * kWheelPi));
  EXPECT_FLOAT_EQ(w.EndAngle(), float((1.5 + 1.0 / 7) * kWheelPi));
  EXPECT_EQ(w.MoveSpeed(), 32);
  EXPECT_EQ(w.FXWhen(), FX_OnPress);
  w.SetDentCount(40);
  EXPECT_EQ(w.DentCount(), 28);
}

}  // namespace
}  // namespace vb
