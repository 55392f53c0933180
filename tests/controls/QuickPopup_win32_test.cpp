// The popup menu in real layered windows (Wine with Xvfb here) under real input sent with
// SendInput: a menu opened with the right button held ignores the release that follows at
// once and a release within 16 pixels of where it opened, and chooses after the pointer
// went further; items are chosen with the mouse and with the keyboard; a press outside
// closes the menu and reaches the control under the pointer, except the one that opened
// the menu (unless poClickAnyOutside) and except with poEatClicks; the application losing
// activation closes it; a chosen item leaves a copy of itself that lets clicks through and
// fades out on its own, unless the item has qmfNoAnim or animations are off; the help key
// asks for the highlighted item's topic. The test's own steps run inside the menu's loop
// (PopupScript.h).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "controls/QuickPopup.h"

#include "controls/Numb.h"
#include "tests/controls/MenuFonts.h"
#include "tests/controls/PopupScript.h"
#include "tests/controls/RoutingRoot.h"
#include "tests/editor/SynthFormSite.h"
#include "tests/support/AppPump_win32.h"
#include "tests/support/RealInput_win32.h"
#include "tests/support/TestWindows_win32.h"

namespace vb {
namespace {

using TLog = std::vector<std::string>;

using TRootPane = test::TPaintRootPane;

// The control that opens the menu with its right button.
class TPad : public TQuickCustomControl {
 public:
  using TQuickCustomControl::TQuickCustomControl;
};

HWND SharedHost() {
  static HWND host = test::MakeHostWindow(L"VbPopupTestHost", 100, 100, 400, 300);
  return host;
}

TRect WindowRectOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return {r.left, r.top, r.right, r.bottom};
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
  void Help(TObject*, THelpContext context, bool& handled) {
    Log.push_back("help " + std::to_string(context));
    handled = true;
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
    // Wine reports no compositor although its layered windows blend: the menus behave as on
    // the composited desktops they are made for (chosen items blink).
    SetPopupCompositorRunning(true);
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
    SetPopupCompositorRunning(std::nullopt);
    FreeFadingMenuCopies();  // the next test starts on a clean screen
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
  // Where the pad opens the menu with its right button.
  TPoint PadPoint() const { return Pad->ClientToScreen({50, 40}); }
  // The script for the next popup, with the log cleared, from when the menu shows on; the
  // caller adds the rest.
  test::TPopupScript& NextPopup() {
    Log.Log.clear();
    Script.Reset();
    return Script.Then([this] {
      return Menu->WindowCount() > 0 && IsWindowVisible(static_cast<HWND>(Menu->Window(0)->Handle()));
    });
  }
  // The same, with the button that opened the menu released first.
  test::TPopupScript& NextPopup(test::TButton opening) {
    return NextPopup().Do([opening] { test::Release(opening); });
  }
  // Runs the script of a menu opened by the right button on the pad (which keeps it held)
  // or by the left button on the opener.
  void RunFromPad(TPoint at) {
    RunScript([&] {
      ASSERT_TRUE(MoveTo(at));
      test::Press(test::TButton::Right);
    });
  }
  void RunFromOpener() {
    RunScript([&] {
      ASSERT_TRUE(MoveTo(Opener->ClientToScreen({40, 12})));
      test::Press();
    });
  }
  void UseOpenerWithLeftButton() {
    Opener->SetPopupMenu(Menu);
    Opener->SetPopupAlign(Popup_Bottom);
    Opener->SetPopupButton(mbLeft);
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
  const TPoint start = PadPoint();
  bool stillOpen = false;
  auto checkOpenAndClose = [&](test::TPopupScript& script) {
    script.Wait(150).Do([&] { stillOpen = OpenPopupMenu() != nullptr; }).Do([] {
      test::PressKey(VK_ESCAPE);
    });
  };
  // Released at once: nothing chosen.
  checkOpenAndClose(NextPopup(test::TButton::Right));
  RunFromPad(start);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Log.Log, TLog({"opener down"}));

  // Moved less than 16 pixels, still over the first item, and released: nothing chosen.
  stillOpen = false;
  NextPopup()
      .Do([&] {
        TQuickPopupMenuWindow& w = *Menu->Window(0);
        EXPECT_EQ(
            w.Face().ItemAt({start.X + 10 - w.ScreenBounds().Left, start.Y + 10 - w.ScreenBounds().Top}), 0);
        MoveTo({start.X + 10, start.Y + 10});
      })
      .Wait(100)
      .Do([] { test::Release(test::TButton::Right); });
  checkOpenAndClose(Script);
  RunFromPad(start);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Log.Log, TLog({"opener down"}));

