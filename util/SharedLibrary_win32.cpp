// The shared-library loader's system side on Windows.

#include <windows.h>

#include "util/OsHelpers_win32.h"
#include "util/SharedLibrary.h"
#include "util/SysUtils.h"

namespace vb {

void* LoadSharedLibrary(const std::string& name, bool platformSuffix, const std::string& sub) {
  const std::string path = LocateSharedLibrary(name, platformSuffix, sub);
  std::string folder = ExtractFilePath(path);
  if (folder.empty()) folder = LocatedLibrariesFolder();
  // The library's own dependencies are looked for beside it; the setting
  // stays in force afterwards.
  if (!folder.empty()) SetDllDirectoryW(Utf8ToWide(folder).c_str());
  const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE m = LoadLibraryW(Utf8ToWide(path).c_str());
  SetErrorMode(old);
  return reinterpret_cast<void*>(m);
}

}  // namespace vb
