// Natively the timers tick when the headless tick source is advanced.

#include "forms/HeadlessTimers.h"

namespace vb {

ITimerSystem& PlatformTimerSystem() {
  static THeadlessTimerSystem system;
  return system;
}

}  // namespace vb
