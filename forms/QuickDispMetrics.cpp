/*
 * Turns pixel densities into GUI scales and line widths, and keeps the one process-wide settings
 * object that the rest of this code reads. Start-up creates that object, stores the hooks, and
 * then sends the screen's density and the stored settings through the appliers, each of which
 * saves its value and runs its hook. The scale applier fills in absent values, clips them to the
 * desktop height and recomputes four sets of metrics. Without the object the appliers do nothing
 * and the getters answer defaults.
 */
#include "forms/QuickDispMetrics.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vb {

namespace {
std::unique_ptr<TDisplaySettings>& Instance() {
  static std::unique_ptr<TDisplaySettings> s;
  return s;
}

// Round to nearest, halves to even (the default floating-point rounding mode).
int Nearest(double v) noexcept {
  // NaN and infinities become 0, and the clamp keeps the cast within int, as converting an
  // out-of-range double is undefined.
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<int>(std::nearbyint(v));
}

// The dictionary and the hooks are looked up through the instance; before start-up the
// rules still work with the defaults.
int PPIFlags() {
  const auto& s = Instance();
  return s ? s->PPIFlags : 1;
}
}  // namespace

int RoundDown(double v) noexcept { return Nearest(v - 0.49999997); }

void TDispMetrics::SetPPI(int p, int t) {
  p = std::clamp(p, 96, 384);
  double s = p / 96.0;
  s = s < 2 ? std::nearbyint(s * 4) / 4 : std::nearbyint(s * 2) / 2;
  FScale = static_cast<float>(s);
  FPPI = Nearest(s * 96);
  FInvScale = 1.0f / FScale;
  FTruePPI = t;
  FTrueScale = static_cast<float>(t / 96.0);
  float e = 1;
  // Bit 0 of the flags makes lines grow with the full scale; without it they grow at half the
  // rate, never below 1. At 96 the flags are not consulted.
  if (FPPI != 96) e = (PPIFlags() & 1) ? FScale : std::max(1.0f, FScale * 0.5f);
  FLineScale = e;
  FLineWidth = FLineWidth2 = RoundDown(e);
  FThinLineWidth = FThinLineWidth2 = std::max(1, RoundDown(e * 0.55));
  FHalfLineScale = std::max(1.0f, e * 0.5f);
  FWholeScale = RoundDown(FScale);
  // The threshold is shared, so the last SetPPI on any metrics object decides it. The instance is
  // still null while its own members are being constructed, hence the test.
  if (auto& s2 = Instance()) s2->DragThreshold = RoundDown(2.0 * FTrueScale);
}

TDisplaySettings* DisplaySettings() noexcept { return Instance().get(); }

int CurrentAnimationLevel() noexcept {
  const TDisplaySettings* s = DisplaySettings();
  return s ? s->AnimationLevel : kDefaultAnimationLevel;
}

int CurrentSmoothing() noexcept {
  const TDisplaySettings* s = DisplaySettings();
  return s ? s->Smoothing : kDefaultSmoothing;
}

void ApplySettings(int m, int pp, int tb, int r, int t, IDisplayInfo& display) {
  TDisplaySettings* s = DisplaySettings();
  if (!s) return;
  if (m < 96) m = std::max(96, display.ScreenPPI());
  if (pp < 96) pp = m;
  if (tb < 96) tb = m;
  // Safety clip: a desktop must hold at least 512 designed pixels of height.
  const int c = display.DesktopHeight() * 96 / 512;
  // A desktop 1080 high gives c = 202, so a request for 240 drops to 202 and SetPPI snaps it to
  // 192. A height of 0 gives c = 0 and no clipping.
  if (c > 0 && (m > c || pp > c || tb > c)) {
    m = std::min(m, c);
    pp = std::min(pp, c);
    tb = std::min(tb, c);
    s->ScalingNotice = kScalingClippedNotice;
  }
  // Comes after the clip, so an absent value inherits the clipped m, while an explicit one is not
  // clipped. The next line rounds to whole multiples of 96: 143 gives 96, 144 gives 192.
  if (r < 96) r = m;
  r = (r + 48) / 96 * 96;
  if (t < 96) t = s->MonitorRawPPI ? s->MonitorRawPPI : m;
  s->MainMetrics.SetPPI(m, t);
  s->PopupMetrics.SetPPI(pp, t);
  s->ToolbarMetrics.SetPPI(tb, t);
  s->RoundedMetrics.SetPPI(r, t);
  ApplyInputDeviceType(s->InputDeviceType);
  if (s->Hooks.ScaleChanged) s->Hooks.ScaleChanged();
}

