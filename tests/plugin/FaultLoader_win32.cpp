// Under Windows the fault build of the plug-in is a DLL of its own, copied beside the test;
// its allocator is its own, as a real host's is.
#include <windows.h>

#include "tests/plugin/FaultLoader.h"
#include "tests/plugin/TestHost.h"

namespace vbtest {
namespace {
HMODULE Module() {
  static HMODULE module = LoadLibraryW(L"VelkanBalanceFaults_x64.dll");
  return module;
}
}  // namespace

TCreatePlugInstance PlugCreateFunction() {
  if (!Module()) return nullptr;
  return reinterpret_cast<TCreatePlugInstance>(
      reinterpret_cast<void*>(GetProcAddress(Module(), kCreatePlugInstanceName)));
}
std::string PlugModuleName() { return "VelkanBalanceFaults_x64.dll"; }
void InjectFault(const char* operation, vb::TFault fault) {
  using TInject = void (*)(const char*, int32_t);
  auto inject = reinterpret_cast<TInject>(reinterpret_cast<void*>(GetProcAddress(Module(), "VbInjectFault")));
  if (inject) inject(operation, static_cast<int32_t>(fault));
}
bool HostSharesTheAllocator() { return false; }
}  // namespace vbtest
