/*
 * Runs a tree of controls in which windowed ones own a system window through FSite and windowless
 * ones are painted and hit-tested by their parent. A window message enters at
 * DeliverWindowMessage, passes WndProc, may be handed to a windowless child in that child's
 * coordinates, and then runs through the message maps to a handler or to DefaultHandler. FControls
 * is kept in drawing order, back to front, and painting, hit testing and z-order all rely on that.
 * A parent's window must exist before a child's. Capture and the control under the mouse are
 * recorded in the application, focus in the screen and the form, so a control has to be cleared
 * from them when it goes.
 */
#include "toolkit/Controls.h"

#include <algorithm>

#include "toolkit/Canvas.h"
#include "toolkit/Forms.h"
#include "toolkit/Menus.h"

namespace vb {

// The first bar splits the hint: "Save|Save the file" gives "Save" here and "Save the file" from
// GetLongHint. Without a bar both return the whole text.
std::string GetShortHint(const std::string& hint) {
  const size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint) {
  const size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

TWindowSystem& WindowSystem() { return Application().WindowSystem(); }

namespace {

// Translates the button and key flags that mouse messages carry in WParam. Alt is not among them;
// MouseShift adds it.
TShiftState ShiftFromKeys(uintptr_t keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  return s;
}

TShiftState MouseShift(uintptr_t keys) {
  // The high word is masked off because wheel messages keep their delta there. Alt has to be asked
  // of the keyboard.
  TShiftState s = ShiftFromKeys(keys & 0xFFFF);
  if (WindowSystem().KeyboardShiftState() & ssAlt) s |= ssAlt;
  return s;
}

}  // namespace

// Computes a * m / d in 64 bits and rounds halves away from zero: MulDiv(7, 3, 2) is (42 + 2) / 4
// = 11 for 10.5, and MulDiv(-7, 3, 2) is -11. The sign of d is moved to the numerator first. d
// must not be 0; the ChangeScale methods return before calling with it.
int32_t MulDiv(int32_t a, int32_t m, int32_t d) noexcept {
  const int64_t p = int64_t(a) * m;
  const int64_t q = d < 0 ? -int64_t(d) : int64_t(d);
  const int64_t n = d < 0 ? -p : p;
  return int32_t(n >= 0 ? (2 * n + q) / (2 * q) : -((-2 * n + q) / (2 * q)));
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// The application is told while the control still has its parent, and the parent then drops it
// from its list, so neither keeps a pointer to a freed control.
TControl::~TControl() {
  if (TApplication* app = TApplication::Current()) app->ControlDestroying(this);
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* value) {
  if (value == FParent) return;
  if (value == this) throw EInvalidOperation("A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  if (value) value->InsertControl(this);
}

// Negative sizes become 0. The old and the new rectangle are both invalidated, each while the
// fields hold it, so the place left behind is repainted too. An aligned control asks its parent to
// lay out again, which may overrule the bounds just set; during the parent's own layout pass that
// request returns at once.
void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const bool resized = width != FWidth || height != FHeight;
  if (FVisible) InvalidateControlRect(GetRect_Outside());
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (FVisible) InvalidateControlRect(GetRect_Outside());
  if (FParent && FAlign != alNone) FParent->Realign();
  if (resized && !(ComponentState() & csLoading)) Resize();
}

TRect TControl::GetClientRect() const { return {0, 0, FWidth, FHeight}; }

// Moves the control within the parent's list, where a later entry is drawn over an earlier one.
// With windowless a and b before a windowed w, bringing a to the top turns a, b, w into b, a, w:
// it passes its windowless siblings but stays before the window.
void TControl::SetZOrder(bool topMost) {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // Taken out before the search for the first windowed sibling, because erasing would invalidate
  // an iterator found earlier.
  list.erase(it);
  // Windowless controls stay below every windowed sibling.
  auto firstWindowed = std::find_if(list.begin(), list.end(), [](TControl* c) { return c->IsWindowed(); });
  list.insert(topMost ? firstWindowed : list.begin(), this);
  Invalidate();
}

void TControl::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  if (m == d || d == 0) return;
  if (scalePosition) {
    // Edges are scaled and the size is their difference, so neighbours that touched still touch.
    // At 3/2 a control at 5 with width 5 goes to 8 and its right edge from 10 to 15, giving width
    // 7; a neighbour at 10 also lands on 15. Scaling the width by itself would give 8 and an
    // overlap of one pixel.
    const int32_t x = MulDiv(FLeft, m, d), y = MulDiv(FTop, m, d);
    SetBounds(x, y, MulDiv(FLeft + FWidth, m, d) - x, MulDiv(FTop + FHeight, m, d) - y);
  } else {
    SetBounds(FLeft, FTop, MulDiv(FWidth, m, d), MulDiv(FHeight, m, d));
  }
}

// Adds the control's offset and lets the parent continue upwards; the walk ends at the first
// windowed ancestor with a handle, which asks its window. With no parent, the position itself
// counts as the screen position.
TPoint TControl::ClientToScreen(TPoint p) const {
  const TPoint inParent{p.X + FLeft, p.Y + FTop};
  return FParent ? FParent->ClientToScreen(inParent) : inParent;
}

TPoint TControl::ScreenToClient(TPoint p) const {
  // The mapping to the screen is taken to be a pure shift, so subtracting the mapped origin
  // reverses it.
  const TPoint origin = ClientToScreen({0, 0});
  return {p.X - origin.X, p.Y - origin.Y};
}

void TControl::SetAlign(TAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  // Invalidation is ignored for a hidden control, so hiding must invalidate before the flag
  // changes and showing after it.
  if (!value) InvalidateControlRect(GetRect_Outside());
  FVisible = value;
  if (value) InvalidateControlRect(GetRect_Outside());
  // A hidden control must not go on receiving the mouse, so it lets go of the capture; SetEnabled
  // does the same when disabling.
  if (!value && MouseCapture()) SetMouseCapture(false);
  Perform(CM_VISIBLECHANGED, value ? 1 : 0);
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  if (!value && MouseCapture()) SetMouseCapture(false);
  Perform(CM_ENABLEDCHANGED);
  Invalidate();
}

bool TControl::IsVisibleInTree() const noexcept {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetCaption(const std::string& value) {
  if (value == FCaption) return;
  FCaption = value;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetColor(uint32_t value) {
  if (value == FColor) return;
  FColor = value;
  Perform(CM_COLORCHANGED);
  Invalidate();
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (value == FPopupMenu) return;
  // The control watches its menu so that Notification can null the pointer when the menu is freed
  // first. The old menu has to be unwatched before the new one is stored.
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = value;
  if (value) FreeNotification(value);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetPaintAlpha(int32_t value) {
  if (value == FPaintAlpha) return;
  FPaintAlpha = value;
  Invalidate();
}

// Reports the client area as fully covering only when the style says opaque and the paint alpha is
// at least 256; otherwise the empty rectangle claims nothing.
TRect TControl::GetRect_Opacity() const {
  if ((FControlStyle & csOpaque) && FPaintAlpha >= 256) return GetClientRect();
  return {};
}

void TControl::SetCanvas(std::unique_ptr<TCanvas> canvas) { FCanvas = std::move(canvas); }

// A windowless control has no window of its own to invalidate, so the rectangle is shifted into
// the parent's coordinates and passed up. At Left 20, a rectangle starting at 3 becomes one
// starting at 23.
void TControl::InvalidateControlRect(const TRect& r) {
  if (FParent && FVisible && !r.IsEmpty()) FParent->InvalidateRect(r.Offset(FLeft, FTop));
}

void TControl::Invalidate() { InvalidateControlRect(GetRect_Outside()); }

void TControl::Update() {
  if (FParent) FParent->Update();
}

// Sends a message straight into WndProc and waits for it: no queue is involved, and the result
// stays 0 unless a handler sets it.
intptr_t TControl::Perform(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  TMessage m{msg, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

// Updates capture and press state before dispatching, so handlers already see it. csClicked set
// here is consumed by the release in WMMouse; a double click sets it as well, so its second
// release can also lead to Click.
void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
      if (FControlStyle & csClickEvents) FControlState |= csClicked;
      FControlState |= csLButtonDown;
      break;
    case WM_LBUTTONUP:
      FControlState &= ~csLButtonDown;
      break;
    default:
      break;
  }
  Dispatch(m);
}

void TControl::Dispatch(TMessage& m) { DispatchFrom(&Messages(), m); }

// Searches from the most derived map towards the root, and the first entry for the message ends
// the search. A base class handler for the same message therefore runs only if the derived one
// calls Inherited, which restarts the search at the base of the given map. Unlisted messages reach
// DefaultHandler.
void TControl::DispatchFrom(const TMessageMap* map, TMessage& m) {
  for (; map; map = map->Base)
    for (size_t i = 0; i < map->Count; ++i)
      if (map->Entries[i].Msg == m.Msg) {
        map->Entries[i].Call(*this, m);
        return;
      }
  DefaultHandler(m);
}

void TControl::Inherited(const TMessageMap& cls, TMessage& m) { DispatchFrom(cls.Base, m); }

void TControl::DefaultHandler(TMessage& m) { (void)m; }

const TMessageMap& TControl::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TControl::WMMouse>(WM_MOUSEMOVE),       On<&TControl::WMMouse>(WM_LBUTTONDOWN),
      On<&TControl::WMMouse>(WM_LBUTTONUP),       On<&TControl::WMMouse>(WM_LBUTTONDBLCLK),
      On<&TControl::WMMouse>(WM_RBUTTONDOWN),     On<&TControl::WMMouse>(WM_RBUTTONUP),
      On<&TControl::WMMouse>(WM_RBUTTONDBLCLK),   On<&TControl::WMMouse>(WM_MBUTTONDOWN),
      On<&TControl::WMMouse>(WM_MBUTTONUP),       On<&TControl::WMMouse>(WM_MBUTTONDBLCLK),
      On<&TControl::WMMouseWheel>(WM_MOUSEWHEEL), On<&TControl::CMMouseWheel>(CM_MOUSEWHEEL),
      On<&TControl::CMMouseEnter>(CM_MOUSEENTER), On<&TControl::CMMouseLeave>(CM_MOUSELEAVE),
      On<&TControl::CMHitTest>(CM_HITTEST),
  };
  // The null base marks the root of the chain and ends the search in DispatchFrom.
  static const TMessageMap map{nullptr, entries, std::size(entries)};
  return map;
}

// The holder is stored once, in the application, so two controls cannot hold the capture together.
bool TControl::MouseCapture() const noexcept {
  const TApplication* app = TApplication::Current();
  return app && app->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool value) {
  // Also keeps a control that does not hold the capture from taking it away from the one that
  // does.
  if (value == MouseCapture()) return;
  Application().SetCaptureControl(value ? this : nullptr);
}

void TControl::WMMouse(TMessage& m) {
  const TPoint p = PointFromLParam(m.LParam);
  TShiftState shift = MouseShift(m.WParam);
  // A double click reports MouseDown with ssDouble added first, then DblClick.
  const auto down = [&](TMouseButton b, bool dbl) {
    if (dbl) shift |= ssDouble;
    MouseDown(b, shift, p.X, p.Y);
    if (dbl) DblClick();
  };
  switch (m.Msg) {
    case WM_MOUSEMOVE:
      MouseMove(shift, p.X, p.Y);
      break;
    case WM_LBUTTONDOWN:
      down(mbLeft, false);
      break;
    case WM_LBUTTONDBLCLK:
      down(mbLeft, true);
      break;
    case WM_RBUTTONDOWN:
      down(mbRight, false);
      break;
    case WM_RBUTTONDBLCLK:
      down(mbRight, true);
      break;
    case WM_MBUTTONDOWN:
      down(mbMiddle, false);
      break;
    case WM_MBUTTONDBLCLK:
      down(mbMiddle, true);
      break;
    case WM_LBUTTONUP: {
      // A click is a press and a release inside the control.
      // The release is told before the capture ends, so that leaving comes after it.
      const bool clicked = (FControlState & csClicked) != 0;
      // The flag is copied and cleared before any handler runs, so a message sent from within
      // MouseUp or Click cannot count the same press again.
      FControlState &= ~csClicked;
      MouseUp(mbLeft, shift, p.X, p.Y);
      // The right and bottom edges lie outside: in a control 10 wide, a release at x = 9 clicks
      // and one at x = 10 does not. With capture, the coordinates may also be negative.
      const TRect client = GetClientRect();
      if (clicked && p.X >= client.Left && p.X < client.Right && p.Y >= client.Top && p.Y < client.Bottom)
        Click();
      if ((FControlStyle & csCaptureMouse) && MouseCapture()) SetMouseCapture(false);
      break;
    }
    case WM_RBUTTONUP:
      MouseUp(mbRight, shift, p.X, p.Y);
      break;
    case WM_MBUTTONUP:
      MouseUp(mbMiddle, shift, p.X, p.Y);
      break;
    default:
      break;
  }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int32_t x, int32_t y) { OnMouseMove(this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int32_t delta, TPoint mousePos) {
  bool handled = false;
  OnMouseWheel(this, shift, delta, mousePos, handled);
  return handled;
}

void TControl::MouseWheelHandler(TMessage& m) { m.Result = Perform(CM_MOUSEWHEEL, m.WParam, m.LParam); }

void TControl::WMMouseWheel(TMessage& m) { MouseWheelHandler(m); }

// Offers the wheel to this control and then to its ancestors, until one handles it or the root is
// reached, which gives 0. The position is passed up unchanged because wheel messages carry screen
// coordinates.
void TControl::CMMouseWheel(TMessage& m) {
  const TShiftState shift = MouseShift(m.WParam & 0xFFFF);
  // The delta is the signed high word: 0xFF88 there becomes -120 through the 16-bit cast, where a
  // plain shift would give 65416.
  const int32_t delta = int16_t(uint16_t((m.WParam >> 16) & 0xFFFF));
  if (DoMouseWheel(shift, delta, PointFromLParam(m.LParam))) {
    m.Result = 1;
    return;
  }
  // Unused wheels go up to the parent.
  m.Result = FParent ? FParent->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam) : 0;
}

void TControl::CMMouseEnter(TMessage&) { OnMouseEnter(this); }
void TControl::CMMouseLeave(TMessage&) { OnMouseLeave(this); }
void TControl::CMHitTest(TMessage& m) { m.Result = HTCLIENT; }

void TControl::DoContextPopup(TPoint mousePos, bool& handled) { OnContextPopup(this, mousePos, handled); }

// Returns true once the request is used up, either by a handler or by the control's own menu;
// false lets the caller try elsewhere. The position (-1, -1) means that the request came from the
// keyboard: handlers receive it as it is, and the menu opens at the control's top left corner.
bool TControl::ContextMenuRequest(TPoint screen) {
  bool handled = false;
  const TPoint local = screen.X == -1 && screen.Y == -1 ? TPoint{-1, -1} : ScreenToClient(screen);
  DoContextPopup(local, handled);
  if (handled) return true;
  if (FPopupMenu && FPopupMenu->AutoPopup()) {
    TPoint at = screen;
    if (at.X == -1 && at.Y == -1) at = ClientToScreen({0, 0});
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(at.X, at.Y);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// Children go first, while this object still has its list and window. The list is read afresh on
// each round because freeing one child may take others with it. Each child is detached before it
// is freed, so its destructor finds no parent to call back.
TWinControl::~TWinControl() {
  // While this is still a windowed control: the application forgets it.
  if (TApplication* app = TApplication::Current()) app->ControlDestroying(this);
  // A control frees its children (whoever owns them), newest first.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    RemoveControl(c);
    Free(c);
  }
  DestroyHandle();
  if (TScreen* screen = TScreen::Current())
    if (screen->FActiveControl == this) screen->FActiveControl = nullptr;
  // The form is found through the parent chain, which is still intact here; the base destructor
  // cuts it afterwards.
  if (TCustomForm* form = GetParentForm(this))
    if (form->FActiveControl == this) form->FActiveControl = nullptr;
}

// The parent link is set before UpdateShowing, which looks through it to decide whether the child
// can have a window yet.
void TWinControl::InsertControl(TControl* c) {
  c->FParent = this;
  FControls.push_back(c);
  if (c->IsWindowed()) static_cast<TWinControl*>(c)->UpdateShowing();
  c->Invalidate();
  if (c->FAlign != alNone) Realign();
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<uintptr_t>(c), 1);
}

// Undoes InsertControl; a control not in the list is left alone. keepWindow is for SetParent,
// which moves a live window to its new parent itself. Otherwise the window moves to FParentWindow
// or is destroyed.
void TWinControl::RemoveControl(TControl* c, bool keepWindow) {
  auto it = std::find(FControls.begin(), FControls.end(), c);
  if (it == FControls.end()) return;
  // Must come before the link is cut, because a windowless control reaches the window only through
  // its parent.
  c->Invalidate();
  if (TApplication* app = TApplication::Current()) app->ControlLeavingTree(c);
  FControls.erase(it);
  c->FParent = nullptr;
  if (c->IsWindowed() && !keepWindow) {
    auto* w = static_cast<TWinControl*>(c);
    if (w->HandleAllocated()) {
      // The window goes with the control into its next home when it has one.
      if (w->FParentWindow)
        w->FSite->SetParentWindow(w->FParentWindow);
      else
        w->DestroyHandle();
    }
  }
  if (c->FAlign != alNone) Realign();
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<uintptr_t>(c), 0);
}

void TWinControl::SetParent(TWinControl* value) {
  if (value == Parent()) return;
  // Walks up from the new parent; meeting this control there would close a loop and make every
  // later walk up the tree endless.
  for (TWinControl* p = value; p; p = p->Parent())
    if (p == this) throw EInvalidOperation("A control cannot be placed inside itself");
  const bool keepWindow = HandleAllocated() && value && value->HandleAllocated();
  if (keepWindow) {
    // Moved as it is: the window changes its parent instead of being made again.
    if (Parent()) Parent()->RemoveControl(this, true);
    // Done before the insertion, so UpdateShowing in InsertControl finds a window already in place
    // and merely shows or hides it.
    FSite->SetParentWindow(value->Handle());
    value->InsertControl(this);
    return;
  }
  TControl::SetParent(value);
}

bool TWinControl::ContainsControl(const TControl* c) const noexcept {
  for (; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Goes from front to back over the windowless children, since windowed ones get their own messages
// from the system. For p = (25, 12) and a child at (20, 10), the child is asked about (5, 2)
// through CM_HITTEST; answering HTNOWHERE lets the search go on to what lies behind it.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() || !c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
    const TRect b = c->BoundsRect();
    if (p.X < b.Left || p.X >= b.Right || p.Y < b.Top || p.Y >= b.Bottom) continue;
    if (c->Perform(CM_HITTEST, 0, PointToLParam({p.X - b.Left, p.Y - b.Top})) != HTNOWHERE) return c;
  }
  return nullptr;
}

bool TWinControl::HandleAllocated() const noexcept { return FSite && FSite->Handle(); }

void* TWinControl::Handle() {
  HandleNeeded();
  return FSite->Handle();
}

// Makes the windows from the root down, since a child window cannot be created without its
// parent's.
void TWinControl::HandleNeeded() {
  if (HandleAllocated()) return;
  if (Parent()) Parent()->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  // Creating the parent's window may already have made this one through UpdateShowing, so
  // HandleNeeded can arrive here with nothing left to do.
  if (HandleAllocated()) return;
  CreateWnd();
  // A visible tree gets its windows together.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->UpdateShowing();
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Caption();
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (ControlStyle() & csDoubleClicks) params.ClassStyle |= CS_DBLCLKS;
  params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  // Handle creates the parent's window if it is not there yet. The outside window counts only for
  // a control without a parent.
  params.WndParent = Parent() ? Parent()->Handle() : FParentWindow;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  TWindowSystem& ws = WindowSystem();
  if (params.Style & WS_CHILD) {
    // Checked in advance so that the error can name the control instead of reporting a bare
    // creation failure.
    if (!params.WndParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    if (!ws.IsWindow(params.WndParent))
      throw EInvalidOperation("The parent window of control '" + Name() + "' no longer exists");
  }
  // A site can outlive its window, for instance when the system destroyed it, so each creation
  // starts with a new one.
  FSite.reset();
  FSite = ws.NewSite(*this);
  FControlState |= csCreating;
  const bool made = FSite->Create(params);
  FControlState &= ~csCreating;
  if (!made) {
    // Without a site HandleAllocated is false, and a later attempt can start afresh.
    FSite.reset();
    throw EOutOfResources("Error creating window for control '" + Name() + "'");
  }
}

void TWinControl::DestroyWnd() {
  if (FSite) FSite->Destroy();
}

// Gives up the windows of the whole subtree, children first, while the controls themselves stay
// and can get new ones through HandleNeeded. A site whose window is already gone is just released.
void TWinControl::DestroyHandle() {
  if (!FSite) return;
  FControlState |= csDestroyingHandle;
  for (TControl* c : FControls)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->DestroyHandle();
  if (FSite->Handle()) DestroyWnd();
  FSite.reset();
  FControlState &= ~csDestroyingHandle;
}

// Hosts a control without a parent inside a window from outside the tree. While there is a parent,
// the value is just remembered, and RemoveControl uses it later. Passing null destroys the window
// unless the control may be top level.
void TWinControl::SetParentWindow(void* value) {
  if (value == FParentWindow) return;
  FParentWindow = value;
  if (Parent()) return;
  if (HandleAllocated()) {
    if (value)
      FSite->SetParentWindow(value);
    else if (!CanBeTopLevel())
      DestroyHandle();
    else
      FSite->SetParentWindow(nullptr);
  }
  UpdateShowing();
}

bool TWinControl::Showing() const {
  if (!Visible()) return false;
  if (Parent()) return Parent()->Showing();
  return FParentWindow != nullptr || CanBeTopLevel();
}

// Creates the window as late as possible: the control must be visible and have somewhere to live.
// Hiding keeps the window and just hides it, so showing again is cheap.
void TWinControl::UpdateShowing() {
  const bool canLive = Parent() ? Parent()->HandleAllocated() : (FParentWindow != nullptr || CanBeTopLevel());
  if (Visible() && canLive && !HandleAllocated()) CreateHandle();
  if (HandleAllocated()) FSite->Show(Visible());
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  const bool resized = width != Width() || height != Height();
  // The fields are stored before the window moves, because the move comes back as
  // WM_WINDOWPOSCHANGED. UpdateBounds then finds equal bounds and stops, instead of laying out and
  // resizing a second time.
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (HandleAllocated()) FSite->SetBounds(BoundsRect());
  if (Parent() && Align() != alNone) Parent()->Realign();
  if (resized) {
    Realign();
    if (!(ComponentState() & csLoading)) Resize();
  }
}

// Takes over a position or size the window got from outside SetBounds, such as the user dragging
// it. It does not write to the window again.
void TWinControl::UpdateBounds() {
  if (!HandleAllocated()) return;
  const TRect r = FSite->Bounds();
  if (r == BoundsRect()) return;
  const bool resized = r.Width() != Width() || r.Height() != Height();
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = r.Width();
  FHeight = r.Height();
  if (resized) {
    Realign();
    Resize();
  }
}

// The window's client area may be smaller than its bounds because of borders; until there is a
// window, the full size stands in.
TRect TWinControl::GetClientRect() const {
  return HandleAllocated() ? FSite->ClientRect() : TRect{0, 0, Width(), Height()};
}

TPoint TWinControl::ClientToScreen(TPoint p) const {
  if (HandleAllocated()) return FSite->ClientToScreen(p);
  return TControl::ClientToScreen(p);
}

void TWinControl::SetVisible(bool value) {
  if (value == Visible()) return;
  TControl::SetVisible(value);
  // Comes after the flag has changed, since UpdateShowing reads it to create, show or hide the
  // window.
  UpdateShowing();
}

void TWinControl::SetEnabled(bool value) {
  if (value == Enabled()) return;
  TControl::SetEnabled(value);
  if (HandleAllocated()) FSite->SetEnabled(value);
}

void TWinControl::Invalidate() {
  if (HandleAllocated()) FSite->Invalidate(nullptr);
}

void TWinControl::InvalidateRect(const TRect& r) {
  if (HandleAllocated()) FSite->Invalidate(&r);
}

void TWinControl::Update() {
  if (HandleAllocated()) FSite->Update();
}

// One hidden or disabled ancestor is enough to refuse the focus.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const {
  return HandleAllocated() && WindowSystem().FocusWindow() == FSite->Handle();
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  HandleNeeded();
  FSite->SetFocus();
}

void TWinControl::EnableAlign() {
  // Calls nest with DisableAlign, and a surplus call is ignored. Leaving the last level lays out
  // once, however many requests came in between, and not at all if there was none.
  if (FAlignLevel > 0 && --FAlignLevel == 0 && (FControlState & csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
  if (FAlignLevel > 0) {
    FControlState |= csAlignmentNeeded;
    return;
  }
  // Moving an aligned child makes it call this method again; the flag ends that recursion. Such a
  // request is dropped rather than postponed, because the running pass is already placing the
  // children.
  if (FControlState & csAligning) return;
  FControlState &= ~csAlignmentNeeded;
  FControlState |= csAligning;
  try {
    TRect r = GetClientRect();
    AlignControls(r);
  } catch (...) {
    FControlState &= ~csAligning;
    throw;
  }
  FControlState &= ~csAligning;
}

// Hands out the client area by alignment, each band taking its strip from what is left. In 100 x
// 80 with a top control 20 high and a left one 30 wide, the top gets (0, 0) with 100 x 20, the
// left (0, 20) with 30 x 60, and the client control (30, 20) with 70 x 60. Within one alignment
// the list order decides, and several client controls share the same rectangle.
void TWinControl::AlignControls(TRect& r) {
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    // A copy, because SetBounds can run resize handlers that add or remove children.
    for (TControl* c : std::vector<TControl*>(FControls)) {
      if (c->Align() != a || !c->Visible()) continue;
      const int32_t w = c->Width(), h = c->Height();
      switch (a) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), h);
          r.Top += h;
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - h, r.Width(), h);
          r.Bottom -= h;
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, w, r.Height());
          r.Left += w;
          break;
        case alRight:
          c->SetBounds(r.Right - w, r.Top, w, r.Height());
          r.Right -= w;
          break;
        default:
          c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
          break;
      }
    }
  }
}

