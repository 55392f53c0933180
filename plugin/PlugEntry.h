#pragma once
// The library's export, and the library's start-up and shut-down.
//
// Neither runs from DllMain: under the loader lock the system forbids loading or freeing
// a library, reading the registry or creating a window, and start-up does the first two.
// Start-up runs once, on the first CreatePlugInstance; shut-down runs when the last
// plug-in object is gone (the host unloads the library only when no instance is left),
// so a later CreatePlugInstance, in this load of the library or the next, starts afresh.

#include <cstdint>

#include "plugin/VP_Def.h"

#ifdef _WIN32
#define VB_EXPORT __declspec(dllexport)
#else
#define VB_EXPORT __attribute__((visibility("default")))
#endif

namespace vb {

// The start-up steps, in order, once until the next shut-down. Thread-safe.
void PlugLibraryStartUp();
// The shut-down steps, in the reverse order; nothing when not started. No instance may be
// alive. Thread-safe.
void PlugLibraryShutDown() noexcept;
[[nodiscard]] bool PlugLibraryStarted() noexcept;

// Keeps the library started while it lives: the first reference starts it, the release
// of the last one shuts it down. Every plug-in object holds one.
class TLibraryReference {
 public:
  TLibraryReference();
  ~TLibraryReference();
  TLibraryReference(const TLibraryReference&) = delete;
  TLibraryReference& operator=(const TLibraryReference&) = delete;
};

// The language set-up that runs before every new instance.
void SetUpLanguage(THostObjectView* host, intptr_t tag);

}  // namespace vb

// [ui-thread] A new Balance object, or null when the host object is unusable or
// construction failed; a failure is reported to the host (hrException) and goes no further.
extern "C" VB_EXPORT vb::TPlugObjectView* CreatePlugInstance(vb::THostObjectView* host, intptr_t tag);