  // Further away first, then back over an item and released: chosen.
  NextPopup()
      .Do([&] {
        MoveTo({start.X + 60, start.Y + 40});
      })
      .Wait(100)
      .Do([&] { MoveTo(ItemPoint(3)); })
      .Wait(100)
      .Do([] { test::Release(test::TButton::Right); });
  RunFromPad(start);
  EXPECT_EQ(Log.Log, TLog({"opener down", "click Beta"}));
}

TEST_F(PopupWindow, ItemsAreChosenWithTheMouseAndWithTheKeyboard) {
  UseOpenerWithLeftButton();
  // Opened by the button (its popup hook), the pointer on the button: a click on an item.
  NextPopup(test::TButton::Left)
      .Wait(50)
      .Do([&] { MoveTo(ItemPoint(2)); })
      .Wait(100)
      .Do([] { test::Press(); })
      .Do([] { test::Release(); });
  RunFromOpener();
  EXPECT_EQ(Log.Log, TLog({"click Alpha"}));

  // The keyboard: Down twice past the separator, Enter.
  NextPopup(test::TButton::Left).Wait(50).Do([] {
    test::PressKey(VK_DOWN);
    test::PressKey(VK_DOWN);
    test::PressKey(VK_RETURN);
  });
  RunFromOpener();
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
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Menu->SetOptions(c.Options);
    const TPoint target = c.OnOpener ? Pad->ClientToScreen({190, 140}) : Other->ClientToScreen({40, 12});
    NextPopup(test::TButton::Right)
        .Wait(50)
        .Do([&] { MoveTo(target); })
        .Wait(50)
        .Do([] { test::Press(); })
        .Do([] { test::Release(); });
    RunFromPad(PadPoint());
    EXPECT_EQ(Menu->WindowCount(), 0);
    EXPECT_EQ(Log.Log, c.Expected);
  }
}

TEST_F(PopupWindow, TheApplicationLosingActivationClosesTheMenu) {
  NextPopup(test::TButton::Right).Wait(50).Do([] { SendMessageW(SharedHost(), WM_ACTIVATEAPP, FALSE, 0); });
  RunFromPad(PadPoint());
  EXPECT_EQ(Menu->WindowCount(), 0);
  EXPECT_EQ(Log.Log, TLog({"opener down"}));
}

