// GlyphCache_x64.dll: the font-cache library's exports over the font engine.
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

VB_EXPORT void FontCache_GetStats(void* stats) {
  vb::font::FontCacheStats(static_cast<vb::font::TFontCacheStats*>(stats));
}
}
