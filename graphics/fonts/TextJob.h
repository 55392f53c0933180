#pragma once
// The text job: the record a font object runs to draw or measure a string, and the
// layout that runs it (lines, word wrap, ellipses, alignment, placement, measuring).

#include <cstddef>
#include <cstdint>

#include "graphics/fonts/GlyphFace.h"

namespace vb::font {

#pragma pack(push, 1)
struct TTextJob {
  uint32_t Reserved;  // 0
  uint8_t* Target;    // first pixel of the target area (32-bit premultiplied), or null
  int32_t Stride;     // bytes per target row
  int32_t Width, Height;
  double Left, Top, Right, Bottom;  // text rectangle relative to the target area
  const char16_t* Text;             // zero-terminated UTF-16
  uint32_t Colour;                  // 0xAARRGGBB; alpha 0 counts as opaque
  int32_t Opacity;                  // 256 = full; more is taken as full
  uint32_t Flags;
  double XSpacing, YSpacing, MaxXSpacing;
};
#pragma pack(pop)
static_assert(sizeof(TTextJob) == 100);
static_assert(offsetof(TTextJob, Target) == 4 && offsetof(TTextJob, Left) == 24 &&
              offsetof(TTextJob, Text) == 56 && offsetof(TTextJob, Colour) == 64 &&
              offsetof(TTextJob, Flags) == 72 && offsetof(TTextJob, XSpacing) == 76 &&
              offsetof(TTextJob, MaxXSpacing) == 92);

// Text flags.
enum : uint32_t {
  kTfRight = 0x1,
  kTfCentre = 0x2,
  kTfVMask = 0x38,
  kTfBottom = 0x10,
  kTfVCentre = 0x18,
  kTfVCentreUp = 0x20,
  kTfEndEllipsis = 0x40,
  kTfPathEllipsis = 0x100,
  kTfWordWrap = 0x800,
  kTfKeepInside = 0x2000000,
  kTfMeasureMask = 0x300000,
  kTfMeasuring = 0x80000,
};

// Layout of the spacing values: each glyph's advance grows by xSpacing pixels, limited to
// maxXSpacing; lines are LineHeight × ySpacing apart (ySpacing ≤ 0 counts as 1).
//
// Measuring modes (flags bits 20..21), the rectangle written back:
//   1  the layout box: aligned lines' advance width × lines' height
//   2  the ink box: the pixels the glyphs cover (empty text: the layout box)
//   3  the layout box grown to include the ink box
// In every mode pixels are drawn when the job has a target and a positive opacity.
void RunTextJob(TGlyphFace& face, TTextJob& job);

// Sum of the glyph advances of text, as designed: no kerning, no spacing.
[[nodiscard]] double TextAdvance(TGlyphFace& face, const char16_t* text);

}  // namespace vb::font
