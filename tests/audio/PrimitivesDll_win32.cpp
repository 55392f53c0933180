/*
 * Loads the primitives DLL once per process and fills a static table from its exports. The table
 * is all or nothing: one missing export makes DllPrimitives answer null from then on.
 */
#include <windows.h>

#include "tests/audio/PrimitivesVariants.h"

namespace vb {

void* DllPrimitivesModule() {
  static HMODULE m = LoadLibraryW(L"dsp_primv2_x64.dll");
  return m;
}

const TPrimitiveTable* DllPrimitives() {
  static const TPrimitiveTable* table = []() -> const TPrimitiveTable* {
    const HMODULE m = static_cast<HMODULE>(DllPrimitivesModule());
    if (!m) return nullptr;
    static TPrimitiveTable t;
#define VB_DLL_GET(name, params) \
  t.name = reinterpret_cast<name##_t>(reinterpret_cast<void (*)()>(GetProcAddress(m, #name)));
    VB_PRIMITIVES(VB_DLL_GET)
#undef VB_DLL_GET
#define VB_DLL_CHECK(name, params) \
  if (!t.name) return nullptr;
    VB_PRIMITIVES(VB_DLL_CHECK)
#undef VB_DLL_CHECK
    return &t;
  }();
  return table;
}

// Pages of a mapped image share one AllocationBase, the image's load address, and an HMODULE is
// that same address.
bool AddressInModule(const void* code, void* module) {
  MEMORY_BASIC_INFORMATION mbi;
  if (!VirtualQuery(code, &mbi, sizeof mbi)) return false;
  return mbi.AllocationBase == module;
}

}  // namespace vb
