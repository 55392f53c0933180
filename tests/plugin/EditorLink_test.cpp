// The Balance effect and its editor form on the headless window side: the knobs as the
// parameter definitions, paUpdate and paHint, hcEditor placing the panel, hcFramePeriod
// timing the meter, EditorTick feeding it.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/QuickSelector.h"
#include "controls/WPControl.h"
#include "editor/SynthForm.h"
#include "plugin/PlugEntry.h"
#include "plugin/TestPlug.h"
#include "plugin/VP_Def.h"
#include "tests/plugin/TestHost.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

using vbtest::TTestHost;

class EditorLink : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    PlugLibraryStartUp();
    HostWindow = Sys->CreateForeignWindow(Bounds(50, 50, 500, 400));
    Plug = new TTestPlug(7, &Host.View);
  }
  void TearDown() override {
    if (Plug) Plug->DestroyInstance();
    Sys->DestroyForeignWindow(HostWindow);
    Application().ProcessMessages();
    PlugLibraryShutDown();
  }
  TSynthEditorForm& Form() { return *Plug->Editor(); }
  void Show() {
    ASSERT_EQ(Plug->HostCommand(hcEditor, 0, reinterpret_cast<intptr_t>(HostWindow)), 0);
    Application().ProcessMessages();
  }
  // Loud blocks, each followed by one frame of the editor.
  void RunFrames(int frames, float level) {
    std::vector<TStereoFrame> in(441, {level, level}), out(441);
    for (int i = 0; i < frames; ++i) {
      Plug->RenderEffect(in.data(), out.data(), 441);
      Plug->EditorTick();
    }
  }

  THeadlessWindowSystem* Sys = nullptr;
  void* HostWindow = nullptr;
  TTestHost Host;
  TTestPlug* Plug = nullptr;
};

TEST_F(EditorLink, TheKnobsAreTheParameterDefinitions) {
  EXPECT_EQ(Plug->ParamValue(0), 0);
  EXPECT_EQ(Plug->ParamValue(1), 256);  // from the form's design
  char name[32];
  std::memset(name, 'x', sizeof name);
  Plug->QueryName(0, 1, 0, name);
  EXPECT_STREQ(name, "^b^aVolume");
  std::memset(name, 'x', sizeof name);
  Plug->QueryName(1, 1, 0, name);
  EXPECT_EQ(name[0], 'x');
  EXPECT_EQ(Plug->ParamAccess(1, kScaledOne, paScaled), 320);
  // The range is the knob's: a knob with another maximum changes the conversion and the
  // volume fraction.
  Form().VolWheel->SetMax(400);
  EXPECT_EQ(Plug->ParamAccess(1, kScaledOne, paScaled), 400);
  EXPECT_EQ(Plug->ParamAccess(1, 400, paSet), 400);
  EXPECT_EQ(Plug->ParamAccess(1, 500, paSet), 400);  // clamped to the knob's range
}

TEST_F(EditorLink, UpdateMovesTheKnobSilentlyAndHintUsesItsValue) {
  Host.Hints.clear();
  Host.Edits.clear();
  EXPECT_EQ(Plug->ParamAccess(0, 64, paSet | paUpdate | paHint), 64);
  EXPECT_EQ(Form().PanWheel->Value(), 64);
  EXPECT_EQ(Form().PanLabel->Caption(), *ParamValueText(0, 64, nullptr));
  ASSERT_EQ(Host.Hints, std::vector<std::string>{"Balance: 50% right"});
  EXPECT_TRUE(Host.Edits.empty());  // no change notification: the host is not told of an edit
  // paHint alone reports the knob's value; paUpdate alone says nothing.
  Plug->ParamAccess(1, 0, paUpdate);
  EXPECT_EQ(Form().VolWheel->Value(), 0);
  EXPECT_EQ(Host.Hints.size(), 1u);
  Plug->ParamAccess(1, 300, paHint);
  EXPECT_EQ(Host.Hints.back().rfind("Volume: ", 0), 0u);
  EXPECT_EQ(Host.Hints.back(), "Volume: " + VolumeText(0));
}

