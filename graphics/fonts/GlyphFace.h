#pragma once
// One font at one set of rendering parameters: glyph bitmaps rasterised with the vector
// renderer's rasteriser, cached per glyph and quarter-pixel horizontal phase.
//
// Parameters (the font parameter block):
//   Height      em size in pixels
//   Aspect      horizontal stretch of the glyphs and their advances
//   Weight      emboldening: the outline moves out by Weight × Height / 24 pixels on every
//               side (in by that much when negative); advances stay as designed
//   WeightAspect  share of the emboldening applied horizontally beyond the vertical one;
//               0 leaves it round
//   Italic      slant: x moves by Italic × the height above the baseline
//   Sharpness   coverage contrast around one half: 1 leaves coverage as computed
//   Filter      QFF_Sharper: contrast × 1.35; QFF_Smoother: × 0.8; QFF_Blur: a 3 × 3
//               binomial blur; the others draw as the default. Hinting is not applied:
//               outlines are drawn as designed at every size
// A missing character draws a hollow box (the fallback glyph), also for fonts that could
// not be read at all; such a font has made-up metrics of a common sans-serif design.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "graphics/fonts/TrueType.h"

namespace vb::font {

struct TFontParams {
  float Height = 16, Aspect = 1, Weight = 0, WeightAspect = 0, Italic = 0, Sharpness = 1;
  uint16_t Filter = 1, Hinting = 1;
  uint32_t Flags = 0;
};

struct TGlyphBitmap {
  int Left = 0, Top = 0;  // of the bitmap relative to the pen (whole pixels) and baseline
  int Width = 0, Height = 0;
  std::vector<uint8_t> Coverage;
};

class TGlyphFace {
 public:
  static constexpr uint32_t kFallback = 0xFFFFFFFFu;  // the glyph id of the fallback box
  static constexpr size_t kMaxCacheBytes = 16u << 20;

  TGlyphFace(std::shared_ptr<const TTrueTypeFont> font, const TFontParams& p);

  [[nodiscard]] const TFontParams& Params() const noexcept { return FParams; }
  [[nodiscard]] uint32_t GlyphFor(uint32_t codepoint) const;
  [[nodiscard]] double Advance(uint32_t glyph) const;  // pixels
  [[nodiscard]] double Kerning(uint32_t left, uint32_t right) const;
  // phase: the pen's fractional x in quarters of a pixel (0..3).
  const TGlyphBitmap& Glyph(uint32_t glyph, int phase);

  // Pixels: ascent and descent (both positive), line gap, line height.
  [[nodiscard]] double Ascent() const noexcept { return FAscent; }
  [[nodiscard]] double Descent() const noexcept { return FDescent; }
  [[nodiscard]] double LineGap() const noexcept { return FGap; }
  [[nodiscard]] double LineHeight() const noexcept { return FAscent + FDescent + FGap; }
  [[nodiscard]] size_t CachedGlyphs() const noexcept { return FCache.size(); }
  [[nodiscard]] size_t CachedBytes() const noexcept { return FBytes; }

 private:
  void Render(uint32_t glyph, int phase, TGlyphBitmap& out) const;

  std::shared_ptr<const TTrueTypeFont> FFont;
  TFontParams FParams;
  double FScale = 0;  // pixels per font unit
  double FAscent = 0, FDescent = 0, FGap = 0;
  std::array<uint32_t, 256> FLatin1{};   // glyphs of U+0000..U+00FF, looked up once
  mutable std::vector<float> FAdvances;  // pixels, NaN until first asked
  std::unordered_map<uint64_t, TGlyphBitmap> FCache;
  size_t FBytes = 0;
};

}  // namespace vb::font
