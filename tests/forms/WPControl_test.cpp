// The editor panel and the self-framed forms on the headless window side: the
// panel's client area and wallpaper as its paint root composes it (exact
// pixels), the fill without a wallpaper, keys handed on to the host's window,
// showing in a host window and parking in the form, the border change and
// collapsing. The real non-client protocol is exercised under Wine
// (WPControl_win32_test.cpp).
#include "controls/WPControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

// An opaque colour that differs from the panels' own fills, so a pixel that still reads this value
// was not painted over.
constexpr uint32_t kMarker = 0xFF123456;

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    // Application takes ownership of the window system when it is moved in, so the raw pointer is
    // taken before that and is only borrowed by the tests.
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    // The work area is 40 pixels shorter than the monitor, which lets a test tell the two apart:
    // limits must come from 728, not 768.
    Sys->SetMonitors({{nullptr, {0, 0, 1024, 768}, {0, 0, 1024, 728}, true}});
    Application().SetWindowSystem(std::move(ws));
    Screen().RefreshMonitors();
    Host = Sys->CreateForeignWindow(Bounds(100, 100, 400, 300));
  }
  // The panel goes before the form it may be parked in, and both go before the host window that
  // holds the panel. Either pointer is still null when a test made only the other one.
  void TearDown() override {
    Free(Panel);
    Free(Form);
    Sys->DestroyForeignWindow(Host);
    Application().ProcessMessages();
  }
  // Leaves the panel in the fixture so that TearDown frees it. Size and colour are set before it
  // is shown in the host.
  TWPControlForm* MakePanel(int32_t w, int32_t h) {
    Panel = new TWPControlForm(nullptr);
    Panel->SetBounds(0, 0, w, h);
    // Control colours keep red in the low byte while pixels read back as alpha, red, green, blue,
    // so this value shows up as 0xFFFF0000.
    Panel->SetColor(0x0000FF);  // red
    Panel->ShowInWindow(Host);
    return Panel;
  }
  // Paints the control at the origin of a bitmap of its own size, prefilled with the marker, so
  // both painted and untouched pixels can be checked.
  std::unique_ptr<TDIB> Compose(TControl& c) {
    auto s = std::make_unique<TDIB>(c.Width(), c.Height(), 32);
    s->FillRect(s->BoundsRect(), kMarker);
    PaintControlTo(c, *s, 0, 0);
    return s;
  }

  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
  TWPControlForm* Panel = nullptr;
  TCustomWPForm* Form = nullptr;
};

TEST_F(Panels, WithoutWindowBorderTheWholePanelIsClientArea) {
  MakePanel(120, 80);
  EXPECT_EQ(Panel->ClientRect(), (TRect{0, 0, 120, 80}));
  // With a zero WParam the message carries a single rectangle in LParam, which the panel changes
  // in place from window bounds to client area.
  TRect proposed{10, 10, 130, 90};
  Panel->Perform(WM_NCCALCSIZE, 0, reinterpret_cast<intptr_t>(&proposed));
  EXPECT_EQ(proposed, (TRect{10, 10, 130, 90}));
  // With one, the client area is inset by it and the wallpaper starts under it.
  Panel->SetWindowBorder({3, 2, 1, 4});
  // The border is left, top, right, bottom: 120 - 3 - 1 = 116 and 80 - 2 - 4 = 74. The panel's
  // outer size stays as it was, whereas a TCustomWPForm grows around its client area.
  EXPECT_EQ(Panel->ClientRect(), (TRect{0, 0, 116, 74}));
  Panel->Perform(WM_NCCALCSIZE, 0, reinterpret_cast<intptr_t>(&proposed));
  // The rectangle still holds the values of the first call, so each side moves in by its own
  // border: 10 + 3, 10 + 2, 130 - 1, 90 - 4.
  EXPECT_EQ(proposed, (TRect{13, 12, 129, 86}));
  EXPECT_EQ(Panel->Wallpaper().Offset, (TPoint{-3, -2}));
}

