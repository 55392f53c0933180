// The primitives library on Windows: dsp_primv2_x64.dll through the
// shared-library loader.

#include <windows.h>

#include "audio/PrimitivesLoader.h"
#include "util/SharedLibrary.h"

namespace vb {

const TPrimitivesLibrary& PlatformPrimitivesLibrary() noexcept {
  // Built once, on the first call; later calls return the same object, so the reference stays
  // valid.
  static const TPrimitivesLibrary lib = {
      [] { return LoadSharedLibrary("dsp_primv2.dll", true, ""); },
      [](void* m, const char* name) {
        // GetProcAddress answers null for a name the module does not export, and the cast keeps
        // that null.
        return reinterpret_cast<TPrimitiveProc>(GetProcAddress(static_cast<HMODULE>(m), name));
      },
      [](const char* message) { OutputDebugStringA(message); },
      [](void* m) { FreeLibrary(static_cast<HMODULE>(m)); },
  };
  return lib;
}

}  // namespace vb
