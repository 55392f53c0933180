// The glyph font the build makes (tools/glyphfont): its characters, outlines and metrics as
// the font reader sees them, and its marks as the quick font layer draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/QuickFont.h"
#include "graphics/QuickFontDIB.h"
#include "graphics/fonts/TrueType.h"
#include "tests/support/TempFolder.h"

namespace vb {
namespace {

namespace fs = std::filesystem;
using font::TGlyphOutline;
using font::TTrueTypeFont;

// Outlines and drawings are collected in this order, so an index into them also names the mark in
// failure messages.
const char kMarks[] = "abcdefghijkl";
const char kKept[] = " 0123456789";

// Starts inside out, so the first point added sets all four sides. Without points the width and
// height stay negative.
struct TBox {
  float X0 = 1e9f, Y0 = 1e9f, X1 = -1e9f, Y1 = -1e9f;
  [[nodiscard]] float CentreX() const { return (X0 + X1) / 2; }
  [[nodiscard]] float CentreY() const { return (Y0 + Y1) / 2; }
  [[nodiscard]] float Width() const { return X1 - X0; }
  [[nodiscard]] float Height() const { return Y1 - Y0; }
};

// Takes in the off-curve control points too, so the box can be larger than the visible shape.
TBox Bounds(const TGlyphOutline& o) {
  TBox b;
  for (const auto& p : o.Points)
    b.X0 = std::min(b.X0, p.X), b.Y0 = std::min(b.Y0, p.Y), b.X1 = std::max(b.X1, p.X),
    b.Y1 = std::max(b.Y1, p.Y);
  return b;
}

// An exact comparison, order included: the same shape begun at another point counts as different.
// Checking the sizes first keeps the index valid for both outlines.
bool SameOutline(const TGlyphOutline& a, const TGlyphOutline& b) {
  if (a.Ends != b.Ends || a.Points.size() != b.Points.size()) return false;
  for (size_t i = 0; i < a.Points.size(); ++i)
    if (a.Points[i].X != b.Points[i].X || a.Points[i].Y != b.Points[i].Y || a.Points[i].On != b.Points[i].On)
      return false;
  return true;
}

// The font is loaded once for the suite and shared by its tests, which only read from it.
class GlyphFontFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Font = std::make_unique<TTrueTypeFont>();
    ASSERT_TRUE(Font->LoadFile(VB_GLYPH_FONT)) << VB_GLYPH_FONT << ": " << Font->Error();
  }
  static void TearDownTestSuite() { Font.reset(); }
  // A failed lookup is reported but does not stop the test; the caller then gets whatever outline
  // was filled in. The cast keeps a character code from turning negative where char is signed.
  static TGlyphOutline OutlineOf(char c) {
    TGlyphOutline o;
    EXPECT_TRUE(Font->Outline(Font->GlyphIndex(static_cast<unsigned char>(c)), o)) << c;
    return o;
  }
  static inline std::unique_ptr<TTrueTypeFont> Font;
};

TEST_F(GlyphFontFile, MapsTheMarksDigitsAndSpaceAndNothingElse) {
  const std::string mapped = std::string(kMarks) + kKept;
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    // The limit of 128 must come before the narrowing cast: U+0161 would otherwise be cut to 0x61
    // and pass for 'a'.
    const bool want = c < 128 && mapped.find(static_cast<char>(c)) != std::string::npos && c != 0;
    // Glyph 0 is the missing-character glyph, so a zero index means the font does not map the
    // character.
    ASSERT_EQ(Font->GlyphIndex(c) != 0, want) << "U+" << std::hex << c;
  }
  // 1 + 12 marks + 11 kept characters = 24 glyphs.
  EXPECT_EQ(Font->Metrics().NumGlyphs, static_cast<int>(1 + mapped.size()))
      << "the missing-character glyph and ours";
  std::vector<uint32_t> ids;
  for (char c : mapped) ids.push_back(Font->GlyphIndex(static_cast<unsigned char>(c)));
  // Sorting puts equal indices side by side, where adjacent_find can see them.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end())
      << "every character has a glyph of its own";
}

TEST_F(GlyphFontFile, EveryMarkIsADistinctOutlineCentredInAnEmSquare) {
  const auto& m = Font->Metrics();
  const float em = static_cast<float>(m.UnitsPerEm);
  // The glyph box: one em wide, one line high, the line exactly one em.
  EXPECT_EQ(m.Ascender - m.Descender, m.UnitsPerEm);
  EXPECT_EQ(m.LineGap, 0);
  const float centreY = static_cast<float>(m.Ascender + m.Descender) / 2;
  std::vector<TGlyphOutline> outlines;
  for (const char* p = kMarks; *p; ++p) {
    SCOPED_TRACE(std::string("mark ") + *p);
    const TGlyphOutline o = OutlineOf(*p);
    ASSERT_FALSE(o.Empty());
    EXPECT_EQ(Font->Advance(Font->GlyphIndex(static_cast<unsigned char>(*p))), m.UnitsPerEm);
    const TBox b = Bounds(o);
    EXPECT_NEAR(b.CentreX(), em / 2, 1);
    EXPECT_NEAR(b.CentreY(), centreY, 1);
    // Only the longer side is measured, so a flat or narrow mark passes too. With an em of 2048
    // units it must be more than 512 and at most about 1433.
    EXPECT_GT(std::max(b.Width(), b.Height()), 0.25f * em);
    EXPECT_LE(std::max(b.Width(), b.Height()), 0.7f * em) << "room around the mark in its box";
    for (size_t i = 0; i < outlines.size(); ++i)
      EXPECT_FALSE(SameOutline(o, outlines[i])) << "same outline as " << kMarks[i];
    outlines.push_back(o);
  }
  // The radio dot sits inside the radio circle's ring, on its centre.
  const TBox circle = Bounds(OutlineOf('j')), dot = Bounds(OutlineOf('l'));
  EXPECT_NEAR(dot.CentreX(), circle.CentreX(), 1);
  EXPECT_NEAR(dot.CentreY(), circle.CentreY(), 1);
  EXPECT_LT(dot.Width(), circle.Width() * 0.6f);
}

