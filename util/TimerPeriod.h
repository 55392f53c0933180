#pragma once
// A request for the system's multimedia timer period (milliseconds), given
// back when it changes and at the end. The rule of the timers' Resolution:
// a negative period requests none; others are clamped into the system's
// supported range. Threads: user-interface thread.

#include <cstdint>

namespace vb {

class ITimerPeriodSystem {
 public:
  virtual ~ITimerPeriodSystem() = default;
  // The supported range; false when the system cannot tell.
  virtual bool Range(uint32_t& minimum, uint32_t& maximum) = 0;
  // False when the system refuses the period.
  virtual bool Begin(uint32_t period) = 0;
  virtual void End(uint32_t period) = 0;
};

// Windows: the multimedia timer functions; natively a system without them.
ITimerPeriodSystem& PlatformTimerPeriods();

class TTimerPeriod {
 public:
  explicit TTimerPeriod(ITimerPeriodSystem& system = PlatformTimerPeriods()) noexcept : FSystem(system) {}
  ~TTimerPeriod() { SetPeriod(-1); }
  TTimerPeriod(const TTimerPeriod&) = delete;
  TTimerPeriod& operator=(const TTimerPeriod&) = delete;

  // Nothing when v is the stored value; otherwise gives back a period
  // requested before and requests v (clamped) unless v < 0.
  void SetPeriod(int32_t v);
  [[nodiscard]] int32_t Period() const noexcept { return FValue; }
  // The period held from the system, -1 when none.
  [[nodiscard]] int32_t Requested() const noexcept { return FRequested; }

 private:
  ITimerPeriodSystem& FSystem;
  int32_t FValue = -1;
  int32_t FRequested = -1;
};

// The process-wide request of the helpers (released at library unload).
TTimerPeriod& ProcessTimerPeriod();

}  // namespace vb
