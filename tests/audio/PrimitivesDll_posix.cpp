/*
 * Without a DLL, both look-ups answer null and no address matches.
 */
#include "tests/audio/PrimitivesVariants.h"

namespace vb {
const TPrimitiveTable* DllPrimitives() { return nullptr; }
void* DllPrimitivesModule() { return nullptr; }
bool AddressInModule(const void*, void*) { return false; }
}  // namespace vb
