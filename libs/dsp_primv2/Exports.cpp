// dsp_primv2_x64.dll: the primitive entries under their IPP names, plus the
// library's management functions.
//
// Each entry is exported as a one-instruction thunk that jumps through a
// pointer chosen when the library loads (the fastest built-in set for this
// processor), so the export keeps the exact signature of the entry whatever
// its parameters. The entries are arithmetic on the caller's buffers that
// answer with status codes; they allocate nothing and throw nothing, so no
// barrier stands between them and the caller. The management functions below
// run behind the boundary barrier like every other export of our libraries.

#include <malloc.h>

#include "audio/Primitives.h"
#include "audio/PrimitivesImpl.h"
#include "util/CpuCaps.h"
#include "util/HostBarrier.h"

extern "C" {
#define VB_DLL_SLOT(name, params) void* vb_dll_##name;
VB_PRIMITIVES(VB_DLL_SLOT)
#undef VB_DLL_SLOT
}

#define VB_DLL_THUNK(name, params)   \
  __asm__(                           \
      ".text\n"                      \
      ".globl " #name                \
      "\n"                           \
      ".def " #name                  \
      "; .scl 2; .type 32; .endef\n" \
      ".p2align 4\n" #name           \
      ":\n"                          \
      "\tjmp *vb_dll_" #name         \
      "(%rip)\n"                     \
      ".section .drectve\n"          \
      ".ascii \" -export:" #name     \
      "\"\n"                         \
      ".text\n");
VB_PRIMITIVES(VB_DLL_THUNK)
#undef VB_DLL_THUNK

namespace {

// Runs while the library loads, before any export can be reached.
const bool gReady = [] {
  const vb::TPrimitiveTable& t = vb::BuiltinPrimitives();
#define VB_DLL_FILL(name, params) vb_dll_##name = reinterpret_cast<void*>(t.name);
  VB_PRIMITIVES(VB_DLL_FILL)
#undef VB_DLL_FILL
  return true;
}();

int gThreads = 1;

constexpr uint32_t kFlushToZero = 0x8000, kUnderflowMask = 0x0800, kDenormalsAreZero = 0x0040;

uint32_t GetMxcsr() {
  uint32_t v;
  __asm__ volatile("stmxcsr %0" : "=m"(v));
  return v;
}
void SetMxcsr(uint32_t v) { __asm__ volatile("ldmxcsr %0" : : "m"(v)); }

const vb::IppLibraryVersion kVersion = {2, 0, 0, 1, {'x', '6', '4', 0}, "dsp_primv2", "2.0.0.1", __DATE__};

}  // namespace

extern "C" {

// 64-byte aligned; null for a length below 1 or when memory runs out.
__declspec(dllexport) void* ippMalloc(int length) {
  return vb::HostBarrier(
      static_cast<void*>(nullptr),
      [&]() -> void* { return length < 1 ? nullptr : _aligned_malloc(static_cast<size_t>(length), 64); },
      vb::ReportToDebugger);
}

__declspec(dllexport) void ippFree(void* ptr) {
  vb::HostBarrier([&] { _aligned_free(ptr); }, vb::ReportToDebugger);
}

// value != 0 switches flush-to-zero on and masks underflow, saving the old
// underflow mask in *pUMask when given; value == 0 switches it off and
// restores that mask from *pUMask when given.
__declspec(dllexport) vb::IppStatus ippSetFlushToZero(int value, unsigned int* pUMask) {
  return vb::HostBarrier(
      vb::ippStsErr,
      [&] {
        uint32_t m = GetMxcsr();
        if (value) {
          if (pUMask) *pUMask = (m & kUnderflowMask) ? 1u : 0u;
          m |= kFlushToZero | kUnderflowMask;
        } else {
          m &= ~kFlushToZero;
          if (pUMask) m = (m & ~kUnderflowMask) | (*pUMask ? kUnderflowMask : 0u);
        }
        SetMxcsr(m);
        return vb::ippStsNoErr;
      },
      vb::ReportToDebugger);
}

__declspec(dllexport) vb::IppStatus ippSetDenormAreZeros(int value) {
  return vb::HostBarrier(
      vb::ippStsErr,
      [&] {
        if (!vb::CpuInfo().DenormalsAreZero) return vb::ippStsCpuNotSupportedErr;
        const uint32_t m = GetMxcsr();
        SetMxcsr(value ? (m | kDenormalsAreZero) : (m & ~kDenormalsAreZero));
        return vb::ippStsNoErr;
      },
      vb::ReportToDebugger);
}

// The library runs every operation on the caller's thread; the number is kept
// so that callers read back what they set.
__declspec(dllexport) vb::IppStatus ippSetNumThreads(int numThr) {
  return vb::HostBarrier(
      vb::ippStsErr,
      [&] {
        if (numThr < 1) return vb::ippStsNumThreadsErr;
        gThreads = numThr;
        return vb::ippStsNoErr;
      },
      vb::ReportToDebugger);
}

__declspec(dllexport) vb::IppStatus ippGetNumThreads(int* pNumThr) {
  return vb::HostBarrier(
      vb::ippStsErr,
      [&] {
        if (!pNumThr) return vb::ippStsNullPtrErr;
        *pNumThr = gThreads;
        return vb::ippStsNoErr;
      },
      vb::ReportToDebugger);
}

__declspec(dllexport) const vb::IppLibraryVersion* ippGetLibVersion() {
  return vb::HostBarrier(
      static_cast<const vb::IppLibraryVersion*>(nullptr), [] { return &kVersion; }, vb::ReportToDebugger);
}

}  // extern "C"
