// The Balance editor form on the headless window side, without a host: its layout and
// parameter controls, knob turns reported to the plug-in, read-outs, the meter fed with
// peaks (bar, colours, hold, silence, nothing repainted when nothing changes), the fade,
// and the whole panel composed by its paint root at four densities against goldens.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/SynthForm.h"
#include "forms/AnimationClock.h"
#include "forms/QuickDispMetrics.h"
#include "graphics/fonts/AnimClock.h"
#include "graphics/vector/DIBRenderer.h"
#include "tests/editor/KnobMenuSite.h"
#include "tests/editor/SynthFormSite.h"
#include "tests/support/Golden.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

// The plug-in as the form sees it, noting every call in order (its host offers no menu
// entries), with the peaks the next TakePeaks hands out.
class TFakePlugin : public test::TMenuPlugin {
 public:
  bool TakePeaks(float& left, float& right) override {
    if (Peaks[0] == kNoNewPeak) return false;
    left = Peaks[0];
    right = Peaks[1];
    Peaks[0] = Peaks[1] = kNoNewPeak;
    return true;
  }
  float Peaks[2] = {kNoNewPeak, kNoNewPeak};
};

// The form at a chosen density with the fonts as installed, its panel in a host window.
class SynthEditorFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Fonts = std::make_unique<test::TInstalledFonts>("vb_synth_editor_form_test");
  }
  static void TearDownTestSuite() { Fonts.reset(); }

  void SetUp() override { vec::InstallVectorRenderer(); }
  void TearDown() override { Close(); }

  // The form at ppi, its panel shown in a host window.
  void Open(int ppi) {
    Close();
    Fonts->StartUp();
    test::DispMetricsStartUpAt(ppi);
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(0, 0, 800, 600));
    Form = CreateComponent<TSynthEditorForm>(nullptr);
    Form->SetPlugin(&Plugin);
    Form->SynthPanel->ShowInWindow(Host);
    Pump();
  }
  void Close() {
    if (!Form) return;
    Free(Form);
    Form = nullptr;
    Sys->DestroyForeignWindow(Host);
    Pump();
    DispMetricsShutDown();
    FontUnitShutDown();
  }
  static void Pump() { Application().ProcessMessages(); }

  std::unique_ptr<TDIB> Compose() const {
    auto s = std::make_unique<TDIB>(Form->SynthPanel->Width(), Form->SynthPanel->Height(), 32);
    PaintControlTo(*Form->SynthPanel, *s, 0, 0);
    return s;
  }
  // Column x of the meter (meter coordinates) in a composed panel, as colour runs.
  std::string MeterRuns(const TDIB& panel, int32_t x, int32_t from, int32_t to) const {
    const TRect m = Form->PeakMeter->BoundsRect();
    std::string out;
    int32_t start = from;
    auto at = [&](int32_t y) { return panel.ReadPixel(m.Left + x, m.Top + y); };
    for (int32_t y = from + 1; y <= to; ++y)
      if (y == to || at(y) != at(start)) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%08X:%d-%d", out.empty() ? "" : " ", at(start), start, y - 1);
        out += buf;
        start = y;
      }
    return out;
  }
  [[nodiscard]] bool PanelInvalid() const { return !Sys->InvalidRect(Form->SynthPanel->Handle()).IsEmpty(); }

  static inline std::unique_ptr<test::TInstalledFonts> Fonts;
  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
  TSynthEditorForm* Form = nullptr;
  TFakePlugin Plugin;
};

TEST_F(SynthEditorFormTest, LayoutAndParameterControls) {
  Open(96);
  EXPECT_EQ(Form->SynthPanel->BoundsRect(), Bounds(0, 0, 227, 148));
  EXPECT_EQ(Form->PeakMeter->BoundsRect(), Bounds(89, 16, 46, 118));
  ASSERT_EQ(Form->ParamControlCount(), 2);
  EXPECT_EQ(Form->ParamControl(0), Form->PanWheel);
  EXPECT_EQ(Form->ParamControl(1), Form->VolWheel);
  EXPECT_EQ(Form->ParamControl(2), nullptr);
  EXPECT_EQ(Form->PanWheel->Value(), 0);
  EXPECT_EQ(Form->VolWheel->Value(), 256);
  EXPECT_EQ(Form->VolWheel->Max(), 320);
  EXPECT_EQ(GetLongHint(Form->VolWheel->Hint()), "^b^aVolume");
  EXPECT_EQ(Form->MeterGeometry().Range, 112);
  EXPECT_EQ(Form->MeterGeometry().ZeroDBLine, 16);
  EXPECT_EQ(Form->MeterGeometry().MinusSixDBLine, 34);
  EXPECT_FLOAT_EQ(Form->FadeLevel(), 256);
  EXPECT_FALSE(Form->FadeRunning());
  EXPECT_TRUE(Plugin.Log.empty());  // creating the form tells the plug-in nothing
}

