/*
 * Turns a library name into a candidate file name by text rules alone, then lets the installed
 * locator, if there is one, map it to a real file. The locator is a borrowed pointer, not owned
 * here.
 */
#include "util/SharedLibrary.h"

#include <cctype>

#include "util/SysUtils.h"

namespace vb {
namespace {

ILibraryLocator* GLocator = nullptr;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Position of the extension's dot in the file-name part, or npos.
size_t ExtensionDot(const std::string& s) {
  // Searches backwards and stops at a separator or drive colon, so the dot in "lib.v2\core" is not
  // taken for an extension.
  for (size_t i = s.size(); i-- > 0;) {
    if (s[i] == '.') return i;
    if (IsSeparator(s[i]) || s[i] == ':') break;
  }
  return std::string::npos;
}

}  // namespace

std::string SharedLibraryCandidate(const std::string& nameIn, bool platformSuffix, const std::string& sub) {
  std::string name = nameIn;
  if (ExtensionDot(name) == std::string::npos) name += ".dll";
  if (platformSuffix) {
    // The extension was added above, so a dot exists to cut at: "bin\Core.dll" becomes
    // "bin\Core_x64.dll", then loses its folder.
    if (!EndsWith(Lower(nameIn), "_x64.dll")) name = name.substr(0, ExtensionDot(name)) + "_x64.dll";
    name = ExtractFileName(name);
  }
  return IncludeTrailingBackslash(sub) + name;
}

void SetLibraryLocator(ILibraryLocator* locator) noexcept { GLocator = locator; }

std::string LocateSharedLibrary(const std::string& name, bool platformSuffix, const std::string& sub) {
  const std::string candidate = SharedLibraryCandidate(name, platformSuffix, sub);
  return GLocator ? GLocator->Locate(candidate) : candidate;
}

std::string LocatedLibrariesFolder() { return GLocator ? GLocator->LibrariesFolder() : std::string(); }

}  // namespace vb
