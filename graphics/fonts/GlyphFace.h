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

struct FontParams {
  float height = 16, aspect = 1, weight = 0, weightAspect = 0, italic = 0, sharpness = 1;
  uint16_t filter = 1, hinting = 1;
  uint32_t flags = 0;
};

struct GlyphBitmap {
  int left = 0, top = 0;  // of the bitmap relative to the pen (whole pixels) and baseline
  int width = 0, height = 0;
  std::vector<uint8_t> cov;
};

class TGlyphFace {
 public:
  static constexpr uint32_t kFallback = 0xFFFFFFFFu;  // the glyph id of the fallback box
  static constexpr size_t kMaxCacheBytes = 16u << 20;

  TGlyphFace(std::shared_ptr<const TTrueTypeFont> font, const FontParams& p);

  [[nodiscard]] const FontParams& Params() const noexcept { return p_; }
  [[nodiscard]] uint32_t GlyphFor(uint32_t codepoint) const;
  [[nodiscard]] double Advance(uint32_t glyph) const;  // pixels
  [[nodiscard]] double Kerning(uint32_t left, uint32_t right) const;
  // phase: the pen's fractional x in quarters of a pixel (0..3).
  const GlyphBitmap& Glyph(uint32_t glyph, int phase);

  // Pixels: ascent and descent (both positive), line gap, line height.
  [[nodiscard]] double Ascent() const noexcept { return ascent_; }
  [[nodiscard]] double Descent() const noexcept { return descent_; }
  [[nodiscard]] double LineGap() const noexcept { return gap_; }
  [[nodiscard]] double LineHeight() const noexcept { return ascent_ + descent_ + gap_; }
  [[nodiscard]] size_t CachedGlyphs() const noexcept { return cache_.size(); }
  [[nodiscard]] size_t CachedBytes() const noexcept { return bytes_; }

 private:
  void Render(uint32_t glyph, int phase, GlyphBitmap& out) const;

  std::shared_ptr<const TTrueTypeFont> font_;
  FontParams p_;
  double scale_ = 0;  // pixels per font unit
  double ascent_ = 0, descent_ = 0, gap_ = 0;
  std::array<uint32_t, 256> latin1_{};   // glyphs of U+0000..U+00FF, looked up once
  mutable std::vector<float> advances_;  // pixels, NaN until first asked
  std::unordered_map<uint64_t, GlyphBitmap> cache_;
  size_t bytes_ = 0;
};

}  // namespace vb::font
