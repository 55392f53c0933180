// The toolkit's window side on Windows: real HWNDs with one window procedure
// that bridges every message into the control's dispatch, the thread's
// message queue, capture, focus, cursors, monitors and device contexts.
//
// Window classes are registered on first use for this module and removed
// when the window side goes, so two plug-ins with their own copy of the
// toolkit never share a window procedure.

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "toolkit/Controls.h"
#include "toolkit/Menus.h"

namespace vb {

namespace {

// Converts in two passes: the first call gets no buffer and returns the length needed, the second
// fills the string. The source length is passed explicitly, so no terminator is counted and text
// with embedded zeros converts whole. Empty input returns early because MultiByteToWideChar treats
// a length of zero as an error.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

// Finds the module by the address of this very function, so code linked into a DLL gets the DLL's
// handle and not that of the host executable. Window classes are registered, used and removed
// under this handle, and the three must agree.
HINSTANCE ModuleInstance() {
  HMODULE m = nullptr;
  // The unchanged reference count means that no FreeLibrary is owed for the handle.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleInstance), &m);
  return m;
}

RECT ToRECT(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
TRect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A system region of a portable one (the caller deletes it); null when the system refuses.
HRGN ToHRGN(const TRegion& r) {
  // CombineRgn needs an existing region as its destination, so the union starts from an empty one.
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  if (!h) return nullptr;
  for (const TRect& x : r.Rects()) {
    HRGN piece = CreateRectRgn(x.Left, x.Top, x.Right, x.Bottom);
    if (!piece) continue;
    // The piece is copied into the union, so it can be deleted right after.
    CombineRgn(h, h, piece, RGN_OR);
    DeleteObject(piece);
  }
  return h;
}

// Asks for the size first, then reads a header followed by nCount rectangles and unites them one
// by one. An empty system region has a count of zero and comes back as an empty TRegion, as does a
// failed read.
TRegion FromHRGN(HRGN h) {
  TRegion out;
  const DWORD size = GetRegionData(h, 0, nullptr);
  if (!size) return out;
  std::vector<uint8_t> bytes(size);
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  if (!GetRegionData(h, size, data)) return out;
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  for (DWORD i = 0; i < data->rdh.nCount; ++i) out.Unite(FromRECT(rects[i]));
  return out;
}

LRESULT CALLBACK ToolkitWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Ties one control to one HWND. The window's user data points back here from WM_NCCREATE until
// WM_NCDESTROY, and FHandle is set and cleared at the same two moments. Methods test FHandle
// first, so a site without a window ignores requests or answers with an empty value.
class TWin32Site : public TWindowSite {
 public:
  explicit TWin32Site(TWinControl& control) : FControl(control) {}
  ~TWin32Site() override { Destroy(); }

  bool Create(const TCreateParams& p) override;
  void Destroy() override {
    // DestroyWindow sends WM_NCDESTROY before it returns, and ToolkitWndProc delivers that message
    // to the control. The control must therefore still be able to take messages when a site with a
    // live window is destroyed.
    if (FHandle) DestroyWindow(FHandle);
    FHandle = nullptr;
  }
  [[nodiscard]] void* Handle() const override { return FHandle; }
  // The answer goes into m.Result, the field ToolkitWndProc hands back to the system.
  void DefaultProc(TMessage& m) override {
    if (FHandle) m.Result = DefWindowProcW(FHandle, m.Msg, m.WParam, m.LParam);
  }
  void SetBounds(const TRect& r) override {
    if (FHandle)
      SetWindowPos(FHandle, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  [[nodiscard]] TRect Bounds() const override {
    if (!FHandle) return {};
    RECT r;
    GetWindowRect(FHandle, &r);
    // GetWindowRect answers in screen coordinates, while a child is placed in its parent's client
    // coordinates. Mapping both corners gives a rectangle that SetBounds accepts: a child at
    // screen 150,120 in a parent whose client area starts at 100,100 yields 50,20.
    if (HWND parent = IsChildStyle() ? GetParent(FHandle) : nullptr)
      MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return FromRECT(r);
  }
  [[nodiscard]] TRect ClientRect() const override {
    RECT r{};
    if (FHandle) GetClientRect(FHandle, &r);
    return FromRECT(r);
  }
  [[nodiscard]] TPoint ClientToScreen(TPoint p) const override {
    POINT pt{p.X, p.Y};
    if (FHandle) ::ClientToScreen(FHandle, &pt);
    return {pt.x, pt.y};
  }
  void Show(bool visible) override {
    // A child is shown without activation, while a top-level window is activated as it appears.
    if (FHandle) ShowWindow(FHandle, !visible ? SW_HIDE : IsChildStyle() ? SW_SHOWNA : SW_SHOW);
  }
  void SetEnabled(bool enabled) override {
    if (FHandle) EnableWindow(FHandle, enabled);
  }
  void SetText(const std::string& text) override {
    if (FHandle) SetWindowTextW(FHandle, Wide(text).c_str());
  }
  void SetParentWindow(void* parent) override {
    if (!FHandle) return;
    // A child window has the child style exactly while it has a parent.
    LONG_PTR style = GetWindowLongPtrW(FHandle, GWL_STYLE);
    // SetParent does not touch the style bits, so they are changed here, and the order matters:
    // the child style goes on before the window gets a parent, and comes off only after it has
    // left one.
    if (parent) {
      SetWindowLongPtrW(FHandle, GWL_STYLE, (style | WS_CHILD) & ~LONG_PTR(WS_POPUP));
      ::SetParent(FHandle, static_cast<HWND>(parent));
    } else {
      ::SetParent(FHandle, nullptr);
      SetWindowLongPtrW(FHandle, GWL_STYLE, (style & ~LONG_PTR(WS_CHILD)) | LONG_PTR(WS_POPUP));
    }
    // The system caches frame data derived from the style. SWP_FRAMECHANGED makes it recompute
    // them, while the other flags keep position, size, order and activation as they are.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  [[nodiscard]] void* ParentWindow() const override {
    // GetParent also returns the owner of a popup window, so the child style is tested first and
    // an owner is not reported as a parent.
    return FHandle && IsChildStyle() ? GetParent(FHandle) : nullptr;
  }
  void BringToFront() override {
    if (FHandle)
      SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | (IsChildStyle() ? SWP_NOACTIVATE : 0));
  }
  void SendToBack() override {
    if (FHandle) SetWindowPos(FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The flags go through unchanged. Without SWP_NOZORDER the null insert-after handle means the
  // top of the Z order.
  void PlaceWindow(const TRect& r, uint32_t flags) override {
    if (FHandle) SetWindowPos(FHandle, nullptr, r.Left, r.Top, r.Width(), r.Height(), flags);
  }
  void ChangeStyle(uint32_t set, uint32_t clear) override {
    if (!FHandle) return;
    const LONG_PTR style = GetWindowLongPtrW(FHandle, GWL_STYLE);
    // The clear mask is applied last, so a bit present in both masks ends up cleared.
    SetWindowLongPtrW(FHandle, GWL_STYLE, (style | LONG_PTR(set)) & ~LONG_PTR(clear));
  }
  void InvalidateRegion(const TRegion& r) override {
    if (!FHandle || r.IsEmpty()) return;
    // RedrawWindow takes a null region as the whole client area, so a region that could not be
    // created must not reach it.
    if (HRGN h = ToHRGN(r)) {
      RedrawWindow(FHandle, nullptr, h, RDW_INVALIDATE | RDW_NOCHILDREN);
      DeleteObject(h);
    }
  }
  void Validate(const TRect* r) override {
    if (!FHandle) return;
    if (r) {
      const RECT rc = ToRECT(*r);
      ValidateRect(FHandle, &rc);
    } else {
      ValidateRect(FHandle, nullptr);
    }
  }
  [[nodiscard]] TRegion UpdateRegion() const override {
    TRegion out;
    if (!FHandle) return out;
    if (HRGN h = CreateRectRgn(0, 0, 0, 0)) {
      // The return value ranks the region: 0 is an error, 1 is empty, and only larger values carry
      // rectangles worth reading. FALSE leaves the background unerased.
      if (GetUpdateRgn(FHandle, h, FALSE) > NULLREGION) out = FromHRGN(h);
      DeleteObject(h);
    }
    return out;
  }
  TRegion Scroll(const TRect& r, int32_t dx, int32_t dy, bool invalidate) override {
    TRegion out;
    if (!FHandle) return out;
    const RECT rc = ToRECT(r);
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    // The rectangle serves both as the area to move and as the clip, so no pixels land outside it.
    // The system writes the exposed area into the region, which is returned whether or not it is
    // also invalidated.
    ScrollWindowEx(FHandle, dx, dy, &rc, &rc, uncovered, nullptr, invalidate ? SW_INVALIDATE : 0);
    if (uncovered) {
      out = FromHRGN(uncovered);
      DeleteObject(uncovered);
    }
    return out;
  }
  void Invalidate(const TRect* r) override {
    if (!FHandle) return;
    if (r) {
      const RECT rc = ToRECT(*r);
      InvalidateRect(FHandle, &rc, FALSE);
    } else {
      InvalidateRect(FHandle, nullptr, FALSE);
    }
  }
  void Update() override {
    if (FHandle) UpdateWindow(FHandle);
  }
  void* BeginPaint(TRect& area) override {
    if (!FHandle) return nullptr;
    HDC dc = ::BeginPaint(FHandle, &FPaint);
    FPainting = true;
    area = FromRECT(FPaint.rcPaint);
    return dc;
  }
  void EndPaint() override {
    // EndPaint needs the PAINTSTRUCT that BeginPaint filled, so a call without a started paint
    // does nothing.
    if (FHandle && FPainting) ::EndPaint(FHandle, &FPaint);
    FPainting = false;
  }
  void SetCapture() override {
    if (FHandle) ::SetCapture(FHandle);
  }
  void SetFocus() override {
    if (FHandle) ::SetFocus(FHandle);
  }
  void TrackMouseLeave() override {
    if (!FHandle || FTracking) return;
    TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, FHandle, 0};
    // The system's leave request is good for one WM_MOUSELEAVE. The flag avoids asking again while
    // one is pending, stays false if the request fails, and is cleared by ToolkitWndProc when the
    // message arrives.
    FTracking = ::TrackMouseEvent(&t) != FALSE;
  }

  TWinControl& Control() const noexcept { return FControl; }

 private:
  friend LRESULT CALLBACK ToolkitWndProc(HWND, UINT, WPARAM, LPARAM);
  // Needs a live FHandle; callers check it beforehand.
  [[nodiscard]] bool IsChildStyle() const { return (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD) != 0; }

  TWinControl& FControl;
  HWND FHandle = nullptr;
  PAINTSTRUCT FPaint{};
  bool FPainting = false;
  bool FTracking = false;
};

// Finds the site through the window's user data, wraps the message in a TMessage and lets the
// control's dispatch fill in the result.
LRESULT CALLBACK ToolkitWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* site = reinterpret_cast<TWin32Site*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    // The pointer is the one TWin32Site::Create passed to CreateWindowExW. Storing the handle
    // here, before that call returns, lets handlers of the remaining creation messages already use
    // the site.
    site = static_cast<TWin32Site*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(site));
    site->FHandle = h;
  }
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no site is
  // attached yet.
  if (!site) return DefWindowProcW(h, msg, wp, lp);
  if (msg == WM_MOUSELEAVE) site->FTracking = false;
  TMessage m{msg, wp, lp, 0};
  if (msg == WM_NCDESTROY) {
    // Also when the system destroys the window (a foreign parent went): the
    // control keeps living without it.
    DeliverWindowMessage(site->Control(), m);
    // Detaching comes after delivery, so the control still has a valid handle while it handles its
    // last message.
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    site->FHandle = nullptr;
    site->FTracking = false;
    return m.Result;
  }
  // The handler may free the control (and this site); only m is used afterwards.
  DeliverWindowMessage(site->Control(), m);
  return m.Result;
}

// Serves the calls that belong to no single control: class registration, the thread's queue,
// capture and focus, cursors, menus, monitors and device contexts. It owns the table of registered
// classes and the bitmaps behind its memory contexts.
class TWin32WindowSystem : public TWindowSystem {
 public:
  ~TWin32WindowSystem() override {
    for (const auto& [name, style] : FClasses) UnregisterClassW(name.c_str(), ModuleInstance());
  }

