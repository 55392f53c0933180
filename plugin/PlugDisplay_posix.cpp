/*
 * Starts the display metrics from fixed answers in place of a real screen and stored settings, and
 * connects their change hooks to the animation, bitmap and popup menu code. One flag pairs start
 * with shut-down, so repeating either does nothing.
 */
#include <optional>

#include "controls/QuickPopup.h"
#include "forms/AnimationClock.h"
#include "forms/QuickDispMetrics.h"
#include "graphics/DIBmp.h"
#include "plugin/PlugDisplay.h"

namespace vb {

namespace {
bool GDisplayStarted = false;

// No screen to ask: 96 pixels per inch on a desktop large enough for every scale.
class TUnscaledScreen final : public IDisplayInfo {
 public:
  int ScreenPPI() override { return 96; }
  int DesktopHeight() override { return 2160; }
  // Returns false with the four outputs unwritten.
  bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
  bool DpiAwareOrUnknown() override { return true; }
  int DetectedInputDevice() override { return 0; }
};

// Reports every setting as absent, whatever its name.
class TNoSettings final : public ISettingsSource {
 public:
  std::optional<int> ReadInteger(const char*) override { return std::nullopt; }
};
}  // namespace

void DisplayServicesStartUp() {
  if (GDisplayStarted) return;
  // Both objects end with this function, so they may be used only during the DispMetricsStartUp
  // call.
  TUnscaledScreen screen;
  TNoSettings settings;
  TDispMetricsHooks hooks;
  hooks.SmoothingApplied = &AnimationSmoothingApplied;
  hooks.ScaleChanged = &DIBmpScaleChanged;
  hooks.InputDeviceTypeApplied = &PopupMenusInputDeviceApplied;
  hooks.AnimationLevelApplied = &PopupMenusAnimationLevelApplied;
  hooks.MenuTransparencyApplied = &PopupMenusTransparencyApplied;
  DispMetricsStartUp(screen, settings, hooks);
  // Set last: if the start throws, the next call tries again.
  GDisplayStarted = true;
}

void DisplayServicesShutDown() noexcept {
  if (!GDisplayStarted) return;
  DispMetricsShutDown();
  GDisplayStarted = false;
}

}  // namespace vb
