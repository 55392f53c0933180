#pragma once
// TrueType font reader: the tables needed to lay out and draw text.
//
// Glossary
//   font unit   the integer grid of the outlines; unitsPerEm of them make the em square
//   glyph id    index of an outline; 0 is the font's own "missing character" glyph
//   cmap        maps characters to glyph ids (formats 4 and 12 are read)
//   loca/glyf   where each outline lies / the outlines: quadratic contours with on- and
//               off-curve points, or composites of other glyphs under 2 × 2 transforms
//   hmtx        advance width and left side bearing per glyph
//   kern        pair adjustments (format 0 of the original table)
//
// Trust: the file is untrusted. Every read is bounds-checked against the table it
// belongs to; a damaged table makes the font (or that glyph) unusable, never a crash or a
// read outside the data. Composite nesting, point counts and component counts are
// limited, so a hostile file cannot make outline loading take unbounded time or memory.
// The reader keeps its own copy of the file.

#include <cstdint>
#include <string>
#include <vector>

namespace vb::font {

struct TOutlinePoint {
  float X, Y;  // font units, y upwards
  bool On;
};

struct TGlyphOutline {
  std::vector<TOutlinePoint> Points;
  std::vector<uint32_t> Ends;  // index of the last point of each contour
  [[nodiscard]] bool Empty() const noexcept { return Points.empty(); }
};

struct TFontMetrics {
  int UnitsPerEm = 0;
  int Ascender = 0, Descender = 0, LineGap = 0;  // hhea, font units (descender negative)
  int WinAscent = 0, WinDescent = 0;             // OS/2 (0 when absent)
  int TypoAscender = 0, TypoDescender = 0, TypoLineGap = 0;
  int XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // head
  int NumGlyphs = 0;
};

class TTrueTypeFont {
 public:
  // Takes the file's bytes; false (with Error()) when the font cannot be used at all.
  bool Load(std::vector<uint8_t> data);
  bool LoadFile(const std::string& path);
  [[nodiscard]] bool Valid() const noexcept { return FValid; }
  [[nodiscard]] const std::string& Error() const noexcept { return FError; }
  [[nodiscard]] const TFontMetrics& Metrics() const noexcept { return FMetrics; }

  // 0 when the character has no glyph.
  [[nodiscard]] uint32_t GlyphIndex(uint32_t codepoint) const;
  [[nodiscard]] int Advance(uint32_t glyph) const;  // font units
  [[nodiscard]] int LeftSideBearing(uint32_t glyph) const;
  [[nodiscard]] int Kerning(uint32_t left, uint32_t right) const;  // font units, 0 when none
  // False for a damaged glyph (the outline is then empty); an empty glyph (space) is true.
  bool Outline(uint32_t glyph, TGlyphOutline& out) const;

 private:
  struct TRange {
    uint32_t Offset = 0, Length = 0;
  };
  [[nodiscard]] uint16_t U16(uint32_t off) const;
  [[nodiscard]] int16_t S16(uint32_t off) const { return static_cast<int16_t>(U16(off)); }
  [[nodiscard]] uint32_t U32(uint32_t off) const;
  [[nodiscard]] bool In(TRange r, uint32_t off, uint32_t len) const;
  bool Fail(const char* why);
  bool ParseCmap(TRange cmap);
  [[nodiscard]] uint32_t Lookup(uint32_t codepoint) const;
  bool GlyphRange(uint32_t glyph, uint32_t& off, uint32_t& len) const;
  bool LoadGlyph(uint32_t glyph, int depth, TGlyphOutline& out, size_t& budget) const;
  bool LoadSimple(uint32_t off, uint32_t len, int contours, TGlyphOutline& out, size_t& budget) const;

  std::vector<uint8_t> FData;
  bool FValid = false;
  std::string FError;
  TFontMetrics FMetrics;
  TRange FHead, FHhea, FMaxp, FHmtx, FLoca, FGlyf, FKern, FOs2;
  int FLocaLong = 0;
  int FNumHMetrics = 0;
  uint32_t FCmapSub = 0;  // absolute offset of the chosen subtable
  uint32_t FCmapLen = 0;
  int FCmapFormat = 0;
  bool FCmapSymbol = false;  // a (3, 0) symbol subtable
  uint32_t FKernPairs = 0, FKernPairsOffset = 0;
};

}  // namespace vb::font
