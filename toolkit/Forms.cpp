/*
 * Runs the message loop and idle work, follows the control under the mouse, caches cursors and
 * monitors, and carries forms from construction to release. Run handles one message at a time and
 * turns to Idle when the queue is empty, until WM_QUIT sets FTerminated. Application and screen
 * reach each other, and forms reach both on the way out, through two global pointers that are null
 * outside the objects' lifetimes. Forms enter the screen's list in their constructor and leave it
 * in their destructor.
 */
#include "toolkit/Forms.h"

#include <algorithm>
#include <climits>

namespace vb {

namespace {
TApplication* GApplication = nullptr;
TScreen* GScreen = nullptr;

// True when c is start itself or one of its parents, in other words when c contains start. A null
// start gives false.
bool InChain(const TControl* start, const TControl* c) noexcept {
  for (const TControl* x = start; x; x = x->Parent())
    if (x == c) return true;
  return false;
}

// The window that holds the capture for a control.
TWinControl* CaptureWindowOf(TControl* c) noexcept {
  // A windowless control without a parent gives null, so callers test the result.
  return c->IsWindowed() ? static_cast<TWinControl*>(c) : c->Parent();
}
}  // namespace

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : TComponent(nullptr) { GApplication = this; }

TApplication::~TApplication() {
  // Forms go while the window side still exists.
  DestroyComponents();
  // Cleared only after the components are gone, because a form's destructor goes through Current()
  // to reset FMainForm.
  GApplication = nullptr;
}

TApplication* TApplication::Current() noexcept { return GApplication; }

TApplication& Application() {
  static TApplication instance;
  return instance;
}

TWindowSystem& TApplication::WindowSystem() {
  // Made on first need, so a system installed earlier with SetWindowSystem keeps the platform one
  // from being created. After SetWindowSystem(nullptr) the next call makes the platform one.
  if (!FWindowSystem) FWindowSystem = CreatePlatformWindowSystem();
  return *FWindowSystem;
}

void TApplication::SetWindowSystem(std::unique_ptr<TWindowSystem> value) {
  FMouseControl = nullptr;
  FCaptureControl = nullptr;
  // The owned cursors must be destroyed through the system still in place, so this comes before
  // the new one is moved in.
  if (TScreen* screen = TScreen::Current()) {
    screen->ResetCursors();
    screen->RefreshMonitors();
  }
  FWindowSystem = std::move(value);
}

void* TApplication::MainFormHandle() {
  // A main form without a window counts as none: the handler then receives null and may fill in a
  // handle of its own.
  void* h = FMainForm && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr;
  OnGetMainFormHandle(this, h);
  return h;
}

bool TApplication::ProcessMessage(TMsg& msg) {
  TWindowSystem& ws = WindowSystem();
  if (!ws.PeekQueuedMessage(msg, true)) return false;
  // WM_QUIT is not dispatched, yet it counts as a message taken, so ProcessMessages goes on
  // draining the queue after it.
  if (msg.Message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  bool handled = false;
  try {
    OnMessage(this, msg, handled);
  } catch (...) {
    // If the handler throws, handled keeps the value it had by then, so the message is still
    // dispatched unless the handler had already claimed it.
    HandleException(this);
  }
  if (!handled) ws.DispatchQueuedMessage(msg);
  return true;
}

void TApplication::ProcessMessages() {
  TMsg msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  TMsg msg;
  if (!ProcessMessage(msg)) Idle();
}

void TApplication::Idle() {
  // Starts as true so that without an OnIdle handler the loop sleeps until the next message. A
  // handler that sets it to false gets called again as soon as the queue is found empty.
  bool done = true;
  try {
    if (FUpdateHintOnIdle) {
      // The hint of the control under the mouse, or of the nearest parent that has one.
      const TControl* c = FMouseControl;
      while (c && c->Hint().empty()) c = c->Parent();
      SetHint(c ? GetLongHint(c->Hint()) : std::string());
    }
    OnIdle(this, done);
  } catch (...) {
    HandleException(this);
  }
  if (done) WindowSystem().WaitMessage();
}

void TApplication::Run() {
  while (!FTerminated) HandleMessage();
}

// Only posts the request; Terminated() turns true when ProcessMessage takes WM_QUIT from the
// queue.
void TApplication::Terminate() { WindowSystem().PostQuit(0); }

void TApplication::SetHint(const std::string& value) {
  if (value == FHint) return;
  // Stored before the event, so a handler that reads Hint() sees the new text and one that sets
  // the same text again does not recurse.
  FHint = value;
  OnHint(this);
}

bool TApplication::HelpContext(THelpContext context) {
  if (context == 0 || !OnHelp) return false;
  bool handled = false;
  OnHelp(this, context, handled);
  return handled;
}

void TApplication::HandleException(TObject* sender) noexcept {
  // Null outside a catch block, in which case there is nothing to report.
  std::exception_ptr e = std::current_exception();
  if (!e) return;
  try {
    // Two nested try blocks are needed: an exception thrown by Report inside one of the inner
    // handlers is not caught by its sibling, only by the outer block.
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      Report(sender, ex);
    } catch (...) {
      Report(sender, std::runtime_error("Unknown exception"));
    }
  } catch (...) {
    // The handler failed in turn; the window procedure still must not see it.
  }
}

void TApplication::Report(TObject* sender, const std::exception& e) {
  if (OnException)
    OnException(sender, e);
  else
    ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
  WindowSystem().DebugOutput(std::string("Exception: ") + e.what() + "\n");
}

void TApplication::SetMouseControl(TControl* value) {
  if (value == FMouseControl) return;
  TControl* old = FMouseControl;
  // Set before any message goes out, so the handlers already see the new control. Example: going
  // from a button in a panel to an edit directly on the form, the button and then the panel hear
  // CM_MOUSELEAVE, the edit hears CM_MOUSEENTER, and the form, which contains both, hears nothing.
  FMouseControl = value;
  for (TControl* c = old; c; c = c->Parent())
    if (!InChain(value, c)) c->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<intptr_t>(old));
  // Collected from the inside out and then walked backwards, so a parent hears of the entry before
  // its children.
  std::vector<TControl*> entered;
  for (TControl* c = value; c; c = c->Parent())
    if (!InChain(old, c)) entered.push_back(c);
  for (auto it = entered.rbegin(); it != entered.rend(); ++it)
    (*it)->Perform(CM_MOUSEENTER, 0, reinterpret_cast<intptr_t>(value));
}

