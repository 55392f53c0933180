#pragma once
// What the editor form's tests stand on: the fonts as installed (Liberation Sans as
// "Arial.ttf", its metric twin, in the system font folder; Open Sans Condensed Light in the
// framework's font folder) and a screen of a chosen density without settings
// (DispMetricsStartUpAt, tests/support/TestScreen.h).

#include "tests/controls/MenuFonts.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestScreen.h"

namespace vb::test {

class TInstalledFonts {
 public:
  // withMenuFonts: the popup menus' stand-ins too (CopyMenuFontStandIns).
  explicit TInstalledFonts(const char* name, bool withMenuFonts = false) : FFolders(name) {
    InstallFont(kLiberationSans, FFolders.Sys(), "Arial.ttf");
    InstallFont(kOpenSansCondLight, FFolders.Artwork(), "OpenSans-CondLight.ttf");
    if (withMenuFonts) {
      CopyMenuFontStandIns(FFolders.Sys());
      CopyMenuFontStandIns(FFolders.Artwork());
    }
  }
  // The font unit on these folders (FontUnitShutDown ends it).
  void StartUp() const { FFolders.StartUp(); }

 private:
  TFontFolders FFolders;
};

}  // namespace vb::test
