// "AggCreateInstance" as a library export, and the choice between it and the built-in.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/vector/AggRenderer.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vb::vec {
namespace {

std::vector<uint32_t> Draw(TAggInstance* inst) {
  std::vector<uint32_t> px(32 * 32, 0);
  TAggRenderer r(inst);
  r.Attach(px.data(), 32, 32, 128);
  r.FillColour(0xFF20A0FF);
  r.LineColour(0xFF000000);
  r.LineWidth(1.5);
  r.Ellipse(16, 16, 10.3, 7.7);
  return px;
}

int gCalls = 0;
void* CountingCreate() {
  ++gCalls;
  return AggCreateBuiltin();
}

TEST(AggExport, LibraryExportDrawsLikeTheBuiltIn) {
#if defined(_WIN32)
  HMODULE h = LoadLibraryA(VB_AGG_PROBE);
  ASSERT_NE(h, nullptr);
  auto fn =
      reinterpret_cast<AggCreateInstanceFn>(reinterpret_cast<void*>(GetProcAddress(h, "AggCreateInstance")));
#else
  void* h = dlopen(VB_AGG_PROBE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr);
  auto fn = reinterpret_cast<AggCreateInstanceFn>(dlsym(h, "AggCreateInstance"));
#endif
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(Draw(static_cast<TAggInstance*>(fn())), Draw(AggCreateBuiltin()));
  // The entry looked up at start-up is used; without one the built-in is.
  SetAggCreateEntry(&CountingCreate);
  Draw(AggCreateInstance());
  EXPECT_EQ(gCalls, 1);
  SetAggCreateEntry(nullptr);
  EXPECT_EQ(Draw(AggCreateInstance()), Draw(AggCreateBuiltin()));
  EXPECT_EQ(gCalls, 1);
#if defined(_WIN32)
  FreeLibrary(h);
#else
  dlclose(h);
#endif
}

}  // namespace
}  // namespace vb::vec