void TApplication::SetCaptureControl(TControl* value) {
  if (value == FCaptureControl) return;
  TControl* old = FCaptureControl;
  // Stored before the system is told, so a nested call with the same value returns at once.
  FCaptureControl = value;
  TWindowSystem& ws = WindowSystem();
  if (value) {
    if (TWinControl* w = CaptureWindowOf(value)) {
      // The capture belongs to a window, so one is made here if the control has none yet.
      w->HandleNeeded();
      w->Site()->SetCapture();
    }
    return;
  }
  // Only a capture that is still ours is given back: when the system took it
  // away, another window may hold it by now.
  TWinControl* w = CaptureWindowOf(old);
  // old cannot be null here, since value is null and differs from it.
  if (w && w->HandleAllocated() && ws.CaptureWindow() == w->Site()->Handle()) ws.ReleaseCapture();
  // The pointer may have moved on while the capture held the mouse control.
  if (!FCaptureControl) SetMouseControl(FindControlAt(ws.CursorPos(), false));
}

void TApplication::NoteMouseMove(TControl* control) {
  if (!FCaptureControl) SetMouseControl(control);
}

void TApplication::ControlDestroying(TControl* control) noexcept {
  if (FCaptureControl && InChain(FCaptureControl, control)) {
    TWinControl* w = CaptureWindowOf(FCaptureControl);
    FCaptureControl = nullptr;
    // Uses FWindowSystem directly because WindowSystem() would create one just for a control that
    // is going away.
    if (FWindowSystem && w && w->HandleAllocated() && FWindowSystem->CaptureWindow() == w->Site()->Handle())
      FWindowSystem->ReleaseCapture();
  }
  // The pointer is still over the parent; nothing is told, the control is going.
  if (FMouseControl && InChain(FMouseControl, control)) FMouseControl = control->Parent();
}