TEST_F(SynthEditorFormTest, At144PixelsPerInchEverythingIsScaledByOneAndAHalf) {
  Open(144);
  EXPECT_EQ(Form->MeterGeometry().Range, 110);
  EXPECT_EQ(Form->SynthPanel->Width(), 341);  // the edges are scaled: 340.5 rounds up
  EXPECT_EQ(Form->SynthPanel->Height(), 222);
  EXPECT_EQ(Form->PeakMeter->BoundsRect(), Rect(134, 24, 203, 201));
  EXPECT_EQ(Form->PanWheel->Left(), 30);
  EXPECT_EQ(Form->SynthPanel->WallPaper().Width(), 341);  // the background at the panel's size
}

TEST_F(SynthEditorFormTest, EveryKnobChangeIsOneHostAnnouncementThenOneParameterAccess) {
  Open(96);
  Form->PanWheel->SetValueEx(64, true);
  EXPECT_EQ(Plugin.Log, (std::vector<std::string>{"edited 0 64", "access 0 64 21"}));
  Form->VolWheel->SetValueEx(100, true);
  Form->VolWheel->SetValueEx(100, true);  // no change: nothing more
  Form->PanWheel->SetValueEx(-3, false);  // a silent move (the plug-in's own): nothing
  EXPECT_EQ(Plugin.Log,
            (std::vector<std::string>{"edited 0 64", "access 0 64 21", "edited 1 100", "access 1 100 21"}));
  EXPECT_FALSE(Form->FadeRunning());  // no paint-box selector on this form
}

TEST_F(SynthEditorFormTest, WithoutAPluginAKnobTurnGoesNowhere) {
  Open(96);
  Form->SetPlugin(nullptr);
  Form->PanWheel->SetValueEx(10, true);
  Form->MeterTick();
  EXPECT_TRUE(Plugin.Log.empty());
  EXPECT_EQ(Form->PanWheel->Value(), 10);
}

TEST_F(SynthEditorFormTest, ReadOuts) {
  Open(96);
  Form->ShowParamValue(1, 320);
  EXPECT_EQ(Form->VolLabel->Caption(), "5.6dB  1.90");
  Form->ShowParamValue(1, 128);
  EXPECT_EQ(Form->VolLabel->Caption(), "-12.7dB  0.23");
  Form->ShowParamValue(1, 0);
  EXPECT_EQ(Form->VolLabel->Caption(), "-INFdB  0.00");
  Form->ShowParamValue(0, 64);
  EXPECT_EQ(Form->PanLabel->Caption(), "50% right");
  Form->ShowParamValue(5, 64);
  EXPECT_EQ(Form->PanLabel->Caption(), "50% right");
  EXPECT_EQ(Form->VolLabel->Caption(), "-INFdB  0.00");
}

TEST_F(SynthEditorFormTest, ZeroDecibelsOnTheMeterAt96PixelsPerInch) {
  Open(96);
  Plugin.Peaks[0] = Plugin.Peaks[1] = 1.0f;
  Form->MeterTick();
  EXPECT_EQ(Plugin.Peaks[0], kNoNewPeak);  // taken
  const auto panel = Compose();
  // Bar top at 18 under the 0 dB tick (17, red line 16): amber to the -6 dB tick (34),
  // green below it to the bar's bottom; both channels.
  for (const int32_t x : {5, 18, 27, 40}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(MeterRuns(*panel, x, 18, 116), "FFF6BF46:18-33 FFB1DC4A:34-115");
    EXPECT_NE(panel->ReadPixel(89 + x, 16 + 17), 0xFFF6BF46u);  // above the bar: the scale
  }
}

TEST_F(SynthEditorFormTest, SilenceEmptiesTheBarAndTheHoldFallsAfter120Ticks) {
  Open(96);
  Form->PushPeaks(1.0f, 1.0f);
  const float held = Form->PeakMeter->HoldLevel(0);
  ASSERT_GT(held, 90.0f);
  for (int tick = 1; tick <= 119; ++tick) {
    Form->PushPeaks(0, 0);
    ASSERT_EQ(Form->PeakMeter->HoldLevel(0), held) << tick;
  }
  EXPECT_EQ(Form->PeakMeter->DisplayedLevel(0), 0.0f);
  const auto before = Compose();
  for (const int32_t x : {5, 18, 27, 40}) {
    // No bar: only the marker's rows (17 and 18 of the held level, drawn 2 lower) differ
    // from the bare scale.
    for (int32_t y = 30; y < 116; ++y) {
      const uint32_t p = before->ReadPixel(89 + x, 16 + y);
      ASSERT_NE(p, kMeterGreen) << x << ", " << y;
      ASSERT_NE(p, kMeterAmber) << x << ", " << y;
    }
  }
  Form->PushPeaks(0, 0);  // tick 120: the marker starts to fall
  EXPECT_LT(Form->PeakMeter->HoldLevel(0), held);
}

