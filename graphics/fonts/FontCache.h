#pragma once
// The font cache behind the font-cache library's exports: font objects for a file and a
// parameter block, sharing parsed files and glyph caches between equal requests.
//
// A font object is a table of operations called by slot, the object first:
//   0 release      3 run a text job (TTextJob*)
//   4 metrics: fills 8 floats: em height, ascent, descent, line height, line gap,
//     advance of the digit "0", 0, 0 (pixels)
// Slots 1 and 2 are no-ops. Every path gives a font object: a file that is missing or
// cannot be read gives one that draws fallback boxes with made-up metrics.

#include <cstddef>
#include <cstdint>

namespace vb::font {

struct TFontObject;
struct TTextJob;
// The table in slot order.
struct TFontOperations {
  void (*Release)(TFontObject* self);                    // 0
  void (*Unused1)(TFontObject* self);                    // 1
  void (*Unused2)(TFontObject* self);                    // 2
  void (*RunTextJob)(TFontObject* self, TTextJob* job);  // 3
  void (*Metrics)(TFontObject* self, float* metrics);    // 4: eight floats
};
static_assert(sizeof(TFontOperations) == 5 * sizeof(void*));

struct TFontObject {
  const TFontOperations* Operations;
};

// The 36-byte parameter block of a font request.
#pragma pack(push, 1)
struct TFontParamBlock {
  int32_t Reserved;
  float Height, Aspect, Weight, WeightAspect, Italic, Sharpness;
  uint16_t Filter, Hinting;
  uint32_t Flags;
};
#pragma pack(pop)
static_assert(sizeof(TFontParamBlock) == 36);

struct TFontCacheStats {
  uint32_t Size;  // of this record, set by the caller
  uint32_t Files, Faces, Objects;
  uint64_t Glyphs, GlyphBytes;
};

[[nodiscard]] TFontObject* FontCacheAcquire(const char* path, const TFontParamBlock* params);
// Forgets files and faces no font object uses any more.
void FontCacheCleanUp();
void FontCacheStats(TFontCacheStats* out);

}  // namespace vb::font
