// The knob menu on the headless window side, opened as the system opens it (a right click,
// then the context-menu request) on a knob of the editor form: "&Reset" returns the
// volume to 256 and reports it like a user edit; the host's entries are fetched at every
// popup without piling up and their clicks go back to the host with (parameter, entry);
// without entries the separator hides; and goldens of the menu window's own picture at 96
// and 192 pixels per inch, with and without host entries, the first item highlighted.
#include "editor/SynthRes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/SynthForm.h"
#include "forms/QuickDispMetrics.h"
#include "graphics/vector/DIBRenderer.h"
#include "tests/controls/PopupScript.h"
#include "tests/editor/KnobMenuSite.h"
#include "tests/support/Golden.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

using test::TLog;

class SynthResTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Fonts = std::make_unique<test::TInstalledFonts>("vb_synth_res_test", true); }
  static void TearDownTestSuite() { Fonts.reset(); }

  void SetUp() override { vec::InstallVectorRenderer(); }
  void TearDown() override { Close(); }

  void Open(int ppi) {
    Close();
    Fonts->StartUp();
    test::DispMetricsStartUpAt(ppi);
    DisplaySettings()->AnimationLevel = 3;
    // The default look at the popup scale, before the module tints it.
    DefaultMenuProp() = TQuickMenuProp(DisplaySettings()->PopupMetrics.GuiScale());
    DefaultMenuProp().SetInnerMarginsForAnimationLevel(3);
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(0, 0, 1600, 1000));
    Form = CreateComponent<TSynthEditorForm>(nullptr);
    Form->SetPlugin(&Plugin);
    Form->SynthPanel->ShowInWindow(Host);
    Pump();
  }
  void Close() {
    Script.Detach();
    if (!Form) return;
    Free(Form);
    Form = nullptr;
    FreeSynthResModule();
    FreeDefaultMenuProp();
    Sys->DestroyForeignWindow(Host);
    Pump();
    DispMetricsShutDown();
    FontUnitShutDown();
  }
  static void Pump() { Application().ProcessMessages(); }

  // A right click on a knob, then the system's context-menu request; the script runs
  // inside the menu's loop.
  void RightClick(TControl& knob) {
    const TPoint p = knob.ClientToScreen({knob.Width() / 2, knob.Height() / 2});
    Sys->MoveMouse(p);
    Sys->PressButton(mbRight);
    Sys->ReleaseButton(mbRight);
    Pump();
    Script.Attach();
    Sys->PostMessageTo(Form->SynthPanel->Handle(), WM_CONTEXTMENU, 0,
                       intptr_t(uint32_t(uint16_t(p.X)) | (uint32_t(uint16_t(p.Y)) << 16)));
    Pump();
    Script.Detach();
    Pump();
    EXPECT_FALSE(Script.TimedOut()) << "steps done: " << Script.StepsDone();
  }
  [[nodiscard]] TQuickPopupMenuWindow& MenuWindow() const { return *SynthResModule()->WheelMenu->Window(0); }
  // The captions the open menu's window shows.
  [[nodiscard]] TLog Shown() const {
    TLog out;
    for (const TMenuItemRecord& r : MenuWindow().Face().Items())
      if (r.Shown) out.push_back(r.Item->Caption());
    return out;
  }
  void Key(uint16_t vk) { Sys->PostMessageTo(Host, WM_KEYDOWN, vk, 0); }

  static inline std::unique_ptr<test::TInstalledFonts> Fonts;
  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
  TSynthEditorForm* Form = nullptr;
  test::TMenuPlugin Plugin;
  test::TPopupScript Script{3000};
};

TEST_F(SynthResTest, ResetReturnsTheVolumeToUnityAndReportsItLikeAUserEdit) {
  Open(96);
  ASSERT_NE(SynthResModule(), nullptr);
  EXPECT_EQ(Form->VolWheel->PopupMenu(), SynthResModule()->WheelMenu);
  EXPECT_EQ(Form->PanWheel->PopupMenu(), SynthResModule()->WheelMenu);
  Form->VolWheel->SetValue(100);
  Plugin.Log.clear();
  Script.Do([&] { Key('R'); });
  RightClick(*Form->VolWheel);
  EXPECT_EQ(Form->VolWheel->Value(), 256);
  EXPECT_EQ(Plugin.Log, TLog({"edited 1 256", "access 1 256 21"}));
  EXPECT_EQ(Plugin.Asked, std::vector<int32_t>({1}));  // asked once, for the volume
}

TEST_F(SynthResTest, HostEntriesComeFreshAtEveryPopupAndTheirClicksGoToTheHost) {
  Open(96);
  Plugin.Entries = {{"Automate", 0}, {"Link to controller", 2}, {"Not now", 1}};
  TLog first, second;
  bool checked = false, disabled = false;
  Script.Do([&] {
    first = Shown();
    const auto& items = MenuWindow().Face().Items();
    checked = items[3].Item->Checked();
    disabled = !items[4].Item->Enabled();
    Key(0x1B);
  });
  RightClick(*Form->PanWheel);
  EXPECT_EQ(first, TLog({"&Reset", "-", "Automate", "Link to controller", "Not now"}));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(disabled);

  Plugin.Entries = {{"Only this", 0}};
  Script.Reset();
  Script.Do([&] {
    second = Shown();
    // Down past the separator to the host's entry, Enter.
    Key(0x28);
    Key(0x28);
    Key(0x0D);
  });
  RightClick(*Form->VolWheel);
  EXPECT_EQ(second, TLog({"&Reset", "-", "Only this"}));
  EXPECT_EQ(Plugin.Log, TLog({"host entry 1 0"}));

  // No entries: "&Reset" alone.
  Plugin.Entries.clear();
  TLog third;
  Script.Reset();
  Script.Do([&] {
    third = Shown();
    Key(0x1B);
  });
  RightClick(*Form->VolWheel);
  EXPECT_EQ(third, TLog({"&Reset"}));
  EXPECT_FALSE(SynthResModule()->N19->Visible());
  EXPECT_EQ(SynthResModule()->WheelMenu->Items()->Count(), 2);
}

TEST_F(SynthResTest, KnobMenuGoldens) {
  for (int ppi : {96, 192}) {
    for (bool entries : {false, true}) {
      SCOPED_TRACE(std::to_string(ppi) + (entries ? " with host entries" : ""));
      Open(ppi);
      Plugin.Entries.clear();
      if (entries) Plugin.Entries = {{"Automate", 0}, {"Link to controller", 2}, {"Not now", 1}};
      std::unique_ptr<TDIB> picture;
      Script.Reset();
      Script
          .Do([&] { Key(0x28); })  // the first item highlighted
          .Then([&] { return MenuWindow().Face().Highlighted() == 0; });
      Script.Do([&] {
        TQuickPopupMenuWindow& w = MenuWindow();
        // The highlight at rest, shown in.
        w.Face().SetItemAnimation(0, {MaxHighlight(w.Look().Sizes.S), 0});
        w.Face().SetShowLevel(0);
        w.Present();
        picture = std::make_unique<TDIB>(w.Picture(), true);
        Key(0x1B);
      });
      RightClick(*Form->VolWheel);
      ASSERT_TRUE(picture);
      EXPECT_TRUE(vbtest::MatchesGolden(*picture, VB_GOLDEN_DIR "/knobmenu_window_" + std::to_string(ppi) +
                                                      (entries ? "_entries" : "") + ".png"));
    }
  }
}

}  // namespace
}  // namespace vb
