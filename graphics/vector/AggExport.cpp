// The "AggCreateInstance" export of the optimised-primitives library (dsp_primv2_x64.dll):
// compiled into that library, it hands out the renderer of AggRenderer.h. Kept in a file
// of its own so that the library's target only adds this source and links vb_vector.
#include "graphics/vector/AggRenderer.h"
#include "util/HostBarrier.h"

#if defined(_WIN32)
#define VB_AGG_EXPORT __declspec(dllexport)
#else
#define VB_AGG_EXPORT __attribute__((visibility("default")))
#endif

// Behind the boundary barrier: out of memory gives no renderer, as without the library.
extern "C" VB_AGG_EXPORT void* AggCreateInstance() {
  return vb::HostBarrier(
      static_cast<void*>(nullptr), [] { return static_cast<void*>(vb::vec::AggCreateBuiltin()); },
      vb::ReportToDebugger);
}
