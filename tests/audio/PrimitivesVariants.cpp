/*
 * Gathers the tables the tests run on, reference first, then those the processor and build offer.
 * The "table" variant is a static copy taken after the first LoadPrimitives, so later changes to
 * the live table do not reach it.
 */
#include "tests/audio/PrimitivesVariants.h"

#include "audio/PrimitivesImpl.h"
#include "audio/PrimitivesLoader.h"
#include "util/CpuCaps.h"

namespace vb {

std::vector<TPrimitiveVariant> PrimitiveVariants() {
  std::vector<TPrimitiveVariant> v;
  v.push_back({"reference", &ReferencePrimitives()});
  if (CpuInfo().Flags & cfSSE2)
    if (const TPrimitiveTable* t = prim::Sse2Primitives()) v.push_back({"sse2", t});
  if (CpuInfo().Avx2)
    if (const TPrimitiveTable* t = prim::Avx2Primitives()) v.push_back({"avx2", t});
  static TPrimitiveTable loaded = [] {
    LoadPrimitives();
    return CurrentPrimitives();
  }();
  v.push_back({"table", &loaded});
  if (const TPrimitiveTable* t = DllPrimitives()) v.push_back({"dll", t});
  return v;
}

}  // namespace vb
