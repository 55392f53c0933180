#pragma once
// How the table is filled from a shared library, behind a small interface so
// that the look-up rules run (and are tested) on every platform.

#include "audio/Primitives.h"

namespace vb {

using TPrimitiveProc = void (*)();

struct TPrimitivesLibrary {
  void* (*Open)();                                         // the loaded library, or null
  TPrimitiveProc (*Find)(void* module, const char* name);  // null when the name is not exported
  void (*Debug)(const char* message);                      // the system debugger output
  void (*Close)(void* module);
};

// dsp_primv2_x64.dll through the shared-library loader on Windows; natively a
// library that is never there.
const TPrimitivesLibrary& PlatformPrimitivesLibrary() noexcept;

bool LoadPrimitivesWith(const TPrimitivesLibrary& lib);
void UnloadPrimitivesWith(const TPrimitivesLibrary& lib);
void FillPrimitives(const TPrimitiveTable& t) noexcept;
// The table's current entries.
TPrimitiveTable CurrentPrimitives() noexcept;

// x87: pending exceptions cleared, control word 0x033F; MMX state left;
// MXCSR 0x9F80 (all exceptions masked, flush-to-zero), plus 0x0040
// (denormals-are-zero) when asked.
void ResetFloatingPointState(bool denormalsAreZero) noexcept;

}  // namespace vb
