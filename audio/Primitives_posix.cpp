// Builds without the shared library: the table keeps its built-in functions.

#include "audio/PrimitivesLoader.h"

namespace vb {

const TPrimitivesLibrary& PlatformPrimitivesLibrary() noexcept {
  static const TPrimitivesLibrary lib = {
      [] { return static_cast<void*>(nullptr); },
      [](void*, const char*) { return static_cast<TPrimitiveProc>(nullptr); },
      [](const char*) {},
      [](void*) {},
  };
  return lib;
}

}  // namespace vb
