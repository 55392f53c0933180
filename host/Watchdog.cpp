#include "host/Watchdog.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace vb {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

int64_t Now() noexcept { return Clock::now().time_since_epoch().count(); }

int64_t Ticks(double seconds) {
  if (seconds <= 0) return 0;
  const double ticks = seconds * Clock::period::den / Clock::period::num;
  return ticks >= 9.0e18 ? kNever / 2 : static_cast<int64_t>(ticks);
}

}  // namespace

TWatchdog::TWatchdog(double seconds, TExpired onExpired)
    : FSeconds(seconds > 0 ? seconds : 0),
      FLimit(Ticks(seconds)),
      FExpired(std::move(onExpired)),
      FDeadline(kNever) {
  if (Enabled()) FThread = std::thread([this] { Watch(); });
}

TWatchdog::~TWatchdog() {
  if (!FThread.joinable()) return;
  {
    std::lock_guard lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

void TWatchdog::Arm(const char* what) noexcept {
  if (!Enabled()) return;
  FWhat.store(what, std::memory_order_relaxed);
  FDeadline.store(Now() + FLimit, std::memory_order_release);
}

void TWatchdog::Disarm() noexcept { FDeadline.store(kNever, std::memory_order_release); }

void TWatchdog::Watch() {
  // Checked a few times per limit, at most every 50 ms: a hang is reported
  // soon after the limit without the watchdog costing anything meanwhile.
  const auto poll = std::chrono::duration<double>(std::clamp(FSeconds / 8, 0.001, 0.05));
  std::unique_lock lock(FMutex);
  while (!FStop) {
    FWake.wait_for(lock, poll);
    if (FStop) break;
    int64_t deadline = FDeadline.load(std::memory_order_acquire);
    if (deadline == kNever || Now() <= deadline) continue;
    // Reported once: a stuck call stays stuck, the next Arm starts afresh.
    if (!FDeadline.compare_exchange_strong(deadline, kNever)) continue;
    const char* what = FWhat.load(std::memory_order_relaxed);
    lock.unlock();
    if (FExpired) FExpired(what, FSeconds);
    lock.lock();
  }
}

}  // namespace vb
