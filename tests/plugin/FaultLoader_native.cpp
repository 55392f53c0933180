// Natively the fault build of the plug-in is linked into the test.
#include "plugin/PlugEntry.h"
#include "tests/plugin/FaultLoader.h"
#include "tests/plugin/TestHost.h"

extern "C" void VbInjectFault(const char* operation, int32_t fault);

namespace vbtest {
TCreatePlugInstance PlugCreateFunction() { return &CreatePlugInstance; }
std::string PlugModuleName() { return "plugin_fault_tests"; }
void InjectFault(const char* operation, vb::TFault fault) {
  VbInjectFault(operation, static_cast<int32_t>(fault));
}
bool HostSharesTheAllocator() { return true; }
}  // namespace vbtest
