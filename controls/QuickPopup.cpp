/*
 * Shows a popup menu in layered windows of its own and runs a message loop until it closes. Popup
 * opens the root window, then RunLoop takes messages from the queue: keys go to the window opened
 * last, mouse messages pass a hit test and the rules in FRules, and the rest is dispatched.
 * FWindows lists the open levels from the root to the deepest submenu, so a window is closed after
 * those behind it in the list. A chosen item's window may outlive the menu as a fading copy, kept
 * in GFadingCopies. The settings functions at the end change the default look that new root
 * windows start from.
 */
#include "controls/QuickPopup.h"

#include "controls/Numb.h"

#include <algorithm>
#include <cmath>

#include "forms/AnimationClock.h"
#include "forms/QuickDispMetrics.h"
#include "toolkit/Forms.h"
#include "util/ColorOps.h"

namespace vb {

namespace {

// The system's numbers of the messages the loop sorts (not all are in toolkit/Messages.h).
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmNcLButtonDown = 0x00A1;
constexpr uint32_t kWmNcRButtonDown = 0x00A4;
constexpr uint32_t kWmNcMButtonDown = 0x00A7;
constexpr uint32_t kWmKeyDown = 0x0100, kWmKeyUp = 0x0101, kWmChar = 0x0102, kWmDeadChar = 0x0103;
constexpr uint32_t kWmSysKeyDown = 0x0104, kWmSysKeyUp = 0x0105, kWmSysChar = 0x0106, kWmSysDeadChar = 0x0107;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202, kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonDown = 0x0204, kWmRButtonUp = 0x0205, kWmRButtonDblClk = 0x0206;
constexpr uint32_t kWmMButtonDown = 0x0207, kWmMButtonDblClk = 0x0209;
constexpr uint32_t kWmMouseWheel = 0x020A;
constexpr uint32_t kWmXButtonDown = 0x020B, kWmXButtonDblClk = 0x020D;
constexpr uint32_t kWsPopup = 0x80000000u;
constexpr uint32_t kWsExTopmost = 0x00000008u, kWsExToolWindow = 0x00000080u;
constexpr uint32_t kWsExLayered = 0x00080000u, kWsExNoActivate = 0x08000000u;
constexpr uint32_t kWsExTransparent = 0x00000020u;
// The answer to WM_MOUSEACTIVATE that lets the click through without activating the window.
constexpr intptr_t kMaNoActivate = 3;
constexpr uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkF1 = 0x70;

// Popup sets this before the root window exists, so OpenPopupMenu also asks IsOpen before it hands
// the menu out.
TQuickPopupMenu* GOpenMenu = nullptr;
// Set by RequestClose and used up by RunLoop, so that the closing itself happens in the loop and
// not inside the hook's callback.
bool GCloseRequested = false;
int GTransparencyLevel = 0;
bool GItemHints = false;
// Fading copies that have left their menu. No component owns them any more: each frees itself at
// the end of its fade, or FreeFadingMenuCopies does.
std::vector<TQuickPopupMenuWindow*> GFadingCopies;
// An answer put here replaces the question to the system; while it is empty the system is asked
// each time.
std::optional<bool> GCompositorAnswer;

// Without display settings the level is 2. The thresholds used below: above 0 a chosen item leaves
// a fading copy, above 1 highlights and opacity move gradually, above 2 a new window also gets a
// show-in effect.
int AnimationLevel() noexcept { return DisplaySettings() ? DisplaySettings()->AnimationLevel : 2; }

// Right and bottom edges lie outside, so two windows side by side never both claim a point.
bool Inside(const TRect& r, TPoint p) noexcept {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// The work area of the monitor at a point (else the first one's), less the menu's edges.
TRect AvailableAt(TPoint p, int border) {
  const std::vector<TMonitorInfo> monitors = WindowSystem().Monitors();
  TRect area{0, 0, 1024, 768};
  // The first monitor is the fallback for a point on none of them, and the fixed 1024 by 768 area
  // serves when the list is empty.
  for (size_t i = 0; i < monitors.size(); ++i)
    if (i == 0 || Inside(monitors[i].Bounds, p)) area = monitors[i].WorkArea;
  // With a work area of 0, 0, 1920, 1040 and a border of 3 the result is 1, 4, 1919, 1025.
  return {area.Left + 1, area.Top + 1 + border, area.Right - 1, area.Bottom - 12 - border};
}

// Letters come back in lower case and the number pad's digits as plain digits, so 0x63 gives '3'.
// Other keys give 0, meaning no character.
char32_t KeyCharacter(uint16_t vk) noexcept {
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
  if (vk >= 0x60 && vk <= 0x69) return '0' + (vk - 0x60);
  return 0;
}

// Every pixel scaled by a window opacity 0..255.
void FadeToOpacity(TDIB& picture, int opacity) {
  // Full opacity skips the pass over the pixels. Otherwise 0..255 is stretched to a scale of 256
  // with rounding: 128 gives (32768 + 127) / 255 = 129.
  if (opacity < 255)
    picture.FadeRect({0, 0, picture.Width(), picture.Height()}, (std::max(0, opacity) * 256 + 127) / 255);
}

TAnimCallback StepOf(TQuickPopupMenuWindow* w) noexcept {
  return TAnimCallback::Bind<TQuickPopupMenuWindow, &TQuickPopupMenuWindow::AnimStep>(w);
}

// Runs as the hooks' callback. RunLoop may be asleep in WaitMessage, so setting the flag is not
// enough; the loop has to be woken to see it.
void RequestClose() {
  if (!GOpenMenu) return;
  GCloseRequested = true;
  popupsys::WakeLoop();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQuickPopupMenuWindow

TQuickPopupMenuWindow::TQuickPopupMenuWindow(TQuickPopupMenu& menu, TMenuItem& item, int level,
                                             const TQuickMenuProp& look)
    : TBaseGlassForm(&menu), FMenu(&menu), FItem(&item), FLevel(level), FLook(look), FFace(FLook) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetFormStyle(fsStayOnTop);
  SetVisible(false);
  SetColor(FLook.Colors.Background);
  // Placeholder bounds; LayoutAt replaces them before the window is shown.
  SetBounds(0, 0, 186, 330);
  ScrollBar = new TNumBar(this);
  ScrollBar->SetName("ScrollBar");
  ScrollBar->SetVisible(false);
  ScrollBar->SetBounds(0, 303, 171, 17);
  ScrollBar->SetOrientation(trHorizontal);
  ScrollBar->SetRange(0, 100);
  ScrollBar->SetLineSize(50);
  ScrollBar->SetPageSize(100);
  ScrollBar->SetMoveRange(0, 5);
  ScrollBar->SetMoveSpeed(32.0f);
  ScrollBar->SetSmoothingTime(350);
  ScrollBar->SetInertiaTime(1500);
  // ScrollBarSetKnobWidth subtracts this arrow width twice, so the two numbers have to change
  // together.
  ScrollBar->SetArrowsWidth(23);
  ScrollBar->SetOptions(nbInteger | nbElastic | nbAutoElastic | nbSlideKnob | nbUpdateOnChange |
                        nbPaint_Arrows | nbPaint_Handle);
  ScrollBar->SetBtnStyle(FS_VectorTransparent);
  ScrollBar->SetStyle(ssSimpleOpaque);
  ScrollBar->SetColor(Blend(FLook.Colors.Line, FLook.Colors.Background, 128));
  ScrollBar->OnChange =
      TNotifyEvent::Bind<TQuickPopupMenuWindow, &TQuickPopupMenuWindow::ScrollBarChange>(this);
  ScrollBar->OnSetKnobWidth =
      TKnobWidthEvent::Bind<TQuickPopupMenuWindow, &TQuickPopupMenuWindow::ScrollBarSetKnobWidth>(this);
  ScrollBar->SetParent(this);
}

// The clock must not call AnimStep on a freed window, and FadingMenuCopy must not hand one out.
TQuickPopupMenuWindow::~TQuickPopupMenuWindow() {
  StopAnimationsOf(this);
  GFadingCopies.erase(std::remove(GFadingCopies.begin(), GFadingCopies.end(), this), GFadingCopies.end());
}

// A topmost popup that stays off the taskbar and does not take activation. It is layered, as its
// pixels come from the picture that Present hands over.
void TQuickPopupMenuWindow::CreateParams(TCreateParams& params) {
  TBaseGlassForm::CreateParams(params);
  params.Style = kWsPopup;
  params.ExStyle |= kWsExTopmost | kWsExToolWindow | kWsExLayered | kWsExNoActivate;
  params.WndParent = Application().MainFormHandle();
  params.WinClassName = "VbQuickPopupMenu";
}

void TQuickPopupMenuWindow::WndProc(TMessage& m) {
  // A click on the menu must leave the active window as it is; the keyboard still reaches the menu
  // because RunLoop takes the key messages from the queue.
  if (m.Msg == WM_MOUSEACTIVATE) {
    m.Result = kMaNoActivate;
    return;
  }
  TBaseGlassForm::WndProc(m);
}

void TQuickPopupMenuWindow::ScrollBarChange(TObject*) {
  // A fading copy has no menu after LeaveMenu, so a late change of the bar is ignored.
  if (!FMenu) return;
  FMenu->Activate(*this);
  FFace.SetScrollOffset(int(std::lround(ScrollBar->Position())));
  Present();
}

void TQuickPopupMenuWindow::ScrollBarSetKnobWidth(TObject*, int32_t& width) {
  // The knob's width is worked out from the track, which is the bar without its two arrows of 23
  // pixels.
  width = MenuScrollKnobWidth(ScrollBar->Width() - 2 * 23);
}

// Measures the items, then moves the window into the available area and places the scroll bar. A
// fading copy keeps its place. The menu's minimum column width applies to the root window alone.
void TQuickPopupMenuWindow::LayoutAt(TPoint screen, const TRect& available) {
  if (!FMenu || FBlink) return;
  FFace.Layout(*FItem, FMenu->Options(), available, FLevel > 0, FLevel == 0 ? FMenu->MinColumnWidth() : 0);
  const int w = FFace.Width(), h = FFace.Height();
  int x = screen.X, y = screen.Y;
  // A window that sticks out is pushed back: at x 1800 with width 200 and a right limit of 1919 it
  // goes to 1719. One larger than the area starts at the left or top edge.
  if (x + w > available.Right) x = std::max(available.Left, available.Right - w);
  if (y + h > available.Bottom) y = std::max(available.Top, available.Bottom - h);
  FScreen = {x, y, x + w, y + h};
  SetBounds(x, y, w, h);
  const TQuickMenuSizes& z = FLook.Sizes;
  if (FFace.ScrollBarShown()) {
    ScrollBar->SetBounds(z.Border, h - z.Border - z.ScrollBarHeight, w - 2 * z.Border, z.ScrollBarHeight);
    ScrollBar->SetRange(0, FFace.ScrollRange());
    ScrollBar->SetVisible(true);
  } else {
    ScrollBar->SetVisible(false);
  }
}

// Above animation level 1 the clock moves the highlight in AnimStep; at lower levels it is put at
// full strength here. An index of -1 clears the highlight.
void TQuickPopupMenuWindow::Highlight(int index) {
  if (FBlink) return;
  FFace.SetHighlighted(index);
  if (AnimationLevel() > 1)
    StartAnimation(StepOf(this), false);
  else if (index >= 0)
    FFace.SetItemAnimation(index, {MaxHighlight(FLook.Sizes.S), 0});
  Present();
}

void TQuickPopupMenuWindow::SetTargetOpacity(int value) {
  if (FBlink) return;  // the fade alone moves a copy's opacity
  value = std::clamp(value, 0, 255);
  FTarget = value;
  // A window that is not visible yet cannot animate, so a new one gets its opacity at once. The
  // value is just stored here and shows with the next Present.
  const bool animate =
      AnimationLevel() > 1 && HandleAllocated() && Visible() && StartAnimation(StepOf(this), false);
  if (!animate) {
    FOpacityF = value;
    FOpacity = value;
  }
}

void TQuickPopupMenuWindow::AnimStep() {
  if (FBlink) {
    BlinkStep();
    return;
  }
  bool moved = false;
  if (FOpacity != FTarget) {
    const double f = vb::OpacityFactor(FramePeriod(), FTarget > FOpacity);
    // The distance to the target shrinks by the factor f each frame. With f = 0.5 a move from 100
    // to 200 passes 150 and 175. The fraction is kept in FOpacityF so that rounding does not eat
    // slow steps.
    FOpacityF = FTarget + (FOpacityF - FTarget) * f;
    int next = int(std::lround(FOpacityF));
    if (next == FOpacity) next += FTarget > FOpacity ? 1 : -1;
    FOpacity = next;
    moved = true;
  }
  if (AnimationLevel() > 1 && FFace.StepAnimations(Decay(kHighlightRiseMs), Decay(kHighlightFallMs),
                                                   Decay(kBlinkMs), Decay(kShowInMs)))
    moved = true;
  // Painting the whole window is costly, so a frame in which nothing moved does not repaint.
  if (moved) Present();
}

// Draws the whole window into FPicture and hands that to the system at the position in FScreen.
// The picture is kept between calls and made anew when the size changes.
void TQuickPopupMenuWindow::Present() {
  const int w = FBlink ? FBlink->Width() : FFace.Width(), h = FBlink ? FBlink->Height() : FFace.Height();
  if (w <= 0 || h <= 0) return;
  if (!FPicture || FPicture->Width() != w || FPicture->Height() != h)
    FPicture = std::make_unique<TDIB>(w, h, 32);
  if (FBlink) {
    // A fading copy shows the chosen item only.
    FBlink->CopyTo(*FPicture, 0, 0, {0, 0, w, h});
  } else {
    FFace.Paint(*FPicture, AnimationLevel(), 255);
    // The window shows just this picture, so the bar has to be painted into it, after the face so
    // that it lies on top.
    if (ScrollBar->Visible()) PaintControlTo(*ScrollBar, *FPicture, ScrollBar->Left(), ScrollBar->Top());
  }
  // The face was painted at full strength; fading the finished picture gives items, background and
  // scroll bar the same opacity.
  FadeToOpacity(*FPicture, FOpacity);
  if (HandleAllocated()) popupsys::PresentLayered(Handle(), *FPicture, {FScreen.Left, FScreen.Top});
}

// Turns this window into a picture of one item that fades out. False means it stays an ordinary
// window and closes without a fade. Once FBlink is set, LayoutAt, Highlight and SetTargetOpacity
// do nothing, so the fade alone controls the window.
bool TQuickPopupMenuWindow::BecomeBlinkCopy(int index) {
  if (FBlink || !FMenu || !HandleAllocated()) return false;
  TRect r;
  std::unique_ptr<TDIB> copy = FFace.PaintItemCopy(index, AnimationLevel(), r);
  // The fade runs on the clock only; without one there is no copy (and no window that
  // would never go).
  if (!copy || !StartAnimation(StepOf(this), false)) return false;
  FBlink = std::move(copy);
  FBlinkMs = 0;
  FBlinkStart = FOpacity;
  FTarget = FOpacity;
  ScrollBar->SetVisible(false);
  // The window shrinks to the item, whose rectangle is relative to the window. A window at 100,
  // 200 with an item at 4, 30, 180, 52 becomes 104, 230, 280, 252.
  FScreen = {FScreen.Left + r.Left, FScreen.Top + r.Top, FScreen.Left + r.Right, FScreen.Top + r.Bottom};
  SetBounds(FScreen.Left, FScreen.Top, r.Width(), r.Height());
  // The copy stays on screen for a while, so the mouse has to pass through to what lies under it.
  wpsys::ChangeExStyle(Handle(), kWsExTransparent, 0);
  Present();
  return true;
}

void TQuickPopupMenuWindow::BlinkStep() {
  if (FBlinkDone) return;
  FBlinkMs += AnimElapsedMs();
  if (FBlinkMs < kBlinkFadeMs) {
    const int next = BlinkCopyOpacity(FBlinkMs, FBlinkStart);
    // Several frames can give the same rounded opacity, and those need no new picture.
    if (next != FOpacity) {
      FOpacity = next;
      Present();
    }
    return;
  }
  FBlinkDone = true;
  StopAnimationsOf(this);
  FOpacity = 0;
  Present();
  // Still the menu's (it has not closed it yet): it goes when the menu lets it go.
  if (!FMenu) Release();
}

// Cuts the ties to the menu so that the fade can go on after the menu has closed or been
// destroyed. Removing the component from its owner keeps the menu's destructor from freeing it.
void TQuickPopupMenuWindow::LeaveMenu() {
  if (!FMenu) return;
  FMenu->RemoveFreeNotification(this);
  FMenu->RemoveComponent(this);
  FMenu = nullptr;
  FItem = nullptr;
  GFadingCopies.push_back(this);
  if (FBlinkDone) Release();
}

// ---------------------------------------------------------------------------------------------
// TQuickPopupMenu

TQuickPopupMenu::TQuickPopupMenu(TComponent* owner) : TPopupMenu(owner) {}

// RunLoop may still be on the stack when a handler destroys the menu. It holds a share of FAlive
// and learns from the false value that the object is gone.
TQuickPopupMenu::~TQuickPopupMenu() {
  *FAlive = false;
  // Closing still raises the close events, so handlers run while the menu is being destroyed.
  if (FOpen || !FWindows.empty()) CloseWindow(nullptr);
  if (GOpenMenu == this) GOpenMenu = nullptr;
}

void TQuickPopupMenu::Notification(TComponent* component, TOperation operation) {
  TPopupMenu::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // The drag item can be freed between the drag-out and the next Popup; the pointer must not
  // outlive it.
  if (component == FDragItem) FDragItem = nullptr;
  // A window freed by someone else leaves the list without the close events.
  auto it = std::find(FWindows.begin(), FWindows.end(), component);
  if (it != FWindows.end()) FWindows.erase(it);
}

// The pointer is compared and not followed, so this also tells whether a remembered window is
// still open.
int TQuickPopupMenu::IndexOf(const TQuickPopupMenuWindow* w) const noexcept {
  auto it = std::find(FWindows.begin(), FWindows.end(), w);
  return it == FWindows.end() ? -1 : int(it - FWindows.begin());
}

void TQuickPopupMenu::TakeButtonColors(uint32_t color, uint32_t extraColor, uint32_t fontColor) {
  FOwnColors = true;
  // Kept until the next root window opens. Submenus need no extra step, since they start from the
  // look of the window before them.
  FButtonColors = MakeMenuColors(color, fontColor, extraColor);
}

void TQuickPopupMenu::PopupForButton(TCustomQuickBtn& button, TPoint screen, TMouseButton) {
  // The button has to be known before the loop starts, because PassPressOn compares a press with
  // its bounds. The call returns when the menu is closed.
  SetPopupComponent(&button);
  Popup(screen.X, screen.Y);
}

void TQuickPopupMenu::Popup(int32_t x, int32_t y) {
  // One menu is open at a time, so another one, or this one on a repeated call, is closed first.
  if (GOpenMenu) CloseOpenPopupMenu();
  FHeld = false;
  if (!FWindows.empty()) return;
  FHover = std::make_unique<TQuickTimer>(nullptr);
  FHover->SetEnabled(false);
  FHover->SetOnTimer(TNotifyEvent::Bind<TQuickPopupMenu, &TQuickPopupMenu::HoverTick>(this));
  SetPopupPoint({x, y});
  // This comes before the items are looked at, so a handler can still add, hide or change them.
  DoPopup(this);
  if (GItemHints)
    for (int32_t i = 0; i < Items()->Count(); ++i) {
      TMenuItem* item = Items()->Items(i);
      const std::string& c = item->Caption();
      // Fills in the caption as hint where none was set. Separators, disabled and hidden items and
      // captions of one character are left out. The hint stays on the item afterwards.
      if (item->Enabled() && item->Visible() && item->Hint().empty() && c.size() > 1 && c[0] != '-')
        item->SetHint(StripAccelerator(c));
    }
  const TPoint cursor = WindowSystem().CursorPos();
  GOpenMenu = this;
  GCloseRequested = false;
  ForgetDrag();
  FActive = -1;
  // Tidies up on each way out, an exception included. The timer is made anew for each popup, so it
  // goes here.
  struct TClear {
    TQuickPopupMenu* Menu;  // null once the menu was freed inside its loop
    ~TClear() {
      if (!Menu) return;
      Menu->FHover.reset();
      Menu->FHoverWindow = nullptr;
      if (GOpenMenu == Menu) GOpenMenu = nullptr;
    }
  } clear{this};
  TQuickPopupMenuWindow* root = OpenWindow(*Items(), {x, y}, 0);
  // With no visible item there is no window; FOpen stays false and OnCloseMenu is not raised.
  if (!root) return;
  // The pointer's messages go to the windows under it from now on (the one that held the
  // capture would take them from the menu's windows).
  if (WindowSystem().CaptureWindow()) WindowSystem().ReleaseCapture();
  // FHeld was found out by OpenWindow just before, so this has to follow it. The cursor position
  // is the one from before the window appeared.
  FRules.Open(cursor, FHeld);
  FOpen = true;
  // Finished takes the hooks out again.
  popupsys::InstallHooks(&RequestClose);
  if (!RunLoop()) {
    // The menu no longer exists, so neither the clean-up object nor the code below may touch it.
    clear.Menu = nullptr;
    return;
  }
  FHover->SetEnabled(false);
}

// Opens one level and puts it at the end of FWindows. Returns null when the item has no visible
// child. On an exception the list is put back as it was and the window freed.
TQuickPopupMenuWindow* TQuickPopupMenu::OpenWindow(TMenuItem& item, TPoint screen, int level) {
  // The click lets a handler fill the submenu, so it has to run before the visible children are
  // looked for. The root has had DoPopup instead.
  if (&item != Items()) item.Click();
  bool any = false;
  for (int32_t i = 0; i < item.Count() && !any; ++i) any = item.Items(i)->Visible();
  if (!any) return nullptr;
  const TQuickMenuProp& look = level > 0 && !FWindows.empty() ? FWindows.back()->Look() : DefaultMenuProp();
  auto* w = new TQuickPopupMenuWindow(*this, item, level, look);
  FreeNotification(w);
  if (level == 0 && FOwnColors) w->Look().Colors = FButtonColors;
  // The window is in the list before OnOpenWindow runs, so a handler finds it there.
  FWindows.push_back(w);
  try {
    w->HandleNeeded();
    OnOpenWindow(this, w);
    // OnOpenWindow may have changed the look, so what was derived from its colours is set again,
    // and the layout is done after it.
    w->SetColor(w->Look().Colors.Background);
    w->ScrollBar->SetColor(Blend(w->Look().Colors.Line, w->Look().Colors.Background, 128));
    const TRect available = AvailableAt(screen, w->Look().Sizes.Border);
    w->LayoutAt(screen, available);
    if (level > 0 && FWindows.size() > 1) {
      TQuickPopupMenuWindow* parent = FWindows[FWindows.size() - 2];
      const TRect& p = parent->ScreenBounds();
      // At the right screen edge the clamp can push a submenu over its parent. Parent at 1500 to
      // 1700, submenu 250 wide, limit 1919: it lands at 1669, overlaps, and is laid out again at
      // 1250, left of the parent.
      if (w->ScreenBounds().Left < p.Right && w->ScreenBounds().Right > p.Left)
        w->LayoutAt({p.Left - w->ScreenBounds().Width(), screen.Y}, available);
    }
    if (AnimationLevel() > 2) w->Face().SetShowLevel(1);
    w->SetTargetOpacity(w->Look().Opacity);
    RecomputeOpacities();
    w->Present();
    if (!wpsys::ShowNoActivate(w->Handle())) w->SetVisible(true);
    StartAnimation(StepOf(w), false);
  } catch (...) {
    FWindows.erase(std::remove(FWindows.begin(), FWindows.end(), w), FWindows.end());
    Free(w);
    throw;
  }
  const bool left = popupsys::LeftButtonDown(), right = popupsys::RightButtonDown();
  // Tells whether the menu was opened with a button held down, as in press, drag and release. The
  // right button counts anywhere, the left one when the cursor is inside the window's border. Once
  // true it stays so until the next Popup.
  if (FHeld || right) {
    FHeld = true;
  } else if (left) {
    const int b = w->Look().Sizes.Border;
    TRect inner = w->ScreenBounds();
    inner = {inner.Left + b, inner.Top + b, inner.Right - b, inner.Bottom - b};
    FHeld = Inside(inner, WindowSystem().CursorPos());
  }
  // The parent remembers whose submenu is open; HoverTick and ChooseItem compare with it so as not
  // to open the same one again.
  if (FWindows.size() > 1) FWindows[FWindows.size() - 2]->SetOpenSubItem(&item);
  return w;
}

void TQuickPopupMenu::RecomputeOpacities() {
  if (!(FOptions & poMultiAlphaBlend) || FWindows.empty()) return;
  // Until a window was made active, the deepest one counts as active.
  const int active = FActive < 0 ? int(FWindows.size()) - 1 : FActive;
  const std::vector<int> levels =
      LevelOpacities(int(FWindows.size()), active, FWindows.back()->Look().Opacity,
                     FWindows.back()->Look().TransparencyStep);
  for (size_t i = 0; i < FWindows.size(); ++i)
    if (FWindows[i]->TargetOpacity() != levels[i]) FWindows[i]->SetTargetOpacity(levels[i]);
}

void TQuickPopupMenu::Activate(TQuickPopupMenuWindow& window) {
  const int i = IndexOf(&window);
  if (i < 0 || i == FActive) return;
  FActive = i;
  RecomputeOpacities();
}

// Leaves the window itself open and closes the submenus that came after it.
void TQuickPopupMenu::CloseAbove(TQuickPopupMenuWindow& window) {
  const int i = IndexOf(&window);
  if (i >= 0 && i + 1 < int(FWindows.size())) CloseWindow(FWindows[size_t(i) + 1]);
  window.SetOpenSubItem(nullptr);
}

// Null closes the whole menu, starting the count at the root. Windows behind the given one go
// first, by recursion from the deepest. When the last is gone, Finished ends the loop.
void TQuickPopupMenu::CloseWindow(TQuickPopupMenuWindow* window) {
  if (!window && !FWindows.empty()) window = FWindows.front();
  if (window) {
    const int i = IndexOf(window);
    if (i < 0) return;
    OnCloseWindow(this, window);
    while (int(FWindows.size()) > i + 1) CloseWindow(FWindows.back());
    FWindows.erase(FWindows.begin() + i);
    // The timer must not fire for a window that is going away.
    if (FHoverWindow == window) {
      FHoverWindow = nullptr;
      if (FHover) FHover->SetEnabled(false);
    }
    // The active index must stay inside the list; it becomes -1 when the list is empty.
    if (FActive >= int(FWindows.size())) FActive = int(FWindows.size()) - 1;
    if (!FWindows.empty()) FWindows.back()->SetOpenSubItem(nullptr);
    if (window->IsBlinkCopy()) {
      window->LeaveMenu();
    } else {
      window->SetVisible(false);
      StopAnimationsOf(window);
      // The call may come from one of the window's own handlers, so it is released for later
      // instead of being freed here.
      window->Release();
    }
  }
  if (FWindows.empty() && FOpen) Finished();
}

void TQuickPopupMenu::Finished() {
  // Cleared before the events: a handler that closes the menu again then finds FOpen false and
  // does not bring about a second Finished.
  FOpen = false;
  OnSelectItem(this, nullptr);
  OnCloseMenu(this);
  if (FHover) FHover->SetEnabled(false);
  popupsys::RemoveHooks();
}

// Handles messages until the menu closes. False means the menu was destroyed meanwhile, and then
// the caller must not use a member.
bool TQuickPopupMenu::RunLoop() {
  TWindowSystem& ws = WindowSystem();
  // A message (an item's click, a handler) may free the menu: then nothing of it is touched.
  const std::shared_ptr<bool> alive = FAlive;
  while (FOpen && !FWindows.empty()) {
    if (GCloseRequested) {
      GCloseRequested = false;
      CloseWindow(nullptr);
      break;
    }
    TMsg msg;
    if (!ws.PeekQueuedMessage(msg, true)) {
      bool done = true;
      Application().OnIdle(&Application(), done);
      if (!*alive) return false;
      // Idle handlers may have closed the menu or asked for it. Waiting then would leave the loop
      // asleep until some unrelated message came.
      if (FOpen && !GCloseRequested) ws.WaitMessage();
      continue;
    }
    // As in the application's own loop, a failure reaching here is reported and goes no further.
    try {
      RunMessage(msg);
    } catch (...) {
      Application().HandleException(*alive ? this : nullptr);
    }
    if (!*alive) return false;
  }
  return true;
}

void TQuickPopupMenu::RunMessage(TMsg& msg) {
  TWindowSystem& ws = WindowSystem();
  bool handled = false;
  // The application's handler sees each message first, as in its own loop, and can take it away
  // from the menu.
  Application().OnMessage(&Application(), msg, handled);
  if (handled) return;
  switch (msg.Message) {
    case kWmQuit:
      CloseWindow(nullptr);
      // The quit message was taken from the queue here, so it is posted again for the
      // application's loop to end as well.
      ws.PostQuit(int32_t(msg.WParam));
      return;
    case kWmClose:
    case kWmNcLButtonDown:
    case kWmNcRButtonDown:
    case kWmNcMButtonDown:
      // A press on a title bar or frame closes the menu and still does its usual work there.
      CloseWindow(nullptr);
      ws.DispatchQueuedMessage(msg);
      return;
    case kWmNull:
      return;
    case kWmKeyDown:
      if (uint16_t(msg.WParam) == kVkF1 && !(ws.KeyboardShiftState() & (ssShift | ssCtrl | ssAlt))) {
        ShowHelp();
        return;
      }
      break;
    default:
      break;
  }
  // Key messages are not dispatched, so the focused window does not see what is typed while the
  // menu is open.
  if (msg.Message >= kWmKeyDown && msg.Message <= kWmSysDeadChar) {
    HandleKey(msg);
  } else if (IsMouseMessage(msg.Message)) {
    HandleMouse(msg);
  } else {
    ws.DispatchQueuedMessage(msg);
  }
}

void TQuickPopupMenu::ShowHelp() {
  if (FWindows.empty()) return;
  TQuickPopupMenuWindow& w = *FWindows.back();
  const int h = w.Face().Highlighted();
  // With nothing highlighted, help is for the item whose submenu the window shows.
  const TMenuItem* item = h >= 0 ? w.Face().Items()[size_t(h)].Item : &w.Item();
  Application().HelpContext(MenuHelpContext(item, this));
}

TMenuHit TQuickPopupMenu::HitTest(TPoint screen) const {
  TMenuHit hit;
  // Goes from the deepest window to the root, so where windows overlap the submenu wins. A point
  // on a border or in a gap gives a window but a negative item.
  for (int i = int(FWindows.size()) - 1; i >= 0; --i) {
    TQuickPopupMenuWindow* w = FWindows[size_t(i)];
    if (!Inside(w->ScreenBounds(), screen)) continue;
    hit.Window = i;
    const TPoint local{screen.X - w->ScreenBounds().Left, screen.Y - w->ScreenBounds().Top};
    hit.Item = w->Face().ItemAt(local);
    if (hit.Item >= 0) {
      const TMenuItemRecord& r = w->Face().Items()[size_t(hit.Item)];
      hit.NoClick = (r.Flags & qmfNoClick) != 0;
      hit.Draggable = (r.Flags & qmfDraggable) != 0;
    }
    break;
  }
  return hit;
}

// The window index must be valid. Switching the timer off and on starts the delay over, so moving
// on to another item forgets the earlier one.
void TQuickPopupMenu::StartHover(int window, int item, int delay) {
  if (!FHover) return;
  FHover->SetEnabled(false);
  FHoverWindow = FWindows[size_t(window)];
  FHoverItem = item;
  FHover->SetInterval(delay);
  FHover->SetEnabled(true);
}

void TQuickPopupMenu::HoverTick(TObject*) {
  if (FHover) FHover->SetEnabled(false);
  TQuickPopupMenuWindow* w = FHoverWindow;
  FHoverWindow = nullptr;
  // The window may have closed since the timer was set.
  if (!w || IndexOf(w) < 0) return;
  const auto& items = w->Face().Items();
  // No item under the pointer, or an index that no longer fits, closes the submenus of this
  // window.
  if (FHoverItem < 0 || FHoverItem >= int(items.size())) {
    CloseAbove(*w);
    return;
  }
  TMenuItem* item = items[size_t(FHoverItem)].Item;
  if (item->Count() == 0) {
    CloseAbove(*w);
  } else if (w->OpenSubItem() != item) {
    OpenSubmenu(*w, FHoverItem);
  }
}

void TQuickPopupMenu::OpenSubmenu(TQuickPopupMenuWindow& window, int index) {
  const TMenuItemRecord& r = window.Face().Items()[size_t(index)];
  if (!r.Selectable) return;
  // OpenWindow takes its look and its parent from the end of the list, so the deeper windows have
  // to go first.
  CloseAbove(window);
  const TRect rect = window.Face().ItemRect(index);
  const TQuickMenuSizes& z = window.Look().Sizes;
  // Starts to the right of the item, moved up by border and margin. With the window at 100, 200,
  // an item right of 180 and top of 30, border 3, and margins of 2 and 1, the point is 282, 226.
  const TPoint at{window.ScreenBounds().Left + rect.Right + z.Margin[2],
                  window.ScreenBounds().Top + rect.Top - z.Border - z.Margin[1]};
  OpenWindow(*r.Item, at, window.Level() + 1);
}

void TQuickPopupMenu::DragOut(TQuickPopupMenuWindow& window, TShiftState shift) {
  const int index = window.Face().Highlighted();
  if (index < 0) return;
  TRect rect;
  // The picture has to be taken now, since ChooseItem below may close the windows.
  FDragImage = window.Face().PaintItemCopy(index, AnimationLevel(), rect);
  if (FDragItem) RemoveFreeNotification(FDragItem);
  FDragItem = window.Face().Items()[size_t(index)].Item;
  // Notification clears FDragItem if the item is freed while the drag goes on.
  FreeNotification(FDragItem);
  // Set before ChooseItem, which makes no fading copy for a drag.
  FDragMode = true;
  if (WindowSystem().CaptureWindow()) WindowSystem().ReleaseCapture();
  ChooseItem(window, index, shift);
}

// Called from Popup, so the picture and item of a drag-out stay available after the menu has
// closed, until it opens again.
void TQuickPopupMenu::ForgetDrag() {
  FDragMode = false;
  FDragImage.reset();
  if (FDragItem) RemoveFreeNotification(FDragItem);
  FDragItem = nullptr;
}

// Acts on an item by mouse, key or drag-out: opens its submenu, or posts its command and closes
// the menu. Indexes out of range and items that cannot be clicked are ignored.
void TQuickPopupMenu::ChooseItem(TQuickPopupMenuWindow& window, int index, TShiftState shift) {
  if (index < 0 || index >= int(window.Face().Items().size())) return;
  const TMenuItemRecord& r = window.Face().Items()[size_t(index)];
  if (!r.Selectable || !IsMenuItemClickable(*r.Item)) return;
  TMenuItem* item = r.Item;
  bool hasSub = false;
  for (int32_t i = 0; i < item->Count() && !hasSub; ++i) hasSub = item->Items(i)->Visible();
  if (hasSub) {
    // A double click on an item with a submenu runs the first usable default item in it. With no
    // such item nothing happens.
    if (shift & ssDouble) {
      for (int32_t i = 0; i < item->Count(); ++i)
        if (TMenuItem* d = item->Items(i);
            d->Default() && d->Visible() && d->Enabled() && !IsMenuSeparator(*d)) {
          PostPopupCommand(d->Command());
          CloseWindow(nullptr);
          return;
        }
      return;
    }
    if (window.OpenSubItem() != item) OpenSubmenu(window, index);
    return;
  }
  const bool alternate = (shift & (ssRight | ssTouch | ssPen)) != 0;
  const TQuickMenuItemFlags flags = QuickFlagsOf(*item);
  const bool quick = dynamic_cast<TQuickMenuItem*>(item) != nullptr;
  // A right click, touch or pen can leave the menu open. For example, a right click on an
  // AutoCheck item without qmfCloseOnAutoCheck posts the command and the menu stays for the next
  // choice.
  const bool staysOpen =
      alternate && ((quick && (flags & qmfNoClose)) || (item->AutoCheck() && !(flags & qmfCloseOnAutoCheck)));
  // The first click of the pair has already posted the command, so the second must not post it
  // again. It just closes a menu that the first one left open.
  if (shift & ssDouble) {
    if (staysOpen) CloseWindow(nullptr);
    return;
  }
  if (!staysOpen && AnimationLevel() > 0 && PopupCompositorRunning() && !(flags & qmfNoAnim) && !FDragMode) {
    window.Face().StartBlink(index);
    // This has to come before CloseWindow, which keeps a fading copy and hides an ordinary window.
    // If no copy can be made, the window closes plainly.
    window.BecomeBlinkCopy(index);
  }
  PostPopupCommand(item->Command());
  if (staysOpen) {
    // Resets the item's animation, so that the highlight rises afresh as a sign that the click was
    // taken.
    if (!(shift & (ssTouch | ssPen))) window.Face().SetItemAnimation(index, {0, 0});
    window.Highlight(index);
  } else {
    CloseWindow(nullptr);
  }
}

// Gives the press that closed the menu to the window under the pointer, so the user need not click
// twice. The options, a running drag and a press on the popup component decide whether this
// happens.
void TQuickPopupMenu::PassPressOn(const TMsg& msg, TPoint screen) {
  bool onComponent = false;
  if (auto* c = dynamic_cast<TControl*>(PopupComponent())) {
    const TPoint o = c->ClientToScreen({0, 0});
    onComponent = Inside(Bounds(o.X, o.Y, c->Width(), c->Height()), screen);
  }
  if (vb::PassPressOn(FOptions, FDragMode, true, onComponent) != TPassOn::Post) return;
  TWindowSystem& ws = WindowSystem();
  void* target = ws.WindowFromPoint(screen);
  if (!target) return;
  intptr_t lp = msg.LParam;
  if (TWinControl* c = ws.FindControl(target)) {
    const TPoint local = c->ScreenToClient(screen);
    // The coordinates have to be relative to the new target, x in the low and y in the high 16
    // bits: 300, 20 gives 0x0014012C.
    lp = intptr_t((uint32_t(uint16_t(local.X))) | (uint32_t(uint16_t(local.Y)) << 16));
  } else if (target != msg.Handle) {
    return;
  }
  // The move comes first so that the target knows where the pointer is before the press arrives.
  ws.PostMessageTo(target, kWmMouseMove, msg.WParam, lp);
  ws.PostMessageTo(target, msg.Message, msg.WParam, lp);
}

void TQuickPopupMenu::HandleMouse(const TMsg& msg) {
  TWindowSystem& ws = WindowSystem();
  for (TQuickPopupMenuWindow* w : FWindows)
    if (w->ScrollBar->HandleAllocated() && msg.Handle == w->ScrollBar->Handle()) {
      // The scroll bars are real controls and handle their own mouse messages; the menu's rules
      // must not see these.
      ws.DispatchQueuedMessage(msg);
      return;
    }
  const TPoint p = msg.Pt;
  const TMenuHit hit = HitTest(p);
  const TShiftState keys = ws.KeyboardShiftState();
  TQuickPopupMenuWindow* w = hit.Window >= 0 ? FWindows[size_t(hit.Window)] : nullptr;
  switch (msg.Message) {
    case kWmMouseMove: {
      bool hasSub = false, draggable = false;
      if (w && hit.Item >= 0) hasSub = w->Face().Items()[size_t(hit.Item)].Item->Count() > 0;
      const int hw = FRules.HighlightWindow();
      // The rules remember a window by its index, and that window may have closed since.
      TQuickPopupMenuWindow* lit = hw >= 0 && hw < int(FWindows.size()) ? FWindows[size_t(hw)] : nullptr;
      if (lit && lit->Face().Highlighted() >= 0)
        draggable = (lit->Face().Items()[size_t(lit->Face().Highlighted())].Flags & qmfDraggable) != 0;
      const TMouseVerdict v = FRules.Move(p, hit, hasSub, draggable);
      if (v.ActivateWindow >= 0) Activate(*FWindows[size_t(v.ActivateWindow)]);
      if (w && v.Highlight != w->Face().Highlighted() && v.ActivateWindow >= 0 &&
          (v.HoverDelay != 0 || v.Highlight >= 0)) {
        if (v.HoverDelay != 0) {
          // An item that cannot be selected clears the highlight, yet its index still goes to the
          // timer, so resting on it closes an open submenu.
          w->Highlight(v.Highlight >= 0 && w->Face().Items()[size_t(v.Highlight)].Selectable ? v.Highlight
                                                                                             : -1);
          StartHover(hit.Window, v.Highlight, v.HoverDelay);
        }
      }
      // A drag-out counts as a choice with the left button, so ssLeft is added.
      if (v.StartDragOut && lit) DragOut(*lit, keys | ssLeft);
      return;
    }
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmMButtonDown:
    case kWmXButtonDown: {
      const TMenuButton b = msg.Message == kWmLButtonDown   ? TMenuButton::Left
                            : msg.Message == kWmRButtonDown ? TMenuButton::Right
                            : msg.Message == kWmMButtonDown ? TMenuButton::Middle
                                                            : TMenuButton::Extra;
      const TMouseVerdict v = FRules.Press(b, p, hit);
      // Setting the bar to where it is now ends a scroll that is still running on.
      if (v.StopInertia && w) w->ScrollBar->SetPosition(w->ScrollBar->Position());
      // A press on a draggable item may drag it out of the menu: the pointer's moves come to
      // the menu wherever they go until the release (or the drag-out) lets them go.
      if (w && FRules.DragStartSet()) w->SetMouseCapture(true);
      if (v.Close) {
        CloseWindow(nullptr);
        // The menu's windows are hidden by now, so the search for the window under the pointer
        // finds what lay beneath them.
        if (v.PassOn) PassPressOn(msg, p);
      }
      return;
    }
    case kWmLButtonUp:
    case kWmRButtonUp:
    case kWmLButtonDblClk:
    case kWmRButtonDblClk: {
      // The system sends a double-click message in place of the second press. It is handled here
      // together with the releases, and the rules get told which it was.
      const bool dbl = msg.Message == kWmLButtonDblClk || msg.Message == kWmRButtonDblClk;
      const bool right = msg.Message == kWmRButtonUp || msg.Message == kWmRButtonDblClk;
      const TMouseVerdict v =
          FRules.Release(right ? TMenuButton::Right : TMenuButton::Left, p, hit, dbl, keys);
      // Press may have captured the mouse for a drag. That ends before the choice, which can close
      // the capturing window.
      if (v.ReleaseCapture && ws.CaptureWindow()) ws.ReleaseCapture();
      if (v.Ignored) return;
      if (v.Choose && w) ChooseItem(*w, v.Item, v.Shift);
      if (v.StopHover && FHover) FHover->SetEnabled(false);
      if (v.Close) CloseWindow(nullptr);
      return;
    }
    case kWmMouseWheel: {
      if (!(FOptions & poScrollOnMouseWheel) || FWindows.empty()) return;
      TQuickPopupMenuWindow* last = FWindows.back();
      // The high word is the signed wheel distance, 120 per notch. The sign is turned round so
      // that positive means down: -240 gives 2, 120 gives -1, and less than a full notch gives 0.
      const int steps = -int(int16_t(uint16_t(msg.WParam >> 16))) / 120;
      if (last->ScrollBar->Visible()) {
        last->ScrollBar->SetPosition(int32_t(std::lround(last->ScrollBar->Position())) + steps * 50);
      } else if (steps != 0) {
        // A menu without a scroll bar moves the highlight instead, passing over items that cannot
        // be selected.
        const int to = StepSelectable(last->Face().NavItems(), last->Face().Highlighted(), steps);
        if (to >= 0) last->Highlight(to);
      }
      return;
    }
    default:
      if (msg.Message == kWmMButtonDblClk || msg.Message == kWmXButtonDblClk) return;
      ws.DispatchQueuedMessage(msg);
  }
}

void TQuickPopupMenu::HandleKey(const TMsg& msg) {
  const uint16_t vk = uint16_t(msg.WParam);
  // Bit 29 is set while Alt is held. A system key message without it is dropped below.
  const bool alt = (uint32_t(msg.LParam) & (1u << 29)) != 0;
  switch (msg.Message) {
    case kWmKeyDown:
      if (vk == kVkShift || vk == kVkControl || vk == kVkMenu) return;
      KeyDown(vk, WindowSystem().KeyboardShiftState());
      return;
    case kWmSysKeyDown:
      if (vk == kVkShift || vk == kVkControl || vk == kVkMenu) return;
      if (alt) KeyDown(vk, WindowSystem().KeyboardShiftState());
      return;
    case kWmKeyUp:
    case kWmSysKeyUp:
      // Letting go of Alt closes the menu; other releases do nothing.
      if (vk == kVkMenu) CloseWindow(nullptr);
      return;
    default:  // characters: the key-down has done it
      return;
  }
}

void TQuickPopupMenu::KeyDown(uint16_t vk, TShiftState) {
  // A pending hover would otherwise open or close a submenu after the key has moved the highlight
  // elsewhere.
  if (FHover) FHover->SetEnabled(false);
  if (FWindows.empty()) return;
  // Keys act on the deepest window, wherever the pointer is.
  TQuickPopupMenuWindow& w = *FWindows.back();
  const TMenuKeyVerdict v = w.Face().Key(vk, KeyCharacter(vk), w.Level() > 0, false);
  const int wi = int(FWindows.size()) - 1;
  switch (v.Action) {
    case TMenuKeyAction::None:
    case TMenuKeyAction::MenuBar:
      return;
    case TMenuKeyAction::Highlight:
      w.Highlight(v.Item);
      // The mouse rules have to hear of a highlight set by key, or they would go on from the old
      // item.
      FRules.Highlighted(wi, v.Item);
      return;
    case TMenuKeyAction::Choose:
      if (v.Item != w.Face().Highlighted()) {
        w.Highlight(v.Item);
        FRules.Highlighted(wi, v.Item);
      }
      // No shift flags are passed, so a key counts as a single ordinary choice and does not leave
      // the menu open.
      if (v.Item >= 0 && !(w.Face().Items()[size_t(v.Item)].Flags & qmfNoClick)) ChooseItem(w, v.Item, 0);
      return;
    case TMenuKeyAction::CloseWindow:
      // Closes one level; at the root this ends the menu.
      CloseWindow(&w);
      return;
    case TMenuKeyAction::OpenSubmenu:
      if (v.Item >= 0) OpenSubmenu(w, v.Item);
      return;
    case TMenuKeyAction::CloseMenu:
      CloseWindow(nullptr);
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Process-wide settings

int PopupTransparencyLevel() noexcept { return GTransparencyLevel; }

// Works out transparency and margins from the display settings and stores them in the default
// look. Windows already open are not changed here. Without settings, animation level 2 and
// transparency on are assumed.
void ApplyPopupMenuSettings() {
  const TDisplaySettings* d = DisplaySettings();
  const int animation = d ? d->AnimationLevel : 2;
  const bool setting = d ? d->MenuTransparency != 0 : true;
  GTransparencyLevel = MenuTransparencyLevelFor(setting, animation, popupsys::CompositorLibraryPresent(),
                                                PopupCompositorRunning());
  TQuickMenuProp& look = DefaultMenuProp();
  look.Opacity = MenuOpacityFor(GTransparencyLevel);
  look.SetInnerMarginsForAnimationLevel(animation);
}

void PopupMenusAnimationLevelApplied(int) { ApplyPopupMenuSettings(); }
void PopupMenusTransparencyApplied(int) { ApplyPopupMenuSettings(); }

void PopupMenusInputDeviceApplied(int, bool) {
  const TDisplaySettings* d = DisplaySettings();
  TQuickMenuProp& look = DefaultMenuProp();
  // Building the look anew for the scale would lose the colours, so they are carried over. The
  // margins and opacity are set again by ApplyPopupMenuSettings.
  const TQuickMenuColors colors = look.Colors;
  look = TQuickMenuProp(d ? d->PopupMetrics.GuiScale() : 1.0, GTransparencyLevel);
  look.Colors = colors;
  ApplyPopupMenuSettings();
}

bool PopupCompositorRunning() {
  return GCompositorAnswer ? *GCompositorAnswer : popupsys::CompositorRunning();
}
void SetPopupCompositorRunning(std::optional<bool> answer) noexcept { GCompositorAnswer = answer; }

int FadingMenuCopyCount() noexcept { return int(GFadingCopies.size()); }
TQuickPopupMenuWindow* FadingMenuCopy(int i) { return GFadingCopies.at(size_t(i)); }

void FreeFadingMenuCopies() noexcept {
  while (!GFadingCopies.empty()) {
    TQuickPopupMenuWindow* w = GFadingCopies.back();
    // Taken off the list before it is freed: the destructor searches the same list, and if freeing
    // fails the loop still comes to an end.
    GFadingCopies.pop_back();
    try {
      Free(w);
    } catch (...) {
      // A window that fails to go cannot be helped at the unit's end; the rest still go.
    }
  }
}

bool PopupItemHints() noexcept { return GItemHints; }
void SetPopupItemHints(bool on) noexcept { GItemHints = on; }

// ---------------------------------------------------------------------------------------------
// The open menu

TQuickPopupMenu* OpenPopupMenu() noexcept { return GOpenMenu && GOpenMenu->IsOpen() ? GOpenMenu : nullptr; }

bool CloseOpenPopupMenu() {
  TQuickPopupMenu* m = OpenPopupMenu();
  if (!m) return false;
  m->CloseWindow(nullptr);
  return true;
}

bool CloseOpenPopupMenuIfClickAnyOutside() {
  TQuickPopupMenu* m = OpenPopupMenu();
  // Outside clicks seen elsewhere close just those menus that have this option; the result tells
  // whether one was closed.
  if (!m || !(m->Options() & poClickAnyOutside)) return false;
  m->CloseWindow(nullptr);
  return true;
}

// Turns a navigation request into a key press for the open menu. Returns 1 when the action is
// known, even if it yields no key, and 0 when it is unknown or no menu is open.
int NavigateOpenPopupMenu(int32_t action, intptr_t amount) {
  TQuickPopupMenu* m = OpenPopupMenu();
  if (!m) return 0;
  bool known = false;
  const uint16_t key = NavigationKey(action, amount, known);
  if (!known) return 0;
  if (key) m->KeyDown(key, 0);
  return 1;
}

}  // namespace vb
