/*
 * Installs a loaded library's exported creation function as the renderer entry; a failed look-up
 * installs null, which also clears any earlier entry.
 */
#include "graphics/vector/AggLoader.h"

#include "graphics/vector/AggRenderer.h"

namespace vb::vec {

bool LookUpAggCreateInstance(const TPrimitivesLibrary& lib, void* module) {
  TAggCreateInstance fn = nullptr;
  if (module && lib.Find) fn = reinterpret_cast<TAggCreateInstance>(lib.Find(module, "AggCreateInstance"));
  SetAggCreateEntry(fn);
  return fn != nullptr;
}

void ForgetAggCreateInstance() { SetAggCreateEntry(nullptr); }

}  // namespace vb::vec