TEST_F(PopupWindow, AChosenItemLeavesACopyThatLetsClicksThroughAndFadesOutOnItsOwn) {
  TRect itemOnScreen, menuOnScreen;
  std::chrono::steady_clock::time_point chosenAt;
  NextPopup(test::TButton::Right)
      .Wait(50)
      .Do([&] {
        TQuickPopupMenuWindow& w = *Menu->Window(0);
        menuOnScreen = WindowRectOf(static_cast<HWND>(w.Handle()));
        itemOnScreen = w.Face().ItemRect(3).Offset(menuOnScreen.Left, menuOnScreen.Top);
        MoveTo(ItemPoint(3));
      })
      .Wait(100)
      .Do([&] {
        chosenAt = std::chrono::steady_clock::now();
        test::Press();
        test::Release();
      });
  RunFromPad(PadPoint());
  // The command did not wait for the fade.
  EXPECT_EQ(Log.Log, TLog({"opener down", "click Beta"}));
  EXPECT_EQ(Menu->WindowCount(), 0);
  ASSERT_EQ(FadingMenuCopyCount(), 1);
  TQuickPopupMenuWindow* copy = FadingMenuCopy(0);
  const HWND window = static_cast<HWND>(copy->Handle());
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(WindowRectOf(window), itemOnScreen);  // shrunk from the whole menu to the item
  EXPECT_LT(itemOnScreen.Height(), menuOnScreen.Height());
  const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
  const int firstOpacity = copy->CurrentOpacity();

  // A click on the copy reaches the pad beneath it.
  const TPoint middle{(itemOnScreen.Left + itemOnScreen.Right) / 2,
                      (itemOnScreen.Top + itemOnScreen.Bottom) / 2};
  Log.Log.clear();
  ASSERT_TRUE(MoveTo(middle));
  EXPECT_NE(WindowFromPoint({middle.X, middle.Y}), window);
  test::Press();
  test::Release();
  EXPECT_TRUE(test::AppPumpUntil([&] { return !Log.Log.empty(); }, 1000));
  EXPECT_EQ(Log.Log, TLog({"opener down"}));
  const auto sinceChoice = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - chosenAt)
        .count();
  };
  // Its fade is measured on the clock, which cannot run ahead of the wall clock: well before
  // 1152 ms it is still there and grows fainter frame by frame; after the fade it is gone.
  if (sinceChoice() < 600) {
    EXPECT_TRUE(test::AppPumpUntil([&] { return copy->CurrentOpacity() < firstOpacity; }, 200));
    EXPECT_EQ(FadingMenuCopyCount(), 1);
  }
  EXPECT_TRUE(test::AppPumpUntil([] { return FadingMenuCopyCount() == 0; }, 4000));
  EXPECT_GE(sinceChoice(), 1100);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(PopupWindow, NoCopyForANoAnimItemOrWithAnimationsOff) {
  struct TCase {
    const char* Name;
    TQuickMenuItemFlags Flags;
    int AnimationLevel;
    int Copies;
  };
  const TCase cases[] = {
      {"plain item", 0, 2, 1},
      {"qmfNoAnim", qmfNoAnim, 2, 0},
      {"animations off", 0, 0, 0},
  };
  test::DispMetricsStartUpAt(96);
  auto* beta = static_cast<TQuickMenuItem*>(Menu->Items()->Items(3));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    beta->SetFlags(c.Flags);
    DisplaySettings()->AnimationLevel = c.AnimationLevel;
    NextPopup(test::TButton::Right).Wait(50).Do([] { test::PressKey('B'); });  // the only "B": chosen
    RunFromPad(PadPoint());
    EXPECT_EQ(Log.Log, TLog({"opener down", "click Beta"}));
    EXPECT_EQ(FadingMenuCopyCount(), c.Copies);
    FreeFadingMenuCopies();
  }
  DispMetricsShutDown();
}

TEST_F(PopupWindow, ADraggableItemDraggedOutIsChosenInDragModeWithoutACopy) {
  static_cast<TQuickMenuItem*>(Menu->Items()->Items(3))->SetFlags(qmfDraggable);
  NextPopup(test::TButton::Right)
      .Wait(50)
      .Do([&] { MoveTo(ItemPoint(3)); })
      .Wait(100)
      .Do([] { test::Press(); })
      .Wait(50)
      .Do([&] {
        MoveTo(Other->ClientToScreen({40, 12}));
      });  // out of the menu in one move
  RunFromPad(PadPoint());
  test::Release();
  test::AppPumpFor(50);
  EXPECT_EQ(Log.Log, TLog({"opener down", "click Beta"}));
  EXPECT_TRUE(Menu->DragMode());
  ASSERT_TRUE(Menu->DragImage());
  EXPECT_EQ(Menu->DragItem(), Menu->Items()->Items(3));
  EXPECT_EQ(FadingMenuCopyCount(), 0);  // a dragged item does not blink
}

TEST_F(PopupWindow, TheHelpKeyAsksForTheHighlightedItemsTopic) {
  Menu->SetHelpContext(5);
  Menu->Items()->Items(2)->SetHelpContext(42);  // "Alpha"
  Application().OnHelp = THelpEvent::Bind<TPopupLog, &TPopupLog::Help>(&Log);
  UseOpenerWithLeftButton();
  NextPopup(test::TButton::Left).Wait(50).Do([] { test::PressKey(VK_F1); }).Wait(50).Do([] {
    test::PressKey(VK_DOWN);
    test::PressKey(VK_DOWN);
    test::PressKey(VK_F1);
    test::PressKey(VK_ESCAPE);
  });
  RunFromOpener();
  Application().OnHelp = {};
  EXPECT_EQ(Log.Log, TLog({"help 5", "help 42"}));
}

}  // namespace
}  // namespace vb
