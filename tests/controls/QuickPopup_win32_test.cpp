// The popup menu in real layered windows (Wine with Xvfb here) under real input sent with
// SendInput: a menu opened with the right button held ignores the release that follows at
// once and a release within 16 pixels of where it opened, and chooses after the pointer
// went further; items are chosen with the mouse and with the keyboard; a press outside
// closes the menu and reaches the control under the pointer, except the one that opened
// the menu (unless poClickAnyOutside) and except with poEatClicks; the application losing
// activation closes it. The test's own steps run inside the menu's loop (PopupScript.h).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/QuickPopup.h"

#include "controls/Numb.h"
#include "tests/controls/MenuFonts.h"
#include "tests/controls/PopupScript.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"

namespace vb {
namespace {

using TLog = std::vector<std::string>;

class TRootPane : public TQuickCustomControl {
 public:
  explicit TRootPane(TComponent* owner) : TQuickCustomControl(owner) { SetPaintRoot(true); }
};

// The control that opens the menu with its right button.
class TPad : public TQuickCustomControl {
 public:
  using TQuickCustomControl::TQuickCustomControl;
};

HWND SharedHost() {
  static HWND host = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"VbPopupTestHost";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"VbPopupTestHost", L"Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                           400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }();
  return host;
}

class TPopupLog : public TObject {
 public:
  void Clicked(TObject* sender) { Log.push_back("click " + static_cast<TMenuItem*>(sender)->Caption()); }
  void ButtonClicked(TObject*) { Log.push_back("other button"); }
  void OpenerDown(TObject*, TMouseButton b, TShiftState, int32_t x, int32_t y) {
    Log.push_back("opener down");
    if (b == mbRight && Menu) {
      // Opened at once, with the right button held, over the middle of the first item.
      const TPoint p = Opener->ClientToScreen({x, y});
      Menu->SetPopupComponent(Opener);
      Menu->Popup(p.X - 30, p.Y - 10);
    }
  }
  TLog Log;
  TQuickPopupMenu* Menu = nullptr;
  TControl* Opener = nullptr;
};

class PopupWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SharedHost());
    SetForegroundWindow(SharedHost());
    SetFocus(SharedHost());
    test::MoveMouseTo(5, 5);
    Timer = SetTimer(nullptr, 0, 10, nullptr);  // idle turns for the script while the menu waits
    Root = new TRootPane(nullptr);
    Root->SetBounds(0, 0, 400, 300);
    Root->SetParentWindow(SharedHost());
    Opener = new TQuickBtn(Root);
    Opener->SetBounds(20, 20, 80, 24);
    Opener->SetStyle(FS_Sober);
    Opener->SetParent(Root);
    Other = new TQuickBtn(Root);
    Other->SetBounds(20, 240, 80, 24);
    Other->SetStyle(FS_Sober);
    Other->OnClick = TNotifyEvent::Bind<TPopupLog, &TPopupLog::ButtonClicked>(&Log);
    Other->SetParent(Root);
    Pad = new TPad(Root);
    Pad->SetBounds(150, 60, 200, 150);
    Pad->SetParent(Root);
    Menu = new TQuickPopupMenu(nullptr);
    for (const char* caption : {"&Reset", "-", "Alpha", "Beta"}) {
      auto* i = new TQuickMenuItem(Menu);
      i->SetCaption(caption);
      i->OnClick = TNotifyEvent::Bind<TPopupLog, &TPopupLog::Clicked>(&Log);
      Menu->Items()->Add(i);
    }
    Log.Menu = Menu;
    Log.Opener = Pad;
    Pad->OnMouseDown = TMouseEvent::Bind<TPopupLog, &TPopupLog::OpenerDown>(&Log);
    Root->Repaint();
    test::AppPumpUntil([] { return false; }, 100);
  }
  void TearDown() override {
    Script.Detach();
    KillTimer(nullptr, Timer);
    Free(Menu);
    Free(Root);
    test::PumpFor(50);
  }
  // The screen point at the middle of an item of the open menu's root window.
  TPoint ItemPoint(int index) const {
    TQuickPopupMenuWindow* w = Menu->Window(0);
    const TRect r = w->Face().ItemRect(index);
    return {w->ScreenBounds().Left + (r.Left + r.Right) / 2, w->ScreenBounds().Top + (r.Top + r.Bottom) / 2};
  }
  bool MoveTo(TPoint p) { return test::MoveMouseTo(p.X, p.Y); }
  // Runs the script from the next popup on, until the menu has closed and the posted
  // commands have arrived.
  void RunScript(const std::function<void()>& open) {
    Script.Attach();
    open();
    EXPECT_TRUE(test::AppPumpUntil([&] { return Script.Finished() && !OpenPopupMenu(); }));
    Script.Detach();
    test::AppPumpUntil([] { return false; }, 100);
    EXPECT_FALSE(Script.TimedOut()) << "steps done: " << Script.StepsDone();
  }
  // A step that waits until the menu's windows show.
  std::function<bool()> MenuShown() {
    return [this] {
      return Menu->WindowCount() > 0 && IsWindowVisible(static_cast<HWND>(Menu->Window(0)->Handle()));
    };
  }

  UINT_PTR Timer = 0;
  TPopupLog Log;
  TRootPane* Root = nullptr;
  TQuickBtn* Opener = nullptr;
  TQuickBtn* Other = nullptr;
  TPad* Pad = nullptr;
  TQuickPopupMenu* Menu = nullptr;
  test::TMenuFonts Fonts;
  test::TPopupScript Script{6000};
};

