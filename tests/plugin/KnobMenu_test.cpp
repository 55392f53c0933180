// The knob menu through the plug-in object and the host contract, on the headless window
// side: the host's entries come through hrMenuEntry at every popup (only the current list),
// a chosen one reaches the host's dispatcher as (0, parameter, entry), hcNavigate presses
// its key on the open menu (answering 1, no key for a condition that does not hold) and
// answers 0 with no menu; the library's shut-down frees the module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/SynthForm.h"
#include "editor/SynthRes.h"
#include "plugin/PlugEntry.h"
#include "plugin/TestPlug.h"
#include "plugin/VP_Def.h"
#include "tests/controls/PopupScript.h"
#include "tests/plugin/TestHost.h"
#include "toolkit/HeadlessWindows.h"
#include "toolkit/Messages.h"

namespace vb {
namespace {

using vbtest::TTestHost;
using TLog = std::vector<std::string>;

class KnobMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    PlugLibraryStartUp();
    HostWindow = Sys->CreateForeignWindow(Bounds(0, 0, 800, 600));
    Plug = new TTestPlug(7, &Host.View);
    ASSERT_EQ(Plug->HostCommand(hcEditor, 0, reinterpret_cast<intptr_t>(HostWindow)), 0);
    Pump();
  }
  void TearDown() override {
    Script.Detach();
    if (Plug) Plug->DestroyInstance();
    Sys->DestroyForeignWindow(HostWindow);
    Pump();
    PlugLibraryShutDown();
  }
  static void Pump() { Application().ProcessMessages(); }
  TSynthEditorForm& Form() { return *Plug->Editor(); }

  // A right click on the knob, then the system's context-menu request; the script runs
  // inside the menu's loop.
  void RightClick(TControl& knob) {
    const TPoint p = knob.ClientToScreen({knob.Width() / 2, knob.Height() / 2});
    Sys->MoveMouse(p);
    Sys->PressButton(mbRight);
    Sys->ReleaseButton(mbRight);
    Pump();
    Script.Attach();
    Sys->PostMessageTo(Form().SynthPanel->Handle(), WM_CONTEXTMENU, 0,
                       intptr_t(uint32_t(uint16_t(p.X)) | (uint32_t(uint16_t(p.Y)) << 16)));
    Pump();
    Script.Detach();
    Pump();
    EXPECT_FALSE(Script.TimedOut()) << "steps done: " << Script.StepsDone();
    EXPECT_EQ(OpenPopupMenu(), nullptr);
  }
  // The captions the open menu's window shows.
  [[nodiscard]] static TLog Shown() {
    TLog out;
    for (const TMenuItemRecord& r : SynthResModule()->WheelMenu->Window(0)->Face().Items())
      if (r.Shown) out.push_back(r.Item->Caption());
    return out;
  }
  [[nodiscard]] std::vector<vbtest::TRequest> Requests(int32_t code) const {
    std::vector<vbtest::TRequest> out;
    for (const auto& r : Host.Requests)
      if (r.Code == code) out.push_back(r);
    return out;
  }
  [[nodiscard]] intptr_t Navigate(intptr_t action, intptr_t amount) const {
    return Plug->HostCommand(hcNavigate, action, amount);
  }

  THeadlessWindowSystem* Sys = nullptr;
  void* HostWindow = nullptr;
  TTestHost Host;
  TTestPlug* Plug = nullptr;
  test::TPopupScript Script{3000};
};

