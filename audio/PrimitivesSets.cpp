// The built-in primitive sets and the choice among them.

#include "audio/PrimitivesImpl.h"
#include "audio/PrimitivesRef.h"
#include "util/CpuCaps.h"

namespace vb {
namespace {

// This array and kReference expand the same VB_PRIMITIVES list, so names and reference pointers
// keep one order.
constexpr const char* kNames[] = {
#define VB_PRIM_NAME(name, params) #name,
    VB_PRIMITIVES(VB_PRIM_NAME)
#undef VB_PRIM_NAME
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kPrimitiveCount);

constexpr TPrimitiveTable kReference = {
#define VB_PRIM_REF(name, params) &prim::ref::name,
    VB_PRIMITIVES(VB_PRIM_REF)
#undef VB_PRIM_REF
};

}  // namespace

const char* PrimitiveName(int i) noexcept { return i >= 0 && i < kPrimitiveCount ? kNames[i] : nullptr; }

const TPrimitiveTable& ReferencePrimitives() noexcept { return kReference; }

const TPrimitiveTable& BuiltinPrimitives() noexcept {
  // The lambda runs once, on the first call, and later calls reuse its pointer. AVX2 is tried
  // before SSE2. A null from either getter falls through to the next choice, so best always points
  // to a table.
  static const TPrimitiveTable* best = [] {
    const TCpuInfo& cpu = CpuInfo();
    if (cpu.Avx2)
      if (const TPrimitiveTable* t = prim::Avx2Primitives()) return t;
    if (cpu.Flags & cfSSE2)
      if (const TPrimitiveTable* t = prim::Sse2Primitives()) return t;
    return &kReference;
  }();
  return *best;
}

}  // namespace vb
