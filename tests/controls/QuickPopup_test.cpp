// The popup menu's loop on the headless window side: keys and clicks choose items whose
// Click runs only after the menu has closed; presses outside close it and reach the window
// under the pointer except on the component that opened it (unless poClickAnyOutside) and
// except with poEatClicks; a qmfNoClose item chosen with the right button posts its command
// and stays open; the host's navigation answers 1 only while a menu is open.
#include "controls/QuickPopup.h"

#include "controls/Numb.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "forms/QuickDispMetrics.h"
#include "tests/controls/HeadlessTree.h"
#include "tests/controls/MenuFonts.h"
#include "tests/controls/PopupScript.h"

namespace vb {
namespace {

using test::TLog;

class TItemLog : public TObject {
 public:
  void Clicked(TObject* sender) { Log.push_back("click " + static_cast<TMenuItem*>(sender)->Caption()); }
  void Closed(TObject*) { Log.push_back("closed"); }
  void RootDown(TObject*, TMouseButton, TShiftState, int32_t, int32_t) { Log.push_back("root down"); }
  void FreeMenu(TObject*) {
    Log.push_back("freeing");
    Free(*Menu);
    *Menu = nullptr;
  }
  void Throw(TObject*) { throw std::runtime_error("item failed"); }
  void Failed(TObject*, const std::exception& e) { Log.push_back(std::string("reported ") + e.what()); }
  TLog Log;
  TQuickPopupMenu** Menu = nullptr;
};

class QuickPopupTest : public test::HeadlessTree {
 protected:
  void SetUp() override {
    HeadlessTree::SetUp();
    Menu = new TQuickPopupMenu(nullptr);
    Menu->OnCloseMenu = TNotifyEvent::Bind<TItemLog, &TItemLog::Closed>(&Log);
    for (const char* caption : {"&Reset", "-", "Alpha", "Beta", "Gamma"}) Add(caption);
    Root->OnMouseDown = TMouseEvent::Bind<TItemLog, &TItemLog::RootDown>(&Log);
  }
  void TearDown() override {
    Script.Detach();
    Free(Menu);
    HeadlessTree::TearDown();
  }
  TQuickMenuItem* Add(const std::string& caption, TQuickMenuItemFlags flags = 0) {
    auto* i = new TQuickMenuItem(Menu);
    i->SetCaption(caption);
    i->SetFlags(flags);
    i->OnClick = TNotifyEvent::Bind<TItemLog, &TItemLog::Clicked>(&Log);
    Menu->Items()->Add(i);
    return i;
  }
  // The screen point at the middle of an item of the open menu's root window.
  TPoint ItemPoint(int index) const {
    TQuickPopupMenuWindow* w = Menu->Window(0);
    const TRect r = w->Face().ItemRect(index);
    return {w->ScreenBounds().Left + (r.Left + r.Right) / 2, w->ScreenBounds().Top + (r.Top + r.Bottom) / 2};
  }
  void Key(uint16_t vk) { Sys->PostMessageTo(Host, WM_KEYDOWN, vk, 0); }
  // Pops the menu up at (120, 60) for the root pane and runs the script inside it.
  void Run() {
    Menu->SetPopupComponent(Root);
    Script.Attach();
    Menu->Popup(120, 60);  // may free the menu
    Script.Detach();
    EXPECT_FALSE(Script.TimedOut()) << "steps done: " << Script.StepsDone();
  }