TEST_F(EditorLink, EditorShowsInTheHostsWindowAndParksInItsForm) {
  Show();
  TWPControlForm& panel = *Form().SynthPanel;
  EXPECT_EQ(Plug->EditorWindow, reinterpret_cast<intptr_t>(panel.Handle()));
  EXPECT_EQ(panel.ParentWindow(), HostWindow);
  EXPECT_TRUE(panel.Visible());
  int32_t four[4] = {}, two[2] = {};
  Plug->HostCommand(hcEditorSize, reinterpret_cast<intptr_t>(four), reinterpret_cast<intptr_t>(two));
  EXPECT_EQ(four[0], 227);
  EXPECT_EQ(four[1], 148);
  // The 227 x 148 panel in a record of at most 100 x 50: 15000 bytes and not one more.
  std::vector<uint8_t> buffer(15000 + 32, 0xA5);
  TEditorSnapshot r{buffer.data(), 100, 50, 0, 0, 0};
  Plug->HostCommand(hcSnapshot, 0, reinterpret_cast<intptr_t>(&r));
  EXPECT_EQ(r.WidthWritten, 100);
  EXPECT_EQ(r.HeightWritten, 50);
  for (size_t i = 15000; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5) << i;
  EXPECT_NE(std::count(buffer.begin(), buffer.begin() + 15000, uint8_t(0xA5)), 15000);
  Plug->HostCommand(hcEditor, 0, 0);
  EXPECT_EQ(panel.ParentWindow(), Form().Handle());
  EXPECT_EQ(Plug->EditorWindow, reinterpret_cast<intptr_t>(panel.Handle()));
}

TEST_F(EditorLink, FramePeriodTimesTheMeter) {
  TWAVVolumeter& meter = *Form().PeakMeter;
  Plug->HostCommand(hcFramePeriod, 0, 20);
  EXPECT_EQ(meter.DecaySpeed(), 2621);
  EXPECT_EQ(meter.HoldDuration(), 100);
  for (intptr_t ignored : {intptr_t{0}, intptr_t{-20}, intptr_t{100000}}) {
    Plug->HostCommand(hcFramePeriod, 0, ignored);
    EXPECT_EQ(meter.DecaySpeed(), 2621) << ignored;
    EXPECT_EQ(meter.HoldDuration(), 100) << ignored;
  }
  Plug->HostCommand(hcFramePeriod, 0, 8);
  EXPECT_EQ(meter.DecaySpeed(), 1049);  // 65536 x 2 / 1000 x 8 = 1048.6
  EXPECT_EQ(meter.HoldDuration(), 250);
}

TEST_F(EditorLink, DisabledTheMeterFallsToSilenceWhileAudioRuns) {
  Show();
  TWAVVolumeter& meter = *Form().PeakMeter;
  Plug->HostCommand(hcEnable, 0, 1);
  Plug->HostCommand(hcReset, 0, 0);
  RunFrames(30, 0.9f);
  EXPECT_GT(meter.DisplayedLevel(0), 0.0f);
  EXPECT_GT(meter.HoldLevel(1), 0.0f);
  Plug->HostCommand(hcEnable, 0, 0);
  // The hold lasts its ticks, then the marker falls; the bars fall at once.
  RunFrames(3, 0.9f);
  EXPECT_EQ(meter.DisplayedLevel(0), 0.0f);
  RunFrames(400, 0.9f);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(meter.DisplayedLevel(c), 0.0f) << c;
    EXPECT_EQ(meter.HoldLevel(c), 0.0f) << c;
  }
  // Enabled again, the same audio shows.
  Plug->HostCommand(hcEnable, 0, 1);
  RunFrames(2, 0.9f);
  EXPECT_GT(meter.DisplayedLevel(0), 0.0f);
}

}  // namespace
}  // namespace vb
