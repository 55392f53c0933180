#pragma once
// The headless tick source: the timers' system side kept in memory, with a
// clock that only moves when told to.
//
// Advance moves the clock; every system timer that comes due on the way
// ticks, in time order, on the calling thread (which stands in for the
// system's timer thread, so another thread may drive it). Posted ticks wait
// in one queue, as in the hidden window's, until Deliver hands them to the
// window-procedure path (DeliverTimerTick). A compositor can be switched on
// with a refresh period; its last vertical blank follows the clock. Timer
// period requests are recorded against a range of 1 .. 1000000 ms.
//
// Natively it is the platform's timer system; tests and benchmarks make their
// own and install it with SetTimerSystem.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "forms/QuickTimers.h"

namespace vb {

class TRecordedTimerPeriods final : public ITimerPeriodSystem {
 public:
  bool Range(uint32_t& minimum, uint32_t& maximum) override;
  bool Begin(uint32_t period) override;
  void End(uint32_t period) override;
  // Every request and give-back so far, in order.
  std::vector<uint32_t> Begun, Ended;
  uint32_t Minimum = 1, Maximum = 1000000;
  bool RangeKnown = true;
};

class THeadlessTimerSystem final : public ITimerSystem {
 public:
  struct TTick {
    void* Window;
    TQuickBaseTimer* Timer;
    int32_t Missed;
  };

  // --- the test's side --------------------------------------------------------
  // Milliseconds since the start.
  [[nodiscard]] int64_t Now() const;
  void Advance(int64_t ms);
  // Delivers the queued ticks in order, those posted meanwhile too, at most
  // limit of them; answers how many.
  int32_t Deliver(int32_t limit = 1 << 30);
  [[nodiscard]] int32_t QueuedTicks(const TQuickBaseTimer* timer = nullptr) const;
  [[nodiscard]] std::vector<TTick> Queue() const;
  // The hidden window dies (its queue with it); the next EnsureWindow makes another.
  void KillWindow();
  [[nodiscard]] void* Window() const;
  // A compositor reporting this refresh period (ms, > 0), or none (0).
  void SetCompositor(double refreshMs);
  // System timers made so far and alive now; the period of a live one (0 if unknown).
  [[nodiscard]] int32_t TimersCreated() const;
  [[nodiscard]] int32_t TimersAlive() const;
  [[nodiscard]] uint32_t PeriodOf(void* handle) const;
  // Refuse new system timers.
  void SetRefuseTimers(bool refuse);
  TRecordedTimerPeriods Recorded;

  // --- ITimerSystem -------------------------------------------------------------
  void* EnsureWindow() override;
  void ReleaseWindow() override { KillWindow(); }
  void* CreateTimer(TQuickBaseTimer& timer, uint32_t due, uint32_t period) override;
  void ChangeTimer(void* handle, uint32_t due, uint32_t period) override;
  void DeleteTimer(void* handle) override;
  bool PostTick(void* window, TQuickBaseTimer* timer, int32_t missed) override;
  void PurgeTicks(void* window, const TQuickBaseTimer* timer) override;
  bool VideoTiming(TVideoTiming& timing) override;
  ITimerPeriodSystem& Periods() override { return Recorded; }

  // Counter ticks per second of the simulated compositor.
  static constexpr int64_t kFrequency = 10000000;

 private:
  struct TSystemTimer {
    TQuickBaseTimer* Timer;
    int64_t Due;  // ms
    uint32_t Period;
  };
  mutable std::mutex FLock;
  std::condition_variable FIdle;
  int64_t FNow = 0;
  uintptr_t FNextHandle = 1;
  uintptr_t FWindow = 0;  // 0: none
  uintptr_t FWindowSerial = 0;
  uintptr_t FRunning = 0;  // the system timer whose callback runs now
  std::map<uintptr_t, TSystemTimer> FTimers;
  std::deque<TTick> FQueue;
  int64_t FRefresh = 0;  // counter ticks, 0: no compositor
  int32_t FCreated = 0;
  bool FRefuse = false;
};

}  // namespace vb
