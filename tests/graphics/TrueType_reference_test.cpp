// Our TrueType reader and glyph rasteriser against FreeType (unhinted) on real fonts.
// Glyph indexes, advances, vertical metrics, kerning and outline points must agree
// exactly in font units; rendered coverage within kMaxCoverageDiff levels per pixel (both
// compute exact areas, but FreeType's rasteriser approximates curves more coarsely than
// ours: the largest differences sit on the curved edges) and the total ink within 0.5 %
// plus one pixel.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "graphics/fonts/GlyphFace.h"
#include "graphics/fonts/TrueType.h"

namespace vb::font {
namespace {

constexpr int kMaxCoverageDiff = 20;
// These are installed system fonts, so the tests need them at exactly these paths. A font that
// can't be opened leaves Ft::face null, and the first ASSERT in each test stops there.
const char* const kFonts[] = {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                              "/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf",
                              "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf"};
// The list mixes ASCII, accented letters, a blank and a code point above 0xFFFF. A character that
// a font lacks must give index 0 on both sides in the table test, and the coverage test skips it.
const uint32_t kChars[] = {'A', 'g',  'W',  'a',    '@',    '%',     '0',   '1',
                           ' ', 0xE9, 0xC5, 0x20AC, 0x2026, 0x1F600, 0x4E00};

// Return codes are ignored here: when the face can't be opened, the pointer stays null and the
// caller has to check it before use. The face is released before the library that owns it.
struct Ft {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit Ft(const char* path) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, path, 0, &face);
  }
  ~Ft() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
};

class Reference : public ::testing::TestWithParam<const char*> {};

