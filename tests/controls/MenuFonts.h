#pragma once
// Font folders for menu tests: the user-interface face is Liberation Sans standing in for
// Open Sans, the glyph font the one the build makes (tools/glyphfont; VB_GLYPH_FONT comes
// with vb_glyph_font). The font unit is started on them for the test's life.
#include <filesystem>
#include <memory>

#include "graphics/QuickFont.h"
#include "tests/support/TempFolder.h"

namespace vb::test {

// Puts the menu's fonts into a font folder.
inline void CopyMenuFontStandIns(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  fs::copy_file("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                dir / "OpenSans-Regular.ttf");
  fs::copy_file(VB_GLYPH_FONT, dir / "OTGlyphsEx.otfont");
}

class TMenuFonts {
 public:
  TMenuFonts() : FFolder("vb_menu_fonts") {
    for (const char* sub : {"sys", "shared"}) CopyMenuFontStandIns(FFolder.Path() / sub);
    TFontUnitConfig c;
    c.SystemFontFolder = (FFolder.Path() / "sys").string() + "/";
    c.SharedLibFolder = (FFolder.Path() / "shared").string() + "/";
    c.Library = BuiltInFontCache();
    c.Separator = '/';
    FontUnitStartUp(c);
  }
  ~TMenuFonts() { FontUnitShutDown(); }
  TMenuFonts(const TMenuFonts&) = delete;
  TMenuFonts& operator=(const TMenuFonts&) = delete;

 private:
  TTempFolder FFolder;
};

}  // namespace vb::test
