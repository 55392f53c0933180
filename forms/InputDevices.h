#pragma once
// What the system says about its pointing devices, read once at start-up, and the
// input device type that follows from it (the default of the "Input device type"
// setting): 2 touch with an integrated touch digitizer in slate mode, else 1 pen
// with a pen digitizer (integrated or external) or on a Tablet PC, else 0 mouse.
//
// Threads: user-interface thread.

#include <algorithm>
#include <cstdint>

namespace vb {

struct TInputDevices {
  bool IntegratedTouch = false;
  bool IntegratedPen = false;
  bool ExternalPen = false;
  bool TabletPC = false;
  bool SlateMode = false;
  bool Docked = false;
  int32_t SystemMaxTouches = 0;  // as the system reports it

  [[nodiscard]] int32_t DeviceType() const noexcept {
    if (IntegratedTouch && SlateMode) return 2;
    if (IntegratedPen || ExternalPen || TabletPC) return 1;
    return 0;
  }
  // A touch screen takes at least two fingers.
  [[nodiscard]] int32_t MaxTouches() const noexcept {
    return DeviceType() == 2 ? std::max(2, SystemMaxTouches) : SystemMaxTouches;
  }
};

#if defined(_WIN32)
// The system's answers (digitizer flags, Tablet PC, slate and docked state, touches).
[[nodiscard]] TInputDevices DetectInputDevicesFromSystem();
#endif

}  // namespace vb
