#pragma once
// Font folders for menu tests: the user-interface face is Liberation Sans standing in for
// Open Sans, the glyph font the one the build makes (tools/glyphfont; VB_GLYPH_FONT comes
// with vb_glyph_font). The font unit is started on them for the test's life.
#include <filesystem>

#include "tests/support/TestFonts.h"

namespace vb::test {

// Puts the menu's fonts into a font folder.
inline void CopyMenuFontStandIns(const std::filesystem::path& dir) {
  InstallFont(kLiberationSansV1, dir, "OpenSans-Regular.ttf");
  InstallFont(VB_GLYPH_FONT, dir, "OTGlyphsEx.otfont");
}

class TMenuFonts {
 public:
  TMenuFonts() : FFolders("vb_menu_fonts") {
    CopyMenuFontStandIns(FFolders.Sys());
    CopyMenuFontStandIns(FFolders.Artwork());
    FFolders.StartUp();
  }
  ~TMenuFonts() { FontUnitShutDown(); }
  TMenuFonts(const TMenuFonts&) = delete;
  TMenuFonts& operator=(const TMenuFonts&) = delete;

 private:
  TFontFolders FFolders;
};

}  // namespace vb::test