void TApplication::ControlLeavingTree(TControl* control) {
  // The capture goes first: giving it back may choose a new mouse control, which the test below
  // must see. Call this while the control still has its parent, as both steps walk the parent
  // chain.
  if (FCaptureControl && InChain(FCaptureControl, control)) SetCaptureControl(nullptr);
  if (FMouseControl && InChain(FMouseControl, control)) {
    TControl* old = FMouseControl;
    FMouseControl = control->Parent();
    for (TControl* c = old; c && c != control->Parent(); c = c->Parent())
      c->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<intptr_t>(old));
  }
}

// ---------------------------------------------------------------------------
// TScreen

TScreen::TScreen() : TComponent(nullptr) {
  (void)Application();  // made first, so it is gone last
  GScreen = this;
}

TScreen::~TScreen() {
  // Destroying the owned cursors needs the application, which outlives the screen.
  FreeCursors();
  GScreen = nullptr;
}

TScreen* TScreen::Current() noexcept { return GScreen; }

TScreen& Screen() {
  static TScreen instance;
  return instance;
}

void TScreen::EnsureCursors() {
  if (FCursorsReady) return;
  // Set before filling: OnCursorsNeeded calls SetCursors, which comes back here and would
  // otherwise recurse without end.
  FCursorsReady = true;
  TWindowSystem& ws = WindowSystem();
  // The system's cursors are entered as not owned, so they are never passed to DestroyCursor.
  for (TCursor id = crSizeAll; id <= crDefault; ++id) FCursorTable[id] = {ws.LoadSystemCursor(id), false};
  OnCursorsNeeded(this);
}

void TScreen::FreeCursors() noexcept {
  TApplication* app = TApplication::Current();
  for (auto& [id, e] : FCursorTable)
    if (e.Owned && e.Handle && app) app->WindowSystem().DestroyCursor(e.Handle);
  FCursorTable.clear();
  FCursorsReady = false;
}

void* TScreen::Cursors(TCursor id) {
  EnsureCursors();
  auto it = FCursorTable.find(id);
  if (it == FCursorTable.end()) it = FCursorTable.find(crDefault);
  return it == FCursorTable.end() ? nullptr : it->second.Handle;
}

void TScreen::SetCursors(TCursor id, void* handle) {
  EnsureCursors();
  TCursorEntry& e = FCursorTable[id];
  // Installing the same handle again must not destroy it, and a system cursor stays not owned.
  if (e.Handle == handle) return;
  if (e.Owned && e.Handle) WindowSystem().DestroyCursor(e.Handle);
  e = {handle, handle != nullptr};
}

void TScreen::ResetCursors() { FreeCursors(); }

void TScreen::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  WindowSystem().SetCursor(Cursors(value));
}

void TScreen::EnsureMonitors() {
  if (FMonitorsReady) return;
  FMonitors = WindowSystem().Monitors();
  // A made-up primary monitor keeps the list from being empty, which the calls to front() below
  // rely on.
  if (FMonitors.empty()) FMonitors.push_back({nullptr, {0, 0, 1024, 768}, {0, 0, 1024, 768}, true});
  FMonitorsReady = true;
}

void TScreen::RefreshMonitors() { FMonitorsReady = false; }

int32_t TScreen::MonitorCount() {
  EnsureMonitors();
  return int32_t(FMonitors.size());
}

const TMonitorInfo& TScreen::Monitors(int32_t i) {
  EnsureMonitors();
  // A negative index turns into a huge size_t, so at() throws for it as well. The reference holds
  // until the list is read again after RefreshMonitors.
  return FMonitors.at(size_t(i));
}

