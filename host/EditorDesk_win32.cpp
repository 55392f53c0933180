#include <windows.h>
// After windows.h
#include <psapi.h>

#include <chrono>
#include <cmath>

#include "host/EditorDesk.h"

namespace vb {

namespace {

LRESULT CALLBACK DeskFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<int64_t*>(count);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND w, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(w, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  ++*reinterpret_cast<int64_t*>(count);
  EnumChildWindows(w, CountChild, count);
  return TRUE;
}

int64_t CountMessageOnly() {
  int64_t n = 0;
  for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) != nullptr;) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process == GetCurrentProcessId()) ++n;
  }
  return n;
}

class TWinEditorDesk final : public TEditorDesk {
 public:
  TWinEditorDesk() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DeskFrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"VbValidatorFrame";
    RegisterClassW(&wc);
  }

  intptr_t NewFrame(int32_t x, int32_t y, int32_t w, int32_t h, bool shown) override {
    RECT r = {0, 0, w, h};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND frame = CreateWindowExW(0, L"VbValidatorFrame", L"plughost validate",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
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
      const double left =
          std::chrono::duration<double, std::milli>(until - std::chrono::steady_clock::now()).count();
      if (left <= 0) return;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::ceil(left)), QS_ALLINPUT);
    }
  }

  void PointAt(intptr_t window, int32_t x, int32_t y) override {
    POINT p = {x, y};
    ClientToScreen(reinterpret_cast<HWND>(window), &p);
    SetCursorPos(p.x, p.y);
  }

  bool ClientSize(intptr_t window, int32_t& w, int32_t& h) override {
    RECT r;
    if (!IsWindow(reinterpret_cast<HWND>(window)) || !GetClientRect(reinterpret_cast<HWND>(window), &r))
      return false;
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
      return double((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
  }

  void* LibraryExport(void* module, const char* name) override {
    return module ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)) : nullptr;
  }
};

}  // namespace

std::string TEditorDesk::FileName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<TEditorDesk> CreateEditorDesk() { return std::make_unique<TWinEditorDesk>(); }

}  // namespace vb