TEST_F(GlyphFontFile, DigitsAndSpaceAreTheSourceFontsOwn) {
  TTrueTypeFont source;
  ASSERT_TRUE(source.LoadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) << source.Error();
  // Advances and points are compared in raw font units below, which only makes sense when both
  // fonts divide the em alike.
  ASSERT_EQ(source.Metrics().UnitsPerEm, Font->Metrics().UnitsPerEm);
  for (const char* p = kKept; *p; ++p) {
    SCOPED_TRACE(std::string("character '") + *p + "'");
    // The same character may have different glyph indices in the two fonts, so each font looks up
    // its own.
    const uint32_t ours = Font->GlyphIndex(static_cast<unsigned char>(*p));
    const uint32_t theirs = source.GlyphIndex(static_cast<unsigned char>(*p));
    EXPECT_EQ(Font->Advance(ours), source.Advance(theirs));
    TGlyphOutline a, b;
    ASSERT_TRUE(Font->Outline(ours, a));
    ASSERT_TRUE(source.Outline(theirs, b));
    EXPECT_TRUE(SameOutline(a, b));
  }
}

// Where an installation has it: the shared-libraries folder's Artwork/Fonts, nothing in the
// system font folder.
class GlyphFontInstalled : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = std::make_unique<test::TTempFolder>("vb_glyph_font_test");
    const fs::path fonts = Folder->Path() / "shared" / "Artwork" / "Fonts";
    fs::create_directories(fonts);
    // Stays empty, so the font can only be found through the shared folder.
    fs::create_directories(Folder->Path() / "sys");
    fs::copy_file(VB_GLYPH_FONT, fonts / "OTGlyphsEx.otfont");
    TFontUnitConfig c;
    c.SystemFontFolder = (Folder->Path() / "sys").string() + "/";
    c.SharedLibFolder = (Folder->Path() / "shared").string() + "/";
    c.Library = BuiltInFontCache();
    c.Separator = '/';
    // Comes last, once the folders and the font copy are in place.
    FontUnitStartUp(c);
  }
  void TearDown() override {
    // The font unit is shut down before the folder holding its font file is removed.
    FontUnitShutDown();
    Folder.reset();
  }

  // The text drawn centred (as the menus draw their marks) into a 16 × 16 box, as alpha.
  static std::vector<uint8_t> Draw(TQuickFont& f, const char16_t* text) {
    TDIB d(16, 16, 32);
    // Clears all 16 rows, so any alpha that is not zero afterwards came from the drawing.
    std::fill(d.PixelBase(), d.PixelBase() + 16 * d.Stride(), 0);
    TRect r{0, 0, 16, 16};
    DrawText(d, f, text, r, 0x1A, 0xFF000000, 256);
    std::vector<uint8_t> alpha;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) alpha.push_back(d.PixelBase()[y * d.Stride() + 4 * x + 3]);
    return alpha;
  }

  std::unique_ptr<test::TTempFolder> Folder;
};

TEST_F(GlyphFontInstalled, ThePresetDrawsEachMarkCentredInItsBox) {
  TQuickFont f;
  f.SetName("P_OTGlyphs");
  const std::u16string path = f.FontPath();
  EXPECT_NE(path.find(u"Artwork/Fonts/OTGlyphsEx.otfont"), std::u16string::npos);
  EXPECT_FLOAT_EQ(f.LineHeight(), 16) << "the glyph box is one line of the 16 px preset";
  // 'm' is the first letter after the marks and has no glyph, so this is what a failed lookup
  // looks like.
  const std::vector<uint8_t> missing = Draw(f, u"m");
  std::vector<std::vector<uint8_t>> seen;
  for (char16_t c = u'a'; c <= u'l'; ++c) {
    SCOPED_TRACE(std::string("mark ") + static_cast<char>(c));
    const char16_t text[2] = {c, 0};
    const std::vector<uint8_t> a = Draw(f, text);
    int x0 = 16, y0 = 16, x1 = -1, y1 = -1;
    // Index 37 is column 5 of row 2. The box starts inside out, as TBox does.
    for (int i = 0; i < 256; ++i)
      if (a[i])
        x0 = std::min(x0, i % 16), y0 = std::min(y0, i / 16), x1 = std::max(x1, i % 16),
        y1 = std::max(y1, i / 16);
    // The bounds are inclusive, so a difference of 3 means at least four columns and four rows. A
    // blank drawing gives -17 and fails.
    ASSERT_GE(std::min(x1 - x0, y1 - y0), 3) << "some ink";
    // The ink box's centre within a pixel of the glyph box's.
    EXPECT_NEAR((x0 + x1 + 1) / 2.0, 8, 1.0);
    // The 1 counts the far edge of the last pixel: ink in rows 4 to 11 is centred on (4 + 11 + 1)
    // / 2 = 8.
    EXPECT_NEAR((y0 + y1 + 1) / 2.0, 8, 1.0);
    EXPECT_NE(a, missing) << "drawn from the font, not the missing-character box";
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_NE(a, seen[i]) << "looks like " << static_cast<char>('a' + i);
    seen.push_back(a);
  }
}

}  // namespace
}  // namespace vb
