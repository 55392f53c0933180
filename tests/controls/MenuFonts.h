#pragma once
// Font folders for menu tests, with the menu's stand-in fonts (CopyMenuFontStandIns) in
// both. The font unit is started on them for the test's life.

#include "tests/support/TestFonts.h"

namespace vb::test {

class TMenuFonts {
 public:
  TMenuFonts() : FFolders("vb_menu_fonts") {
    CopyMenuFontStandIns(FFolders.Sys());
    CopyMenuFontStandIns(FFolders.Shared());
    FFolders.StartUp();
  }
  ~TMenuFonts() { FontUnitShutDown(); }
  TMenuFonts(const TMenuFonts&) = delete;
  TMenuFonts& operator=(const TMenuFonts&) = delete;

 private:
  TFontFolders FFolders;
};

}  // namespace vb::test