TEST_P(Reference, TablesAgreeWithFreeType) {
  Ft ft(GetParam());
  ASSERT_NE(ft.face, nullptr);
  TTrueTypeFont f;
  ASSERT_TRUE(f.LoadFile(GetParam())) << f.Error();
  const TFontMetrics& m = f.Metrics();
  EXPECT_EQ(m.UnitsPerEm, ft.face->units_per_EM);
  EXPECT_EQ(m.NumGlyphs, ft.face->num_glyphs);
  EXPECT_EQ(m.Ascender, ft.face->ascender);
  EXPECT_EQ(m.Descender, ft.face->descender);
  // FreeType's height is the distance between baselines, and the descender is negative below the
  // baseline. For Liberation Sans that is 1854 - (-434) + 67 = 2355. LineGap has no comparison of
  // its own, so this sum is what checks it.
  EXPECT_EQ(m.Ascender - m.Descender + m.LineGap, ft.face->height);
  for (uint32_t c : kChars) EXPECT_EQ(f.GlyphIndex(c), FT_Get_Char_Index(ft.face, c)) << std::hex << c;
  // ASSERT rather than EXPECT, so that a broken character map stops at its first wrong code
  // instead of reporting up to 1756 of them.
  for (uint32_t c = 0; c < 0x3000; c += 7) ASSERT_EQ(f.GlyphIndex(c), FT_Get_Char_Index(ft.face, c)) << c;
  // Every glyph: advance and outline points in font units.
  int kernChecked = 0;
  for (int g = 0; g < m.NumGlyphs; ++g) {
    // FT_LOAD_NO_SCALE leaves advance and points in font units, which is why this test never sets
    // a character size.
    ASSERT_EQ(FT_Load_Glyph(ft.face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    EXPECT_EQ(f.Advance(g), ft.face->glyph->advance.x) << g;
    TGlyphOutline o;
    ASSERT_TRUE(f.Outline(g, o)) << g;
    const FT_Outline& fo = ft.face->glyph->outline;
    ASSERT_EQ(o.Points.size(), static_cast<size_t>(fo.n_points)) << g;
    ASSERT_EQ(o.Ends.size(), static_cast<size_t>(fo.n_contours)) << g;
    for (int i = 0; i < fo.n_points; ++i) {
      // FreeType holds whole units here, so half a unit allows for a coordinate it had to round.
      ASSERT_NEAR(o.Points[i].X, static_cast<double>(fo.points[i].x), 0.5) << g << ":" << i;
      ASSERT_NEAR(o.Points[i].Y, static_cast<double>(fo.points[i].y), 0.5) << g << ":" << i;
      // Bit 0 of a FreeType tag marks a point on the curve; the other bits carry other information
      // and must be masked off.
      ASSERT_EQ(o.Points[i].On, (fo.tags[i] & 1) != 0) << g << ":" << i;
    }
    if (FT_HAS_KERNING(ft.face) && g + 1 < m.NumGlyphs) {
      FT_Vector k;
      // Each left glyph meets its neighbour and three fixed right glyphs. For g = 35 the neighbour
      // is also 36, so that pair is checked and counted twice.
      for (int r : {g + 1, 36, 55, 68}) {
        if (r >= m.NumGlyphs) continue;
        FT_Get_Kerning(ft.face, g, r, FT_KERNING_UNSCALED, &k);
        ASSERT_EQ(f.Kerning(g, r), k.x) << g << "," << r;
        kernChecked += k.x != 0;
      }
    }
  }
  std::printf("%s: %d glyphs, %d non-zero kerning pairs checked\n", GetParam(), m.NumGlyphs, kernChecked);
}

TEST_P(Reference, CoverageAndAdvancesAgreeWithFreeType) {
  Ft ft(GetParam());
  ASSERT_NE(ft.face, nullptr);
  auto font = std::make_shared<TTrueTypeFont>();
  ASSERT_TRUE(font->LoadFile(GetParam()));
  int worst = 0;
  double worstInk = 0;
  for (float height : {9.0f, 16.0f, 33.5f}) {
    TFontParams p;
    p.Height = height;
    TGlyphFace face(font, p);
    // Width 0 means the same as the height, and at 72 dpi a point is a pixel, so the em is height
    // pixels in both renderers. The size is in 1/64 units: 33.5 becomes 2144 without rounding.
    FT_Set_Char_Size(ft.face, 0, static_cast<FT_F26Dot6>(height * 64), 72, 72);
    EXPECT_NEAR(face.Ascent(), ft.face->ascender * height / ft.face->units_per_EM, 1e-4);
    EXPECT_NEAR(face.LineHeight(), ft.face->height * height / ft.face->units_per_EM, 1e-4);
    for (uint32_t c : kChars) {
      const uint32_t gi = FT_Get_Char_Index(ft.face, c);
      if (!gi) continue;
      ASSERT_EQ(FT_Load_Glyph(ft.face, gi, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
      const FT_GlyphSlot s = ft.face->glyph;
      // linearHoriAdvance is the unhinted advance in 16.16 fixed point, unlike advance.x, which
      // may be rounded to whole pixels.
      EXPECT_NEAR(face.Advance(gi), static_cast<double>(s->linearHoriAdvance) / 65536.0, 1.0 / 64) << c;
      const TGlyphBitmap& b = face.Glyph(gi, 0);
      const FT_Bitmap& fb = s->bitmap;
      // Compare over the union of both boxes (ours y down from the baseline).
      const int l = std::min(b.Left, s->bitmap_left), t = std::min(b.Top, -s->bitmap_top);
      // bitmap_top counts upwards from the baseline, so it is negated. With bitmap_top 12 and 15
      // rows, FreeType's box runs from y = -12 to 3, the end excluded.
      const int r = std::max(b.Left + b.Width, s->bitmap_left + static_cast<int>(fb.width));
      const int btm = std::max(b.Top + b.Height, -s->bitmap_top + static_cast<int>(fb.rows));
      double inkOurs = 0, inkFt = 0;
      int maxDiff = 0;
      for (int y = t; y < btm; ++y)
        for (int x = l; x < r; ++x) {
          // A pixel outside one renderer's box counts as 0 there, so ink that only one of them
          // draws shows up as a difference.
          int ours = 0, theirs = 0;
          if (x >= b.Left && x < b.Left + b.Width && y >= b.Top && y < b.Top + b.Height)
            ours = b.Coverage[static_cast<size_t>(y - b.Top) * b.Width + (x - b.Left)];
          const int fx = x - s->bitmap_left, fy = y + s->bitmap_top;
          if (fx >= 0 && fx < static_cast<int>(fb.width) && fy >= 0 && fy < static_cast<int>(fb.rows))
            theirs = fb.buffer[fy * fb.pitch + fx];
          inkOurs += ours;
          inkFt += theirs;
          maxDiff = std::max(maxDiff, std::abs(ours - theirs));
        }
      EXPECT_LE(maxDiff, kMaxCoverageDiff) << "char " << c << " at " << height;
      // The sums are in levels, so 255 is one full pixel. An ink of 20000 may differ by 100 + 255
      // = 355.
      EXPECT_NEAR(inkOurs, inkFt, 0.005 * inkFt + 255) << "char " << c << " at " << height;
      worst = std::max(worst, maxDiff);
      // A blank glyph such as the space has no ink, and the ratio would be 0 / 0.
      if (inkFt > 0) worstInk = std::max(worstInk, std::fabs(inkOurs - inkFt) / inkFt);
    }
  }
  std::printf("%s: largest coverage difference %d/255, largest ink difference %.3f %%\n", GetParam(), worst,
              worstInk * 100);
}

INSTANTIATE_TEST_SUITE_P(Fonts, Reference, ::testing::ValuesIn(kFonts));

}  // namespace
}  // namespace vb::font