TEST_F(PopupWindow, TheButtonThatOpenedTheMenuChoosesOnlyAfterLeavingSixteenPixels) {
  const TPoint start = Pad->ClientToScreen({50, 40});
  bool stillOpen = false;
  // Released at once: nothing chosen.
  Script.Then(MenuShown())
      .Do([] { test::Release(test::TButton::Right); })
      .Wait(150)
      .Do([&] { stillOpen = OpenPopupMenu() != nullptr; })
      .Do([] { test::PressKey(VK_ESCAPE); });
  RunScript([&] {
    ASSERT_TRUE(MoveTo(start));
    test::Press(test::TButton::Right);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Log.Log, TLog({"opener down"}));

  // Moved less than 16 pixels, still over the first item, and released: nothing chosen.
  Log.Log.clear();
  Script.Reset();
  Script.Then(MenuShown())
      .Do([&] {
        TQuickPopupMenuWindow& w = *Menu->Window(0);
        EXPECT_EQ(
            w.Face().ItemAt({start.X + 10 - w.ScreenBounds().Left, start.Y + 10 - w.ScreenBounds().Top}), 0);
        MoveTo({start.X + 10, start.Y + 10});
      })
      .Wait(100)
      .Do([] { test::Release(test::TButton::Right); })
      .Wait(150)
      .Do([&] { stillOpen = OpenPopupMenu() != nullptr; })
      .Do([] { test::PressKey(VK_ESCAPE); });
  RunScript([&] {
    ASSERT_TRUE(MoveTo(start));
    test::Press(test::TButton::Right);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Log.Log, TLog({"opener down"}));

  // Further away first, then back over an item and released: chosen.
  Log.Log.clear();
  Script.Reset();
  Script.Then(MenuShown())
      .Do([&] {
        MoveTo({start.X + 60, start.Y + 40});
      })
      .Wait(100)
      .Do([&] { MoveTo(ItemPoint(3)); })
      .Wait(100)
      .Do([] { test::Release(test::TButton::Right); });
  RunScript([&] {
    ASSERT_TRUE(MoveTo(start));
    test::Press(test::TButton::Right);
  });
  EXPECT_EQ(Log.Log, TLog({"opener down", "click Beta"}));
}

TEST_F(PopupWindow, ItemsAreChosenWithTheMouseAndWithTheKeyboard) {
  Opener->SetPopupMenu(Menu);
  Opener->SetPopupAlign(Popup_Bottom);
  Opener->SetPopupButton(mbLeft);
  // Opened by the button (its popup hook), the pointer on the button: a click on an item.
  Script.Then(MenuShown())
      .Do([] { test::Release(); })
      .Wait(50)
      .Do([&] { MoveTo(ItemPoint(2)); })
      .Wait(100)
      .Do([] { test::Press(); })
      .Do([] { test::Release(); });
  RunScript([&] {
    ASSERT_TRUE(MoveTo(Opener->ClientToScreen({40, 12})));
    test::Press();
  });
  EXPECT_EQ(Log.Log, TLog({"click Alpha"}));

  // The keyboard: Down twice past the separator, Enter.
  Log.Log.clear();
  Script.Reset();
  Script.Then(MenuShown()).Do([] { test::Release(); }).Wait(50).Do([] {
    test::PressKey(VK_DOWN);
    test::PressKey(VK_DOWN);
    test::PressKey(VK_RETURN);
  });
  RunScript([&] {
    ASSERT_TRUE(MoveTo(Opener->ClientToScreen({40, 12})));
    test::Press();
  });
  EXPECT_EQ(Log.Log, TLog({"click Alpha"}));
}

TEST_F(PopupWindow, APressOutsideClosesTheMenuAndReachesTheControlUnderThePointer) {
  struct TCase {
    const char* Name;
    TQuickPopupOptions Options;
    bool OnOpener;
    TLog Expected;
  };
  const TCase cases[] = {
      {"another button", kDefaultPopupOptions, false, {"opener down", "other button"}},
      {"another button, eaten", kDefaultPopupOptions | poEatClicks, false, {"opener down"}},
      {"the opener", kDefaultPopupOptions, true, {"opener down"}},
      {"the opener, any outside",
       kDefaultPopupOptions | poClickAnyOutside,
       true,
       {"opener down", "opener down"}},
  };
  const TPoint start = Pad->ClientToScreen({50, 40});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.Log.clear();
    Menu->SetOptions(c.Options);
    const TPoint target = c.OnOpener ? Pad->ClientToScreen({190, 140}) : Other->ClientToScreen({40, 12});
    Script.Reset();
    Script.Then(MenuShown())
        .Do([] { test::Release(test::TButton::Right); })
        .Wait(50)
        .Do([&] { MoveTo(target); })
        .Wait(50)
        .Do([] { test::Press(); })
        .Do([] { test::Release(); });
    RunScript([&] {
      ASSERT_TRUE(MoveTo(start));
      test::Press(test::TButton::Right);
    });
    EXPECT_EQ(Menu->WindowCount(), 0);
    EXPECT_EQ(Log.Log, c.Expected);
  }
}

TEST_F(PopupWindow, TheApplicationLosingActivationClosesTheMenu) {
  Script.Then(MenuShown()).Do([] { test::Release(test::TButton::Right); }).Wait(50).Do([] {
    SendMessageW(SharedHost(), WM_ACTIVATEAPP, FALSE, 0);
  });
  RunScript([&] {
    ASSERT_TRUE(MoveTo(Pad->ClientToScreen({50, 40})));
    test::Press(test::TButton::Right);
  });
  EXPECT_EQ(Menu->WindowCount(), 0);
  EXPECT_EQ(Log.Log, TLog({"opener down"}));
}

}  // namespace
}  // namespace vb