  // The class name for these parameters, registered when it is new.
  std::wstring ClassFor(const TCreateParams& p) {
    // Style and cursor choice are packed into one number, in 64 bits so that the shift cannot lose
    // the top style bit. A style of 8 with the arrow cursor gives 17, without it 16.
    const uint64_t key = (uint64_t(p.ClassStyle) << 1) | (p.ClassCursor ? 1 : 0);
    std::wstring name = Wide(p.WinClassName);
    auto it = FClasses.find(name);
    // A class cannot hold two styles under one name. If the name is taken with another key, the
    // key is appended, so a clash with key 17 gives a name ending in ".17", which later calls with
    // the same parameters find again.
    if (it != FClasses.end() && it->second != key) {
      name += L"." + std::to_wstring(key);
      it = FClasses.find(name);
    }
    if (it == FClasses.end()) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.style = p.ClassStyle;
      wc.lpfnWndProc = ToolkitWndProc;
      wc.hInstance = ModuleInstance();
      wc.hCursor = p.ClassCursor ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr;
      wc.lpszClassName = name.c_str();
      // A class that already exists under this module counts as registered. On other failures the
      // name is not recorded, so the next call tries again.
      if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) FClasses[name] = key;
    }
    return name;
  }

  std::unique_ptr<TWindowSite> NewSite(TWinControl& control) override {
    return std::make_unique<TWin32Site>(control);
  }
  // The order of the checks matters: the user data of a foreign window may hold anything, so it is
  // read as a site only once the class's window procedure matches. A window that has passed
  // WM_NCDESTROY has no site and gives null.
  [[nodiscard]] TWinControl* FindControl(void* handle) const override {
    HWND h = static_cast<HWND>(handle);
    if (!h || !::IsWindow(h)) return nullptr;
    // Only windows of this module's class carry a site.
    if (reinterpret_cast<WNDPROC>(GetClassLongPtrW(h, GCLP_WNDPROC)) != ToolkitWndProc) return nullptr;
    auto* site = reinterpret_cast<TWin32Site*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    return site ? &site->Control() : nullptr;
  }
  [[nodiscard]] void* WindowFromPoint(TPoint screen) const override {
    return ::WindowFromPoint(POINT{screen.X, screen.Y});
  }
  [[nodiscard]] bool IsWindow(void* handle) const override {
    return handle && ::IsWindow(static_cast<HWND>(handle));
  }

