// The Windows side of the display metrics: the screen, the monitors and the shared
// settings in the current user's registry.
#include <windows.h>

#include "forms/InputDevices.h"
#include "forms/QuickDispMetrics.h"
#include "toolkit/win32/Registry.h"

namespace vb {

namespace {

class TWinDisplayInfo : public IDisplayInfo {
 public:
  int ScreenPPI() override {
    HDC dc = GetDC(nullptr);
    const int p = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return p > 0 ? p : 96;
  }
  int DesktopHeight() override { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }
  bool FirstMonitorDensity(int& rawX, int& rawY, int& effX, int& effY) override {
    // Loaded by name: older systems have no per-monitor densities.
    using Fn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (!shcore) return false;
    auto get = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    HMONITOR first = nullptr;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, LPRECT, LPARAM p) -> BOOL {
          *reinterpret_cast<HMONITOR*>(p) = m;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&first));
    bool ok = false;
    if (get && first) {
      UINT x = 0, y = 0;
      if (SUCCEEDED(get(first, 2 /* raw */, &x, &y))) {
        rawX = static_cast<int>(x), rawY = static_cast<int>(y);
        ok = true;
      }
      if (SUCCEEDED(get(first, 0 /* effective */, &x, &y)))
        effX = static_cast<int>(x), effY = static_cast<int>(y);
    }
    FreeLibrary(shcore);
    return ok;
  }
  bool DpiAwareOrUnknown() override {
    using Fn = BOOL(WINAPI*)();
    HMODULE user = GetModuleHandleW(L"user32.dll");
    auto aware =
        user ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user, "IsProcessDPIAware")))
             : nullptr;
    return !aware || aware();
  }
  int DetectedInputDevice() override { return DetectInputDevicesFromSystem().DeviceType(); }
};

// The shared settings through the toolkit's settings file: integers, or texts holding a
// number; anything else counts as missing.
class TRegistrySettings : public ISettingsSource {
 public:
  TRegistrySettings() : ini_("Software\\Ovrintek\\Shared\\General") {}
  std::optional<int> ReadInteger(const char* name) override {
    if (!ini_.IsOpen()) return std::nullopt;
    // Two different defaults tell a stored value from a missing one.
    const int32_t a = ini_.ReadInteger("", name, 0);
    if (a != 0) return a;
    if (ini_.ReadInteger("", name, 1) == 1) return std::nullopt;
    return 0;
  }

 private:
  TQuickRegIniFile ini_;
};

}  // namespace

void DispMetricsStartUpFromSystem(const TDispMetricsHooks& hooks) {
  TWinDisplayInfo display;
  TRegistrySettings settings;
  DispMetricsStartUp(display, settings, hooks);
}

int DesktopHeightFromSystem() { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }

}  // namespace vb
