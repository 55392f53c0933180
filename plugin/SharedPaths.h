#pragma once
// Where the shared folders are and which file a shared library name stands
// for. The loading itself is util/SharedLibrary's; InstallLibraryLocator hands
// it these rules.
//
// The folder state is process-wide and computed once (InitPaths, at library
// load, again on demand while the shared-libraries folder is still empty);
// each folder is either empty or ends in a backslash:
// - host folder: the folder of the running host executable;
// - engine folder: the folder part of "Ulvar Studio engine";
// - shared-libraries folder: "Shared DLLs", else the engine folder.
// Registry values come from "Software\Ovrintek\Shared\Paths", current user
// first, then local machine ("Shared DLLs" there from the 32-bit view).
//
// Threads: user-interface thread (library load, instance creation).

#include <string>

#include "util/SharedLibrary.h"
#include "util/SysUtils.h"

namespace vb {

// What the path rules need from the system; replaceable for tests.
class IPathSystem {
 public:
  virtual ~IPathSystem() = default;
  // Full file name of the host process's executable; false when unknown.
  virtual bool HostExecutable(std::string& path) = 0;
  // A string value under key; localMachine selects the hive, view32 the
  // registry's 32-bit view. False when the key or the value is missing.
  virtual bool ReadString(bool localMachine, const std::string& key, const std::string& value, bool view32,
                          std::string& out) = 0;
  virtual bool FileExists(const std::string& path) = 0;
};

// The system's own (Windows: process, registry, file system; natively: none
// of them present). Replaced by SetPathSystem(nullptr).
IPathSystem& PlatformPathSystem();
// Installs a replacement (null: back to the platform's) and clears the folder state.
void SetPathSystem(IPathSystem* system);

void InitPaths();
// Forgets the folder state (library unload).
void ClearPaths();
[[nodiscard]] const std::string& HostFolder();
[[nodiscard]] const std::string& EngineFolder();
[[nodiscard]] const std::string& SharedLibrariesFolder();

// "Shared DLLs" read afresh, with a trailing backslash; empty when missing
// (no fall-back to the engine folder).
[[nodiscard]] std::string SharedDllFolder();

// The file a shared library name stands for: the first of the shared-libraries,
// engine and host folders holding its candidate (SharedLibraryCandidate: sub +
// name after the name rules) wins, else the candidate itself.
[[nodiscard]] std::string ResolveLibraryPath(const std::string& name, bool platformSuffix,
                                             const std::string& sub);

// Makes these rules the shared-library loader's (LoadSharedLibrary): it then
// runs InitPaths and ResolveLibraryPath before it loads.
void InstallLibraryLocator() noexcept;

}  // namespace vb
