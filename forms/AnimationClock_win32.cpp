// The animation clock's Windows side: the clock from GlyphCache_x64.dll through the
// shared-library loader (the linked-in one when the library or its export is missing or
// gives nothing), and the display's refresh from the compositor and the display mode.
#include <windows.h>

#include "forms/AnimationClock.h"
#include "graphics/fonts/GlyphCacheApi.h"
#include "util/OsHelpers_win32.h"
#include "util/SharedLibrary.h"

namespace vb {

namespace {

class TGlyphCacheProvider final : public IAnimTimerProvider {
 public:
  font::TAnimTimerObject* Acquire(const TAnimCallback& requester) override {
    void* record = const_cast<TAnimCallback*>(&requester);
    if (!FLibrary) FLibrary = static_cast<HMODULE>(LoadSharedLibrary("GlyphCache.dll", true, ""));
    if (FLibrary) {
      auto acquire = reinterpret_cast<TAcquireSharedAnimTimer>(
          reinterpret_cast<void*>(GetProcAddress(FLibrary, "AcquireSharedAnimTimer")));
      if (void* t = acquire ? acquire(record, 0) : nullptr) return static_cast<font::TAnimTimerObject*>(t);
      Released();
    }
    return font::AcquireSharedAnimTimer(record, 0);
  }
  // The library goes only after its clock has been released.
  void Released() noexcept override {
    if (FLibrary) FreeLibrary(FLibrary);
    FLibrary = nullptr;
  }

 private:
  HMODULE FLibrary = nullptr;
};

}  // namespace

IAnimTimerProvider& SystemAnimTimerProvider() {
  static TGlyphCacheProvider provider;
  return provider;
}

TDisplayRefresh DisplayRefreshFromSystem() {
  TDisplayRefresh r;
  DWM_TIMING_INFO timing{};
  timing.cbSize = sizeof timing;
  if (CompositionEnabled() && SUCCEEDED(CompositionTimingInfo(nullptr, &timing))) {
    r.CompositorAnswered = true;
    r.RateNumerator = timing.rateRefresh.uiNumerator;
    r.RateDenominator = timing.rateRefresh.uiDenominator;
  }
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) r.ModeFrequency = mode.dmDisplayFrequency;
  return r;
}

}  // namespace vb
