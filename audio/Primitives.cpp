// The table of primitive entries and the choice of what fills it.

#include "audio/Primitives.h"

#include <cstring>

#include "audio/PrimitivesImpl.h"
#include "audio/PrimitivesLoader.h"
#include "audio/PrimitivesRef.h"
#include "util/CpuCaps.h"

namespace vb {

// Every entry starts on the scalar reference (constant-initialised, so it is
// callable even from other units' start-up code); LoadPrimitives moves them
// to the fastest built-in set and then to the library's functions.
#define VB_PRIM_DEFINE(name, params) name##_t name = &prim::ref::name;
VB_PRIMITIVES(VB_PRIM_DEFINE)
#undef VB_PRIM_DEFINE

namespace {

// Setters of the entries in table order, so the loader can fill them by index.
using TSetEntry = void (*)(TPrimitiveProc);
constexpr TSetEntry kSetters[] = {
#define VB_PRIM_SET(name, params) [](TPrimitiveProc p) { name = reinterpret_cast<name##_t>(p); },
    VB_PRIMITIVES(VB_PRIM_SET)
#undef VB_PRIM_SET
};

void* gModule = nullptr;
bool gAllFound = false;

}  // namespace

void FillPrimitives(const TPrimitiveTable& t) noexcept {
#define VB_PRIM_FILL(name, params) name = t.name;
  VB_PRIMITIVES(VB_PRIM_FILL)
#undef VB_PRIM_FILL
}

TPrimitiveTable CurrentPrimitives() noexcept {
  return TPrimitiveTable{
#define VB_PRIM_GET(name, params) name,
      VB_PRIMITIVES(VB_PRIM_GET)
#undef VB_PRIM_GET
  };
}

bool LoadPrimitivesWith(const TPrimitivesLibrary& lib) {
  if (gModule) return gAllFound;
  FillPrimitives(BuiltinPrimitives());
  void* module = lib.Open ? lib.Open() : nullptr;
  if (!module) return false;
  gModule = module;
  bool all = true;
  for (int i = 0; i < kPrimitiveCount; ++i) {
    TPrimitiveProc fn = lib.Find(module, PrimitiveName(i));
    if (!fn) {
      char legacy[96] = "legacy90";
      std::strncat(legacy, PrimitiveName(i), sizeof(legacy) - 9);
      fn = lib.Find(module, legacy);
    }
    if (!fn) {
      char message[96] = "IPP function not found: ";
      std::strncat(message, PrimitiveName(i), sizeof(message) - 25);
      if (lib.Debug) lib.Debug(message);
      all = false;
      continue;  // the entry keeps its built-in function
    }
    kSetters[i](fn);
  }
  ResetFloatingPointState(CpuInfo().DenormalsAreZero);
  gAllFound = all;
  return all;
}

void UnloadPrimitivesWith(const TPrimitivesLibrary& lib) {
  // The library's code goes away: the entries must not point into it.
  FillPrimitives(BuiltinPrimitives());
  if (gModule && lib.Close) lib.Close(gModule);
  gModule = nullptr;
}

void* PrimitivesModule() noexcept { return gModule; }

bool LoadPrimitives() { return LoadPrimitivesWith(PlatformPrimitivesLibrary()); }
void UnloadPrimitives() { UnloadPrimitivesWith(PlatformPrimitivesLibrary()); }

void ResetFloatingPointState(bool denormalsAreZero) noexcept {
#if defined(__x86_64__) || defined(__i386__)
  const uint16_t x87 = 0x033F;  // all exceptions masked, 64-bit precision, round to nearest
  __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(x87));
  __asm__ volatile("emms");
  uint32_t mxcsr = 0x9F80u | (denormalsAreZero ? 0x0040u : 0u);
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#else
  (void)denormalsAreZero;
#endif
}

}  // namespace vb
