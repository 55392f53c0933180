// GlyphCache_x64.dll: the font-cache library's exports over the font engine. Each runs
// behind the boundary barrier: a failure (out of memory) gives the caller no font object
// or no clock, as without the library, and nothing written.
#include "graphics/fonts/AnimClock.h"
#include "graphics/fonts/FontCache.h"
#include "graphics/fonts/GlyphCacheApi.h"
#include "util/HostBarrier.h"

#if defined(_WIN32)
#define VB_EXPORT __declspec(dllexport)
#else
#define VB_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

VB_EXPORT void* FontCache_AcquireFont(const char* path, const void* params) {
  return vb::HostBarrier(
      static_cast<void*>(nullptr),
      [&]() -> void* {
        return vb::font::FontCacheAcquire(path, static_cast<const vb::font::TFontParamBlock*>(params));
      },
      vb::ReportToDebugger);
}

VB_EXPORT void FontCache_CleanUp() {
  vb::HostBarrier([] { vb::font::FontCacheCleanUp(); }, vb::ReportToDebugger);
}

// The shared animation clock (see AnimClock.h for its table).
VB_EXPORT void* AcquireSharedAnimTimer(void* requester, intptr_t value) {
  return vb::HostBarrier(
      static_cast<void*>(nullptr),
      [&]() -> void* { return vb::font::AcquireSharedAnimTimer(requester, value); }, vb::ReportToDebugger);
}

VB_EXPORT void FontCache_GetStats(void* stats) {
  vb::HostBarrier([&] { vb::font::FontCacheStats(static_cast<vb::font::TFontCacheStats*>(stats)); },
                  vb::ReportToDebugger);
}
}
