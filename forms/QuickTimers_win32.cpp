// The timers' Windows side: timer-queue timers on the default queue, one
// hidden message-only window of class "TTimerWindow" whose window procedure
// turns the private tick message into OnTimer calls, the purge of queued
// ticks, the compositor's timing and the multimedia timer periods.

#include <windows.h>

#include "forms/QuickTimers.h"
#include "util/OsHelpers_win32.h"
#include "util/QuickLists.h"
#include "util/SysUtils.h"

namespace vb {
namespace {

const wchar_t kClassName[] = L"TTimerWindow";
// The size holds for 64-bit Windows: 8 bytes of window, 4 of message and 4 of padding, two 8-byte
// parameters, 4 of time, 8 of point and 4 of padding. A 32-bit build stops here.
static_assert(sizeof(MSG) == 48, "the purge keeps whole message records");

LRESULT CALLBACK TimerWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // The message carries the timer's bare address, as PostTick packed it, and nothing keeps the
  // timer alive meanwhile. Its queued ticks have to be purged before it is destroyed.
  if (msg == kTimerTickMessage) {
    DeliverTimerTick(reinterpret_cast<TQuickBaseTimer*>(wp), static_cast<int32_t>(lp));
    return 0;
  }
  return DefWindowProcW(window, msg, wp, lp);
}

// Runs on the timer queue's own thread, not on the window's. It has to return quickly, because
// other timers of the queue wait for it.
VOID CALLBACK TimerQueueCallback(PVOID parameter, BOOLEAN) {
  static_cast<TQuickBaseTimer*>(parameter)->SystemTick();
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // Looking the module up by an address inside it gives the right instance in a library as well as
  // in a program. The reference count is left alone, so no FreeLibrary is due.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&TimerWindowProc), &module);
  return module;
}

class TWin32TimerSystem final : public ITimerSystem {
 public:
  void* EnsureWindow() override {
    if (FWindow && IsWindow(FWindow)) return FWindow;
    FWindow = nullptr;
    // The compositor functions for video timers; cheap when already bound.
    BindOptionalFunctions();
    const HINSTANCE module = ThisModule();
    WNDCLASSW known{};
    bool registered = GetClassInfoW(module, kClassName, &known) != 0;
    // Left by another copy of this code (a library loaded before): its
    // procedure may be gone.
    if (registered && known.lpfnWndProc != &TimerWindowProc)
      registered = !UnregisterClassW(kClassName, module);
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &TimerWindowProc;
      wc.hInstance = module;
      wc.lpszClassName = kClassName;
      if (!RegisterClassW(&wc)) return nullptr;
    }
    FWindow = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    return FWindow;
  }

  // The window goes first, since a class cannot be unregistered while one of its windows exists.
  // DestroyWindow works only on the thread that created the window.
  void ReleaseWindow() override {
    if (FWindow && IsWindow(FWindow)) DestroyWindow(FWindow);
    FWindow = nullptr;
    UnregisterClassW(kClassName, ThisModule());
  }

  void* CreateTimer(TQuickBaseTimer& timer, uint32_t due, uint32_t period) override {
    HANDLE handle = nullptr;
    if (!CreateTimerQueueTimer(&handle, nullptr, &TimerQueueCallback, &timer, due, period,
                               WT_EXECUTEINTIMERTHREAD))
      return nullptr;
    return handle;
  }

  void ChangeTimer(void* handle, uint32_t due, uint32_t period) override {
    ChangeTimerQueueTimer(nullptr, handle, due, period);
  }

  // Because of this wait, a call from inside the timer's own callback, or while holding a lock
  // that callback needs, would never return.
  void DeleteTimer(void* handle) override {
    // INVALID_HANDLE_VALUE: return only once no callback of it runs.
    DeleteTimerQueueTimer(nullptr, handle, INVALID_HANDLE_VALUE);
  }

  bool PostTick(void* window, TQuickBaseTimer* timer, int32_t missed) override {
    return window && PostMessageW(static_cast<HWND>(window), kTimerTickMessage,
                                  reinterpret_cast<WPARAM>(timer), static_cast<LPARAM>(missed)) != 0;
  }

  // Removes one timer's ticks and keeps those of the others in order: with A, B, A queued, purging
  // A leaves B.
  void PurgeTicks(void* window, const TQuickBaseTimer* timer) override {
    if (!window) return;
    const auto hwnd = static_cast<HWND>(window);
    TBufList kept(sizeof(MSG), true);
    MSG m;
    while (PeekMessageW(&m, hwnd, kTimerTickMessage, kTimerTickMessage, PM_REMOVE)) {
      if (m.message == kTimerTickMessage && m.wParam == reinterpret_cast<WPARAM>(timer)) continue;
      *static_cast<MSG*>(kept.Add()) = m;
    }
    // Reposting waits until the queue has been emptied; done inside the loop above, the same
    // messages would be found again without end.
    for (int32_t i = 0; i < kept.Count(); ++i) {
      const MSG& k = *static_cast<const MSG*>(kept.Item(i));
      // PeekMessageW hands out WM_QUIT whatever the filter says, so it can turn up among the ticks
      // and must not be lost.
      if (k.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(k.wParam));
      else
        PostMessageW(k.hwnd, k.message, k.wParam, k.lParam);
    }
  }

  bool VideoTiming(TVideoTiming& timing) override {
    DWM_TIMING_INFO info{};
    info.cbSize = sizeof info;
    if (FAILED(CompositionTimingInfo(nullptr, &info))) return false;
    LARGE_INTEGER now;
    if (!QueryPerformanceCounter(&now)) return false;
    timing.Frequency = CounterFrequency();
    // All four values count performance counter ticks, so they can be subtracted directly. At
    // 10,000,000 ticks a second, a 60 Hz refresh period is about 166,667.
    timing.LastVBlank = static_cast<int64_t>(info.qpcVBlank);
    timing.Now = now.QuadPart;
    timing.RefreshPeriod = static_cast<int64_t>(info.qpcRefreshPeriod);
    return true;
  }

  ITimerPeriodSystem& Periods() override { return PlatformTimerPeriods(); }

 private:
  HWND FWindow = nullptr;
};

}  // namespace

ITimerSystem& PlatformTimerSystem() {
  static TWin32TimerSystem system;
  return system;
}

}  // namespace vb
