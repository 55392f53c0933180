#pragma once
// The library's export and what loading and unloading the library does.

#include <cstdint>

#include "plugin/VP_Def.h"

#ifdef _WIN32
#define VB_EXPORT __declspec(dllexport)
#else
#define VB_EXPORT __attribute__((visibility("default")))
#endif

namespace vb {

// Library load: the audio routine table, the plug-in helper; each step once.
void PlugLibraryLoad();
// Library unload: the reverse order. No instance may be alive.
void PlugLibraryUnload();
[[nodiscard]] bool PlugLibraryLoaded() noexcept;
// The language set-up that runs before every new instance.
void SetUpLanguage(THostObjectView* host, intptr_t tag);

}  // namespace vb

// [ui-thread] A new Balance object, or null when the host object is unusable or
// construction failed (no exception crosses the boundary).
extern "C" VB_EXPORT vb::TPlugObjectView* CreatePlugInstance(vb::THostObjectView* host, intptr_t tag);