TEST_F(Panels, NoWallpaperFillsWithTheColourAtFillAlpha) {
  MakePanel(40, 20);
  // Fill alpha runs from 0 to 256, not 255. At 128 red and the marker are averaged with fractions
  // dropped: (0x12 + 0xFF) / 2 = 0x88, 0x34 / 2 = 0x1A and 0x56 / 2 = 0x2B.
  struct {
    int32_t Alpha;
    uint32_t Want;
  } cases[] = {{0, kMarker}, {256, 0xFFFF0000}, {128, 0xFF881A2B}};
  for (const auto& c : cases) {
    Panel->SetFillAlpha(c.Alpha);
    const auto s = Compose(*Panel);
    EXPECT_EQ(s->ReadPixel(0, 0), c.Want) << c.Alpha;
    EXPECT_EQ(s->ReadPixel(39, 19), c.Want) << c.Alpha;
  }
}

TEST_F(Panels, TheWallpaperIsTiledFromItsFixedPartsAndRepeatedMiddle) {
  MakePanel(250, 60);
  // Each pixel stores its own x in green and y in blue, so a composed pixel tells which source
  // pixel it was copied from.
  TDIBmp bmp(100, 60, 32);
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 100; ++x) bmp.SetPixel(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
  Panel->SetWallPaper(&bmp);
  Panel->SetBorder({10, 10, 10, 10});
  const auto s = Compose(*Panel);
  const auto sourceX = [&](int32_t x) { return int32_t((s->ReadPixel(x, 30) >> 8) & 0xFF); };
  // Columns at 0 (90 wide), 90 (80), 170 (70) and the right column at 240 (10).
  const int32_t xs[] = {0, 89, 90, 169, 170, 239, 240, 249};
  // Source columns 10 to 89 repeat between the fixed parts. The second repeat is cut to 70 pixels
  // by the right column, so it ends at 10 + 69 = 79, and the right part then starts at source 90.
  const int32_t want[] = {0, 89, 10, 89, 10, 79, 90, 99};
  for (size_t i = 0; i < std::size(xs); ++i) EXPECT_EQ(sourceX(xs[i]), want[i]) << xs[i];
  // Painting it changes nothing that is not the panel's own.
  EXPECT_EQ(s->ReadPixel(0, 0) >> 24, 0xFFu);
}

TEST_F(Panels, ScalingScalesTheWallpapersBorderAndOffset) {
  MakePanel(100, 60);
  Panel->SetBorder({10, 10, 10, 10});
  Panel->SetWindowBorder({3, 3, 3, 3});
  Panel->ChangeScale(3, 2);
  EXPECT_EQ(Panel->Border(), (TRect{15, 15, 15, 15}));
  // Truncation goes toward zero, so the offset matches a border of 3 * 3 / 2 cut to 4; rounding
  // down would give -5.
  EXPECT_EQ(Panel->Wallpaper().Offset, (TPoint{-4, -4}));  // -4.5 truncated
  EXPECT_EQ(Panel->Width(), 150);
}

TEST_F(Panels, OnPaintReplacesTheWallpaper) {
  MakePanel(40, 20);
  struct TSink {
    int Calls = 0;
    // Draws nothing on purpose: a marker pixel left afterwards shows that the red fill was skipped
    // as well.
    void Paint(TObject*) { ++Calls; }
  } sink;
  Panel->OnPaint = TNotifyEvent::Bind<TSink, &TSink::Paint>(&sink);
  const auto s = Compose(*Panel);
  EXPECT_EQ(sink.Calls, 1);
  EXPECT_EQ(s->ReadPixel(5, 5), kMarker);
}

