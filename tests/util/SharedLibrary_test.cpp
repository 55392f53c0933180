// The loader's name rules and its use of the installed locator.

#include "util/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vb {
namespace {

TEST(SharedLibrary, CandidateNames) {
  struct Case {
    const char* name;
    bool suffix;
    const char* sub;
    const char* want;
  };
  const Case cases[] = {
      {"dsp_primv2.dll", true, "", "dsp_primv2_x64.dll"},
      {"OTTools", true, "", "OTTools_x64.dll"},                     // ".dll" added, then the suffix
      {"GlyphCache_X64.DLL", true, "", "GlyphCache_X64.DLL"},       // already suffixed in another case
      {"Z:\\elsewhere\\a.dll", true, "", "a_x64.dll"},              // with the suffix only the file name
      {"Z:\\elsewhere\\a.dll", false, "", "Z:\\elsewhere\\a.dll"},  // without it the path is kept
      {"plain", false, "sub", "sub\\plain.dll"},                    // sub gets its backslash
      {"lib.v2", false, "sub/", "sub/lib.v2"},                      // an extension is kept
      {"dir.d\\noext", false, "", "dir.d\\noext.dll"},              // a dot in a folder is no extension
  };
  for (const Case& c : cases) EXPECT_EQ(SharedLibraryCandidate(c.name, c.suffix, c.sub), c.want) << c.name;
}

class TRecordingLocator final : public ILibraryLocator {
 public:
  std::vector<std::string> asked;
  std::string Locate(const std::string& candidate) override {
    asked.push_back(candidate);
    return "L:\\libs\\" + candidate;
  }
  std::string LibrariesFolder() override { return "L:\\libs\\"; }
};

TEST(SharedLibrary, NamesGoThroughTheInstalledLocatorElseStayCandidates) {
  EXPECT_EQ(LocateSharedLibrary("GlyphCache.dll", true, ""), "GlyphCache_x64.dll");
  EXPECT_EQ(LocatedLibrariesFolder(), "");
  TRecordingLocator locator;
  SetLibraryLocator(&locator);
  EXPECT_EQ(LocateSharedLibrary("GlyphCache.dll", true, ""), "L:\\libs\\GlyphCache_x64.dll");
  EXPECT_EQ(LocatedLibrariesFolder(), "L:\\libs\\");
  SetLibraryLocator(nullptr);
  EXPECT_EQ(locator.asked, std::vector<std::string>{"GlyphCache_x64.dll"});
  EXPECT_EQ(LocateSharedLibrary("OTTools", true, ""), "OTTools_x64.dll");
}

}  // namespace
}  // namespace vb
