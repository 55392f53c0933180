// Natively the plug-in is linked into the test: the export is called directly.
#include "plugin/PlugEntry.h"
#include "tests/plugin/TestHost.h"

namespace vbtest {
TCreatePlugInstance PlugCreateFunction() { return &CreatePlugInstance; }
std::string PlugModuleName() { return "plugin_tests"; }
}  // namespace vbtest