TEST_F(KnobMenu, HostEntriesComeFreshAtEveryPopupAndAChosenOneReachesTheDispatcher) {
  Host.MenuEntries = {{"Automate", 0}, {"Learn controller", hmChecked}, {"Not now", hmDisabled}};
  TLog first, second;
  bool checked = false, disabled = false;
  Script.Do([&] {
    first = Shown();
    const auto& items = SynthResModule()->WheelMenu->Window(0)->Face().Items();
    checked = items[3].Item->Checked();
    disabled = !items[4].Item->Enabled();
    EXPECT_EQ(Navigate(11, 1), 1);  // escape
  });
  RightClick(*Form().PanWheel);
  EXPECT_EQ(first, TLog({"&Reset", "-", "Automate", "Learn controller", "Not now"}));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(disabled);
  // Asked for the balance's entries 0, 1, 2, 3 (the last answered 0), nothing chosen.
  const auto asked = Requests(hrMenuEntry);
  ASSERT_EQ(asked.size(), 4u);
  for (size_t n = 0; n < asked.size(); ++n) {
    EXPECT_EQ(asked[n].Tag, 7);
    EXPECT_EQ(asked[n].Index, 0);
    EXPECT_EQ(asked[n].Value, intptr_t(n));
  }
  EXPECT_TRUE(Requests(hrMenuAction).empty());

  // The host's list has changed: the second popup shows that list only. Down past "&Reset"
  // and the separator to the host's second entry, then Enter.
  Host.MenuEntries = {{"Only this", 0}, {"And this", 0}};
  Host.Requests.clear();
  Script.Reset();
  Script.Do([&] {
    second = Shown();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Navigate(14, 1), 1);
    EXPECT_EQ(Navigate(10, 1), 1);
  });
  RightClick(*Form().VolWheel);
  EXPECT_EQ(second, TLog({"&Reset", "-", "Only this", "And this"}));
  const auto chosen = Requests(hrMenuAction);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].Tag, 7);
  EXPECT_EQ(chosen[0].Index, 1);  // the volume
  EXPECT_EQ(chosen[0].Value, 1);  // "And this"
  EXPECT_TRUE(Host.Edits.empty());

  // No entries: "&Reset" alone, the separator hidden.
  Host.MenuEntries.clear();
  TLog third;
  Script.Reset();
  Script.Do([&] {
    third = Shown();
    EXPECT_EQ(Navigate(11, 1), 1);
  });
  RightClick(*Form().VolWheel);
  EXPECT_EQ(third, TLog({"&Reset"}));
}

TEST_F(KnobMenu, NavigateAnswersOneWhileTheMenuIsOpenAndSendsOnlyTheKeysThatHold) {
  EXPECT_EQ(Navigate(10, 1), 0);  // no menu open
  EXPECT_EQ(Navigate(14, 1), 0);
  Form().VolWheel->SetValue(100);
  Pump();
  Host.Edits.clear();
  struct TCase {
    intptr_t Action, Amount, Answer;
  };
  const TCase cases[] = {
      {10, 0, 1},                                  // enter, but the amount does not hold: no key
      {11, 0, 1},                                  // escape, the same
      {0, 0, 1},                                   // neither up nor down
      {13, -1, 1},                                 // up only for a positive amount
      {99, 1, 0},                                  // unknown
      {intptr_t(10) + (intptr_t(1) << 32), 1, 0},  // not an action of 32 bits
  };
  std::vector<intptr_t> answers;
  bool stillOpen = true;
  int highlighted = -2;
  Script.Do([&] {
    for (const TCase& c : cases) answers.push_back(Navigate(c.Action, c.Amount));
    stillOpen = OpenPopupMenu() != nullptr;
    answers.push_back(Navigate(14, 1));  // down: "&Reset" highlighted
    highlighted = SynthResModule()->WheelMenu->Window(0)->Face().Highlighted();
    answers.push_back(Navigate(10, 1));  // enter: chosen
  });
  RightClick(*Form().VolWheel);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(answers.at(i), cases[i].Answer) << "case " << i;
  EXPECT_EQ(answers.at(std::size(cases)), 1);
  EXPECT_EQ(answers.at(std::size(cases) + 1), 1);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(highlighted, 0);
  // "&Reset": back to unity, reported to the host like the user's own edit.
  EXPECT_EQ(Form().VolWheel->Value(), 256);
  EXPECT_EQ(Plug->ParamValue(1), 256);
  EXPECT_EQ(Host.Edits, (std::vector<std::pair<int32_t, int32_t>>{{1, 256}}));
  EXPECT_EQ(Navigate(10, 0), 0);  // closed again
}

TEST_F(KnobMenu, TheLibrarysShutDownFreesTheModule) {
  ASSERT_NE(SynthResModule(), nullptr);  // made by the editor form
  Plug->DestroyInstance();
  Plug = nullptr;
  // The last instance gone, the library has shut down and the module with it; a new
  // start makes a new one.
  EXPECT_FALSE(PlugLibraryStarted());
  EXPECT_EQ(SynthResModule(), nullptr);
  PlugLibraryStartUp();
  Plug = new TTestPlug(8, &Host.View);
  EXPECT_NE(SynthResModule(), nullptr);
}

}  // namespace
}  // namespace vb