const TMonitorInfo& TScreen::MonitorFromPoint(TPoint p) {
  EnsureMonitors();
  const TMonitorInfo* best = &FMonitors.front();
  int64_t bestDistance = INT64_MAX;
  for (const TMonitorInfo& m : FMonitors) {
    // The distance is 0 inside the monitor. Right and Bottom lie just outside it, hence the + 1:
    // with bounds 0 to 1920, X = 1919 gives 0, X = 1920 gives 1 and X = 1950 gives 31.
    const int64_t dx = p.X < m.Bounds.Left     ? m.Bounds.Left - p.X
                       : p.X >= m.Bounds.Right ? p.X - m.Bounds.Right + 1
                                               : 0;
    const int64_t dy = p.Y < m.Bounds.Top       ? m.Bounds.Top - p.Y
                       : p.Y >= m.Bounds.Bottom ? p.Y - m.Bounds.Bottom + 1
                                                : 0;
    const int64_t d = dx * dx + dy * dy;
    // Squared distances are enough for comparing. With equal distances the monitor listed first
    // wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = &m;
    }
  }
  return *best;
}

TRect TScreen::WorkAreaRect() {
  EnsureMonitors();
  for (const TMonitorInfo& m : FMonitors)
    if (m.Primary) return m.WorkArea;
  return FMonitors.front().WorkArea;
}

namespace {
TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}
}  // namespace

TRect TScreen::DesktopRect() {
  EnsureMonitors();
  // Starts from a real monitor, since an empty rectangle would pull the origin into the union.
  // Monitors spanning -1280 to 0 and 0 to 1920 give -1280 to 1920.
  TRect r = FMonitors.front().Bounds;
  for (const TMonitorInfo& m : FMonitors) r = Union(r, m.Bounds);
  return r;
}

TRect TScreen::WorkAreaUnion() {
  EnsureMonitors();
  TRect r = FMonitors.front().WorkArea;
  for (const TMonitorInfo& m : FMonitors) r = Union(r, m.WorkArea);
  return r;
}

// ---------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  // Only the flag: the form's own SetVisible would show or hide a window that does not exist yet.
  TControl::SetVisible(false);  // NOLINT(bugprone-parent-virtual-call)
  SetBounds(0, 0, 320, 240);
  SetCanvas(std::make_unique<TControlCanvas>(this));
  // The first form brings the screen into being, and the screen makes the application.
  Screen().FForms.push_back(this);
}

TCustomForm::~TCustomForm() {
  // Forms owned by the application can be destroyed after the screen, so this asks Current()
  // instead of Screen(), which would hand back a destroyed object.
  if (TScreen* screen = TScreen::Current()) {
    auto& forms = screen->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (screen->FActiveForm == this) screen->FActiveForm = nullptr;
  }
  if (TApplication* app = TApplication::Current())
    if (app->FMainForm == this) app->FMainForm = nullptr;
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  // Remembers that creation got this far; BeforeDestruction runs DoDestroy only then.
  FCreated = true;
  DoCreate();
}

void TCustomForm::BeforeDestruction() {
  if (FCreated) DoDestroy();
  TWinControl::BeforeDestruction();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  if (HandleAllocated()) {
    // The system takes a new frame only with a new window.
    const bool visible = Visible();
    // CreateParams reads the style stored above when the next window is made. A hidden form is
    // left without a window for now.
    DestroyHandle();
    if (visible) UpdateShowing();
  }
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (value == FFormStyle) return;
  FFormStyle = value;
  if (HandleAllocated()) {
    const bool visible = Visible();
    DestroyHandle();
    if (visible) UpdateShowing();
  }
}

void TCustomForm::SetActiveControl(TWinControl* value) {
  if (value == FActiveControl) return;
  // The form itself is ruled out separately, because GetParentForm returns a top-level form for
  // itself.
  if (value && (value == this || GetParentForm(value) != this))
    throw EInvalidOperation("The active control must be a control of the form");
  FActiveControl = value;
  // On a hidden form the choice is only remembered; WMActivate gives it the focus later.
  if (value && Visible() && value->CanFocus()) value->SetFocus();
}

void TCustomForm::SetClientSize(int32_t width, int32_t height) {
  const TRect client = ClientRect();
  // Adds the frame, which is the window size less the client size. A window 320 wide with a client
  // width of 304, asked for 400, becomes 320 + 400 - 304 = 416.
  SetBounds(Left(), Top(), Width() + width - client.Width(), Height() + height - client.Height());
}