  bool PeekQueuedMessage(TMsg& msg, bool remove) override {
    MSG m;
    // The null window handle takes messages for every window of the calling thread as well as
    // messages posted to the thread itself. It returns at once; waiting is left to WaitMessage.
    if (!::PeekMessageW(&m, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE)) return false;
    msg = TMsg{m.hwnd, m.message, m.wParam, m.lParam, m.time, {m.pt.x, m.pt.y}};
    return true;
  }
  void DispatchQueuedMessage(const TMsg& msg) override {
    MSG m{static_cast<HWND>(msg.Handle), msg.Message, msg.WParam, msg.LParam, msg.Time, {msg.Pt.X, msg.Pt.Y}};
    // Posts the character message for a key press to the queue, so the character is fetched by a
    // later peek.
    TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  void WaitMessage() override { ::WaitMessage(); }
  bool PostMessageTo(void* handle, uint32_t msg, uintptr_t wp, intptr_t lp) override {
    return ::PostMessageW(static_cast<HWND>(handle), msg, wp, lp) != FALSE;
  }
  intptr_t SendMessageTo(void* handle, uint32_t msg, uintptr_t wp, intptr_t lp) override {
    return ::SendMessageW(static_cast<HWND>(handle), msg, wp, lp);
  }
  void PostQuit(int32_t code) override { PostQuitMessage(code); }

  [[nodiscard]] void* CaptureWindow() const override { return GetCapture(); }
  void ReleaseCapture() override { ::ReleaseCapture(); }
  [[nodiscard]] void* FocusWindow() const override { return GetFocus(); }
  [[nodiscard]] TPoint CursorPos() const override {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
  }
  [[nodiscard]] TShiftState KeyboardShiftState() const override {
    TShiftState s = 0;
    // GetKeyState sets the high bit for a pressed key, which makes the value negative. It reflects
    // the keyboard as of the last message the thread retrieved, so the state matches the input
    // being handled.
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
  }

  // Several identifiers share one system cursor; the two splitters, for instance, use the sizing
  // arrows. An identifier outside the table gives null.
  void* LoadSystemCursor(int32_t id) override {
    LPCWSTR name = nullptr;
    switch (id) {
      case crDefault:
      case crArrow:
      case crDrag:
      case crMultiDrag:
        name = IDC_ARROW;
        break;
      case crCross:
        name = IDC_CROSS;
        break;
      case crIBeam:
        name = IDC_IBEAM;
        break;
      case -5:  // the old size cursor
      case crSizeAll:
        name = IDC_SIZEALL;
        break;
      case crSizeNESW:
        name = IDC_SIZENESW;
        break;
      case crSizeNS:
      case crVSplit:
        name = IDC_SIZENS;
        break;
      case crSizeNWSE:
        name = IDC_SIZENWSE;
        break;
      case crSizeWE:
      case crHSplit:
        name = IDC_SIZEWE;
        break;
      case crUpArrow:
        name = IDC_UPARROW;
        break;
      case crHourGlass:
      case crSQLWait:
        name = IDC_WAIT;
        break;
      case crNoDrop:
      case crNo:
        name = IDC_NO;
        break;
      case crAppStart:
        name = IDC_APPSTARTING;
        break;
      case crHelp:
        name = IDC_HELP;
        break;
      case crHandPoint:
        name = IDC_HAND;
        break;
      default:
        return nullptr;
    }
    // With a null instance this returns a shared cursor that belongs to the system, not a copy for
    // the caller to free.
    return LoadCursorW(nullptr, name);
  }
  void DestroyCursor(void* cursor) override {
    if (cursor) ::DestroyCursor(static_cast<HCURSOR>(cursor));
  }
  void SetCursor(void* cursor) override { ::SetCursor(static_cast<HCURSOR>(cursor)); }

  uint16_t TrackMenu(const TMenuItem& root, TPoint screen, void* owner) override {
    if (!owner) return 0;  // a system menu needs a window of this thread to belong to
    HMENU menu = BuildMenu(root);
    if (!menu) return 0;
    // Blocks until the menu closes. TPM_RETURNCMD makes the result the chosen command, or 0 when
    // the menu is dismissed, and TPM_NONOTIFY keeps the owner from also receiving the choice as a
    // message.
    const BOOL chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.X,
                                         screen.Y, static_cast<HWND>(owner), nullptr);
    // Destroying the root also destroys the submenus attached to it.
    DestroyMenu(menu);
    return uint16_t(chosen);
  }

