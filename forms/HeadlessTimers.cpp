/*
 * Simulates the system's timers, message window and compositor on a clock that moves only when
 * Advance is called. Advance fires the due timers in time order, and ticks accepted by PostTick
 * wait in a queue until Deliver hands them out. One lock guards this state but is let go around
 * each callback, so that callbacks can call back in. The recorded timer periods are plain logs of
 * what was begun and ended.
 */
#include "forms/HeadlessTimers.h"

#include <algorithm>
#include <cmath>

namespace vb {

bool TRecordedTimerPeriods::Range(uint32_t& minimum, uint32_t& maximum) {
  // Both values are filled in even when the answer is false.
  minimum = Minimum;
  maximum = Maximum;
  return RangeKnown;
}

bool TRecordedTimerPeriods::Begin(uint32_t period) {
  Begun.push_back(period);
  return true;
}

void TRecordedTimerPeriods::End(uint32_t period) { Ended.push_back(period); }

int64_t THeadlessTimerSystem::Now() const {
  const std::lock_guard lock(FLock);
  return FNow;
}

// A timer of period 10 first due at 10 fires at 10 and 20 during Advance(25) from 0; the time ends
// at 25 and the timer is next due at 30. Now() answers the firing time inside each callback.
void THeadlessTimerSystem::Advance(int64_t ms) {
  std::unique_lock lock(FLock);
  const int64_t target = FNow + (ms > 0 ? ms : 0);
  for (;;) {
    // Searched afresh on each pass, because a callback may have created, changed or deleted timers
    // while the lock was off. On a tie the first in map order fires.
    auto next = FTimers.end();
    for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
      if (it->second.Due <= target && (next == FTimers.end() || it->second.Due < next->second.Due)) next = it;
    if (next == FTimers.end()) break;
    FNow = std::max(FNow, next->second.Due);
    // Re-armed before the callback runs, so that a change from inside it wins.
    next->second.Due += next->second.Period;
    TQuickBaseTimer* timer = next->second.Timer;
    // Set before the lock is let go, so that DeleteTimer on another thread waits until this
    // callback has finished.
    FRunning = next->first;
    lock.unlock();
    timer->SystemTick();
    lock.lock();
    FRunning = 0;
    FIdle.notify_all();
  }
  FNow = std::max(FNow, target);
}

int32_t THeadlessTimerSystem::Deliver(int32_t limit) {
  int32_t n = 0;
  while (n < limit) {
    TTick tick{};
    {
      // Locked for one tick at a time: a handler can purge ticks still waiting, and ticks it posts
      // are delivered by this same call while the limit allows.
      const std::lock_guard lock(FLock);
      if (FQueue.empty()) break;
      tick = FQueue.front();
      FQueue.pop_front();
    }
    ++n;
    DeliverTimerTick(tick.Timer, tick.Missed);
  }
  return n;
}

int32_t THeadlessTimerSystem::QueuedTicks(const TQuickBaseTimer* timer) const {
  const std::lock_guard lock(FLock);
  // A null timer counts the ticks of all timers.
  return static_cast<int32_t>(std::count_if(FQueue.begin(), FQueue.end(),
                                            [&](const TTick& t) { return !timer || t.Timer == timer; }));
}

std::vector<THeadlessTimerSystem::TTick> THeadlessTimerSystem::Queue() const {
  const std::lock_guard lock(FLock);
  return {FQueue.begin(), FQueue.end()};
}

void THeadlessTimerSystem::KillWindow() {
  const std::lock_guard lock(FLock);
  // From here PostTick refuses the old handle, and the next EnsureWindow makes a new window.
  FWindow = 0;
  FQueue.clear();
}

void* THeadlessTimerSystem::Window() const {
  const std::lock_guard lock(FLock);
  return reinterpret_cast<void*>(FWindow);
}

void THeadlessTimerSystem::SetCompositor(double refreshMs) {
  const std::lock_guard lock(FLock);
  // Kept in units of kFrequency per second; zero, negative or NaN turns the compositor off, and
  // VideoTiming then answers false.
  FRefresh = refreshMs > 0 ? std::llround(refreshMs * static_cast<double>(kFrequency) / 1000.0) : 0;
}

int32_t THeadlessTimerSystem::TimersCreated() const {
  const std::lock_guard lock(FLock);
  return FCreated;
}

int32_t THeadlessTimerSystem::TimersAlive() const {
  const std::lock_guard lock(FLock);
  return static_cast<int32_t>(FTimers.size());
}

uint32_t THeadlessTimerSystem::PeriodOf(void* handle) const {
  const std::lock_guard lock(FLock);
  const auto it = FTimers.find(reinterpret_cast<uintptr_t>(handle));
  return it == FTimers.end() ? 0 : it->second.Period;
}

void THeadlessTimerSystem::SetRefuseTimers(bool refuse) {
  const std::lock_guard lock(FLock);
  FRefuse = refuse;
}

void* THeadlessTimerSystem::EnsureWindow() {
  const std::lock_guard lock(FLock);
  // Window handles are never reused, so a dead one stays dead.
  if (!FWindow) FWindow = 0x1000 + 0x10 * ++FWindowSerial;
  return reinterpret_cast<void*>(FWindow);
}

void* THeadlessTimerSystem::CreateTimer(TQuickBaseTimer& timer, uint32_t due, uint32_t period) {
  const std::lock_guard lock(FLock);
  if (FRefuse) return nullptr;
  const uintptr_t handle = FNextHandle++;
  FTimers[handle] = TSystemTimer{&timer, FNow + due, period};
  ++FCreated;
  return reinterpret_cast<void*>(handle);
}

void THeadlessTimerSystem::ChangeTimer(void* handle, uint32_t due, uint32_t period) {
  const std::lock_guard lock(FLock);
  const auto it = FTimers.find(reinterpret_cast<uintptr_t>(handle));
  if (it == FTimers.end()) return;
  // Counts from the current simulated time and replaces the due time Advance set before the
  // callback.
  it->second.Due = FNow + due;
  it->second.Period = period;
}

void THeadlessTimerSystem::DeleteTimer(void* handle) {
  std::unique_lock lock(FLock);
  const auto h = reinterpret_cast<uintptr_t>(handle);
  // Once this returns, no tick of the timer is still running. A timer's own tick must not call it,
  // as it would wait for itself.
  FIdle.wait(lock, [&] { return FRunning != h; });
  FTimers.erase(h);
}

bool THeadlessTimerSystem::PostTick(void* window, TQuickBaseTimer* timer, int32_t missed) {
  const std::lock_guard lock(FLock);
  if (!window || reinterpret_cast<uintptr_t>(window) != FWindow) return false;
  FQueue.push_back(TTick{window, timer, missed});
  return true;
}

void THeadlessTimerSystem::PurgeTicks(void* window, const TQuickBaseTimer* timer) {
  const std::lock_guard lock(FLock);
  // Both must match, so the window's ticks for other timers stay queued in order.
  std::erase_if(FQueue, [&](const TTick& t) { return t.Window == window && t.Timer == timer; });
}

bool THeadlessTimerSystem::VideoTiming(TVideoTiming& timing) {
  const std::lock_guard lock(FLock);
  if (FRefresh <= 0) return false;
  timing.Frequency = kFrequency;
  timing.Now = FNow * (kFrequency / 1000);
  timing.RefreshPeriod = FRefresh;
  // Blanks fall on multiples of the refresh period from time 0: with a 16 ms refresh at time 40,
  // the last one was at 32.
  timing.LastVBlank = timing.Now - timing.Now % FRefresh;
  return true;
}

}  // namespace vb