void ApplyInputDeviceType(int type, bool atStartUp) {
  TDisplaySettings* s = DisplaySettings();
  if (!s) return;
  s->InputDeviceType = type;
  if (s->Hooks.InputDeviceTypeApplied) s->Hooks.InputDeviceTypeApplied(type, atStartUp);
}

void ApplyAnimationLevel(int level) {
  TDisplaySettings* s = DisplaySettings();
  // An unchanged level does not run the hook; the other appliers run theirs even for an equal
  // value.
  if (!s || s->AnimationLevel == level) return;
  s->AnimationLevel = level;
  if (s->Hooks.AnimationLevelApplied) s->Hooks.AnimationLevelApplied(level);
}

void ApplySmoothing(int value) {
  TDisplaySettings* s = DisplaySettings();
  if (!s) return;
  s->Smoothing = value;
  if (s->Hooks.SmoothingApplied) s->Hooks.SmoothingApplied(value);
}

void ApplyMenuTransparency(int value) {
  TDisplaySettings* s = DisplaySettings();
  if (!s) return;
  s->MenuTransparency = value;
  if (s->Hooks.MenuTransparencyApplied) s->Hooks.MenuTransparencyApplied(value);
}

void DispMetricsStartUp(IDisplayInfo& display, ISettingsSource& settings, const TDispMetricsHooks& hooks) {
  if (Instance()) return;  // once
  Instance() = std::make_unique<TDisplaySettings>();
  TDisplaySettings& s = *Instance();
  // Must precede the appliers below, which find their hooks in the instance.
  s.Hooks = hooks;
  int rx = 0, ry = 0, ex = 0, ey = 0;
  if (display.FirstMonitorDensity(rx, ry, ex, ey)) {
    // Averages the two axes and caps the result at 400; a sum up to 193, zeros included, counts as
    // 96. So 144 and 144 give 144.
    auto density = [](int x, int y) { return std::min(400, x + y > 193 ? (x + y) / 2 : 96); };
    s.MonitorRawPPI = density(rx, ry);
    s.MonitorEffectivePPI = density(ex, ey);
  }
  if (display.DpiAwareOrUnknown()) {
    const int p = display.ScreenPPI();
    ApplySettings(p, p, p, p, p, display);
  }
  auto read = [&](const char* name, int def) { return settings.ReadInteger(name).value_or(def); };
  ApplyInputDeviceType(read("Input device type", display.DetectedInputDevice()), true);
  const int level = read("Fancy animations", 2);
  s.AnimationLevel = level + 1;  // so that the applier runs at start-up
  ApplyAnimationLevel(level);
  ApplySmoothing(read("Smoothing factor", 128));
  ApplyMenuTransparency(read("Menu transparency", 1));
  s.CursorsPPI = read("Cursors PPI", 0);
  // Has to be stored before the next call, because SetPPI reads the flags through the instance.
  s.PPIFlags = read("PPI flags", 1);
  ApplySettings(read("Main PPI", 0), read("Popups PPI", 0), read("Toolbars PPI", 0), read("Rounded PPI", 0),
                read("True PPI", 0), display);
  if (s.Hooks.FontsStartUp) s.Hooks.FontsStartUp();
}

void DispMetricsShutDown() { Instance().reset(); }

}  // namespace vb
