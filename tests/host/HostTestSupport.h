#pragma once
// Where the Windows host tests find their test plug-ins and sox-made files.
#include <string>

namespace vb::test {

// A test plug-in built beside the tests: "gain_plug", "gain_plug_clicks", ...
[[nodiscard]] std::string PlugPath(const std::string& name);
// A file made by make_sox_files.sh before the tests run.
[[nodiscard]] std::string SoxFile(const std::string& name);
// A fresh scratch folder for one test.
[[nodiscard]] std::string ScratchDir(const std::string& name);
// The plug-in of the product, when it has been built into this tree ("" otherwise).
[[nodiscard]] std::string ProductPlugPath();

}  // namespace vb::test
