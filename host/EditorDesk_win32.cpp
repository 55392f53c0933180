/*
 * Gives the editor checks real windows, a message loop, pointer input and process counts through
 * the Win32 API. Nothing runs in the background: timers, clicks and window messages take effect
 * only while some loop on the desk's thread dispatches messages, be it Pump or a loop of the
 * plug-in's own. After stores a function under a timer id, and TimerProc looks it up by that id,
 * removes it and runs it. Windows belong to the thread that creates them, so the desk must be
 * made, used and destroyed on one thread.
 */
#include <windows.h>
// After windows.h
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>

#include "host/EditorDesk.h"

namespace vb {

namespace {

// Destroying a frame posts no quit message, so the message loops carry on after it.
LRESULT CALLBACK DeskFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// EnumChildWindows also walks the children of children, so one call per top-level window covers
// its whole tree. The LPARAM carries the address of the int64_t counter.
BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<int64_t*>(count);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND w, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(w, &process);
  // Windows of other processes are passed over with TRUE, since FALSE would end the enumeration.
  if (process != GetCurrentProcessId()) return TRUE;
  ++*reinterpret_cast<int64_t*>(count);
  EnumChildWindows(w, CountChild, count);
  return TRUE;
}

// EnumWindows does not report message-only windows, so they are walked here, each one found being
// the starting point for the next search. The desk's own timer window is among them.
int64_t CountMessageOnly() {
  int64_t n = 0;
  for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) != nullptr;) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process == GetCurrentProcessId()) ++n;
  }
  return n;
}

// No movement flag is set, so the button acts wherever the pointer is at that time.
void SendButton(DWORD flags) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  SendInput(1, &in, sizeof in);
}

// The timer window keeps this object's address, which is why the desk cannot be copied.
class TWinEditorDesk final : public TEditorDesk {
 public:
  TWinEditorDesk() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DeskFrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"VbValidatorFrame";
    // The result is not checked: when a second desk is made, the class is already registered in
    // the process and still serves.
    RegisterClassW(&wc);
    // The timers of After live on a message-only window: its WM_TIMER reaches this desk
    // through any loop that dispatches messages.
    WNDCLASSW tc = {};
    tc.lpfnWndProc = TimerProc;
    tc.hInstance = GetModuleHandleW(nullptr);
    tc.lpszClassName = L"VbValidatorTimers";
    RegisterClassW(&tc);
    FTimers = CreateWindowExW(0, tc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Set only after creation, so TimerProc sees a null desk for the messages sent during
    // CreateWindowExW and passes them to the default handler.
    if (FTimers) SetWindowLongPtrW(FTimers, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TWinEditorDesk() override {
    if (FTimers) DestroyWindow(FTimers);
  }
  TWinEditorDesk(const TWinEditorDesk&) = delete;
  TWinEditorDesk& operator=(const TWinEditorDesk&) = delete;

  intptr_t NewFrame(int32_t x, int32_t y, int32_t w, int32_t h, bool shown) override {
    RECT r = {0, 0, w, h};
    // Grows the client size to the outer size. The left and top edges go negative, so the width is
    // right - left: with borders of 8, a client width of 400 gives 408 - (-8) = 416.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND frame = CreateWindowExW(0, L"VbValidatorFrame", L"plughost validate",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Shown without being activated, so the focus stays where it was.
    if (frame && shown) ShowWindow(frame, SW_SHOWNOACTIVATE);
    return reinterpret_cast<intptr_t>(frame);
  }
  void DestroyFrame(intptr_t frame) override {
    if (frame) DestroyWindow(reinterpret_cast<HWND>(frame));
  }

  void Pump(double ms) override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    for (;;) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      // Checked after the queue is emptied, so Pump(0) still handles what is waiting.
      const double left =
          std::chrono::duration<double, std::milli>(until - std::chrono::steady_clock::now()).count();
      if (left <= 0) return;
      // Sleeps until a message arrives or the time is up. Rounding up matters: 0.4 ms cut to 0
      // would make the loop spin.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::ceil(left)), QS_ALLINPUT);
    }
  }

