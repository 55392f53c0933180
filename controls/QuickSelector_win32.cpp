// The high-visibility setting from the current user's shared settings.
#include "controls/QuickSelector.h"
#include "forms/QuickDispMetrics.h"
#include "toolkit/win32/Registry.h"

namespace vb {

namespace {

class TGeneralSettings final : public ISettingsSource {
 public:
  std::optional<int> ReadInteger(const char* name) override {
    constexpr int32_t kAbsent = INT32_MIN;
    const int32_t v = FIni.ReadInteger("", name, kAbsent);
    if (v == kAbsent) return std::nullopt;
    return v;
  }

 private:
  TQuickRegIniFile FIni{"Software\\Ovrintek\\Shared\\General"};
};

}  // namespace

void ReadHighVisibilityFromSystem() {
  TGeneralSettings settings;
  ReadHighVisibilitySetting(settings);
}

}  // namespace vb
