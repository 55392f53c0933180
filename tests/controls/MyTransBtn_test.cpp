// The button on the headless window side: the highlight's speeds on the animation clock,
// stay-down and plain buttons under the pointer, the popup menu opened by its button
// (beside the button, without a click), the glyph sources, the accelerator and the
// precise hit test of a vector frame.
#include "controls/MyTransBtn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/QuickDispMetrics.h"
#include "graphics/BmpLists.h"
#include "graphics/vector/DIBRenderer.h"
#include "tests/controls/FedTouch.h"
#include "tests/controls/HeadlessTree.h"
#include "tests/support/TestScreen.h"

namespace vb {
namespace {

using test::TLog;

class TTestBtn : public TQuickBtn {
 public:
  TTestBtn(TComponent* owner, TLog* log) : TQuickBtn(owner), Log(log) {
    OnClick = TNotifyEvent::Bind<TTestBtn, &TTestBtn::Clicked>(this);
    OnChange = TNotifyEvent::Bind<TTestBtn, &TTestBtn::Changed>(this);
  }
  void Clicked(TObject*) { Log->push_back(std::string("click ") + (Down() ? "down" : "up")); }
  void Changed(TObject*) { Log->push_back(std::string("change ") + (Down() ? "down" : "up")); }
  TLog* Log;
};

// The smallest menu that takes the button's hook: it records how it was opened.
class TRecordingMenu : public TPopupMenu, public IButtonPopupMenu {
 public:
  explicit TRecordingMenu(TComponent* owner) : TPopupMenu(owner) {}
  TMenuPopupAlignment MenuAlignment() const override { return Alignment; }
  void TakeButtonColors(uint32_t color, uint32_t, uint32_t) override { Colors = color; }
  void PopupForButton(TCustomQuickBtn& button, TPoint screen, TMouseButton tracking) override {
    ++Opened;
    At = screen;
    Tracking = tracking;
    DownWhileOpen = button.Down();
    OpenFor = &button;
  }
  void Popup(int32_t x, int32_t y) override {
    ++Opened;
    At = {x, y};
  }
  TMenuPopupAlignment Alignment = mpaLeft;
  int Opened = 0;
  TPoint At;
  TMouseButton Tracking = mbLeft;
  bool DownWhileOpen = false;
  TCustomQuickBtn* OpenFor = nullptr;
  std::optional<uint32_t> Colors;
};

// A plain toolkit menu that knows nothing of buttons.
class TPlainMenu : public TPopupMenu {
 public:
  explicit TPlainMenu(TComponent* owner) : TPopupMenu(owner) {}
  void Popup(int32_t x, int32_t y) override {
    ++Opened;
    At = {x, y};
  }
  int Opened = 0;
  TPoint At;
};

class Button : public test::HeadlessTree {
 protected:
  TTestBtn* Make(TRect bounds = Bounds(20, 20, 60, 24)) {
    auto* b = new TTestBtn(Root, &Log);
    b->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    b->SetParent(Root);
    Pump();
    return b;
  }
  void Frames(int count, double ms) {
    for (int i = 0; i < count; ++i) Frame(ms);
  }
  TLog Log;
};

TEST_F(Button, HighlightRisesAndFallsAtItsSpeedsPerMillisecond) {
  TTestBtn* b = Make();
  b->SetFXType(FX_Blend);
  b->SetFXWhen(FX_OnDemand);
  ASSERT_EQ(b->FXAttack(), 85);
  ASSERT_EQ(b->FXRelease(), 64);
  b->SetFXDemand(true);
  Frames(144, 1);
  EXPECT_EQ(b->FXLevel(), 144 * 85);  // 12240: not yet
  Frame(1);
  EXPECT_EQ(b->FXLevel(), kFXFull);  // 12288 / 85: full after 145 ms
  Frame(1);
  EXPECT_EQ(Animations(), 0u);  // arrived: the step left the clock
  b->SetFXDemand(false);
  Frames(191, 1);
  EXPECT_EQ(b->FXLevel(), kFXFull - 191 * 64);
  Frame(1);
  EXPECT_EQ(b->FXLevel(), 0);  // 12288 / 64 = 192 ms
  Frame(1);
  EXPECT_EQ(Animations(), 0u);
  // Dropped frames keep the speed: one 100 ms frame moves 8500.
  b->SetFXDemand(true);
  Frame(100);
  EXPECT_EQ(b->FXLevel(), 8500);
}

TEST_F(Button, PressAndHoverDriveTheTargetAsFXWhenSays) {
  TTestBtn* b = Make();
  b->SetFXType(FX_Blend);
  b->SetStayDown(false);
  const struct {
    TFXWhen when;
    bool onHover, onPress;
  } cases[] = {{FX_OnPress, false, true}, {FX_OnOver, true, true}, {FX_OnDemand, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.when));
    b->SetFXWhen(c.when);
    MoveTo(At(*Root, 2, 2));
    MoveTo(At(*b, 10, 10));
    EXPECT_EQ(b->FXTarget(), c.onHover);
    Press();
    EXPECT_EQ(b->FXTarget(), c.onPress);
    Release();
    MoveTo(At(*Root, 2, 2));
    EXPECT_FALSE(b->FXTarget());
  }
}

TEST_F(Button, BlinkTurnsTheTargetOffAtTheTop) {
  TTestBtn* b = Make();
  b->SetFXType(FX_Blend);
  b->SetFXWhen(FX_OnDemand);
  b->Flash();
  EXPECT_TRUE(b->FXTarget());
  Frames(145, 1);
  EXPECT_EQ(b->FXLevel(), kFXFull);
  EXPECT_FALSE(b->FXTarget());  // and falls again
  Frames(192, 1);
  EXPECT_EQ(b->FXLevel(), 0);
  EXPECT_EQ(Animations(), 0u);
  // A drop-down arrow going down blinks: both blink levels decay to nothing.
  b->SetOptions(b->Options() | tbDownArrow);
  b->SetDown(true);
  EXPECT_EQ(b->BlinkLevel(0), 1.0f);
  Frame(650);
  EXPECT_NEAR(b->BlinkLevel(0), 0.01f, 1e-4);
  EXPECT_NEAR(b->BlinkLevel(1), float(std::pow(0.01, 650.0 / 450.0)), 1e-5);
  for (int i = 0; i < 20 && Animations(); ++i) Frame(100);
  EXPECT_EQ(b->BlinkLevel(0), 0.0f);
  EXPECT_EQ(Animations(), 0u);
}

TEST_F(Button, WithAnimationsOffOrHiddenTheHighlightJumps) {
  test::DispMetricsStartUpAt(96);
  TTestBtn* b = Make();
  b->SetFXType(FX_Blend);
  b->SetFXWhen(FX_OnDemand);
  ApplyAnimationLevel(0);
  b->SetFXDemand(true);
  EXPECT_EQ(b->FXLevel(), kFXFull);
  EXPECT_EQ(Animations(), 0u);
  b->SetFXDemand(false);
  EXPECT_EQ(b->FXLevel(), 0);
  ApplyAnimationLevel(2);
  b->SetVisible(false);  // not shown: jumps as well
  b->SetFXDemand(true);
  EXPECT_EQ(b->FXLevel(), kFXFull);
  EXPECT_EQ(Animations(), 0u);
  b->SetVisible(true);
  b->SetFXDemand(false);
  EXPECT_EQ(Animations(), 1u);  // shown again: animated
  Free(b);
  DispMetricsShutDown();
}

TEST_F(Button, StayDownTogglesOnEveryClickWhileAPlainOneIsDownOnlyWhilePressed) {
  TTestBtn* stay = Make(Bounds(10, 10, 60, 24));
  TTestBtn* plain = Make(Bounds(10, 50, 60, 24));
  plain->SetStayDown(false);
  ASSERT_TRUE(stay->StayDown());  // the default
  for (bool expected : {true, false, true}) {
    Click(At(*stay, 30, 12));
    EXPECT_EQ(stay->Down(), expected);
  }
  EXPECT_EQ(Log, (TLog{"change down", "click down", "change up", "click up", "change down", "click down"}));
  Log.clear();
  MoveTo(At(*plain, 30, 12));
  Press();
  EXPECT_TRUE(plain->ShownDown());
  EXPECT_FALSE(plain->Down());
  MoveTo(At(*Root, 150, 100));  // outside: shown up while held
  EXPECT_FALSE(plain->ShownDown());
  MoveTo(At(*plain, 30, 12));
  EXPECT_TRUE(plain->ShownDown());
  Release();
  EXPECT_FALSE(plain->ShownDown());
  EXPECT_FALSE(plain->Down());
  EXPECT_EQ(Log, TLog{"click up"});
  // Released outside: no click.
  Log.clear();
  Press();
  MoveTo(At(*Root, 150, 100));
  Release();
  EXPECT_TRUE(Log.empty());
}

TEST_F(Button, OptionsChangeWhenAPressClicks) {
  const struct {
    TTransBtnOptions options;
    bool clickOnPress;
  } cases[] = {{0, false}, {tbDirectClick, true}};
  for (const auto& c : cases) {
    TTestBtn* b = Make();
    b->SetStayDown(false);
    b->SetOptions(c.options);
    MoveTo(At(*b, 30, 12));
    Press();
    EXPECT_EQ(!Log.empty(), c.clickOnPress) << c.options;
    Release();
    EXPECT_EQ(Log, TLog{"click up"});
    Log.clear();
    Free(b);
  }
  // tbNoRelease: a button that is down ignores presses.
  TTestBtn* b = Make();
  b->SetOptions(tbNoRelease);
  Click(At(*b, 30, 12));
  ASSERT_TRUE(b->Down());
  Log.clear();
  Click(At(*b, 30, 12));
  EXPECT_TRUE(b->Down());
  EXPECT_TRUE(Log.empty());
}

TEST_F(Button, RightPressWithAMenuOpensItBesideTheButtonAndDoesNotClick) {
  TTestBtn* b = Make(Bounds(20, 20, 60, 24));
  auto* menu = new TRecordingMenu(Root);
  b->SetPopupMenu(menu);
  ASSERT_EQ(b->PopupButton(), mbRight);
  ASSERT_EQ(b->PopupAlign(), Popup_Right);
  MoveTo(At(*b, 30, 12));
  Press(mbRight);
  Release(mbRight);
  EXPECT_EQ(menu->Opened, 1);  // once: the release opens no context menu on top
  EXPECT_EQ(menu->At, At(*b, 60, 0));
  EXPECT_EQ(menu->Tracking, mbRight);
  EXPECT_TRUE(menu->DownWhileOpen);
  EXPECT_EQ(menu->OpenFor, b);
  EXPECT_FALSE(b->Down());   // restored
  EXPECT_TRUE(Log.empty());  // no click, no change
  // A left click still clicks and opens nothing.
  Click(At(*b, 30, 12));
  EXPECT_EQ(menu->Opened, 1);
  EXPECT_EQ(Log, (TLog{"change down", "click down"}));
}

TEST_F(Button, PopupPlacesTheMenuBySideAndLetsBeforePopupMoveIt) {
  TTestBtn* b = Make(Bounds(20, 20, 60, 24));
  auto* menu = new TRecordingMenu(Root);
  b->SetPopupMenu(menu);
  const TPoint tl = At(*b, 0, 0);
  const struct {
    TPopupAlign align;
    TMenuPopupAlignment menuAlign;
    TPoint at;
  } cases[] = {
      {Popup_Right, mpaLeft, {tl.X + 60, tl.Y}},
      {Popup_Left, mpaLeft, {tl.X, tl.Y}},
      {Popup_Top, mpaLeft, {tl.X, tl.Y}},
      {Popup_Bottom, mpaLeft, {tl.X, tl.Y + 24}},
      {Popup_Bottom, mpaRight, {tl.X + 60, tl.Y + 24}},
      {Popup_Bottom, mpaCenter, {tl.X + 30, tl.Y + 24}},
  };
  for (const auto& c : cases) {
    menu->Alignment = c.menuAlign;
    b->SetPopupAlign(c.align);
    b->ShowPopup(menu, c.align, mbLeft);
    EXPECT_EQ(menu->At, c.at) << int(c.align) << " " << int(c.menuAlign);
  }
  // Popup_Normal leaves the press to the toolkit: the button does not open it.
  b->SetPopupAlign(Popup_Normal);
  const int before = menu->Opened;
  MoveTo(At(*b, 30, 12));
  Press(mbRight);
  EXPECT_EQ(menu->Opened, before);
  Release(mbRight);
  // BeforePopup moves the point; tbKeepStateOnPopup keeps the button up; tbOwnPopupProp colours.
  struct TMover {
    void Move(TObject*, TPoint& p) { p.X += 5; }
  } mover;
  b->BeforePopup = TBeforePopupEvent::Bind<TMover, &TMover::Move>(&mover);
  b->SetOptions2(b->Options2() | tbKeepStateOnPopup);
  b->SetOptions(b->Options() | tbOwnPopupProp);
  b->SetFaceColor(0x123456);
  menu->Alignment = mpaLeft;
  b->ShowPopup(menu, Popup_Right, mbLeft);
  EXPECT_EQ(menu->At, (TPoint{tl.X + 65, tl.Y}));
  EXPECT_FALSE(menu->DownWhileOpen);
  EXPECT_EQ(menu->Colors, 0x123456u);
  // A plain toolkit menu is popped up at the point with the button as its component.
  auto* plain = new TPlainMenu(Root);
  b->BeforePopup = {};
  b->ShowPopup(plain, Popup_Bottom, mbLeft);
  EXPECT_EQ(plain->Opened, 1);
  EXPECT_EQ(plain->At, (TPoint{tl.X, tl.Y + 24}));
  EXPECT_EQ(plain->PopupComponent(), b);
}

TEST_F(Button, FlatCornersOnPopupSquareTheSideThatMeetsTheMenu) {
  TTestBtn* b = Make();
  b->SetAllCorners(BC_Rounded_Medium);
  b->SetOptions(b->Options() | tbFlatCornersOnPopup);
  struct TMenu : TRecordingMenu {
    using TRecordingMenu::TRecordingMenu;
    void PopupForButton(TCustomQuickBtn& button, TPoint, TMouseButton) override {
      for (int i = 0; i < 4; ++i) Corners[i] = button.DrawnCorner(i);
    }
    uint8_t Corners[4] = {};
  };
  auto* menu = new TMenu(Root);
  b->ShowPopup(menu, Popup_Bottom, mbLeft);
  EXPECT_EQ(menu->Corners[0], BC_Rounded_Medium);
  EXPECT_EQ(menu->Corners[1], BC_Rounded_Medium);
  EXPECT_EQ(menu->Corners[2], BC_Square);
  EXPECT_EQ(menu->Corners[3], BC_Square);
  EXPECT_EQ(b->DrawnCorner(2), BC_Rounded_Medium);  // closed again
}

// A strip of n cells of w x h, cell i filled with colours[i].
std::unique_ptr<TDIBmp> Strip(int32_t w, int32_t h, const std::vector<uint32_t>& colours) {
  auto s = std::make_unique<TDIBmp>(w * int32_t(colours.size()), h, 32);
  for (size_t i = 0; i < colours.size(); ++i) s->FillRect(Bounds(int32_t(i) * w, 0, w, h), colours[i]);
  s->SetOTCount(int32_t(colours.size()));
  return s;
}

TEST_F(Button, GlyphComesFromOwnCellsABitmapListOrTheEndOfTheSourceChain) {
  TTestBtn* own = Make(Bounds(10, 10, 40, 20));
  own->SetButtonCaption("");
  const auto cells = Strip(8, 6, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  own->SetNumGlyphs(4);
  own->SetGlyph(cells.get());
  own->SetOptions(tbHasDownGlyph | tbHasDisabledGlyph | tbHasOnOverGlyph | tbAutoSize);
  // tbAutoSize with a glyph and no caption: the glyph's size.
  EXPECT_EQ(own->Width(), 8);
  EXPECT_EQ(own->Height(), 6);
  EXPECT_EQ(own->GlyphCellForState(), 0);
  own->SetDown(true);
  EXPECT_EQ(own->GlyphCellForState(), 1);
  own->SetDown(false);
  own->SetEnabled(false);
  EXPECT_EQ(own->GlyphCellForState(), 2);
  own->SetEnabled(true);
  MoveTo(At(*own, 3, 3));
  EXPECT_EQ(own->GlyphCellForState(), 3);

  auto* list = new TDIBmpList(Root);
  const auto shared = Strip(5, 5, {0xFF0000A0, 0xFF0000B0, 0xFF0000C0});
  list->SetGlyph(shared.get());
  TTestBtn* fromList = Make(Bounds(60, 10, 30, 20));
  fromList->SetBmpList(list);
  fromList->SetBmpIndex(1);
  TCustomQuickBtn::TGlyphSource g = fromList->GlyphSource();
  EXPECT_EQ(g.Strip, &list->Glyph());
  EXPECT_EQ(g.FirstCell, 1);
  EXPECT_EQ(g.CellCount, 2);
  // A chain: c takes b's, b takes fromList's: the end of the chain decides.
  TTestBtn* b = Make(Bounds(100, 10, 30, 20));
  TTestBtn* c = Make(Bounds(140, 10, 30, 20));
  b->SetSourceButton(fromList);
  c->SetSourceButton(b);
  g = c->GlyphSource();
  EXPECT_EQ(g.Strip, &list->Glyph());
  EXPECT_EQ(g.FirstCell, 1);
  // A chain that would come back is refused.
  fromList->SetSourceButton(c);
  EXPECT_EQ(fromList->SourceButton(), nullptr);
  // The list going away leaves no dangling source.
  Free(list);
  EXPECT_EQ(c->GlyphSource().Strip, nullptr);
}

TEST_F(Button, TheStatesGlyphCellIsWhatIsPainted) {
  TTestBtn* b = Make(Bounds(0, 0, 20, 20));
  b->SetOptions(tbHasDownGlyph);
  b->SetNumGlyphs(2);
  const auto cells = Strip(8, 8, {0xFF102030, 0xFF405060});
  b->SetGlyph(cells.get());
  b->SetFaceColor(0x000000);
  TDIB surface(20, 20, 32);
  PaintControlTo(*b, surface, 0, 0);
  EXPECT_EQ(surface.ReadPixel(10, 10), 0xFF102030u);
  EXPECT_EQ(surface.ReadPixel(1, 1), 0xFF000000u);  // FS_Bitmap fills with the face colour
  b->SetDown(true);
  PaintControlTo(*b, surface, 0, 0);
  EXPECT_EQ(surface.ReadPixel(10, 10), 0xFF405060u);
}

TEST_F(Button, FaceColourDerivesTheLightAndDarkPair) {
  TTestBtn* b = Make();
  const struct { uint32_t face; } cases[] = {{0xC0C0C0}, {0x000000}, {0x2050F0}};
  for (const auto& c : cases) {
    b->SetFaceColor(c.face);
    const TLightDark pair = LightDark(c.face, 86);
    EXPECT_EQ(b->LightColor(), pair.Light);
    EXPECT_EQ(b->DarkColor(), pair.Dark);
  }
  EXPECT_EQ(LightDark(0xC0C0C0, 86).Light, AddToChannels(0xC0C0C0, 65));  // 86 x 192 / 256 = 64.5
}

TEST_F(Button, AcceleratorClicksAnEnabledButtonOnce) {
  TTestBtn* b = Make();
  b->SetButtonCaption("E&xit");
  EXPECT_FALSE(b->DialogChar(u'x', false));  // without AccelKey nothing
  b->SetAccelKey('Q');
  EXPECT_TRUE(b->DialogChar(u'q', false));
  EXPECT_TRUE(b->Down());                   // stay-down: toggled
  EXPECT_TRUE(b->DialogChar(u'X', false));  // the caption's letter
  EXPECT_FALSE(b->Down());
  EXPECT_FALSE(b->DialogChar(u'q', true));  // an auto-repeat
  EXPECT_FALSE(b->DialogChar(u'z', false));
  b->SetEnabled(false);
  EXPECT_FALSE(b->DialogChar(u'q', false));
  EXPECT_EQ(Log, (TLog{"change down", "click down", "change up", "click up"}));
}

TEST_F(Button, PreciseHitTestFollowsTheVectorOutline) {
  vec::InstallVectorRenderer();
  TTestBtn* b = Make(Bounds(20, 20, 60, 24));
  b->SetStyle(FS_Sober);
  b->SetAllCorners(BC_Rounded_Full);
  EXPECT_TRUE(b->Perform(CM_HITTEST, 0, PointToLParam({1, 1})) == HTCLIENT);  // square hit
  b->SetPreciseHitTest(true);
  EXPECT_EQ(b->Perform(CM_HITTEST, 0, PointToLParam({1, 1})), HTNOWHERE);  // outside the capsule
  EXPECT_EQ(b->Perform(CM_HITTEST, 0, PointToLParam({30, 12})), HTCLIENT);
  b->SetStyle(FS_GolFlat);  // classic frames have no outline to follow
  EXPECT_EQ(b->Perform(CM_HITTEST, 0, PointToLParam({1, 1})), HTCLIENT);
  b->SetSolid(false);
  EXPECT_EQ(b->Perform(CM_HITTEST, 0, PointToLParam({30, 12})), HTNOWHERE);
}

TEST_F(Button, TheHoveredButtonsHintIsTheApplications) {
  TTestBtn* b = Make();
  b->SetHint("Play|Starts playing");
  MoveTo(At(*b, 10, 10));
  Application().Idle();
  EXPECT_EQ(Application().Hint(), "Starts playing");
  MoveTo(At(*Root, 150, 100));
  Application().Idle();
  EXPECT_EQ(Application().Hint(), "");
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

class ButtonTouch : public test::TFedTouchFixture<Button> {};

TEST_F(ButtonTouch, AContactIsALeftPressMoveAndRelease) {
  TTestBtn* b = Make();
  b->SetStayDown(false);
  Touch(*b, kTouchDown | kTouchPrimary, 10, 10);
  EXPECT_TRUE(b->ShownDown());
  EXPECT_TRUE(Log.empty());
  Touch(*b, kTouchMove | kTouchPrimary, 100, 10);  // slid off: shown up
  EXPECT_FALSE(b->ShownDown());
  Touch(*b, kTouchMove | kTouchPrimary, 20, 10);
  EXPECT_TRUE(b->ShownDown());
  Touch(*b, kTouchUp | kTouchPrimary, 20, 10);
  EXPECT_FALSE(b->ShownDown());
  EXPECT_FALSE(b->Hot());  // a finger leaves nothing hot
  EXPECT_EQ(Log, TLog{"click up"});
  // A contact that began elsewhere is not the button's.
  Log.clear();
  Touch(*b, kTouchMove | kTouchPrimary, 20, 10);
  Touch(*b, kTouchUp | kTouchPrimary, 20, 10);
  EXPECT_TRUE(Log.empty());
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST_F(Button, AMenuItemThatFreesTheButtonLeavesNothingDangling) {
  TTestBtn* b = Make();
  struct TFreeing : TRecordingMenu {
    using TRecordingMenu::TRecordingMenu;
    void PopupForButton(TCustomQuickBtn& button, TPoint, TMouseButton) override { Free(&button); }
  };
  auto* menu = new TFreeing(Root);
  b->SetPopupMenu(menu);
  b->ShowPopup(menu, Popup_Right, mbRight);  // under ASan: no use after free
  EXPECT_EQ(Root->ControlCount(), 0);
  // A menu that throws still gives the button its state back.
  TTestBtn* c = Make();
  struct TThrowing : TRecordingMenu {
    using TRecordingMenu::TRecordingMenu;
    void PopupForButton(TCustomQuickBtn&, TPoint, TMouseButton) override { throw std::runtime_error("menu"); }
  };
  auto* bad = new TThrowing(Root);
  EXPECT_THROW(c->ShowPopup(bad, Popup_Right, mbRight), std::runtime_error);
  EXPECT_FALSE(c->Down());
  EXPECT_FALSE(c->PopupOpen());
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST_F(Button, OnGetTextGivesTheCaptionOfTheNewValue) {
  TTestBtn* b = Make();
  struct TTexts {
    void Text(TObject* sender, std::string& text) {
      text = static_cast<TCustomQuickBtn*>(sender)->Down() ? "On" : "Off";
    }
  } texts;
  b->OnGetText = TGetTextEvent::Bind<TTexts, &TTexts::Text>(&texts);
  Click(At(*b, 10, 10));
  EXPECT_EQ(b->Caption(), "On");
  b->SetValue(0);
  EXPECT_EQ(b->Caption(), "Off");
  EXPECT_EQ(Log, (TLog{"change down", "click down"}));  // setting the value from code is silent
}

}  // namespace
}  // namespace vb
