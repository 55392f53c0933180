// The knob menu in real windows (Wine with Xvfb here) under real input sent with SendInput:
// a right click on the volume knob opens the knob menu through the system's context-menu
// request; "&Reset" chosen with the mouse and with the keyboard brings the volume back to
// 256, reported like a user edit; a host entry's click goes back to the host with
// (parameter, entry). The test's own steps run inside the menu's loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "editor/SynthForm.h"
#include "editor/SynthRes.h"
#include "forms/QuickDispMetrics.h"
#include "graphics/vector/DIBRenderer.h"
#include "tests/controls/PopupScript.h"
#include "tests/editor/KnobMenuSite.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"
#include "toolkit/Forms.h"

namespace vb {
namespace {

using test::TLog;

HWND SharedHost() {
  static HWND host = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"VbKnobMenuTestHost";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"VbKnobMenuTestHost", L"Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100,
                           100, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }();
  return host;
}

class KnobMenuWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Fonts = std::make_unique<test::TInstalledFonts>("vb_knob_menu_win32_test", true);
  }
  static void TearDownTestSuite() { Fonts.reset(); }

  void SetUp() override {
    ASSERT_TRUE(SharedHost());
    SetForegroundWindow(SharedHost());
    SetFocus(SharedHost());
    test::MoveMouseTo(5, 5);
    vec::InstallVectorRenderer();
    Fonts->StartUp();
    test::DispMetricsStartUpAt(96);
    Timer = SetTimer(nullptr, 0, 10, nullptr);  // idle turns for the script while the menu waits
    Form = CreateComponent<TSynthEditorForm>(nullptr);
    Form->SetPlugin(&Plugin);
    Form->SynthPanel->ShowInWindow(SharedHost());
    test::AppPumpUntil([] { return false; }, 100);
  }
  void TearDown() override {
    Script.Detach();
    KillTimer(nullptr, Timer);
    Free(Form);
    FreeSynthResModule();
    FreeDefaultMenuProp();
    test::PumpFor(50);
    DispMetricsShutDown();
    FontUnitShutDown();
  }
  TPoint ItemPoint(int index) const {
    TQuickPopupMenuWindow* w = SynthResModule()->WheelMenu->Window(0);
    const TRect r = w->Face().ItemRect(index);
    return {w->ScreenBounds().Left + (r.Left + r.Right) / 2, w->ScreenBounds().Top + (r.Top + r.Bottom) / 2};
  }
  std::function<bool()> MenuShown() {
    return [] {
      TQuickPopupMenu* m = SynthResModule() ? SynthResModule()->WheelMenu : nullptr;
      return m && m->WindowCount() > 0 && IsWindowVisible(static_cast<HWND>(m->Window(0)->Handle()));
    };
  }
  // A right click on the volume knob; the script runs inside the menu it opens.
  void RightClickVolume() {
    TControl& knob = *Form->VolWheel;
    const TPoint p = knob.ClientToScreen({knob.Width() / 2, knob.Height() / 2});
    Script.Attach();
    ASSERT_TRUE(test::MoveMouseTo(p.X, p.Y));
    test::Press(test::TButton::Right);
    test::Release(test::TButton::Right);
    EXPECT_TRUE(test::AppPumpUntil([&] { return Script.Finished() && !OpenPopupMenu(); }));
    Script.Detach();
    test::AppPumpUntil([] { return false; }, 100);
    EXPECT_FALSE(Script.TimedOut()) << "steps done: " << Script.StepsDone();
  }

  static inline std::unique_ptr<test::TInstalledFonts> Fonts;
  UINT_PTR Timer = 0;
  TSynthEditorForm* Form = nullptr;
  test::TMenuPlugin Plugin;
  test::TPopupScript Script{6000};
};

TEST_F(KnobMenuWindow, ResetWithTheMouseAndWithTheKeyboard) {
  Form->VolWheel->SetValue(100);
  Plugin.Log.clear();
  Script.Then(MenuShown())
      .Wait(50)
      .Do([&] { test::MoveMouseTo(ItemPoint(0).X, ItemPoint(0).Y); })
      .Wait(100)
      .Do([] { test::Press(); })
      .Do([] { test::Release(); });
  RightClickVolume();
  EXPECT_EQ(Form->VolWheel->Value(), 256);
  EXPECT_EQ(Plugin.Log, TLog({"edited 1 256", "access 1 256 21"}));

  Form->VolWheel->SetValue(40);
  Plugin.Log.clear();
  Script.Reset();
  Script.Then(MenuShown()).Wait(50).Do([] {
    test::PressKey(VK_DOWN);
    test::PressKey(VK_RETURN);
  });
  RightClickVolume();
  EXPECT_EQ(Form->VolWheel->Value(), 256);
  EXPECT_EQ(Plugin.Log, TLog({"edited 1 256", "access 1 256 21"}));
}

TEST_F(KnobMenuWindow, AHostEntryClickGoesBackToTheHost) {
  Plugin.Entries = {{"Automate", 0}, {"Link to controller", 2}};
  Script.Then(MenuShown())
      .Wait(50)
      .Do([&] { test::MoveMouseTo(ItemPoint(3).X, ItemPoint(3).Y); })
      .Wait(100)
      .Do([] { test::Press(); })
      .Do([] { test::Release(); });
  RightClickVolume();
  EXPECT_EQ(Plugin.Log, TLog({"host entry 1 1"}));
}

}  // namespace
}  // namespace vb
