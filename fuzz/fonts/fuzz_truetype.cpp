// Damaged font files: loading, lookups, outlines and rasterising must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/fonts/GlyphFace.h"
#include "graphics/fonts/TextJob.h"
#include "graphics/fonts/TrueType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto font = std::make_shared<vb::font::TTrueTypeFont>();
  if (!font->Load(std::vector<uint8_t>(data, data + size))) return 0;
  const int n = font->Metrics().NumGlyphs;
  vb::font::TGlyphOutline o;
  // The kerning call also covers an index past the end: with 5 glyphs the last round asks for the
  // pair 4 and 5, though valid indices stop at 4. The limit of 64 bounds the work for fonts with
  // many glyphs.
  for (int g = 0; g < n && g < 64; ++g) {
    (void)font->Outline(g, o);
    (void)font->Advance(g);
    (void)font->LeftSideBearing(g);
    (void)font->Kerning(g, g + 1);
  }
  for (uint32_t c : {0u, 32u, 65u, 0xE9u, 0xFFFFu, 0x10000u, 0x1F600u, 0xFFFFFFFFu})
    (void)font->GlyphIndex(c);
  // Draw a short text through the whole pipeline into a small target.
  vb::font::TFontParams p;
  p.Height = 12;
  p.Weight = 0.3f;
  vb::font::TGlyphFace face(font, p);
  // The target is exactly 64 x 32 pixels, 8192 bytes, as Stride times Height says, so a write
  // outside it leaves the vector's storage.
  std::vector<uint32_t> px(64 * 32);
  const char16_t text[] = u"AVag\u00e9 0\u2026";
  vb::font::TTextJob job{};
  job.Target = reinterpret_cast<uint8_t*>(px.data());
  job.Stride = 64 * 4;
  job.Width = 64;
  job.Height = 32;
  job.Right = 64;
  job.Bottom = 32;
  job.Text = text;
  job.Opacity = 256;
  job.YSpacing = 1;
  job.MaxXSpacing = 8;
  job.Flags = 0x100000 | 0x800 | 0x40;
  vb::font::RunTextJob(face, job);
  return 0;
}
