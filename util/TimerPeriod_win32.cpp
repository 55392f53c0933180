/*
 * Passes timer period requests to the Windows multimedia functions, turning their status codes
 * into the true or false that TTimerPeriod acts on.
 */
#include <windows.h>

#include <mmsystem.h>

#include "util/TimerPeriod.h"

namespace vb {
namespace {
class TWinTimerPeriods final : public ITimerPeriodSystem {
 public:
  bool Range(uint32_t& minimum, uint32_t& maximum) override {
    TIMECAPS tc;
    if (timeGetDevCaps(&tc, sizeof tc) != MMSYSERR_NOERROR) return false;
    minimum = tc.wPeriodMin;
    maximum = tc.wPeriodMax;
    return true;
  }
  bool Begin(uint32_t period) override { return timeBeginPeriod(period) == TIMERR_NOERROR; }
  // Windows needs each successful timeBeginPeriod matched by a timeEndPeriod with the same value.
  void End(uint32_t period) override { timeEndPeriod(period); }
};
}  // namespace

ITimerPeriodSystem& PlatformTimerPeriods() {
  static TWinTimerPeriods system;
  return system;
}

}  // namespace vb