void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) Site()->BringToFront();
}

void TCustomForm::SetVisible(bool value) {
  if (value == Visible()) return;
  // OnShow runs before the window appears and OnHide after it has gone, each only on a real
  // change.
  if (value) DoShow();
  TWinControl::SetVisible(value);
  if (!value) DoHide();
}

void TCustomForm::Close() {
  bool canClose = true;
  OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = caHide;
  OnClose(this, action);
  if (action == caHide)
    Hide();
  else if (action == caFree)
    Release();
}

// Posted, not freed on the spot, because Close may be running inside one of the form's own
// handlers, as it does from WMClose.
void TCustomForm::Release() { WindowSystem().PostMessageTo(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::PaintWindow(void* dc) {
  if (ComponentState() & csDestroying) return;
  const TCanvasBinding binding(*Canvas(), dc);
  Paint();
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.WinClassName = "VbToolkitForm";
  // An embedded form ignores its border style and the owner rules below.
  if (Parent() || ParentWindow()) {
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Visible()) params.Style |= WS_VISIBLE;
    return;
  }
  params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  switch (FBorderStyle) {
    case TFormBorderStyle::bsNone:
      params.Style |= WS_POPUP;
      break;
    case TFormBorderStyle::bsSingle:
    case TFormBorderStyle::bsToolWindow:
      params.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
      break;
    case TFormBorderStyle::bsSizeable:
    case TFormBorderStyle::bsSizeToolWin:
      params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
    case TFormBorderStyle::bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      break;
  }
  if (FBorderStyle == TFormBorderStyle::bsToolWindow || FBorderStyle == TFormBorderStyle::bsSizeToolWin)
    params.ExStyle |= WS_EX_TOOLWINDOW;
  if (FFormStyle == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  TApplication& app = Application();
  // CreateForm sets the main form only after the form is built, so a window made during
  // construction or OnCreate does not count as the main one yet.
  const bool isMain = app.MainForm() == this;
  if (isMain && app.MainFormOnTaskBar()) {
    params.ExStyle |= WS_EX_APPWINDOW;
    params.WndParent = nullptr;
  } else {
    // Top-level windows are owned by the main form's window (or the application's).
    params.WndParent = isMain ? app.Handle() : app.MainFormHandle();
    if (!params.WndParent) params.WndParent = app.Handle();
  }
}

const TMessageMap& TCustomForm::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TCustomForm::WMClose>(WM_CLOSE),
      On<&TCustomForm::WMActivate>(WM_ACTIVATE),
      On<&TCustomForm::CMRelease>(CM_RELEASE),
  };
  static const TMessageMap map{&TWinControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMActivate(TMessage& m) {
  DefaultHandler(m);
  // The low word holds the activation state and the high word the minimized flag, so a WParam of
  // 0x00010000 means inactive although it is not zero.
  const bool active = (m.WParam & 0xFFFF) != 0;
  // A repeated message with the same state, such as activation by click after activation by key,
  // must not raise the events twice.
  if (active == FActive) return;
  FActive = active;
  if (active) {
    // Set before the focus moves and OnActivate runs. Deactivating does not clear it here, so it
    // goes on naming the last active form.
    Screen().FActiveForm = this;
    if (FActiveControl && FActiveControl->CanFocus()) FActiveControl->SetFocus();
    Activate();
  } else {
    Deactivate();
  }
}

// The object is gone after this call, so nothing may touch it afterwards.
void TCustomForm::CMRelease(TMessage&) { Free(this); }

TCustomForm* GetParentForm(const TControl* control) noexcept {
  TCustomForm* form = nullptr;
  // The walk does not stop at the first form: for a control on an embedded form the outermost one
  // wins. A form passed in counts as well.
  for (const TControl* c = control; c; c = c->Parent())
    if (auto* f = dynamic_cast<const TCustomForm*>(c)) form = const_cast<TCustomForm*>(f);
  return form;
}

}  // namespace vb