// Counterpart of TControl::SetZOrder for windows: the top is the end of the list, the bottom is
// just after the windowless siblings. The system's window order is then changed to match.
void TWinControl::SetZOrder(bool topMost) {
  if (!Parent()) return;
  auto& list = Parent()->FControls;
  auto it = std::find(list.begin(), list.end(), static_cast<TControl*>(this));
  if (it == list.end()) return;
  list.erase(it);
  // Windowed controls stay above every windowless sibling.
  auto firstWindowed = std::find_if(list.begin(), list.end(), [](TControl* c) { return c->IsWindowed(); });
  list.insert(topMost ? list.end() : firstWindowed, this);
  if (HandleAllocated()) {
    if (topMost)
      FSite->BringToFront();
    else
      FSite->SendToBack();
  }
}

void TWinControl::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  if (m == d || d == 0) return;
  // Layout is held back while children and parent change size, as otherwise each step would
  // realign children that are only half scaled. EnableAlign must follow on the error path too, or
  // layout would stay switched off.
  DisableAlign();
  try {
    for (TControl* c : std::vector<TControl*>(FControls)) c->ChangeScale(m, d, true);
    TControl::ChangeScale(m, d, scalePosition);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

uint32_t TWinControl::GetBackColor() const {
  const uint32_t c = Color();
  // Swaps red and blue and sets full alpha: toolkit colour 0x00112233 becomes 0xFF332211.
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TRect TWinControl::GetControlExtents() const {
  TRect r{};
  // The first visible child provides the starting rectangle; joining it with the zero rectangle
  // would pull the origin in. Without visible children the result is empty.
  bool any = false;
  for (const TControl* c : FControls) {
    if (!c->Visible()) continue;
    const TRect b = c->BoundsRect();
    r = any ? TRect{std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
                    std::max(r.Bottom, b.Bottom)}
            : b;
    any = true;
  }
  return r;
}

uint32_t BackColorBehind(const TControl& control) {
  return control.Parent() ? control.Parent()->GetBackColor() : 0xFF000000u;
}

void TWinControl::PaintWindow(void*) {}

// Draws the windowless children back to front, each with its origin at its own top left and
// clipped to its bounds. Children outside the clip box are skipped. Saving and restoring the
// context keeps the shift and clip of one child from reaching the next.
void TWinControl::PaintControls(void* dc) {
  TWindowSystem& ws = WindowSystem();
  const TRect clip = ws.ClipBox(dc);
  for (TControl* c : std::vector<TControl*>(FControls)) {
    if (c->IsWindowed() || !c->Visible()) continue;
    const TRect b = c->BoundsRect();
    if (b.Intersect(clip).IsEmpty()) continue;
    const int32_t saved = ws.SaveDC(dc);
    ws.MoveOrigin(dc, b.Left, b.Top);
    // The clip is given in the child's coordinates, so the origin has to be moved first.
    ws.IntersectClip(dc, {0, 0, b.Width(), b.Height()});
    c->Perform(WM_PAINT, reinterpret_cast<uintptr_t>(dc), 0);
    ws.RestoreDC(dc, saved);
  }
}

void TWinControl::WMPaint(TMessage& m) {
  // A device context in WParam means painting into somebody else's surface, without BeginPaint and
  // EndPaint. Without one, this is the system's request for the window itself.
  if (void* dc = reinterpret_cast<void*>(m.WParam)) {
    PaintWindow(dc);
    PaintControls(dc);
    return;
  }
  if (!HandleAllocated()) return;
  TRect area;
  void* dc = FSite->BeginPaint(area);
  if (dc) {
    try {
      PaintWindow(dc);
      PaintControls(dc);
    } catch (...) {
      // A begun paint has to be ended even when a handler throws.
      FSite->EndPaint();
      throw;
    }
  }
  FSite->EndPaint();
}

// Picks the windowless child that should get a mouse message and delivers it; false means the
// window handles it itself. A capture holder gets it wherever the pointer is. If the holder lives
// elsewhere, no child is chosen.
bool TWinControl::RouteMouseToChild(TMessage& m) {
  TApplication& app = Application();
  TControl* target = nullptr;
  TControl* capture = app.CaptureControl();
  if (capture) {
    // The capture holder gets everything while it holds it.
    if (capture->Parent() == this && !capture->IsWindowed()) target = capture;
  } else if (m.Msg != WM_MOUSEWHEEL && m.Msg != WM_MOUSEHWHEEL) {
    target = ControlAtPos(PointFromLParam(m.LParam), false);
  }
  // Reported before delivery, with the window itself standing in when no child is hit, so the
  // application can follow which control the mouse is over.
  if (m.Msg == WM_MOUSEMOVE) app.NoteMouseMove(target ? target : this);
  if (!target) return false;
  const TPoint p = PointFromLParam(m.LParam);
  // Works on a copy, since the caller may still pass the original, in window coordinates, to the
  // default handler.
  TMessage child = m;
  if (m.Msg != WM_MOUSEWHEEL && m.Msg != WM_MOUSEHWHEEL)
    child.LParam = PointToLParam({p.X - target->Left(), p.Y - target->Top()});
  target->WndProc(child);
  m.Result = child.Result;
  return true;
}

void TWinControl::WndProc(TMessage& m) {
  if (IsMouseMessage(m.Msg) && m.Msg != WM_MOUSEWHEEL && m.Msg != WM_MOUSEHWHEEL) {
    // Asked for again on each move, because the system's leave notice is given once and then has
    // to be ordered anew.
    if (m.Msg == WM_MOUSEMOVE && HandleAllocated()) FSite->TrackMouseLeave();
    if (RouteMouseToChild(m)) {
      if (m.Msg == WM_RBUTTONUP) DefaultHandler(m);
      return;
    }
  }
  TControl::WndProc(m);
  // The system makes a right release into the context-menu request (WM_CONTEXTMENU), which
  // pops up the popup menu of the control under the pointer.
  if (m.Msg == WM_RBUTTONUP) DefaultHandler(m);
}

void TWinControl::DefaultHandler(TMessage& m) {
  if (FSite && FSite->Handle()) FSite->DefaultProc(m);
}

const TMessageMap& TWinControl::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TWinControl::WMPaint>(WM_PAINT),
      On<&TWinControl::WMSetFocus>(WM_SETFOCUS),
      On<&TWinControl::WMKillFocus>(WM_KILLFOCUS),
      On<&TWinControl::WMWindowPosChanged>(WM_WINDOWPOSCHANGED),
      On<&TWinControl::WMNCDestroy>(WM_NCDESTROY),
      On<&TWinControl::WMCaptureChanged>(WM_CAPTURECHANGED),
      On<&TWinControl::WMMouseLeave>(WM_MOUSELEAVE),
      On<&TWinControl::WMContextMenu>(WM_CONTEXTMENU),
      On<&TWinControl::WMSetCursor>(WM_SETCURSOR),
  };
  static const TMessageMap map{&TControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TWinControl::WMSetFocus(TMessage& m) {
  DefaultHandler(m);
  Screen().FActiveControl = this;
  TCustomForm* form = GetParentForm(this);
  // A form that gets the focus itself must not be recorded as its own active control.
  if (form && form != this) form->FActiveControl = this;
  if (form) Screen().FActiveForm = form;
  // Comes last, so that code reacting to the entry finds the screen and form already up to date.
  DoEnter();
}

void TWinControl::WMKillFocus(TMessage& m) {
  DefaultHandler(m);
  DoExit();
}

void TWinControl::WMWindowPosChanged(TMessage& m) {
  DefaultHandler(m);
  UpdateBounds();
}

void TWinControl::WMNCDestroy(TMessage& m) {
  // The system destroyed the window (also when a foreign parent went first):
  // the control stays and makes a new one when it is needed again.
  DefaultHandler(m);
  TApplication& app = Application();
  // Covers the whole subtree, windowless children included, as none of them can receive the mouse
  // through this window any more.
  if (app.CaptureControl() && ContainsControl(app.CaptureControl())) app.SetCaptureControl(nullptr);
  if (app.MouseControl() && ContainsControl(app.MouseControl())) app.SetMouseControl(nullptr);
}

void TWinControl::WMCaptureChanged(TMessage& m) {
  TApplication& app = Application();
  TControl* capture = app.CaptureControl();
  const bool mine = capture && (capture == this || (!capture->IsWindowed() && capture->Parent() == this));
  // LParam names the window that gains the capture. If it is this one, the capture merely passed
  // between controls inside the same window and is not lost.
  const bool stillHere = HandleAllocated() && reinterpret_cast<void*>(m.LParam) == FSite->Handle();
  if (mine && !stillHere) {
    // Cleared before the holder is told, so that it already sees itself without the capture.
    app.SetCaptureControl(nullptr);
    // A windowless holder hears of the loss too.
    if (capture != this) capture->Perform(WM_CAPTURECHANGED, m.WParam, m.LParam);
  }
  DefaultHandler(m);
}

void TWinControl::WMMouseLeave(TMessage& m) {
  DefaultHandler(m);
  TApplication& app = Application();
  TControl* mouse = app.MouseControl();
  // During a capture the holder keeps the mouse even outside the window, so leaving does not count
  // then.
  if (app.CaptureControl() || !mouse) return;
  if (mouse == this || (!mouse->IsWindowed() && mouse->Parent() == this))
    app.SetMouseControl(FindControlAt(WindowSystem().CursorPos(), false));
}

// Tries the windowless child under the pointer, then this control, then the default handling. A
// keyboard request at (-1, -1) has no pointer position and goes straight to this control.
void TWinControl::WMContextMenu(TMessage& m) {
  const TPoint screen = PointFromLParam(m.LParam);
  TControl* target = this;
  if (!(screen.X == -1 && screen.Y == -1))
    if (TControl* child = ControlAtPos(ScreenToClient(screen), false)) target = child;
  if (target != this && target->ContextMenuRequest(screen)) {
    m.Result = 1;
    return;
  }
  if (ContextMenuRequest(screen)) {
    m.Result = 1;
    return;
  }
  DefaultHandler(m);  // the parent window may have a menu
}

void TWinControl::WMSetCursor(TMessage& m) {
  // Limited to this window's client area, so borders and other windows keep the cursors the system
  // gives them.
  const bool ownClient = HandleAllocated() && reinterpret_cast<void*>(m.WParam) == FSite->Handle() &&
                         (m.LParam & 0xFFFF) == HTCLIENT;
  if (ownClient) {
    // A cursor set on the screen object wins over all controls; next comes the windowless child
    // under the pointer, then this control. If all of them say crDefault, the system decides.
    TCursor cursor = Screen().Cursor();
    if (cursor == crDefault) {
      TControl* c = ControlAtPos(ScreenToClient(WindowSystem().CursorPos()), false);
      cursor = c && c->Cursor() != crDefault ? c->Cursor() : Cursor();
    }
    if (cursor != crDefault) {
      WindowSystem().SetCursor(Screen().Cursors(cursor));
      m.Result = 1;
      return;
    }
  }
  DefaultHandler(m);
}

// ---------------------------------------------------------------------------
// TGraphicControl, TCustomControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
  SetCanvas(std::make_unique<TControlCanvas>(this));
}

const TMessageMap& TGraphicControl::ClassMessages() {
  static const TMessageEntry entries[] = {On<&TGraphicControl::WMPaint>(WM_PAINT)};
  static const TMessageMap map{&TControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TGraphicControl::WMPaint(TMessage& m) {
  void* dc = reinterpret_cast<void*>(m.WParam);
  // While the object is being destroyed the derived part that Paint belongs to may be gone, so
  // nothing is drawn.
  if (!dc || (ComponentState() & csDestroying)) return;
  // The canvas is bound for this paint alone; the binding releases it even if Paint throws.
  const TCanvasBinding binding(*Canvas(), dc);
  Paint();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  SetCanvas(std::make_unique<TControlCanvas>(this));
}

void TCustomControl::PaintWindow(void* dc) {
  if (ComponentState() & csDestroying) return;
  const TCanvasBinding binding(*Canvas(), dc);
  Paint();
}

// ---------------------------------------------------------------------------

void DeliverWindowMessage(TWinControl& control, TMessage& m) noexcept {
  // The caller is the system's window procedure, through which no exception may pass. Errors go to
  // the application's handler, and if there is no application they end here.
  try {
    control.WndProc(m);
  } catch (...) {
    if (TApplication* app = TApplication::Current()) app->HandleException(&control);
  }
}

// The system finds the window, then the window finds its windowless child. Null means that the
// point is not over a window of this toolkit; the window's own control is returned when no child
// is hit.
TControl* FindControlAt(TPoint screen, bool allowDisabled) {
  TWindowSystem& ws = WindowSystem();
  TWinControl* w = ws.FindControl(ws.WindowFromPoint(screen));
  if (!w) return nullptr;
  TControl* child = w->ControlAtPos(w->ScreenToClient(screen), allowDisabled);
  return child ? child : w;
}

}  // namespace vb
