#pragma once
// Where the Windows host tests find their test plug-ins and sox-made files.
#include <string>
#include <vector>

#include "host/PlugHostCommands.h"

namespace vb::test {

// A test plug-in built beside the tests: "gain_plug", "gain_plug_clicks", ...
[[nodiscard]] std::string PlugPath(const std::string& name);
// A file made by make_sox_files.sh before the tests run.
[[nodiscard]] std::string SoxFile(const std::string& name);
// A fresh scratch folder for one test.
[[nodiscard]] std::string ScratchDir(const std::string& name);
// The plug-in of the product, when it has been built into this tree ("" otherwise).
[[nodiscard]] std::string ProductPlugPath();

// plughost's command line run in this process, its output captured.
struct TRun {
  int Code;
  std::string Out, Err;
};
// Without a platform the run has no screen: no terminal, no editor window, no PNG encoder.
TRun RunHost(const std::vector<std::string>& args, TPlugHostPlatform* platform = nullptr);

}  // namespace vb::test