  bool PumpUntil(const std::function<bool()>& done, double ms) override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    // The condition is asked before the clock, so one that already holds, or comes true in the
    // last 5 ms slice, answers true even past the deadline.
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      Pump(5);
    }
    return true;
  }

  void PointAt(intptr_t window, int32_t x, int32_t y) override {
    POINT p = {x, y};
    ClientToScreen(reinterpret_cast<HWND>(window), &p);
    SetCursorPos(p.x, p.y);
  }

  void RightClickAt(intptr_t window, int32_t x, int32_t y) override {
    PointAt(window, x, y);
    SendButton(MOUSEEVENTF_RIGHTDOWN);
    SendButton(MOUSEEVENTF_RIGHTUP);
  }

  void After(double ms, std::function<void()> fn) override {
    // A fresh id for each call, because SetTimer with an id in use on the same window would
    // replace that timer.
    const UINT_PTR id = ++FLastTimer;
    FPending.emplace(id, std::move(fn));
    // The lower bound keeps zero and negative delays out of the unsigned conversion. If no timer
    // can be set, the function is dropped and never runs.
    if (!FTimers || !SetTimer(FTimers, id, static_cast<UINT>(std::max(1.0, ms)), nullptr)) FPending.erase(id);
  }

  void ForgetPending() override {
    for (const auto& [id, fn] : FPending) KillTimer(FTimers, id);
    FPending.clear();
  }

  bool ClientSize(intptr_t window, int32_t& w, int32_t& h) override {
    RECT r;
    if (!IsWindow(reinterpret_cast<HWND>(window)) || !GetClientRect(reinterpret_cast<HWND>(window), &r))
      return false;
    // A client rectangle starts at (0, 0), so its right and bottom are the size. On failure w and
    // h stay untouched.
    w = r.right, h = r.bottom;
    return true;
  }

  TProcessCounts Counts() override {
    TProcessCounts c;
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&c.Windows));
    c.Windows += CountMessageOnly();
    // Zero from a system that keeps no count (Wine) says nothing.
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    c.GdiObjects = gdi ? gdi : -1;
    c.UserObjects = user ? user : -1;
    PROCESS_MEMORY_COUNTERS_EX m = {};
    m.cb = sizeof m;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m))
      c.PrivateBytes = static_cast<int64_t>(m.PrivateUsage);
    return c;
  }

  double ProcessCpuSeconds() override {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& f) {
      // FILETIME counts units of 100 ns in two 32-bit halves: 15,000,000 units are 1.5 s.
      return double((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
  }

  void* LibraryExport(void* module, const char* name) override {
    return module ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)) : nullptr;
  }

 private:
  static LRESULT CALLBACK TimerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* desk = reinterpret_cast<TWinEditorDesk*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (m != WM_TIMER || !desk) return DefWindowProcW(w, m, wp, lp);
    // A Win32 timer repeats until it is killed; this makes it fire once, even if fn runs a message
    // loop of its own.
    KillTimer(w, wp);
    const auto found = desk->FPending.find(wp);
    // KillTimer does not withdraw a WM_TIMER already in the queue, so one may arrive after
    // ForgetPending has emptied the map.
    if (found == desk->FPending.end()) return 0;
    // Taken out first: the function may schedule the next one.
    const std::function<void()> fn = std::move(found->second);
    desk->FPending.erase(found);
    fn();
    return 0;
  }

  HWND FTimers = nullptr;
  UINT_PTR FLastTimer = 0;
  // Functions still to run, by timer id; an entry leaves before its function is called.
  std::map<UINT_PTR, std::function<void()>> FPending;
};

}  // namespace

// Accepts both kinds of slash; a path that ends in one gives an empty name.
std::string TEditorDesk::FileName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<TEditorDesk> CreateEditorDesk() { return std::make_unique<TWinEditorDesk>(); }

}  // namespace vb
