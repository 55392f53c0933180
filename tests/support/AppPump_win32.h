#pragma once
// Pumping the toolkit's messages (Application().ProcessMessages) until a condition holds or
// a time limit passes, waiting for the thread's input in between. Windows only.
#include <windows.h>

#include <chrono>
#include <functional>

#include "toolkit/Forms.h"

namespace vb::test {

inline bool AppPumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Application().ProcessMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace vb::test
