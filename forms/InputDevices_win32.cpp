// The system's answers about its pointing devices.
#include <windows.h>

#include "forms/InputDevices.h"

namespace vb {

TInputDevices DetectInputDevicesFromSystem() {
  // The numbers of newer systems: older headers lack some of them.
  constexpr int kDigitizer = 94, kMaximumTouches = 95, kSlateMode = 0x2003, kDocked = 0x2004;
  constexpr int kIntegratedTouch = 0x01, kIntegratedPen = 0x04, kExternalPen = 0x08;
  const int digitizer = GetSystemMetrics(kDigitizer);
  TInputDevices d;
  d.IntegratedTouch = (digitizer & kIntegratedTouch) != 0;
  d.IntegratedPen = (digitizer & kIntegratedPen) != 0;
  d.ExternalPen = (digitizer & kExternalPen) != 0;
  d.TabletPC = GetSystemMetrics(SM_TABLETPC) != 0;
  d.SlateMode = GetSystemMetrics(kSlateMode) == 0;  // 0 means slate mode
  d.Docked = GetSystemMetrics(kDocked) != 0;
  d.SystemMaxTouches = GetSystemMetrics(kMaximumTouches);
  return d;
}

}  // namespace vb
