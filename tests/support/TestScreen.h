#pragma once
// The display metrics of a screen of a chosen density, without a system: a DPI-aware
// screen with no monitor density of its own and no settings stored.

#include <optional>

#include "forms/QuickDispMetrics.h"

namespace vb::test {

struct TScreenAt : IDisplayInfo {
  // By default the desktop is 1080 designed pixels high, which no density clips.
  explicit TScreenAt(int ppi) : TScreenAt(ppi, 1080 * ppi / 96) {}
  TScreenAt(int ppi, int desktopHeight) : PPI(ppi), Desktop(desktopHeight) {}
  int ScreenPPI() override { return PPI; }
  int DesktopHeight() override { return Desktop; }
  bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
  bool DpiAwareOrUnknown() override { return true; }
  int DetectedInputDevice() override { return 0; }
  int PPI, Desktop;
};

struct TNoSettings : ISettingsSource {
  std::optional<int> ReadInteger(const char*) override { return std::nullopt; }
};

// The display metrics of such a screen (DispMetricsShutDown ends them).
inline void DispMetricsStartUpOn(TScreenAt screen) {
  TNoSettings settings;
  DispMetricsStartUp(screen, settings);
}
inline void DispMetricsStartUpAt(int ppi) { DispMetricsStartUpOn(TScreenAt(ppi)); }

}  // namespace vb::test
