/*
 * Simulates a window system in memory: windows are a tree of records with bounds, flags and a
 * region waiting to be painted, and there are no pixels. A site owns the record of one control's
 * window and links it into the tree; the system owns foreign windows, the message queue, capture,
 * focus and pointer. Simulated input is posted to the queue, taken out by PeekQueuedMessage and
 * handed on by DispatchQueuedMessage, while sent messages and Update reach the control at once. A
 * site uses its system even in its destructor, so the system must outlive its sites.
 */
#include "toolkit/HeadlessWindows.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "toolkit/Controls.h"

namespace vb {

// Bounds are relative to the parent, or to the screen for a top-level window. A control's record
// belongs to its site and a foreign one to FForeign; Parent and Children own nothing.
struct THeadlessWindowSystem::TWindow {
  TWinControl* Control = nullptr;  // null: a foreign window
  TWindow* Parent = nullptr;
  std::vector<TWindow*> Children;  // bottom first
  TRect Bounds;
  bool Visible = false;
  bool Enabled = true;
  bool Alive = true;
  uint32_t Style = 0;
  int32_t Scrolls = 0;
  TRegion Invalid;
  std::string Text;
  // Filled for foreign windows only; a control gets its messages directly.
  std::vector<TMessage> Log;
};

// Clip in device coordinates; logical = device - Origin.
struct THeadlessWindowSystem::TDC {
  TRegion Clip;
  TPoint Origin;
  // The state that SaveDC numbered n sits at index n - 1.
  std::vector<std::pair<TRegion, TPoint>> Saved;
};

namespace {

struct TLiveWindows {
  std::unordered_set<const void*> Set;
  // One byte for each cursor id; its address serves as the handle, the same in every headless
  // system.
  std::map<int32_t, std::unique_ptr<uint8_t>> Cursors;
};

// Right and bottom are outside: (0, 0, 10, 10) holds (9, 9) but not (10, 9).
bool Contains(const TRect& r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

}  // namespace

// The live windows of every headless system (handles are window addresses,
// so a handle is checked before it is trusted).
static TLiveWindows& Live() {
  static TLiveWindows live;
  return live;
}

class THeadlessSite : public TWindowSite {
 public:
  THeadlessSite(THeadlessWindowSystem& system, TWinControl& control) : FSystem(system), FControl(control) {}
  ~THeadlessSite() override { Destroy(); }

  bool Create(const TCreateParams& p) override {
    using TWindow = THeadlessWindowSystem::TWindow;
    TWindow* parent = nullptr;
    if (p.Style & WS_CHILD) {
      // A child needs a live parent; without one nothing is created and no message goes out.
      parent = FSystem.Find(p.WndParent);
      if (!parent) return false;
    }
    FWindow = std::make_unique<TWindow>();
    FWindow->Control = &FControl;
    // Qualified, because the site's own Bounds() hides the free function.
    FWindow->Bounds = vb::Bounds(p.X, p.Y, p.Width, p.Height);
    FWindow->Visible = (p.Style & WS_VISIBLE) != 0;
    FWindow->Enabled = (p.Style & WS_DISABLED) == 0;
    FWindow->Style = p.Style;
    FWindow->Text = p.Caption;
    // Registered and linked before WM_CREATE goes out, so that the handler can already use its own
    // handle.
    Live().Set.insert(FWindow.get());
    Link(parent);
    TMessage m{WM_CREATE, 0, 0, 0};
    FSystem.Deliver(FWindow.get(), m);
    return true;
  }

  void Destroy() override {
    // The parent's DestroyTree may have been here already; then only the record is left to free.
    if (FWindow && FWindow->Alive) FSystem.DestroyTree(FWindow.get());
    FWindow.reset();
  }