  [[nodiscard]] std::vector<TMonitorInfo> Monitors() const override {
    std::vector<TMonitorInfo> list;
    // The callback cannot capture, so the list travels through the LPARAM. It returns TRUE even
    // for a monitor whose data cannot be read, so that the enumeration goes on.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, LPRECT, LPARAM data) -> BOOL {
          MONITORINFO mi{};
          mi.cbSize = sizeof(mi);
          if (GetMonitorInfoW(m, &mi))
            reinterpret_cast<std::vector<TMonitorInfo>*>(data)->push_back(
                {m, FromRECT(mi.rcMonitor), FromRECT(mi.rcWork), (mi.dwFlags & MONITORINFOF_PRIMARY) != 0});
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    return list;
  }
  void DebugOutput(const std::string& text) override { OutputDebugStringW(Wide(text).c_str()); }

  [[nodiscard]] TRect ClipBox(void* dc) const override {
    RECT r{};
    if (dc) GetClipBox(static_cast<HDC>(dc), &r);
    return FromRECT(r);
  }
  int32_t SaveDC(void* dc) override { return dc ? ::SaveDC(static_cast<HDC>(dc)) : 0; }
  void RestoreDC(void* dc, int32_t saved) override {
    // SaveDC answers 0 on failure, and then there is no state to go back to.
    if (dc && saved) ::RestoreDC(static_cast<HDC>(dc), saved);
  }
  void IntersectClip(void* dc, const TRect& r) override {
    if (dc) IntersectClipRect(static_cast<HDC>(dc), r.Left, r.Top, r.Right, r.Bottom);
  }
  void MoveOrigin(void* dc, int32_t dx, int32_t dy) override {
    // The shift is relative to the current origin, so moves add up and the opposite move undoes
    // one.
    if (dc) OffsetViewportOrgEx(static_cast<HDC>(dc), dx, dy, nullptr);
  }
  void FillRect(void* dc, const TRect& r, uint32_t color) override {
    if (!dc) return;
    // The mask drops the top byte, which in a COLORREF selects how the value is interpreted and is
    // not alpha.
    HBRUSH brush = CreateSolidBrush(color & 0xFFFFFF);
    const RECT rc = ToRECT(r);
    ::FillRect(static_cast<HDC>(dc), &rc, brush);
    DeleteObject(brush);
  }
  void IntersectClipRegion(void* dc, const TRegion& r) override {
    if (!dc) return;
    HDC h = static_cast<HDC>(dc);
    // Regions for the clip are in device coordinates.
    POINT org{};
    GetViewportOrgEx(h, &org);
    TRegion device = r;
    // With the origin at 100,50 a rectangle 0,0,10,10 becomes 100,50,110,60. The shift is made on
    // a copy, so the caller's region stays as it was.
    device.Offset(org.x, org.y);
    if (HRGN rgn = ToHRGN(device)) {
      // The context keeps its own copy of the region, so the handle is still ours to delete.
      ExtSelectClipRgn(h, rgn, RGN_AND);
      DeleteObject(rgn);
    }
  }
  void ExcludeClip(void* dc, const TRect& r) override {
    if (dc) ExcludeClipRect(static_cast<HDC>(dc), r.Left, r.Top, r.Right, r.Bottom);
  }
  // Intersects what the system lets through with the clip set by the program, both in device
  // coordinates, and returns the result in the caller's logical coordinates.
  [[nodiscard]] TRegion ClipRegion(void* dc) const override {
    if (!dc) return {};
    HDC h = static_cast<HDC>(dc);
    POINT org{};
    GetViewportOrgEx(h, &org);
    TRegion out;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (!rgn) return TRegion(ClipBox(dc));
    // The system region (what the window shows and waits to paint, in screen
    // coordinates) and the clip region of the context (device coordinates).
    if (GetRandomRgn(h, rgn, SYSRGN) == 1) {
      POINT screen{0, 0};
      // The client origin turns screen coordinates into device coordinates. A context without a
      // window leaves the offset at zero.
      if (HWND w = WindowFromDC(h)) ::ClientToScreen(w, &screen);
      out = FromHRGN(rgn);
      out.Offset(-screen.x, -screen.y);
    } else {
      // The clip box is in logical coordinates, so the origin is added to match the device
      // coordinates used below.
      out = TRegion(ClipBox(dc).Offset(org.x, org.y));
    }
    // A result of 1 means that a clip region is set; with none there is nothing to intersect. The
    // same handle is reused, its former contents having been copied into out.
    if (GetClipRgn(h, rgn) == 1) out.Intersect(FromHRGN(rgn));
    DeleteObject(rgn);
    // With the origin at 30,20 a device rectangle 30,20,80,60 is returned as 0,0,50,40.
    out.Offset(-org.x, -org.y);
    return out;
  }
  void* CreateMemoryDC(const TRect& bounds) override {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    // A one-bit bitmap gives the context its extent; nothing is drawn into it.
    HBITMAP bm = CreateBitmap(std::max(1, bounds.Right), std::max(1, bounds.Bottom), 1, 1, nullptr);
    // The bitmap runs from 0,0 to the right and bottom edges, so bounds of 10,10,50,30 need 50 by
    // 30 pixels. The object it replaces is kept, because it must be selected back before the
    // bitmap can be deleted.
    if (bm) FMemoryBitmaps[dc] = {bm, SelectObject(dc, bm)};
    IntersectClipRect(dc, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
    return dc;
  }
  void DeleteMemoryDC(void* dc) override {
    if (!dc) return;
    HDC h = static_cast<HDC>(dc);
    auto it = FMemoryBitmaps.find(h);
    if (it != FMemoryBitmaps.end()) {
      // A bitmap cannot be deleted while it is selected, hence the order: restore the old object,
      // delete the bitmap, then the context.
      SelectObject(h, it->second.second);
      DeleteObject(it->second.first);
      FMemoryBitmaps.erase(it);
    }
    DeleteDC(h);
  }
  void PlaceWindows(const std::vector<TPlacement>& placements) override {
    HDWP batch = BeginDeferWindowPos(int(placements.size()));
    for (const TPlacement& p : placements) {
      if (!batch) break;
      // Each call may return a different batch handle, so the result must replace the old one.
      // Null means that the batch is gone and must not be used or ended.
      batch = DeferWindowPos(batch, static_cast<HWND>(p.Handle), nullptr, p.Bounds.Left, p.Bounds.Top,
                             p.Bounds.Width(), p.Bounds.Height(), p.Flags);
    }
    if (batch) EndDeferWindowPos(batch);
  }

 private:
  // Builds the menu recursively, leaving out invisible items. The caller owns the returned menu.
  static HMENU BuildMenu(const TMenuItem& parent) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    for (int32_t i = 0; i < parent.Count(); ++i) {
      const TMenuItem& item = *parent.Items(i);
      if (!item.Visible()) continue;
      if (item.IsLine()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      UINT flags = MF_STRING;
      if (item.Checked()) flags |= MF_CHECKED;
      if (!item.Enabled()) flags |= MF_GRAYED;
      if (item.Break() == mbBreak) flags |= MF_MENUBREAK;
      if (item.Break() == mbBarBreak) flags |= MF_MENUBARBREAK;
      const std::wstring caption = Wide(item.Caption());
      if (item.Count() > 0) {
        HMENU sub = BuildMenu(item);
        // Attaching hands the submenu over to this menu, which is why TrackMenu destroys only the
        // root.
        AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
      } else {
        AppendMenuW(menu, flags, item.Command(), caption.c_str());
      }
      if (item.Default()) SetMenuDefaultItem(menu, item.Command(), FALSE);
    }
    return menu;
  }

  // Maps each class name to the key it was registered with; the destructor unregisters every name
  // in it.
  std::map<std::wstring, uint64_t> FClasses;
  std::map<HDC, std::pair<HBITMAP, HGDIOBJ>> FMemoryBitmaps;
};

// Does not own the system. TWin32Site::Create reaches ClassFor through it and fails while it is
// null, so the window system must be created before any window.
TWin32WindowSystem* GSystem = nullptr;

bool TWin32Site::Create(const TCreateParams& p) {
  if (!GSystem) return false;
  const std::wstring cls = GSystem->ClassFor(p);
  const std::wstring caption = Wide(p.Caption);
  HWND h = CreateWindowExW(p.ExStyle, cls.c_str(), caption.c_str(), p.Style, p.X, p.Y, p.Width, p.Height,
                           static_cast<HWND>(p.WndParent), nullptr, ModuleInstance(), this);
  // FHandle is set by WM_NCCREATE, so the comparison confirms that the window is attached to this
  // site and was not already torn down by a handler during creation.
  return h != nullptr && FHandle == h;
}

}  // namespace

std::unique_ptr<TWindowSystem> CreatePlatformWindowSystem() {
  auto system = std::make_unique<TWin32WindowSystem>();
  GSystem = system.get();
  return system;
}

}  // namespace vb
