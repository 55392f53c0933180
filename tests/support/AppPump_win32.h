#pragma once
// Pumping through the application (Application().ProcessMessages(), as the
// toolkit's own loop does) until a condition holds or a time limit passes, for
// tests of toolkit windows under Wine/Xvfb (or on Windows). Windows only.

#include <windows.h>

#include <chrono>
#include <functional>

#include "toolkit/Forms.h"

namespace vb::test {

// Pumps until done() holds (true) or timeoutMs has passed (false), waiting for
// messages at most sliceMs at a time; done() is asked after every pump.
inline bool AppPumpUntil(const std::function<bool()>& done, int timeoutMs = 3000, int sliceMs = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Application().ProcessMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(sliceMs), QS_ALLINPUT);
  }
}

// Pumps for a while (to let late messages arrive).
inline void AppPumpFor(int ms, int sliceMs = 10) {
  AppPumpUntil([] { return false; }, ms, sliceMs);
}

}  // namespace vb::test