  // Null before Create and again once DestroyTree has cleared Alive, even while the record still
  // exists. The other methods use it as their guard.
  [[nodiscard]] void* Handle() const override { return FWindow && FWindow->Alive ? FWindow.get() : nullptr; }
  void DefaultProc(TMessage& m) override { m.Result = 0; }
  void SetBounds(const TRect& r) override {
    if (Handle()) FWindow->Bounds = r;
  }
  [[nodiscard]] TRect Bounds() const override { return Handle() ? FWindow->Bounds : TRect{}; }
  [[nodiscard]] TRect ClientRect() const override {
    // No frame is modelled, so the client area is as large as the window.
    return Handle() ? TRect{0, 0, FWindow->Bounds.Width(), FWindow->Bounds.Height()} : TRect{};
  }
  [[nodiscard]] TPoint ClientToScreen(TPoint p) const override {
    if (!Handle()) return p;
    const TPoint o = FSystem.ScreenOrigin(FWindow.get());
    return {p.X + o.X, p.Y + o.Y};
  }
  void Show(bool visible) override {
    if (!Handle() || FWindow->Visible == visible) return;
    FWindow->Visible = visible;
    // Becoming visible makes the whole client area due for painting; hiding leaves the pending
    // region as it was.
    if (visible) Invalidate(nullptr);
  }
  void SetEnabled(bool enabled) override {
    if (Handle()) FWindow->Enabled = enabled;
  }
  void SetText(const std::string& text) override {
    if (Handle()) FWindow->Text = text;
  }
  void SetParentWindow(void* parent) override {
    if (!Handle()) return;
    // Unlink also takes capture, focus and tracking away from this window. A null or dead parent
    // then makes it top-level.
    FSystem.Unlink(FWindow.get());
    Link(FSystem.Find(parent));
  }
  [[nodiscard]] void* ParentWindow() const override { return Handle() ? FWindow->Parent : nullptr; }
  void BringToFront() override {
    if (!Handle()) return;
    auto& list = FWindow->Parent ? FWindow->Parent->Children : FSystem.FTopLevel;
    list.erase(std::remove(list.begin(), list.end(), FWindow.get()), list.end());
    list.push_back(FWindow.get());
  }
  void SendToBack() override {
    if (!Handle()) return;
    auto& list = FWindow->Parent ? FWindow->Parent->Children : FSystem.FTopLevel;
    list.erase(std::remove(list.begin(), list.end(), FWindow.get()), list.end());
    list.insert(list.begin(), FWindow.get());
  }
  void PlaceWindow(const TRect& r, uint32_t flags) override {
    if (!Handle()) return;
    // From bounds (10, 10, 30, 30) and r (50, 60, 90, 80), SWP_NOSIZE gives (50, 60, 70, 80) and
    // SWP_NOMOVE gives (10, 10, 50, 30).
    TRect b = FWindow->Bounds;
    if (!(flags & SWP_NOMOVE)) b = b.Offset(r.Left - b.Left, r.Top - b.Top);
    if (!(flags & SWP_NOSIZE)) b = vb::Bounds(b.Left, b.Top, r.Width(), r.Height());
    FWindow->Bounds = b;
    if (!(flags & SWP_NOZORDER)) BringToFront();
  }
  void ChangeStyle(uint32_t set, uint32_t clear) override {
    // A bit in both set and clear ends up cleared. Visible and Enabled are separate fields and do
    // not follow.
    if (Handle()) FWindow->Style = (FWindow->Style | set) & ~clear;
  }
  void Invalidate(const TRect* r) override {
    if (!Handle()) return;
    const TRect client = ClientRect();
    FWindow->Invalid.Unite((r ? *r : client).Intersect(client));
  }
  void InvalidateRegion(const TRegion& r) override {
    if (!Handle()) return;
    TRegion part = r;
    part.Intersect(ClientRect());
    FWindow->Invalid.Unite(part);
  }
  void Validate(const TRect* r) override {
    if (!Handle()) return;
    if (r)
      FWindow->Invalid.Subtract(*r);
    else
      FWindow->Invalid.Clear();
  }
  [[nodiscard]] TRegion UpdateRegion() const override { return Handle() ? FWindow->Invalid : TRegion{}; }
  TRegion Scroll(const TRect& r, int32_t dx, int32_t dy, bool invalidate) override {
    if (!Handle()) return {};
    // No pixels here: what moves is the part still waiting to be painted.
    TRegion inside = FWindow->Invalid;
    // The pending part inside r travels with the scroll: it is taken out, shifted and cut to r
    // again. What leaves r is dropped, and pending parts outside r stay where they are.
    inside.Intersect(r);
    FWindow->Invalid.Subtract(r);
    inside.Offset(dx, dy);
    inside.Intersect(r);
    FWindow->Invalid.Unite(inside);
    // What the shifted rectangle no longer covers: for r (0, 0, 100, 100) and dy -10 it covers
    // down to 90, which leaves (0, 90, 100, 100).
    TRegion uncovered(r);
    uncovered.Subtract(r.Offset(dx, dy));
    if (invalidate) FWindow->Invalid.Unite(uncovered);
    ++FWindow->Scrolls;
    return uncovered;
  }
  void Update() override {
    if (!Handle() || FWindow->Invalid.IsEmpty()) return;
    // Goes straight to the control, ahead of anything still in the queue.
    TMessage m{WM_PAINT, 0, 0, 0};
    FSystem.Deliver(FWindow.get(), m);
  }
  void* BeginPaint(TRect& area) override {
    if (!Handle()) return nullptr;
    // Read before the region moves into the device context. Emptying the window's own region ends
    // the WM_PAINT offers, and anything invalidated while painting counts as new.
    area = FWindow->Invalid.Bounds();
    FDC = std::make_unique<THeadlessWindowSystem::TDC>();
    FDC->Clip = std::move(FWindow->Invalid);
    FWindow->Invalid.Clear();
    return FDC.get();
  }
  void EndPaint() override { FDC.reset(); }
  void SetCapture() override {
    if (Handle()) FSystem.SetCaptureTo(FWindow.get());
  }
  void SetFocus() override {
    if (Handle()) FSystem.SetFocusTo(FWindow.get());
  }
  void TrackMouseLeave() override {
    // One request gives one WM_MOUSELEAVE: the field is cleared when that message is posted.
    if (Handle()) FSystem.FTracking = FWindow.get();
  }

