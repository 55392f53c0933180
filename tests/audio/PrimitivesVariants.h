#pragma once
// The implementations of the primitive table that the tests run on.

#include <ostream>
#include <string>
#include <vector>

#include "audio/Primitives.h"

namespace vb {

struct TPrimitiveVariant {
  std::string name;
  const TPrimitiveTable* table;
};

inline void PrintTo(const TPrimitiveVariant& v, std::ostream* os) { *os << v.name; }

// reference, each vector variant this processor runs, the table as
// LoadPrimitives left it, and (Windows) dsp_primv2_x64.dll loaded directly.
std::vector<TPrimitiveVariant> PrimitiveVariants();

// dsp_primv2_x64.dll beside the test, by its exports; null natively or when
// the library or any entry is missing.
const TPrimitiveTable* DllPrimitives();
// Windows: the library module (for the export checks); null natively.
void* DllPrimitivesModule();
// True when code lies inside module's image.
bool AddressInModule(const void* code, void* module);

}  // namespace vb