TEST_F(Panels, KeysNobodyUsedGoToTheHostWindowUnchanged) {
  MakePanel(40, 20);
  struct TKeys {
    void Down(TObject*, uint16_t& key, TShiftState) {
      // A handler sets the key to zero to say it used it, and that is what keeps the key from the
      // host.
      if (key == 'X') key = 0;  // the panel uses X itself
    }
  } keys;
  Panel->OnKeyDown = TKeyEvent::Bind<TKeys, &TKeys::Down>(&keys);
  Panel->Perform(WM_KEYDOWN, 'A', 0x001E0001);
  Panel->Perform(WM_KEYDOWN, 'X', 0x002D0001);
  Panel->Perform(WM_SYSKEYUP, 'B', intptr_t(0xC0300001));
  std::vector<TMessage> keysSeen;
  // The range also spans WM_CHAR, so a stray character message would break the count of two below.
  for (const TMessage& m : Sys->ForeignMessages(Host))
    if (m.Msg >= WM_KEYDOWN && m.Msg <= WM_SYSKEYUP) keysSeen.push_back(m);
  ASSERT_EQ(keysSeen.size(), 2u);
  EXPECT_EQ(keysSeen[0].Msg, WM_KEYDOWN);
  EXPECT_EQ(keysSeen[0].WParam, uintptr_t('A'));
  EXPECT_EQ(keysSeen[0].LParam, 0x001E0001);
  EXPECT_EQ(keysSeen[1].Msg, WM_SYSKEYUP);
  EXPECT_EQ(keysSeen[1].WParam, uintptr_t('B'));
}

// A windowless control that counts the wheels it is given and takes them when asked to.
class TWheelBox : public TQuickGraphicControl {
 public:
  TWheelBox(TComponent* owner, bool takes) : TQuickGraphicControl(owner), Takes(takes) {}
  bool DoMouseWheel(TShiftState, int32_t delta, TPoint) override {
    Deltas.push_back(delta);
    // False hands the wheel on to the panel's own handling; true ends it here.
    return Takes;
  }
  bool Takes;
  std::vector<int32_t> Deltas;
};

// Records the wheels that reach the panel's own handling, which is how the test tells a second
// delivery from a single one.
class TWheelPanel : public TWPControlForm {
 public:
  using TWPControlForm::TWPControlForm;
  bool DoMouseWheel(TShiftState, int32_t delta, TPoint) override {
    Deltas.push_back(delta);
    return true;
  }
  std::vector<int32_t> Deltas;
};

TEST_F(Panels, TheWheelGoesToTheControlUnderThePointerOnce) {
  auto* panel = new TWheelPanel(nullptr);
  // Stored in the fixture so that TearDown frees it; the boxes below are owned by the panel and go
  // with it.
  Panel = panel;
  panel->SetBounds(0, 0, 200, 100);
  panel->ShowInWindow(Host);
  auto* taker = new TWheelBox(panel, true);
  taker->SetBounds(10, 10, 50, 30);
  taker->SetParent(panel);
  auto* passer = new TWheelBox(panel, false);
  passer->SetBounds(100, 10, 50, 30);
  passer->SetParent(panel);
  // The wheel is delivered to the focused window, which then looks for the control under the
  // pointer.
  panel->SetFocus();
  // Moves the pointer in screen coordinates and pumps before returning, so the recorded deltas are
  // complete when they are checked.
  const auto wheelAt = [&](TPoint client, int32_t delta) {
    Sys->MoveMouse(panel->ClientToScreen(client));
    Sys->Wheel(delta);
    Application().ProcessMessages();
  };
  wheelAt({20, 20}, 120);
  EXPECT_EQ(taker->Deltas, (std::vector<int32_t>{120}));
  EXPECT_TRUE(panel->Deltas.empty());
  // Not taken by the control under the pointer: the panel's own wheel handling, and nobody twice.
  wheelAt({110, 20}, -120);
  EXPECT_EQ(passer->Deltas, (std::vector<int32_t>{-120}));
  EXPECT_EQ(panel->Deltas, (std::vector<int32_t>{-120}));
  // This point lies outside both boxes, so the panel is the only one to get the wheel.
  wheelAt({180, 80}, 240);
  EXPECT_EQ(panel->Deltas, (std::vector<int32_t>{-120, 240}));
  // With the mouse captured the wheel is swallowed.
  SetCaptureControl(panel);
  wheelAt({20, 20}, 120);
  ReleaseCaptureControl(panel);
  // The pointer was over the box that took the first wheel, yet neither count has grown since.
  EXPECT_EQ(taker->Deltas.size(), 1u);
  EXPECT_EQ(panel->Deltas.size(), 2u);
}

