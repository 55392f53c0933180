/*
 * Finds the host, engine and shared-libraries folders, keeps them in one process-wide record, and
 * turns a library name into a path by trying those folders in turn. What it reads from the system
 * goes through the installed IPathSystem, so replacing that also empties the record. The locator
 * given to the library loader fills the record before it searches; ResolveLibraryPath does not, so
 * without an earlier InitPaths it returns the bare candidate.
 */
#include "plugin/SharedPaths.h"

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

// Not owned: an installed system must outlive its use here.
IPathSystem* gSystem = nullptr;
IPathSystem& System() { return gSystem ? *gSystem : PlatformPathSystem(); }

// Current user first, then local machine; the first value found wins.
bool ReadPathValue(const char* value, bool lmView32, std::string& out) {
  return System().ReadString(false, kPathsKey, value, false, out) ||
         System().ReadString(true, kPathsKey, value, lmView32, out);
}

}  // namespace

void SetPathSystem(IPathSystem* system) {
  gSystem = system;
  ClearPaths();
}

void ClearPaths() { Folders() = TFolders(); }

void InitPaths() {
  TFolders& f = Folders();
  // A filled shared folder marks the work as done. When neither registry value is found it stays
  // empty, and each call asks the system again.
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

namespace {

// The first folder's path to candidate that exists, else the candidate itself.
std::string LocateCandidate(const std::string& candidate) {
  const TFolders& f = Folders();
  // An empty folder is skipped, since the bare candidate would otherwise be tested against the
  // current directory.
  for (const std::string* folder : {&f.shared, &f.engine, &f.host}) {
    if (folder->empty()) continue;
    std::string path = *folder + candidate;
    if (System().FileExists(path)) return path;
  }
  return candidate;
}

// The folders are looked up on first use, not when the rules are installed.
class TSharedPathsLocator final : public ILibraryLocator {
 public:
  std::string Locate(const std::string& candidate) override {
    InitPaths();
    return LocateCandidate(candidate);
  }
  std::string LibrariesFolder() override {
    InitPaths();
    return SharedLibrariesFolder();
  }
};

}  // namespace

std::string ResolveLibraryPath(const std::string& name, bool platformSuffix, const std::string& sub) {
  return LocateCandidate(SharedLibraryCandidate(name, platformSuffix, sub));
}

void InstallLibraryLocator() noexcept {
  // Static, because the loader is handed only the address, which must stay valid after this
  // returns.
  static TSharedPathsLocator locator;
  SetLibraryLocator(&locator);
}

}  // namespace vb
