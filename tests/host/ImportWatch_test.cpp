/*
 * Counts the imported functions a plug-in calls while it renders, and expects one malloc per block
 * from one test plug-in and no calls at all from the other.
 */
#include "host/ImportWatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/HostObject.h"
#include "host/PlugLibrary.h"
#include "tests/host/HostTestSupport.h"

namespace vb {
namespace {

std::vector<TImportCount> CallsDuringRender(const std::string& plug) {
  auto lib = TPlugLibrary::Load(test::PlugPath(plug));
  THost host;
  auto p = lib->Create(host);
  TImportWatch watch(lib->Module());
  EXPECT_GT(watch.Watched(), 5u);
  std::vector<TStereoFrame> buf(256, TStereoFrame{0.5f, 0.5f});
  // Two blocks are rendered after this reset, so one allocation per block shows as Calls == 2.
  watch.Reset();
  p->Render(buf.data(), buf.data(), 256);
  p->Render(buf.data(), buf.data(), 256);
  auto calls = watch.Called();
  // Calls outside rendering still reach their functions through the stubs.
  watch.Reset();
  (void)p->ParamName(0);
  // Done by hand because watch is declared after p and would otherwise be gone first.
  p.reset();  // frees through the watched import table
  return calls;
}

TEST(ImportWatch, SeesAllocationInRenderAndNothingInACleanPlugIn) {
  const auto bad = CallsDuringRender("gain_plug_allocates");
  ASSERT_FALSE(bad.empty());
  bool malloc = false;
  for (const auto& c : bad) malloc = malloc || (c.Name.find("!malloc") != std::string::npos && c.Calls == 2);
  EXPECT_TRUE(malloc) << bad[0].Name << " x" << bad[0].Calls;
  EXPECT_TRUE(CallsDuringRender("gain_plug").empty());
}

}  // namespace
}  // namespace vb
