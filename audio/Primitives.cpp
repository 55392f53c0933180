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

constexpr const char* kNames[] = {
#define VB_PRIM_NAME(name, params) #name,
    VB_PRIMITIVES(VB_PRIM_NAME)
#undef VB_PRIM_NAME
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kPrimitiveCount);

constexpr TPrimitiveTable kReference = {
#define VB_PRIM_REF(name, params) &prim::ref::name,
    VB_PRIMITIVES(VB_PRIM_REF)
#undef VB_PRIM_REF
};

// Setters of the entries in table order, so the loader can fill them by index.
using TSetEntry = void (*)(TPrimitiveProc);
constexpr TSetEntry kSetters[] = {
#define VB_PRIM_SET(name, params) [](TPrimitiveProc p) { name = reinterpret_cast<name##_t>(p); },
    VB_PRIMITIVES(VB_PRIM_SET)
#undef VB_PRIM_SET
};

void* gModule = nullptr;

}  // namespace

const char* PrimitiveName(int i) noexcept { return i >= 0 && i < kPrimitiveCount ? kNames[i] : nullptr; }

const TPrimitiveTable& ReferencePrimitives() noexcept { return kReference; }

const TPrimitiveTable& BuiltinPrimitives() noexcept {
  static const TPrimitiveTable* best = [] {
    const TCpuInfo& cpu = CpuInfo();
    if (cpu.Avx2)
      if (const TPrimitiveTable* t = prim::Avx2Primitives()) return t;
    if (cpu.Flags & cfSSE2)
      if (const TPrimitiveTable* t = prim::Sse2Primitives()) return t;
    return &kReference;
  }();
  return *best;
}

void FillPrimitives(const TPrimitiveTable& t) noexcept {
#define VB_PRIM_FILL(name, params) name = t.name;
  VB_PRIMITIVES(VB_PRIM_FILL)
#undef VB_PRIM_FILL
}

bool LoadPrimitivesWith(const TPrimitivesLibrary& lib) {
  if (gModule) return true;
  FillPrimitives(BuiltinPrimitives());
  void* module = lib.Open ? lib.Open() : nullptr;
  if (!module) return false;
  gModule = module;
  bool all = true;
  for (int i = 0; i < kPrimitiveCount; ++i) {
    TPrimitiveProc fn = lib.Find(module, kNames[i]);
    if (!fn) {
      char legacy[96] = "legacy90";
      std::strncat(legacy, kNames[i], sizeof(legacy) - 9);
      fn = lib.Find(module, legacy);
    }
    if (!fn) {
      char message[96] = "IPP function not found: ";
      std::strncat(message, kNames[i], sizeof(message) - 25);
      if (lib.Debug) lib.Debug(message);
      all = false;
      continue;  // the entry keeps its built-in function
    }
    kSetters[i](fn);
  }
  ResetFloatingPointState(CpuInfo().DenormalsAreZero);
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