TEST_F(SynthEditorFormTest, NothingChangingRepaintsNothing) {
  Open(96);
  Pump();
  ASSERT_FALSE(PanelInvalid());
  Form->PushPeaks(0.5f, 0.25f);
  EXPECT_TRUE(PanelInvalid());  // the meter moved
  Pump();                       // the paint
  ASSERT_FALSE(PanelInvalid());
  for (int frame = 0; frame < 5; ++frame) {
    Form->PushPeaks(0.5f, 0.25f);  // the same peaks again
    EXPECT_FALSE(PanelInvalid()) << frame;
  }
  Plugin.Peaks[0] = kNoNewPeak;
  Form->MeterTick();  // nothing new from the plug-in
  EXPECT_FALSE(PanelInvalid());
}

// A clock of the test's own: frames only when the test ticks it.
struct TTickedClock : IAnimTimerProvider {
  font::TAnimClock Clock{nullptr};
  font::TAnimTimerOver Timer{Clock};
  font::TAnimTimerObject* Acquire(const TAnimCallback&) override { return &Timer; }
  void Released() noexcept override {}
};

// A paint-box selector sending its change fades in 20 a frame from 0 to 256 on the clock,
// then the fade leaves the clock; a form freed mid-fade leaves it too.
TEST_F(SynthEditorFormTest, AFadeRunsOnTheClockAndLeavesIt) {
  TTickedClock clock;
  ReleaseAnimationClock();  // whatever clock the knobs of earlier tests obtained
  SetAnimTimerProvider(&clock);
  Open(96);
  auto* box = new TPaintBoxSelector(Form);
  box->SetParent(Form->SynthPanel);
  box->SetTag(1);
  Form->CutoffWheelChange(box);
  EXPECT_EQ(Plugin.Log, (std::vector<std::string>{"edited 1 0", "access 1 0 21"}));
  EXPECT_TRUE(Form->FadeRunning());
  EXPECT_FLOAT_EQ(Form->FadeLevel(), 20);  // the first step at once
  const size_t routines = clock.Clock.Count();
  for (int frame = 2; frame <= 12; ++frame) {
    clock.Clock.Tick();
    EXPECT_FLOAT_EQ(Form->FadeLevel(), 20.0f * float(frame));
  }
  clock.Clock.Tick();
  EXPECT_FLOAT_EQ(Form->FadeLevel(), 256);
  EXPECT_FALSE(Form->FadeRunning());
  EXPECT_EQ(clock.Clock.Count(), routines - 1);
  Form->CutoffWheelChange(box);  // again, and the form goes while it runs
  EXPECT_EQ(clock.Clock.Count(), routines);
  Close();
  EXPECT_EQ(clock.Clock.Count(), 0u);
  clock.Clock.Tick();
  ReleaseAnimationClock();
  SetAnimTimerProvider(nullptr);
}

// The whole panel as its paint root composes it: at the design values (no host), and with
// the balance at 64, the volume at 128 with their read-outs and the meter showing a held
// peak above a lower bar.
TEST_F(SynthEditorFormTest, GoldensOfThePanelAtFourDensities) {
  for (const int ppi : {96, 120, 144, 192}) {
    SCOPED_TRACE(ppi);
    Open(ppi);
    EXPECT_TRUE(vbtest::MatchesGolden(*Compose(), VB_GOLDEN_DIR "/editor_" + std::to_string(ppi) + ".png"));
    Form->PanWheel->SetValueEx(64, false, false);
    Form->VolWheel->SetValueEx(128, false, false);
    Form->ShowParamValue(0, 64);
    Form->ShowParamValue(1, 128);
    Form->PushPeaks(1.2f, 0.9f);
    for (int tick = 0; tick < 20; ++tick) Form->PushPeaks(0.3f, 0.2f);
    EXPECT_TRUE(
        vbtest::MatchesGolden(*Compose(), VB_GOLDEN_DIR "/editor_held_" + std::to_string(ppi) + ".png"));
  }
}

}  // namespace
}  // namespace vb
