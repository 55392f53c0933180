#pragma once
// Start-up look-up of "AggCreateInstance" in the loaded optimised-primitives library.

#include "audio/PrimitivesLoader.h"

namespace vb::vec {

// After the primitives library is loaded: its "AggCreateInstance" becomes the creation
// entry; without the library or the export the built-in renderer is used. Returns whether
// the library's entry is used.
bool LookUpAggCreateInstance(const TPrimitivesLibrary& lib, void* module);
// Before the library is unloaded (every renderer it made must be destroyed by then).
void ForgetAggCreateInstance();

}  // namespace vb::vec
