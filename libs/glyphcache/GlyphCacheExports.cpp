// GlyphCache_x64.dll: the font-cache library's exports over the font engine.
#include "graphics/fonts/AnimClock.h"
#include "graphics/fonts/FontCache.h"
#include "graphics/fonts/GlyphCacheApi.h"

#if defined(_WIN32)
#define VB_EXPORT __declspec(dllexport)
#else
#define VB_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

VB_EXPORT void* FontCache_AcquireFont(const char* path, const void* params) {
  try {
    return vb::font::FontCacheAcquire(path, static_cast<const vb::font::TFontParamBlock*>(params));
  } catch (...) {
    return nullptr;  // out of memory: the caller then has no font object, as without the library
  }
}

VB_EXPORT void FontCache_CleanUp() { vb::font::FontCacheCleanUp(); }

// The shared animation clock (see AnimClock.h for its table).
VB_EXPORT void* AcquireSharedAnimTimer(void* requester, intptr_t value) {
  try {
    return vb::font::AcquireSharedAnimTimer(requester, value);
  } catch (...) {
    return nullptr;
  }
}

VB_EXPORT void FontCache_GetStats(void* stats) {
  vb::font::FontCacheStats(static_cast<vb::font::TFontCacheStats*>(stats));
}
}
