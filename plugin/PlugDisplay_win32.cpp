#include "controls/QuickPopup.h"
#include "controls/QuickSelector.h"
#include "forms/AnimationClock.h"
#include "forms/QuickDispMetrics.h"
#include "forms/TouchTools.h"
#include "graphics/DIBmp.h"
#include "graphics/QuickFont.h"
#include "plugin/PlugDisplay.h"
#include "toolkit/Forms.h"

namespace vb {

namespace {
bool GDisplayStarted = false;

// One hook for the input device type: the cursors, then the menus' default look.
void InputDeviceTypeApplied(int type, bool atStartUp) {
  TouchToolsInputDeviceTypeApplied(type, atStartUp);
  PopupMenusInputDeviceApplied(type, atStartUp);
}
}  // namespace

void DisplayServicesStartUp() {
  if (GDisplayStarted) return;
  TDispMetricsHooks hooks;
  hooks.InputDeviceTypeApplied = &InputDeviceTypeApplied;
  hooks.SmoothingApplied = &AnimationSmoothingApplied;
  hooks.ScaleChanged = &DIBmpScaleChanged;
  // The fonts are made for the metrics just read.
  hooks.FontsStartUp = &FontUnitStartUpFromSystem;
  hooks.AnimationLevelApplied = &PopupMenusAnimationLevelApplied;
  hooks.MenuTransparencyApplied = &PopupMenusTransparencyApplied;
  DispMetricsStartUpFromSystem(hooks);
  // The input device type is applied before the PPI settings: the menus' default look is
  // made again at the popup scale those settings give.
  PopupMenusInputDeviceApplied(DisplaySettings()->InputDeviceType, true);
  // The selectors' high-visibility look, from the same shared settings.
  ReadHighVisibilityFromSystem();
  TouchToolsStartUpFromSystem();
  GDisplayStarted = true;
}

void DisplayServicesShutDown() noexcept {
  if (!GDisplayStarted) return;
  TouchToolsShutDown();
  FontUnitShutDownFromSystem();
  DispMetricsShutDown();
  // No toolkit window is left: the window side goes with its window classes, whose
  // window procedure lives in this library. The next start makes a new one.
  if (TApplication* app = TApplication::Current()) app->SetWindowSystem(nullptr);
  GDisplayStarted = false;
}

}  // namespace vb
