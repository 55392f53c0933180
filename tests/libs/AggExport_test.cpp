// "AggCreateInstance" as an export of the primitives library, looked up at start-up, and
// the built-in renderer when the library or the export is missing.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/vector/AggLoader.h"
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

const TPrimitivesLibrary kLib = {
#if defined(_WIN32)
    [] { return static_cast<void*>(LoadLibraryA(VB_AGG_LIBRARY)); },
    [](void* m, const char* n) {
      return reinterpret_cast<TPrimitiveProc>(GetProcAddress(static_cast<HMODULE>(m), n));
    },
    nullptr, [](void* m) { FreeLibrary(static_cast<HMODULE>(m)); }
#else
    [] { return dlopen(VB_AGG_LIBRARY, RTLD_NOW | RTLD_LOCAL); },
    [](void* m, const char* n) { return reinterpret_cast<TPrimitiveProc>(dlsym(m, n)); }, nullptr,
    [](void* m) { dlclose(m); }
#endif
};

TEST(AggExport, LibraryEntryDrawsLikeTheBuiltIn) {
  void* module = kLib.Open();
  ASSERT_NE(module, nullptr) << VB_AGG_LIBRARY;
  ASSERT_TRUE(LookUpAggCreateInstance(kLib, module));
  const std::vector<uint32_t> viaLibrary = Draw(AggCreateInstance());
  ForgetAggCreateInstance();
  kLib.Close(module);
  EXPECT_EQ(viaLibrary, Draw(AggCreateBuiltin()));
  // No library, or a library without the export: the built-in renderer.
  EXPECT_FALSE(LookUpAggCreateInstance(kLib, nullptr));
  EXPECT_EQ(Draw(AggCreateInstance()), Draw(AggCreateBuiltin()));
  TPrimitivesLibrary bare = kLib;
  bare.Find = [](void*, const char*) -> TPrimitiveProc { return nullptr; };
  int dummy = 0;
  EXPECT_FALSE(LookUpAggCreateInstance(bare, &dummy));
  EXPECT_EQ(Draw(AggCreateInstance()), Draw(AggCreateBuiltin()));
}

}  // namespace
}  // namespace vb::vec
