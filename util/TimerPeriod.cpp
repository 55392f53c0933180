#include "util/TimerPeriod.h"

namespace vb {

void TTimerPeriod::SetPeriod(int32_t v) {
  if (v == FValue) return;
  FValue = v;
  if (FRequested >= 0) {
    FSystem.End(static_cast<uint32_t>(FRequested));
    FRequested = -1;
  }
  if (v < 0) return;
  uint32_t p = static_cast<uint32_t>(v), lo = 0, hi = 0;
  if (FSystem.Range(lo, hi)) p = p < lo ? lo : (p > hi ? hi : p);
  // Only a period the system granted is given back later.
  if (FSystem.Begin(p)) FRequested = static_cast<int32_t>(p);
}

TTimerPeriod& ProcessTimerPeriod() {
  static TTimerPeriod period;
  return period;
}

}  // namespace vb
