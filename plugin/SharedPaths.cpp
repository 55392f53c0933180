#include "plugin/SharedPaths.h"

#include <cctype>

namespace vb {
namespace {

const char kPathsKey[] = "Software\\Ovrintek\\Shared\\Paths";

struct TFolders {
  std::string host, engine, shared;
};

TFolders& Folders() {
  static TFolders f;
  return f;
}

IPathSystem* gSystem = nullptr;
IPathSystem& System() { return gSystem ? *gSystem : PlatformPathSystem(); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Current user first, then local machine; the first value found wins.
bool ReadPathValue(const char* value, bool lmView32, std::string& out) {
  return System().ReadString(false, kPathsKey, value, false, out) ||
         System().ReadString(true, kPathsKey, value, lmView32, out);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Position of the extension's dot in the file-name part, or npos.
size_t ExtensionDot(const std::string& s) {
  for (size_t i = s.size(); i-- > 0;) {
    if (s[i] == '.') return i;
    if (IsSeparator(s[i]) || s[i] == ':') break;
  }
  return std::string::npos;
}

}  // namespace

void SetPathSystem(IPathSystem* system) {
  gSystem = system;
  ClearPaths();
}

void ClearPaths() { Folders() = TFolders(); }

void InitPaths() {
  TFolders& f = Folders();
  if (!f.shared.empty()) return;
  std::string exe;
  f.host = System().HostExecutable(exe) ? ExtractFilePath(exe) : std::string();
  std::string engine;
  f.engine = ReadPathValue("Ulvar Studio engine", false, engine) ? ExtractFilePath(engine) : std::string();
  std::string shared;
  if (ReadPathValue("Shared DLLs", true, shared)) f.shared = IncludeTrailingBackslash(shared);
  if (f.shared.empty()) f.shared = f.engine;
}

const std::string& HostFolder() { return Folders().host; }
const std::string& EngineFolder() { return Folders().engine; }
const std::string& SharedLibrariesFolder() { return Folders().shared; }

std::string SharedDllFolder() {
  std::string s;
  return ReadPathValue("Shared DLLs", true, s) ? IncludeTrailingBackslash(s) : std::string();
}

std::string ResolveLibraryPath(const std::string& nameIn, bool platformSuffix, const std::string& subIn) {
  const std::string sub = IncludeTrailingBackslash(subIn);
  std::string name = nameIn;
  if (ExtensionDot(name) == std::string::npos) name += ".dll";
  if (platformSuffix) {
    if (!EndsWith(Lower(nameIn), "_x64.dll")) name = name.substr(0, ExtensionDot(name)) + "_x64.dll";
    name = ExtractFileName(name);
  }
  std::string candidate = sub + name;
  const TFolders& f = Folders();
  for (const std::string* folder : {&f.shared, &f.engine, &f.host}) {
    if (folder->empty()) continue;
    std::string path = *folder + candidate;
    if (System().FileExists(path)) return path;
  }
  return candidate;
}

}  // namespace vb
