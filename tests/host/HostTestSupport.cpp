/*
 * Runs plughost's command line inside the test process and turns build-time folders into Windows
 * paths for it. RunHost puts in a platform without a screen when the caller passes none, and hands
 * back the exit code with the captured output.
 */
#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vb::test {
namespace {
// Build paths are Unix paths here; Wine reaches them through drive Z:.
std::string Native(std::string p) {
  // The drive goes in front before the slashes are turned, while the leading one can still be
  // recognised: /a/b becomes Z:\a\b.
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  for (auto& c : p)
    if (c == '/') c = '\\';
  return p;
}
class TNoScreen final : public TPlugHostPlatform {
 public:
  bool StderrIsTerminal() override { return false; }
  void ShowEditor(THost&, TPlugInstance&, const TShowOptions&, bool& shown) override { shown = false; }
  bool SnapshotEditor(THost&, TPlugInstance&, const TSnapshotOptions&, std::vector<uint8_t>&, int&,
                      int&) override {
    return false;
  }
  std::unique_ptr<TSettingOverride> OverrideSharedSetting(const std::string&, int32_t) override {
    return std::make_unique<TSettingOverride>();
  }
  std::vector<uint8_t> EncodePng(const std::vector<uint8_t>&, int, int) override { return {}; }
};
}  // namespace

TRun RunHost(const std::vector<std::string>& args, TPlugHostPlatform* platform) {
  TNoScreen none;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = RunPlugHost(args, platform ? *platform : none);
  // Reading the captured text also ends the capture, so it comes after the run.
  TRun r{code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return r;
}

std::string PlugPath(const std::string& name) {
  return Native(std::string(VB_TEST_PLUGS) + "/" + name + ".dll");
}
std::string SoxFile(const std::string& name) { return Native(std::string(VB_TEST_SOX) + "/" + name); }

std::string ScratchDir(const std::string& name) {
  const std::string dir = Native(std::string(VB_TEST_SOX) + "/../scratch/" + name);
  // Clearing first keeps files of an earlier run out of tests that count directory entries; a
  // second call with the same name wipes the folder again.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ProductPlugPath() {
#ifdef VB_PRODUCT_PLUG
  return Native(VB_PRODUCT_PLUG);
#else
  return "";
#endif
}

}  // namespace vb::test
