// Natively there is no multimedia timer to ask.

#include "util/TimerPeriod.h"

namespace vb {
namespace {
class TNoTimerPeriods final : public ITimerPeriodSystem {
 public:
  bool Range(uint32_t&, uint32_t&) override { return false; }
  bool Begin(uint32_t) override { return false; }
  void End(uint32_t) override {}
};
}  // namespace

ITimerPeriodSystem& PlatformTimerPeriods() {
  static TNoTimerPeriods system;
  return system;
}

}  // namespace vb