  test::TMenuFonts Fonts;
  TItemLog Log;
  TQuickPopupMenu* Menu = nullptr;
  test::TPopupScript Script{3000};
};

TEST_F(QuickPopupTest, KeysAndClicksChooseAndTheClickRunsAfterTheMenuClosed) {
  // Down to the first selectable item, Down again, then Enter.
  Script.Do([&] {
    Key(0x28);
    Key(0x28);
    Key(0x0D);
  });
  Run();
  EXPECT_EQ(Log.Log, TLog({"closed"}));
  Pump();
  EXPECT_EQ(Log.Log, TLog({"closed", "click Alpha"}));

  // With the mouse: over Gamma, press and release.
  Log.Log.clear();
  Script.Reset();
  Script.Do([&] { Sys->MoveMouse(ItemPoint(4)); }).Do([&] { Sys->PressButton(mbLeft); }).Do([&] {
    Sys->ReleaseButton(mbLeft);
  });
  Run();
  Pump();
  EXPECT_EQ(Log.Log, TLog({"closed", "click Gamma"}));
  EXPECT_EQ(Menu->WindowCount(), 0);
}

TEST_F(QuickPopupTest, ALetterOfOneAcceleratorChoosesAndEscapeChoosesNothing) {
  Script.Do([&] { Key('R'); });
  Run();
  Pump();
  EXPECT_EQ(Log.Log, TLog({"closed", "click &Reset"}));
  Log.Log.clear();
  Script.Reset();
  Script.Do([&] { Key(0x1B); });
  Run();
  Pump();
  EXPECT_EQ(Log.Log, TLog({"closed"}));
}

TEST_F(QuickPopupTest, PressesOutsideCloseAndReachTheWindowUnderThePointer) {
  struct TCase {
    const char* Name;
    TQuickPopupOptions Options;
    bool OnOpener;    // the press lands on the component that opened the menu
    bool HostSees;    // the host window gets the press
    bool OpenerSees;  // the opener gets the press
  };
  const TCase cases[] = {
      {"host window", kDefaultPopupOptions, false, true, false},
      {"host window, eaten", kDefaultPopupOptions | poEatClicks, false, false, false},
      {"opener", kDefaultPopupOptions, true, false, false},
      {"opener, any outside", kDefaultPopupOptions | poClickAnyOutside, true, false, true},
      {"opener, any outside, eaten", kDefaultPopupOptions | poClickAnyOutside | poEatClicks, true, false,
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.Log.clear();
    Menu->SetOptions(c.Options);
    const size_t before = Sys->ForeignMessages(Host).size();
    const TPoint at = c.OnOpener ? At(*Root, 10, 100) : TPoint{450, 350};
    Script.Reset();
    Script.Do([&] { Sys->MoveMouse(at); }).Do([&] { Sys->PressButton(mbLeft); });
    Run();
    Sys->ReleaseButton(mbLeft);
    Pump();

    EXPECT_EQ(Menu->WindowCount(), 0);
    bool hostDown = false;
    const auto& seen = Sys->ForeignMessages(Host);
    for (size_t i = before; i < seen.size(); ++i) hostDown |= seen[i].Msg == WM_LBUTTONDOWN;
    EXPECT_EQ(hostDown, c.HostSees);
    const bool openerDown = std::find(Log.Log.begin(), Log.Log.end(), "root down") != Log.Log.end();
    EXPECT_EQ(openerDown, c.OpenerSees);
  }
}

TEST_F(QuickPopupTest, NoCloseItemWithTheRightButtonPostsAndStaysOpen) {
  Add("Repeat", qmfNoClose);
  size_t clicksWhileOpen = 0;
  Script.Do([&] { Sys->MoveMouse(ItemPoint(5)); })
      .Do([&] { Sys->PressButton(mbRight); })
      .Do([&] { Sys->ReleaseButton(mbRight); })
      .Then([&] { return !Log.Log.empty(); })  // the posted command arrives inside the loop
      .Do([&] {
        clicksWhileOpen = Log.Log.size();
        EXPECT_EQ(Menu->WindowCount(), 1);
        Sys->PressButton(mbRight);
      })
      .Do([&] { Sys->ReleaseButton(mbRight); })
      .Then([&] { return Log.Log.size() == 2; })
      .Do([&] {
        // The left button closes it.
        Sys->PressButton(mbLeft);
        Sys->ReleaseButton(mbLeft);
      });
  Run();
  Pump();
  EXPECT_EQ(clicksWhileOpen, 1u);
  EXPECT_EQ(Log.Log, TLog({"click Repeat", "click Repeat", "closed", "click Repeat"}));
}

TEST_F(QuickPopupTest, AnItemThatThrowsOrFreesTheMenuInsideItsLoop) {
  // The command of a qmfNoClose item arrives while the menu is open: a failure is reported
  // and the menu goes on; an item that frees the menu ends the loop without touching it.
  TQuickMenuItem* thrower = Add("Throw", qmfNoClose);
  thrower->OnClick = TNotifyEvent::Bind<TItemLog, &TItemLog::Throw>(&Log);
  TQuickMenuItem* freer = Add("Free", qmfNoClose);
  freer->OnClick = TNotifyEvent::Bind<TItemLog, &TItemLog::FreeMenu>(&Log);
  Log.Menu = &Menu;
  Application().OnException = TExceptionEvent::Bind<TItemLog, &TItemLog::Failed>(&Log);
  Script.Do([&] { Sys->MoveMouse(ItemPoint(5)); })
      .Do([&] {
        Sys->PressButton(mbRight);
        Sys->ReleaseButton(mbRight);
      })
      .Then([&] { return !Log.Log.empty(); })
      .Do([&] {
        EXPECT_EQ(Menu->WindowCount(), 1);
        Sys->MoveMouse(ItemPoint(6));
        Sys->PressButton(mbRight);
        Sys->ReleaseButton(mbRight);
      });
  Run();
  Application().OnException = {};
  EXPECT_EQ(Menu, nullptr);
  EXPECT_EQ(OpenPopupMenu(), nullptr);
  EXPECT_EQ(Log.Log, TLog({"reported item failed", "freeing", "closed"}));
  Pump();
}

TEST_F(QuickPopupTest, HostNavigationActsOnTheOpenMenuOnly) {
  EXPECT_EQ(NavigateOpenPopupMenu(10, 0), 0);
  int answerNoKey = -1, answerDown = -1, answerUnknown = -1, highlighted = -2;
  Script.Do([&] {
    answerNoKey = NavigateOpenPopupMenu(10, 0);  // enter with no amount: no key
    highlighted = Menu->Window(0)->Face().Highlighted();
    answerUnknown = NavigateOpenPopupMenu(99, 1);
    answerDown = NavigateOpenPopupMenu(14, 1);  // down
    EXPECT_EQ(Menu->Window(0)->Face().Highlighted(), 0);
    NavigateOpenPopupMenu(11, 1);  // escape
  });
  Run();
  EXPECT_EQ(answerNoKey, 1);
  EXPECT_EQ(highlighted, -1);
  EXPECT_EQ(answerUnknown, 0);
  EXPECT_EQ(answerDown, 1);
  EXPECT_EQ(NavigateOpenPopupMenu(10, 1), 0);
  Pump();
  EXPECT_EQ(Log.Log, TLog({"closed"}));
}

TEST_F(QuickPopupTest, AMenuWithoutVisibleItemsDoesNotOpen) {
  for (int32_t i = 0; i < Menu->Items()->Count(); ++i) Menu->Items()->Items(i)->SetVisible(false);
  Menu->Popup(120, 60);
  EXPECT_EQ(Menu->WindowCount(), 0);
  EXPECT_FALSE(Menu->IsOpen());
  EXPECT_EQ(OpenPopupMenu(), nullptr);
}

TEST_F(QuickPopupTest, ADraggableItemDraggedOutOfTheMenuIsChosenWithItsPicture) {
  TQuickMenuItem* drag = Add("Drag me", qmfDraggable);
  TRect itemRect;
  Script.Do([&] { Sys->MoveMouse(ItemPoint(5)); })
      .Do([&] {
        itemRect = Menu->Window(0)->Face().ItemRect(5);
        Sys->PressButton(mbLeft);
      })
      .Do([&] {
        Sys->MoveMouse({ItemPoint(5).X + 5, ItemPoint(5).Y});
      })  // 5 px: still in the menu
      .Then([&, turns = 0]() mutable { return turns++ > 0; })
      .Do([&] {
        EXPECT_TRUE(Menu->IsOpen());
        Sys->MoveMouse({450, 350});  // out, in one move
      });
  Run();
  Sys->ReleaseButton(mbLeft);
  Pump();
  EXPECT_EQ(Log.Log, TLog({"closed", "click Drag me"}));
  EXPECT_TRUE(Menu->DragMode());
  EXPECT_EQ(Menu->DragItem(), drag);
  ASSERT_TRUE(Menu->DragImage());
  EXPECT_EQ(Menu->DragImage()->Width(), itemRect.Width());
  EXPECT_EQ(Menu->DragImage()->Height(), itemRect.Height());
  EXPECT_EQ(Menu->DragImage()->ReadPixel(1, 1) >> 24, 255u);

  // The next popup forgets it; an item that goes is forgotten at once.
  Script.Reset();
  Script.Do([&] { Key(0x1B); });
  Run();
  EXPECT_FALSE(Menu->DragMode());
  EXPECT_EQ(Menu->DragImage(), nullptr);
  EXPECT_EQ(Menu->DragItem(), nullptr);
}

struct THelpLog {
  std::vector<THelpContext> Asked;
  void Help(TObject*, THelpContext context, bool& handled) {
    Asked.push_back(context);
    handled = true;
  }
};

TEST_F(QuickPopupTest, TheHelpKeyShowsTheTopicOfTheHighlightedItemOrOfTheMenu) {
  Menu->SetHelpContext(5);
  Menu->Items()->Items(0)->SetHelpContext(11);  // "&Reset"
  THelpLog help;
  Application().OnHelp = THelpEvent::Bind<THelpLog, &THelpLog::Help>(&help);
  int windowsAfterHelp = -1;
  // Every step's keys are handled before the next step runs (the shift state is read then).
  auto handled = [] { return [turns = 0]() mutable { return turns++ > 0; }; };
  Script
      .Do([&] { Key(0x70); })  // nothing highlighted: the menu's topic
      .Then(handled())
      .Do([&] {
        Key(0x28);  // "&Reset"
        Key(0x70);
      })
      .Then(handled())
      .Do([&] {
        Key(0x28);  // "Alpha", without a topic of its own
        Key(0x70);
      })
      .Then(handled())
      .Do([&] {
        Sys->SetKeyboardShiftState(ssShift);  // with a modifier F1 is no help key
        Key(0x70);
      })
      .Then(handled())
      .Do([&] {
        Sys->SetKeyboardShiftState(0);
        windowsAfterHelp = Menu->WindowCount();
        Key(0x1B);
      });
  Run();
  Application().OnHelp = {};
  EXPECT_EQ(help.Asked, (std::vector<THelpContext>{5, 11, 5}));
  EXPECT_EQ(windowsAfterHelp, 1);  // help leaves the menu open
  Pump();
  EXPECT_EQ(Log.Log, TLog({"closed"}));
}

TEST_F(QuickPopupTest, AChosenItemsCopyFadesOnItsOwnAfterTheMenuClosedOrWentAndIsFreed) {
  // The copy is made here by hand: the headless side has no compositor, so choosing makes
  // none (the real one is tested under Wine).
  TQuickPopupMenuWindow* copy = nullptr;
  TRect expectedBounds;
  std::unique_ptr<TDIB> expectedPicture;
  auto makeCopy = [&] {
    TQuickPopupMenuWindow& w = *Menu->Window(0);
    w.Highlight(2);
    TRect r;
    expectedPicture = w.Face().PaintItemCopy(2, 2, r);
    ASSERT_TRUE(expectedPicture);
    expectedBounds = r.Offset(w.ScreenBounds().Left, w.ScreenBounds().Top);
    ASSERT_TRUE(w.BecomeBlinkCopy(2));
    EXPECT_FALSE(w.BecomeBlinkCopy(2));  // once
    copy = &w;
  };
  Script.Do(makeCopy).Do([&] { Menu->CloseWindow(nullptr); });
  Run();
  ASSERT_TRUE(copy);
  EXPECT_EQ(Menu->WindowCount(), 0);
  ASSERT_EQ(FadingMenuCopyCount(), 1);
  EXPECT_EQ(FadingMenuCopy(0), copy);
  EXPECT_EQ(copy->Owner(), nullptr);  // no longer the menu's
  EXPECT_EQ(copy->ScreenBounds(), expectedBounds);
  const int start = copy->CurrentOpacity();
  expectedPicture->FadeRect({0, 0, expectedBounds.Width(), expectedBounds.Height()},
                            (start * 256 + 127) / 255);
  ASSERT_EQ(copy->Picture().Width(), expectedBounds.Width());
  ASSERT_EQ(copy->Picture().Height(), expectedBounds.Height());
  for (int y = 0; y < expectedBounds.Height(); ++y)
    for (int x = 0; x < expectedBounds.Width(); ++x)
      ASSERT_EQ(copy->Picture().ReadPixel(x, y), expectedPicture->ReadPixel(x, y)) << x << "," << y;

  // The menu pops up and closes again, and then goes: the copy fades on.
  Script.Reset();
  Script.Do([&] { Key(0x1B); });
  Run();
  EXPECT_EQ(FadingMenuCopyCount(), 1);
  Free(Menu);
  Menu = nullptr;
  ASSERT_EQ(FadingMenuCopyCount(), 1);
  for (int k = 1; k <= 11; ++k) {
    SCOPED_TRACE(k);
    Frame(100);
    Pump();
    ASSERT_EQ(FadingMenuCopyCount(), 1);
    EXPECT_EQ(copy->BlinkElapsedMs(), 100.0 * k);
    EXPECT_EQ(copy->CurrentOpacity(), BlinkCopyOpacity(100.0 * k, start));
    EXPECT_EQ(copy->Picture().ReadPixel(0, 0) >> 24,
              uint32_t((copy->CurrentOpacity() * 256 + 127) / 255 * 255 >> 8))
        << "the picture is scaled by the fade";
  }
  EXPECT_EQ(copy->CurrentOpacity(), 0);
  Frame(60);  // 1160 ms: done, freed at the next turn of the loop
  Pump();
  EXPECT_EQ(FadingMenuCopyCount(), 0);
  EXPECT_EQ(Animations(), 0u);
}

TEST_F(QuickPopupTest, TheLibrarysEndFreesTheCopiesThatStillFade) {
  Script.Do([&] { ASSERT_TRUE(Menu->Window(0)->BecomeBlinkCopy(0)); }).Do([&] { Key(0x1B); });
  Run();
  Script.Reset();
  Script.Do([&] { ASSERT_TRUE(Menu->Window(0)->BecomeBlinkCopy(2)); }).Do([&] { Key(0x1B); });
  Run();
  Frame(50);
  ASSERT_EQ(FadingMenuCopyCount(), 2);
  FreeFadingMenuCopies();
  EXPECT_EQ(FadingMenuCopyCount(), 0);
  EXPECT_EQ(Animations(), 0u);
  Pump();  // nothing is left for the loop to free twice
}

struct TNoSettings : ISettingsSource {
  std::optional<int> ReadInteger(const char*) override { return std::nullopt; }
};
struct TScreen96 : IDisplayInfo {
  int ScreenPPI() override { return 96; }
  int DesktopHeight() override { return 1080; }
  bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
  bool DpiAwareOrUnknown() override { return true; }
  int DetectedInputDevice() override { return 0; }
};

TEST_F(QuickPopupTest, TransparencyAndAnimationSettingsShapeTheDefaultLookAndTheWindows) {
  struct TCase {
    int Transparency, Animation;
    bool Allowed;  // the setting and the animations let the menus blend
    int Margin;
  };
  const TCase cases[] = {{1, 2, true, 0}, {0, 2, false, 0}, {1, 0, false, 0}, {1, 3, true, 2}};
  // Where blending is allowed: without the compositor's library layered windows blend by
  // themselves (level 1); with it, only a running compositor blends them (level 2).
  const int allowedLevel = !popupsys::CompositorLibraryPresent() ? 1 : popupsys::CompositorRunning() ? 2 : 0;
  TNoSettings settings;
  TScreen96 screen;
  DispMetricsStartUp(screen, settings);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Transparency) + " " + std::to_string(c.Animation));
    DisplaySettings()->MenuTransparency = c.Transparency;
    DisplaySettings()->AnimationLevel = c.Animation;
    PopupMenusTransparencyApplied(c.Transparency);
    const int level = c.Allowed ? allowedLevel : 0, expectedOpacity = level > 0 ? 251 : 255;
    EXPECT_EQ(PopupTransparencyLevel(), level);
    EXPECT_EQ(DefaultMenuProp().Opacity, expectedOpacity);
    EXPECT_EQ(DefaultMenuProp().Sizes.Margin[0], c.Margin);
    EXPECT_EQ(DefaultMenuProp().Sizes.Margin[3], c.Margin);
    // The window opens at the look's opacity, and so does every pixel of its picture.
    int opacity = -1;
    uint32_t corner = 0;
    Script.Reset();
    Script.Do([&] {
      opacity = Menu->Window(0)->CurrentOpacity();
      corner = Menu->Window(0)->Picture().ReadPixel(0, 0);
      Key(0x1B);
    });
    Run();
    EXPECT_EQ(opacity, expectedOpacity);
    EXPECT_EQ(corner >> 24, uint32_t(expectedOpacity));
  }
  DispMetricsShutDown();
  FreeDefaultMenuProp();
}

}  // namespace
}  // namespace vb
