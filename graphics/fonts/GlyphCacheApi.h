#pragma once
// The exports of the font-cache library (GlyphCache_x64.dll), as the loader looks them up
// by name. The plug-in falls back to the same code linked in (FontCache.h) when the
// library is missing.

#include <cstdint>

extern "C" {
// path: zero-terminated 8-bit file name; params: the 36-byte parameter block. Always
// returns a font object (see FontCache.h for its table), also for a missing file.
using TFontCacheAcquireFont = void* (*)(const char* path, const void* params);
using TFontCacheCleanUp = void (*)();
// stats: a TFontCacheStats record whose first field holds its size.
using TFontCacheGetStats = void (*)(void* stats);
// The shared animation clock (AnimClock.h); one reference per call, released by slot 0.
using TAcquireSharedAnimTimer = void* (*)(void* requester, intptr_t value);
}
