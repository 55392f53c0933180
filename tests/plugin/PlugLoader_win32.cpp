// Under Windows the tests load the real DLL, which the build copies beside them.
#include <windows.h>

#include "tests/plugin/TestHost.h"

namespace vbtest {
TCreatePlugInstance PlugCreateFunction() {
  static HMODULE module = LoadLibraryW(L"VelkanBalance_x64.dll");
  if (!module) return nullptr;
  return reinterpret_cast<TCreatePlugInstance>(
      reinterpret_cast<void*>(GetProcAddress(module, kCreatePlugInstanceName)));
}
std::string PlugModuleName() { return "VelkanBalance_x64.dll"; }
}  // namespace vbtest
