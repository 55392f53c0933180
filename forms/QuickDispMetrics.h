#pragma once
// Display metrics: the GUI scale every designed length (at 96 pixels per inch) is
// multiplied by, with the line widths and rounding rules derived from it, and the
// process-wide metrics filled once at start-up from the screen and the shared settings.
//
// Portable rules live here; what the platform knows (screen and monitor densities, the
// desktop, the detected input device) and the settings reader are behind the two small
// interfaces below, implemented for Windows in QuickDispMetrics_win32.cpp.
// [user-interface thread] Everything here; the objects are process-wide and unlocked.

#include <map>
#include <optional>
#include <string>

namespace vb {

// The value minus 0.49999997, rounded to nearest with halves to even: the integer part,
// except for values within 3e-8 below the next integer.
[[nodiscard]] int RoundDown(double v) noexcept;

class TDispMetrics {
 public:
  TDispMetrics() { SetPPI(96, 96); }

  // p clamped to 96..384 and snapped (quarters below scale 2, halves from 2 on); t is the
  // true pixel density.
  void SetPPI(int p, int t);

  [[nodiscard]] int Scale(double x) const noexcept { return RoundDown(x * FScale); }
  [[nodiscard]] double ScaleF(double x) const noexcept { return x * FScale; }
  [[nodiscard]] int ScaleTrue(double x) const noexcept { return RoundDown(x * FTrueScale); }
  [[nodiscard]] double ScaleTrueF(double x) const noexcept { return x * FTrueScale; }
  [[nodiscard]] double Unscale(double x) const noexcept { return x * FInvScale; }

  [[nodiscard]] int PPI() const noexcept { return FPPI; }
  [[nodiscard]] float GuiScale() const noexcept { return FScale; }
  [[nodiscard]] float InvScale() const noexcept { return FInvScale; }
  [[nodiscard]] int TruePPI() const noexcept { return FTruePPI; }
  [[nodiscard]] float TrueScale() const noexcept { return FTrueScale; }
  [[nodiscard]] int LineWidth() const noexcept { return FLineWidth; }
  [[nodiscard]] int ThinLineWidth() const noexcept { return FThinLineWidth; }
  [[nodiscard]] int LineWidth2() const noexcept { return FLineWidth2; }
  [[nodiscard]] int ThinLineWidth2() const noexcept { return FThinLineWidth2; }
  [[nodiscard]] float LineScale() const noexcept { return FLineScale; }
  [[nodiscard]] float HalfLineScale() const noexcept { return FHalfLineScale; }
  [[nodiscard]] int WholeScale() const noexcept { return FWholeScale; }

 private:
  int FPPI = 96;
  float FScale = 1, FInvScale = 1;
  int FTruePPI = 96;
  float FTrueScale = 1;
  int FLineWidth = 1, FThinLineWidth = 1, FLineWidth2 = 1, FThinLineWidth2 = 1;
  float FLineScale = 1, FHalfLineScale = 1;
  int FWholeScale = 1;
};

// What the platform tells about the screen.
class IDisplayInfo {
 public:
  virtual ~IDisplayInfo() = default;
  virtual int ScreenPPI() = 0;      // the screen's pixels per inch
  virtual int DesktopHeight() = 0;  // of the whole virtual desktop, pixels
  // Raw and effective densities (x, y) of the first monitor; false when not available.
  virtual bool FirstMonitorDensity(int& rawX, int& rawY, int& effX, int& effY) = 0;
  // False only when the system says the process is not aware of pixel densities.
  virtual bool DpiAwareOrUnknown() = 0;
  virtual int DetectedInputDevice() = 0;  // 0 mouse, 1 pen or tablet, 2 touch
};

// Integer settings under "Software\Ovrintek\Shared\General"; nothing when absent or unreadable.
class ISettingsSource {
 public:
  virtual ~ISettingsSource() = default;
  virtual std::optional<int> ReadInteger(const char* name) = 0;
};

// Other units recompute what they derive from the settings when these run.
struct TDispMetricsHooks {
  void (*InputDeviceTypeApplied)(int type, bool atStartUp) = nullptr;  // cursors, popup look
  void (*AnimationLevelApplied)(int level) = nullptr;
  void (*SmoothingApplied)(int value) = nullptr;  // the clock's per-frame factor
  void (*MenuTransparencyApplied)(int value) = nullptr;
  void (*ScaleChanged)() = nullptr;  // the bitmap layer
  void (*FontsStartUp)() = nullptr;  // the font layer, once metrics are known
};

// The animation level and the smoothing setting before the display settings exist.
inline constexpr int kDefaultAnimationLevel = 2;
inline constexpr int kDefaultSmoothing = 128;

// The process-wide metrics and settings.
struct TDisplaySettings {
  TDispMetrics DefaultMetrics, MainMetrics, PopupMetrics, ToolbarMetrics, RoundedMetrics;
  std::map<int, TDispMetrics*> Dictionary;  // created and freed, never filled by this system
  int MonitorRawPPI = 0, MonitorEffectivePPI = 0;
  int DragThreshold = 2;
  int InputDeviceType = 0;
  int AnimationLevel = kDefaultAnimationLevel;
  int Smoothing = kDefaultSmoothing;
  int MenuTransparency = 1;
  int CursorsPPI = 0;  // "Cursors PPI", for the cursor set
  int PPIFlags = 1;
  std::string ScalingNotice;
  TDispMetricsHooks Hooks;
};

// The one instance; created by DispMetricsStartUp, freed by DispMetricsShutDown.
[[nodiscard]] TDisplaySettings* DisplaySettings() noexcept;
// The instance's animation level and smoothing setting, or their defaults without one.
[[nodiscard]] int CurrentAnimationLevel() noexcept;
[[nodiscard]] int CurrentSmoothing() noexcept;

void ApplySettings(int main, int popups, int toolbars, int rounded, int truePPI, IDisplayInfo& display);
void ApplyInputDeviceType(int type, bool atStartUp = false);
void ApplyAnimationLevel(int level);
void ApplySmoothing(int value);
void ApplyMenuTransparency(int value);

// Start-up of the unit (once): metrics at 96, monitor densities, the screen's density
// when the process is aware of it, then the settings.
void DispMetricsStartUp(IDisplayInfo& display, ISettingsSource& settings,
                        const TDispMetricsHooks& hooks = {});
void DispMetricsShutDown();

#if defined(_WIN32)
// The start-up with the real screen and the current user's registry (Windows only).
void DispMetricsStartUpFromSystem(const TDispMetricsHooks& hooks = {});
[[nodiscard]] int DesktopHeightFromSystem();
#endif

inline constexpr const char* kScalingClippedNotice =
    "The GUI scaling factor has been clipped for safety on this desktop.";

}  // namespace vb
