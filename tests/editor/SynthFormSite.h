#pragma once
// What the editor form's tests stand on: the fonts as installed (Liberation Sans as
// "Arial.ttf", its metric twin, in the system font folder; Open Sans Condensed Light in the
// framework's font folder) and a screen of a chosen density without settings.

#include <filesystem>
#include <memory>
#include <optional>

#include "forms/QuickDispMetrics.h"
#include "graphics/QuickFont.h"
#include "tests/support/TempFolder.h"

namespace vb::test {

class TInstalledFonts {
 public:
  explicit TInstalledFonts(const char* name) : FFolder(name) {
    namespace fs = std::filesystem;
    const fs::path artwork = FFolder.Path() / "shared" / "Artwork" / "Fonts";
    fs::create_directories(FFolder.Path() / "sys");
    fs::create_directories(artwork);
    fs::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                  FFolder.Path() / "sys" / "Arial.ttf");
    fs::copy_file("/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf",
                  artwork / "OpenSans-CondLight.ttf");
  }
  // The font unit on these folders (FontUnitShutDown ends it).
  void StartUp() const {
    TFontUnitConfig c;
    c.SystemFontFolder = (FFolder.Path() / "sys").string() + "/";
    c.SharedLibFolder = (FFolder.Path() / "shared").string() + "/";
    c.Library = BuiltInFontCache();
    c.Separator = '/';
    FontUnitStartUp(c);
  }

 private:
  TTempFolder FFolder;
};

struct TScreenAt : IDisplayInfo {
  explicit TScreenAt(int ppi) : PPI(ppi) {}
  int ScreenPPI() override { return PPI; }
  int DesktopHeight() override { return 2160; }
  bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
  bool DpiAwareOrUnknown() override { return true; }
  int DetectedInputDevice() override { return 0; }
  int PPI;
};

// The display metrics of a screen at ppi, without settings (DispMetricsShutDown ends them).
inline void DispMetricsStartUpAt(int ppi) {
  struct TNoSettings : ISettingsSource {
    std::optional<int> ReadInteger(const char*) override { return std::nullopt; }
  } settings;
  TScreenAt screen(ppi);
  DispMetricsStartUp(screen, settings);
}

}  // namespace vb::test