TEST_F(Panels, FormTrackingLimitsAndScaling) {
  Form = new TCustomWPForm(nullptr);
  Form->SetBorderStyle(TFormBorderStyle::bsNone);
  Form->SetWindowBorder({4, 3, 4, 3});
  Form->SetBounds(10, 20, 208, 106);
  Form->SetMinMax({100, 60, 400, 300});
  // Has to follow SetMinMax, which resets the collapsed size to the minimum.
  Form->SetCaptionSize({100, 20});
  TMinMaxInfoRecord info{};
  Form->Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info));
  // The limits are client sizes and the border is added: 100 + 8 = 108. The height limit comes
  // from the collapsed height, 20 + 6 = 26, rather than the minimum of 60, so that the form can
  // still collapse.
  EXPECT_EQ(info.MinTrackSize, (TPoint{108, 26}));
  EXPECT_EQ(info.MaxTrackSize, (TPoint{408, 306}));
  // Scaled by 3 / 2: position kept, sizes, limits, border and collapsed size scaled.
  Form->ChangeScale(3, 2);
  EXPECT_EQ(Form->Left(), 10);
  EXPECT_EQ(Form->Top(), 20);
  EXPECT_EQ(Form->MinMax(), (TRect{150, 90, 600, 450}));
  // 4 * 3 / 2 = 6, while 3 * 3 / 2 = 4.5 is cut to 4.
  EXPECT_EQ(Form->WindowBorder(), (TRect{6, 4, 6, 4}));
  EXPECT_EQ(Form->NCBorder(), (TRect{6, 4, 6, 4}));
  EXPECT_EQ(Form->CaptionSize(), (TPoint{150, 30}));
  EXPECT_EQ(Form->SnapBuffer(), 12);
}

TEST_F(Panels, ShownInTheHostAndParkedInTheForm) {
  Form = new TPluginSupportForm(nullptr);
  MakePanel(40, 20);
  EXPECT_EQ(Panel->ParentWindow(), Host);
  EXPECT_TRUE(Sys->IsVisibleWindow(Panel->Handle()));
  Panel->ParkInForm(Form);
  EXPECT_EQ(Panel->ParentWindow(), Form->Handle());
  EXPECT_TRUE(Panel->Visible());  // parking keeps the visibility
  EXPECT_FALSE(Form->Visible());
  // A null host hides the panel, unlike parking, which leaves its visible flag set inside a hidden
  // form.
  Panel->ShowInWindow(nullptr);
  EXPECT_FALSE(Panel->Visible());
  Panel->ShowInWindow(Host);
  EXPECT_EQ(Panel->ParentWindow(), Host);
  EXPECT_TRUE(Panel->Visible());
}

TEST_F(Panels, ABorderChangeKeepsTheClientSizeAndMovesTheWindow) {
  Form = new TCustomWPForm(nullptr);
  Form->SetBorderStyle(TFormBorderStyle::bsNone);
  Form->SetBounds(100, 100, 200, 100);
  Form->SetWindowBorder({4, 4, 4, 4});
  // The window moves up and left by 4 and grows by 8 each way, so the client area stays where it
  // was on screen.
  EXPECT_EQ(Form->BoundsRect(), Bounds(96, 96, 208, 108));
  EXPECT_EQ(Form->ClientRect(), (TRect{0, 0, 200, 100}));
  EXPECT_EQ(Form->NCBorder(), (TRect{4, 4, 4, 4}));
  Form->SetWindowBorder({});
  EXPECT_EQ(Form->BoundsRect(), Bounds(100, 100, 200, 100));
}

