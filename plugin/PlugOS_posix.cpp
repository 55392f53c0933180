// The native test build's stand-ins for the Windows services: no registry, the
// locale from the environment, messages on stderr, no windows.
#include <cstdio>
#include <cstdlib>

#include "plugin/PlugOS.h"

namespace vb::os {

std::optional<std::string> LanguageString(const char*) { return std::nullopt; }
std::optional<int32_t> LanguageInteger(const char*) { return std::nullopt; }

std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "en_US";
}

void ShowMessage(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

void ReleaseSystemFunctions() noexcept {}

bool WindowClientSize(intptr_t, int32_t&, int32_t&) { return false; }

}  // namespace vb::os
