#pragma once
// Font folders made for a test: a system font folder ("sys") and the maker's shared
// folder ("shared") in a temporary folder of the test's own, filled with the stand-ins the
// test names, and the font unit's configuration on them (the built-in font cache, '/'
// between names). The stand-ins are the packaged free fonts that share the metrics or the
// role of the faces the product names.

#include <filesystem>
#include <string>

#include "graphics/QuickFont.h"
#include "tests/support/TempFolder.h"

namespace vb::test {

// Arial's metric twin.
inline constexpr const char* kLiberationSans =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// The same face from the older package, which the menu goldens were drawn with.
inline constexpr const char* kLiberationSansV1 =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
inline constexpr const char* kOpenSansRegular = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";
inline constexpr const char* kOpenSansCondLight =
    "/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf";

// Copies the font file `from` into dir (made when missing) as `name`.
inline void InstallFont(const char* from, const std::filesystem::path& dir, const char* name) {
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(from, dir / name);
}

class TFontFolders {
 public:
  // The folders themselves are made by the first font installed into each.
  explicit TFontFolders(const std::string& prefix) : FFolder(prefix) {}

  [[nodiscard]] std::filesystem::path Sys() const { return FFolder.Path() / "sys"; }
  [[nodiscard]] std::filesystem::path Shared() const { return FFolder.Path() / "shared"; }
  // Where the framework looks for its own fonts in the shared folder.
  [[nodiscard]] std::filesystem::path Artwork() const { return Shared() / "Artwork" / "Fonts"; }

  // The font unit's configuration on these folders; a test may change it before starting.
  [[nodiscard]] TFontUnitConfig Config() const {
    TFontUnitConfig c;
    c.SystemFontFolder = Sys().string() + "/";
    c.SharedLibFolder = Shared().string() + "/";
    c.Library = BuiltInFontCache();
    c.Separator = '/';
    return c;
  }
  // The font unit on these folders (FontUnitShutDown ends it).
  void StartUp() const { FontUnitStartUp(Config()); }

 private:
  TTempFolder FFolder;
};

}  // namespace vb::test