TEST_F(Panels, MinMaxSetsTheCollapsedSizeAndCollapsingRestoresTheSizeBefore) {
  Form = new TCustomWPForm(nullptr);
  Form->SetBorderStyle(TFormBorderStyle::bsNone);
  Form->SetWindowBorder({2, 2, 2, 2});
  Form->SetMinMax({100, 80, 9000, 9000});
  // Upper limits are capped at 8192.
  EXPECT_EQ(Form->MinMax(), (TRect{100, 80, 8192, 8192}));
  EXPECT_EQ(Form->CaptionSize(), (TPoint{100, 80}));
  Form->SetCaptionSize({100, 20});
  Form->SetClientBounds(50, 50, 200, 150);
  // Stores the current client size as the one to return to after collapsing.
  Form->RememberSize();
  EXPECT_FALSE(Form->Captionized());
  Form->SetCaptionized(true);
  EXPECT_TRUE(Form->Captionized());
  EXPECT_EQ(Form->ClientRect(), (TRect{0, 0, 100, 20}));
  // The client area starts at 50, so the window starts 2 pixels further left.
  EXPECT_EQ(Form->Left(), 48);
  // Resized while collapsed: the restore size is kept, the collapsed size too.
  Form->SetRestoredClientBounds(50, 50, 250, 160);
  EXPECT_EQ(Form->ClientRect(), (TRect{0, 0, 100, 20}));
  Form->SetCaptionized(false);
  EXPECT_FALSE(Form->Captionized());
  EXPECT_EQ(Form->ClientRect(), (TRect{0, 0, 250, 160}));
  // Collapsing again with the right edge kept.
  Form->SetCaptionizedEx(true, true);
  // The expanded client area ends at 300. Collapsed to 100 wide with its right edge kept, it has
  // to start at 200, which puts the window at 198.
  EXPECT_EQ(Form->Left() + 2 + Form->ClientWidth(), 50 + 250);
  Form->SetCaptionized(false);
  EXPECT_EQ(Form->ClientRect(), (TRect{0, 0, 250, 160}));
}

TEST_F(Panels, KeyNotificationsGoToTheFocusedWindowFirstThenToTheFormsEvents) {
  auto* editor = new TPluginSupportForm(nullptr);
  Form = editor;
  MakePanel(40, 20);
  struct TKeys {
    std::vector<std::string> Log;
    void Panel(TObject*, uint16_t& key, TShiftState) {
      Log.push_back("panel " + std::string(1, char(key)));
      if (key == 'P') key = 0;
    }
    void Form(TObject*, uint16_t& key, TShiftState) {
      Log.push_back("form " + std::string(1, char(key)));
      key = 0;
    }
  } keys;
  Panel->OnKeyDown = TKeyEvent::Bind<TKeys, &TKeys::Panel>(&keys);
  editor->OnKeyDown = TKeyEvent::Bind<TKeys, &TKeys::Form>(&keys);
  Panel->SetFocus();
  // The result is 1 as soon as either handler has used the key. The panel uses P, so the form is
  // not asked; Q passes the panel and is used by the form.
  EXPECT_EQ(editor->Perform(CN_KEYDOWN, 'P', 0), 1);
  EXPECT_EQ(editor->Perform(CN_KEYDOWN, 'Q', 0), 1);
  EXPECT_EQ(keys.Log, (std::vector<std::string>{"panel P", "panel Q", "form Q"}));
}

TEST_F(Panels, ThePluginFormPaintsItsColourOpaque) {
  auto* editor = new TPluginSupportForm(nullptr);
  Form = editor;
  editor->SetBounds(0, 0, 30, 20);
  editor->SetColor(0x00FF00);
  editor->Show();
  const auto s = Compose(*editor);
  EXPECT_EQ(s->ReadPixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(s->ReadPixel(29, 19), 0xFF00FF00u);
}

TEST_F(Panels, ThePluginFormIsNeverPushedBackOnScreen) {
  auto* editor = new TPluginSupportForm(nullptr);
  Form = editor;
  int32_t x = 5000, y = 5000;
  editor->KeepVisible(x, y, 100, 100);
  EXPECT_EQ(x, 5000);
  auto* other = new TCustomWPForm(nullptr);
  // The editor left x and y at 5000, so the same position is now pulled back for an ordinary form.
  other->KeepVisible(x, y, 100, 100);
  EXPECT_EQ(x, 1024 - 32);
  EXPECT_EQ(y, 728 - 16);
  Free(other);
  EXPECT_EQ(editor->MinMax(), (TRect{0, 0, 8192, 8192}));
  EXPECT_FALSE(editor->ScreenSnap());
  EXPECT_EQ(editor->BorderStyle(), TFormBorderStyle::bsNone);
}

}  // namespace
}  // namespace vb