 private:
  // Puts the window on top of its siblings. It must be in no list yet, or it would stand in two.
  void Link(THeadlessWindowSystem::TWindow* parent) {
    FWindow->Parent = parent;
    (parent ? parent->Children : FSystem.FTopLevel).push_back(FWindow.get());
  }

  THeadlessWindowSystem& FSystem;
  TWinControl& FControl;
  std::unique_ptr<THeadlessWindowSystem::TWindow> FWindow;
  std::unique_ptr<THeadlessWindowSystem::TDC> FDC;
};

THeadlessWindowSystem::THeadlessWindowSystem() {
  FMonitors.push_back({reinterpret_cast<void*>(uintptr_t(1)), {0, 0, 1280, 1024}, {0, 0, 1280, 984}, true});
}

THeadlessWindowSystem::~THeadlessWindowSystem() {
  // The registry is shared by all headless systems, so addresses about to be freed must leave it.
  for (auto& f : FForeign) Live().Set.erase(f.get());
}

void* THeadlessWindowSystem::CreateForeignWindow(const TRect& bounds) {
  auto w = std::make_unique<TWindow>();
  w->Bounds = bounds;
  w->Visible = true;
  Live().Set.insert(w.get());
  FTopLevel.push_back(w.get());
  FForeign.push_back(std::move(w));
  return FForeign.back().get();
}

void THeadlessWindowSystem::DestroyForeignWindow(void* handle) {
  TWindow* w = Find(handle);
  if (!w || w->Control) return;
  // DestroyTree still writes to the window's log, so the record is erased only afterwards.
  DestroyTree(w);
  FForeign.erase(std::remove_if(FForeign.begin(), FForeign.end(), [&](auto& f) { return f.get() == w; }),
                 FForeign.end());
}

const std::vector<TMessage>& THeadlessWindowSystem::ForeignMessages(void* handle) const {
  // An unknown handle gets this shared empty list. A foreign window's log is returned by reference
  // and goes away with the window.
  static const std::vector<TMessage> none;
  const TWindow* w = Find(handle);
  return w ? w->Log : none;
}

bool THeadlessWindowSystem::IsVisibleWindow(void* handle) const {
  for (const TWindow* w = Find(handle); w; w = w->Parent)
    if (!w->Visible) return false;
  // The loop also falls through for a dead handle, so a second lookup tells that from a chain of
  // visible windows.
  return Find(handle) != nullptr;
}

TRect THeadlessWindowSystem::InvalidRect(void* handle) const {
  const TWindow* w = Find(handle);
  return w ? w->Invalid.Bounds() : TRect{};
}

TRegion THeadlessWindowSystem::InvalidRegion(void* handle) const {
  const TWindow* w = Find(handle);
  return w ? w->Invalid : TRegion{};
}

uint32_t THeadlessWindowSystem::WindowStyle(void* handle) const {
  const TWindow* w = Find(handle);
  return w ? w->Style : 0;
}

int32_t THeadlessWindowSystem::ScrollCount(void* handle) const {
  const TWindow* w = Find(handle);
  return w ? w->Scrolls : 0;
}

THeadlessWindowSystem::TWindow* THeadlessWindowSystem::Find(void* handle) const {
  if (!handle || !Live().Set.count(handle)) return nullptr;
  auto* w = static_cast<TWindow*>(handle);
  return w->Alive ? w : nullptr;
}

// WM_DESTROY reaches a parent before its children, WM_NCDESTROY after them. For parent P and child
// C: P destroy, C destroy, C ncdestroy, P ncdestroy.
void THeadlessWindowSystem::DestroyTree(TWindow* w) {
  TMessage destroy{WM_DESTROY, 0, 0, 0};
  Deliver(w, destroy);
  // Walks a copy, because each child's Unlink removes it from the real list.
  for (TWindow* c : std::vector<TWindow*>(w->Children)) DestroyTree(c);
  Unlink(w);
  w->Alive = false;
  Live().Set.erase(w);
  TMessage nc{WM_NCDESTROY, 0, 0, 0};
  Deliver(w, nc);
}

void THeadlessWindowSystem::Unlink(TWindow* w) {
  auto& list = w->Parent ? w->Parent->Children : FTopLevel;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  w->Parent = nullptr;
  // The window hears of the lost capture through WM_CAPTURECHANGED; focus and tracking go without
  // a message.
  if (FCapture == w) ReleaseCapture();
  if (FFocus == w) FFocus = nullptr;
  if (FTracking == w) FTracking = nullptr;
}

// Adds up the offsets to the root: a child at (5, 5) in a window at (100, 50) starts at (105, 55).
TPoint THeadlessWindowSystem::ScreenOrigin(const TWindow* w) const {
  TPoint o;
  for (; w; w = w->Parent) {
    o.X += w->Bounds.Left;
    o.Y += w->Bounds.Top;
  }
  return o;
}

void THeadlessWindowSystem::Deliver(TWindow* w, TMessage& m) {
  if (w->Control)
    DeliverWindowMessage(*w->Control, m);
  else
    w->Log.push_back(m);
}

std::unique_ptr<TWindowSite> THeadlessWindowSystem::NewSite(TWinControl& control) {
  return std::make_unique<THeadlessSite>(*this, control);
}

TWinControl* THeadlessWindowSystem::FindControl(void* handle) const {
  const TWindow* w = Find(handle);
  return w ? w->Control : nullptr;
}

void* THeadlessWindowSystem::WindowFromPoint(TPoint screen) const {
  // Children that are hidden or disabled let the point through to their parent.
  const std::vector<TWindow*>* list = &FTopLevel;
  TWindow* found = nullptr;
  TPoint p = screen;
  for (;;) {
    TWindow* hit = nullptr;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      TWindow* w = *it;
      if (w->Visible && w->Enabled && Contains(w->Bounds, p)) {
        hit = w;
        break;
      }
    }
    if (!hit) return found;
    found = hit;
    // Children are placed relative to their parent: (110, 60) in a window at (100, 50) is sought
    // as (10, 10) among its children.
    p = {p.X - hit->Bounds.Left, p.Y - hit->Bounds.Top};
    list = &hit->Children;
  }
}

bool THeadlessWindowSystem::IsWindow(void* handle) const { return Find(handle) != nullptr; }

bool THeadlessWindowSystem::PeekQueuedMessage(TMsg& msg, bool remove) {
  if (!FQueue.empty()) {
    msg = FQueue.front();
    if (remove) FQueue.pop_front();
    return true;
  }
  // Quit waits until the queue is empty, so posted messages are still handled first.
  if (FQuit) {
    msg = TMsg{nullptr, WM_QUIT, 0, 0, 0, FPointer};
    if (remove) FQuit = false;
    return true;
  }
  // As the system does: paint messages when nothing else waits.
  std::vector<TWindow*> pending(FTopLevel.begin(), FTopLevel.end());
  while (!pending.empty()) {
    // Taken from the end, so that topmost windows come first. Skipping a hidden window skips its
    // children too, since they are not added.
    TWindow* w = pending.back();
    pending.pop_back();
    if (!w->Visible) continue;
    if (!w->Invalid.IsEmpty()) {
      if (!w->Control) {
        // No control paints a foreign window, so its region is dropped instead of being offered
        // again and again.
        w->Invalid.Clear();
        continue;
      }
      // Made on the spot and not queued, so remove has no effect: the offer returns until
      // BeginPaint or Validate empties the region.
      msg = TMsg{w, WM_PAINT, 0, 0, 0, FPointer};
      return true;
    }
    pending.insert(pending.end(), w->Children.begin(), w->Children.end());
  }
  return false;
}

void THeadlessWindowSystem::DispatchQueuedMessage(const TMsg& msg) {
  // The window may have been destroyed while the message waited; the message is then dropped.
  TWindow* w = Find(msg.Handle);
  if (!w) return;
  if (msg.Message == WM_MOUSEMOVE && !FCapture && w->Control) {
    TMessage setCursor{WM_SETCURSOR, reinterpret_cast<uintptr_t>(w),
                       intptr_t(HTCLIENT | (WM_MOUSEMOVE << 16)), 0};
    Deliver(w, setCursor);
    // The WM_SETCURSOR handler may have destroyed the window.
    if (!Find(msg.Handle)) return;
  }
  TMessage m{msg.Message, msg.WParam, msg.LParam, 0};
  Deliver(w, m);
}

bool THeadlessWindowSystem::PostMessageTo(void* handle, uint32_t msg, uintptr_t wp, intptr_t lp) {
  if (!Find(handle)) return false;
  FQueue.push_back(TMsg{handle, msg, wp, lp, 0, FPointer});
  return true;
}

intptr_t THeadlessWindowSystem::SendMessageTo(void* handle, uint32_t msg, uintptr_t wp, intptr_t lp) {
  TWindow* w = Find(handle);
  if (!w) return 0;
  TMessage m{msg, wp, lp, 0};
  Deliver(w, m);
  return m.Result;
}

// The exit code is dropped; WM_QUIT carries 0.
void THeadlessWindowSystem::PostQuit(int32_t) { FQuit = true; }

void* THeadlessWindowSystem::CaptureWindow() const { return FCapture; }

void THeadlessWindowSystem::SetCaptureTo(TWindow* w) {
  if (FCapture == w) return;
  TWindow* old = FCapture;
  // Stored before the message goes out, so that the old owner's handler already sees the new one.
  FCapture = w;
  if (old) {
    TMessage m{WM_CAPTURECHANGED, 0, reinterpret_cast<intptr_t>(w), 0};
    Deliver(old, m);
  }
}

void THeadlessWindowSystem::ReleaseCapture() {
  if (!FCapture) return;
  TWindow* old = FCapture;
  // Cleared first, so that a handler which releases the capture again returns at once.
  FCapture = nullptr;
  TMessage m{WM_CAPTURECHANGED, 0, 0, 0};
  Deliver(old, m);
  // Leaving was held back while the capture lasted.
  if (FTracking && Find(FTracking) && WindowFromPoint(FPointer) != FTracking) {
    PostMessageTo(FTracking, WM_MOUSELEAVE, 0, 0);
    FTracking = nullptr;
  }
}

void* THeadlessWindowSystem::FocusWindow() const { return FFocus; }

void THeadlessWindowSystem::SetFocusTo(TWindow* w) {
  if (FFocus == w) return;
  TWindow* old = FFocus;
  FFocus = w;
  if (old) {
    TMessage m{WM_KILLFOCUS, reinterpret_cast<uintptr_t>(w), 0, 0};
    Deliver(old, m);
  }
  // The WM_KILLFOCUS handler may have destroyed w, so it is looked up again.
  if (w && Find(w)) {
    TMessage m{WM_SETFOCUS, reinterpret_cast<uintptr_t>(old), 0, 0};
    Deliver(w, m);
  }
}

uintptr_t THeadlessWindowSystem::ButtonKeys() const {
  uintptr_t k = FButtons;
  if (FKeys & ssShift) k |= MK_SHIFT;
  if (FKeys & ssCtrl) k |= MK_CONTROL;
  return k;
}

void THeadlessWindowSystem::PostMouse(uint32_t msg, uintptr_t) {
  // Capture takes the message wherever the pointer is, so client coordinates may be negative:
  // pointer (90, 60) over a captured window at (100, 50) gives (-10, 10).
  TWindow* target = FCapture ? FCapture : static_cast<TWindow*>(WindowFromPoint(FPointer));
  if (!target) return;
  const TPoint o = ScreenOrigin(target);
  PostMessageTo(target, msg, ButtonKeys(), PointToLParam({FPointer.X - o.X, FPointer.Y - o.Y}));
}

void THeadlessWindowSystem::MoveMouse(TPoint screen) {
  FPointer = screen;
  // Posted ahead of the move, so the old window hears of the leaving before the new one hears of
  // the pointer. Under capture this waits for ReleaseCapture.
  if (!FCapture && FTracking && WindowFromPoint(screen) != FTracking) {
    PostMessageTo(FTracking, WM_MOUSELEAVE, 0, 0);
    FTracking = nullptr;
  }
  PostMouse(WM_MOUSEMOVE, 0);
}

namespace {
uint32_t ButtonBit(TMouseButton b) {
  return b == mbLeft ? MK_LBUTTON : b == mbRight ? MK_RBUTTON : MK_MBUTTON;
}
uint32_t DownMessage(TMouseButton b, bool dbl) {
  const uint32_t base = b == mbLeft ? WM_LBUTTONDOWN : b == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  // Each button's codes run down, up, double click, as in 0x201, 0x202, 0x203 for the left one.
  // ReleaseButton adds 1 for the same reason.
  return dbl ? base + 2 : base;
}
}  // namespace

void THeadlessWindowSystem::PressButton(TMouseButton button, bool doubleClick) {
  // Changed before posting, so that a press carries its own button among the keys; a release no
  // longer does.
  FButtons |= ButtonBit(button);
  PostMouse(DownMessage(button, doubleClick), 0);
}

void THeadlessWindowSystem::ReleaseButton(TMouseButton button) {
  FButtons &= ~ButtonBit(button);
  PostMouse(DownMessage(button, false) + 1, 0);
}

void THeadlessWindowSystem::Wheel(int32_t delta) {
  TWindow* target = FFocus ? FFocus : static_cast<TWindow*>(WindowFromPoint(FPointer));
  if (!target) return;
  // The signed delta fills the high word, so -120 becomes 0xFF88 there; the casts keep its sign
  // from spreading further. The position stays in screen coordinates, unlike in PostMouse.
  PostMessageTo(target, WM_MOUSEWHEEL, (uintptr_t(uint16_t(int16_t(delta))) << 16) | ButtonKeys(),
                PointToLParam(FPointer));
}

void* THeadlessWindowSystem::LoadSystemCursor(int32_t id) {
  if (id == crNone || id < crSizeAll || id > crDefault) return nullptr;
  auto& slot = Live().Cursors[id];
  if (!slot) slot = std::make_unique<uint8_t>(uint8_t(-id));
  return slot.get();
}

void THeadlessWindowSystem::DestroyCursor(void*) {}

uint16_t THeadlessWindowSystem::TrackMenu(const TMenuItem& root, TPoint screen, void*) {
  // Only the address is kept, so it is good for as long as the caller's menu lives.
  FLastMenu = &root;
  FLastMenuPoint = screen;
  // A preset choice serves one call; the next gets 0 unless it is set again.
  const uint16_t choice = FMenuChoice;
  FMenuChoice = 0;
  return choice;
}

TRect THeadlessWindowSystem::ClipBox(void* dc) const {
  if (!dc) return {};
  const auto* d = static_cast<const TDC*>(dc);
  // Back to logical coordinates: a clip of (10, 10, 50, 50) with origin (10, 10) gives (0, 0, 40,
  // 40).
  return d->Clip.Bounds().Offset(-d->Origin.X, -d->Origin.Y);
}

TRegion THeadlessWindowSystem::ClipRegion(void* dc) const {
  if (!dc) return {};
  const auto* d = static_cast<const TDC*>(dc);
  TRegion r = d->Clip;
  r.Offset(-d->Origin.X, -d->Origin.Y);
  return r;
}

void THeadlessWindowSystem::IntersectClipRegion(void* dc, const TRegion& r) {
  if (!dc) return;
  auto* d = static_cast<TDC*>(dc);
  TRegion device = r;
  device.Offset(d->Origin.X, d->Origin.Y);
  d->Clip.Intersect(device);
}

void THeadlessWindowSystem::ExcludeClip(void* dc, const TRect& r) {
  if (!dc) return;
  auto* d = static_cast<TDC*>(dc);
  d->Clip.Subtract(r.Offset(d->Origin.X, d->Origin.Y));
}

void* THeadlessWindowSystem::CreateMemoryDC(const TRect& bounds) {
  auto dc = std::make_unique<TDC>();
  dc->Clip = TRegion(bounds);
  // The list owns the context until DeleteMemoryDC; a handle that is not in the list is ignored
  // there.
  FMemoryDCs.push_back(std::move(dc));
  return FMemoryDCs.back().get();
}

void THeadlessWindowSystem::DeleteMemoryDC(void* dc) {
  FMemoryDCs.erase(
      std::remove_if(FMemoryDCs.begin(), FMemoryDCs.end(), [&](auto& d) { return d.get() == dc; }),
      FMemoryDCs.end());
}

// Dead handles and foreign windows are skipped; the others are placed in list order through their
// control's site.
void THeadlessWindowSystem::PlaceWindows(const std::vector<TPlacement>& placements) {
  for (const TPlacement& p : placements)
    if (TWindow* w = Find(p.Handle))
      if (w->Control && w->Control->Site()) w->Control->Site()->PlaceWindow(p.Bounds, p.Flags);
}

int32_t THeadlessWindowSystem::SaveDC(void* dc) {
  if (!dc) return 0;
  auto* d = static_cast<TDC*>(dc);
  d->Saved.emplace_back(d->Clip, d->Origin);
  return int32_t(d->Saved.size());
}

void THeadlessWindowSystem::RestoreDC(void* dc, int32_t saved) {
  if (!dc || saved <= 0) return;
  auto* d = static_cast<TDC*>(dc);
  if (size_t(saved) > d->Saved.size()) return;
  // After three saves, restoring 2 brings back Saved[1] and leaves one state: save 3 is discarded
  // as well, and the next SaveDC returns 2.
  std::tie(d->Clip, d->Origin) = d->Saved[size_t(saved) - 1];
  d->Saved.resize(size_t(saved) - 1);
}

void THeadlessWindowSystem::IntersectClip(void* dc, const TRect& r) {
  if (!dc) return;
  auto* d = static_cast<TDC*>(dc);
  // The rectangle comes in logical coordinates and is shifted to match the clip.
  d->Clip.Intersect(r.Offset(d->Origin.X, d->Origin.Y));
}

void THeadlessWindowSystem::MoveOrigin(void* dc, int32_t dx, int32_t dy) {
  if (!dc) return;
  auto* d = static_cast<TDC*>(dc);
  // Moves add up, and the clip stays where it is on the device: after (10, 20) and (5, 0), logical
  // (0, 0) is device (15, 20).
  d->Origin.X += dx;
  d->Origin.Y += dy;
}

}  // namespace vb
