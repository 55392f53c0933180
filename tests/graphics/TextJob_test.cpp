// Text jobs through font objects of the font cache: measuring, layout flags, drawing,
// the fallback glyph, and damaged or missing font files.
#include "graphics/fonts/TextJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/fonts/FontCache.h"
#include "tests/support/TempFolder.h"

namespace vb::font {
namespace {

const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct Font {
  TFontObject* obj;
  explicit Font(const char* path, float height = 16, float weight = 0) {
    TFontParamBlock p{0, height, 1, weight, 0, 0, 1, 1, 1, 0};
    obj = FontCacheAcquire(path, &p);
  }
  ~Font() { obj->Operations->Release(obj); }
  void Run(TTextJob& j) { obj->Operations->RunTextJob(obj, &j); }
  std::vector<float> Metrics() {
    std::vector<float> m(8, -1);
    obj->Operations->Metrics(obj, m.data());
    return m;
  }
};

struct Target {
  int w, h;
  std::vector<uint32_t> px;
  Target(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, 0xFFFFFFFF) {}
  TTextJob Job(const char16_t* text, uint32_t flags, double l, double t, double r, double b) {
    TTextJob j{};
    j.Target = reinterpret_cast<uint8_t*>(px.data());
    j.Stride = w * 4;
    j.Width = w;
    j.Height = h;
    j.Left = l, j.Top = t, j.Right = r, j.Bottom = b;
    j.Text = text;
    j.Colour = 0xFF000000;
    j.Opacity = 256;
    j.Flags = flags;
    j.YSpacing = 1;
    j.MaxXSpacing = 8;
    return j;
  }
  int Dark() const {  // pixels changed from white
    int n = 0;
    for (uint32_t p : px) n += p != 0xFFFFFFFF;
    return n;
  }
  // Bounding box of changed pixels: l, t, r, b (exclusive); all -1 when none.
  std::vector<int> Ink() const {
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[y * w + x] != 0xFFFFFFFF)
          l = std::min(l, x), r = std::max(r, x + 1), t = std::min(t, y), b = std::max(b, y + 1);
    if (r < 0) return {-1, -1, -1, -1};
    return {l, t, r, b};
  }
};

TTextJob Measure(const char16_t* text, uint32_t mode, uint32_t extra = 0) {
  TTextJob j{};
  j.Text = text;
  j.Left = 0, j.Top = 0, j.Right = 1048576, j.Bottom = 1048576;
  j.Flags = (mode << 20) | 0x80000 | extra;
  j.YSpacing = 1;
  j.MaxXSpacing = 8;
  return j;
}

TEST(TextJob, MeasuringModes) {
  Font f(kSans, 16);
  const std::vector<float> m = f.Metrics();
  // Liberation Sans: 1854 + 434 + 67 units per 2048 of line height.
  EXPECT_NEAR(m[3], 16.0 * (1854 + 434 + 67) / 2048, 1e-4);
  EXPECT_NEAR(m[1], 16.0 * 1854 / 2048, 1e-4);
  EXPECT_NEAR(m[5], 16.0 * 1139 / 2048, 1e-4);  // digit advance

  TTextJob a = Measure(u"Hello", 1);
  f.Run(a);
  // Advances of H e l l o: 1479, 1139, 455, 455, 1139 units.
  EXPECT_NEAR(a.Right - a.Left, 16.0 * (1479 + 1139 + 455 + 455 + 1139) / 2048, 1e-6);
  EXPECT_NEAR(a.Bottom - a.Top, m[3], 1e-4);
  EXPECT_EQ(a.Left, 0);
  TTextJob ink = Measure(u"Hello", 2);
  f.Run(ink);
  EXPECT_GT(ink.Left, 0);           // H has a left side bearing
  EXPECT_GT(ink.Top, 0);            // cap height below the ascent
  EXPECT_LT(ink.Bottom, m[1] + 1);  // no descenders
  TTextJob both = Measure(u"Hello", 3);
  f.Run(both);
  EXPECT_LE(both.Left, std::min(a.Left, ink.Left));
  EXPECT_GE(both.Right, std::max(a.Right, ink.Right));
  // Two lines are twice as high; an empty text has no width but one line.
  TTextJob two = Measure(u"Hello\nHi", 1);
  f.Run(two);
  EXPECT_NEAR(two.Bottom, 2 * m[3], 1e-4);
  EXPECT_NEAR(two.Right, a.Right, 1e-9);
  TTextJob none = Measure(u"", 1);
  f.Run(none);
  EXPECT_EQ(none.Right, 0);
  EXPECT_NEAR(none.Bottom, m[3], 1e-4);
}

TEST(TextJob, DrawsInkWhereMeasuredAndHonoursOpacity) {
  Font f(kSans, 16);
  Target t(120, 40);
  TTextJob j = t.Job(u"Hello", 0x200000, 10, 5, 110, 35);  // draw and measure the ink box
  f.Run(j);
  const std::vector<int> ink = t.Ink();
  EXPECT_EQ(ink[0], static_cast<int>(j.Left));
  EXPECT_EQ(ink[1], static_cast<int>(j.Top));
  EXPECT_EQ(ink[2], static_cast<int>(j.Right));
  EXPECT_EQ(ink[3], static_cast<int>(j.Bottom));
  // Opacity 0 draws nothing but a measuring job still measures.
  Target u(120, 40);
  TTextJob k = u.Job(u"Hello", 0x100000, 10, 5, 110, 35);
  k.Opacity = 0;
  f.Run(k);
  EXPECT_EQ(u.Dark(), 0);
  EXPECT_GT(k.Right, 10);
  // Half opacity gives lighter pixels than full.
  Target v(120, 40);
  TTextJob h = v.Job(u"Hello", 0, 10, 5, 110, 35);
  h.Opacity = 128;
  f.Run(h);
  uint32_t minFull = 255, minHalf = 255;
  for (uint32_t p : t.px) minFull = std::min(minFull, p & 0xFF);
  for (uint32_t p : v.px) minHalf = std::min(minHalf, p & 0xFF);
  EXPECT_EQ(minFull, 0u);
  EXPECT_NEAR(minHalf, 127, 2);
}

TEST(TextJob, AlignmentAndPlacement) {
  Font f(kSans, 16);
  struct Case {
    uint32_t flags;
    double l, t;  // expected layout box corner in a 0,0,200,100 rectangle
  };
  TTextJob w = Measure(u"Hello", 1);
  f.Run(w);
  const double tw = w.Right, th = w.Bottom;
  const Case cases[] = {{0x00, 0, 0},
                        {0x01, 200 - tw, 0},
                        {0x02, (200 - tw) / 2, 0},
                        {0x10, 0, 100 - th},
                        {0x18, 0, (100 - th) / 2},
                        {0x20, 0, std::floor((100 - th) / 2)},
                        {0x1A, (200 - tw) / 2, (100 - th) / 2}};
  for (const Case& c : cases) {
    TTextJob j{};
    j.Text = u"Hello";
    j.Right = 200, j.Bottom = 100;
    j.Flags = c.flags | 0x100000;
    j.YSpacing = 1;
    j.MaxXSpacing = 8;
    f.Run(j);
    EXPECT_NEAR(j.Left, c.l, 1e-9) << std::hex << c.flags;
    EXPECT_NEAR(j.Top, c.t, 1e-9) << std::hex << c.flags;
  }
  // Keep inside: right-aligned text wider than nothing stays inside a narrow box's left.
  TTextJob k{};
  k.Text = u"Hello";
  k.Right = 20, k.Bottom = 10;
  k.Flags = 0x1 | 0x10 | kTfKeepInside | 0x100000;
  k.YSpacing = 1;
  k.MaxXSpacing = 8;
  f.Run(k);
  EXPECT_EQ(k.Left, 0);
  EXPECT_EQ(k.Top, 0);
}

TEST(TextJob, WrapEllipsesAndSpacing) {
  Font f(kSans, 16);
  TTextJob one = Measure(u"Hello", 1);
  f.Run(one);
  // Word wrap at a width that holds one word: three lines.
  TTextJob w{};
  w.Text = u"Hello Hello Hello";
  w.Right = one.Right + 2, w.Bottom = 1000;
  w.Flags = kTfWordWrap | 0x100000;
  w.YSpacing = 1;
  w.MaxXSpacing = 8;
  f.Run(w);
  EXPECT_NEAR(w.Bottom - w.Top, 3 * f.Metrics()[3], 1e-4);
  EXPECT_NEAR(w.Right - w.Left, one.Right, 1e-9);
  // End ellipsis: cut to fit, ending in the ellipsis character.
  TTextJob e{};
  e.Text = u"Hello Hello Hello";
  e.Right = 60, e.Bottom = 20;
  e.Flags = kTfEndEllipsis | 0x100000;
  e.YSpacing = 1;
  e.MaxXSpacing = 8;
  f.Run(e);
  EXPECT_LE(e.Right, 60);
  EXPECT_GT(e.Right, 40);
  // Path ellipsis keeps the file name at the end.
  TTextJob p = e;
  p.Text = u"C:\\Program Files\\Velkan\\Balance.dll";
  p.Right = 130, p.Left = 0, p.Top = 0, p.Bottom = 20;
  p.Flags = kTfPathEllipsis | 0x100000;
  f.Run(p);
  TTextJob tail = Measure(u"\x2026\\Balance.dll", 1);
  f.Run(tail);
  EXPECT_LE(p.Right, 130);
  EXPECT_GE(p.Right, tail.Right);
  // Extra spacing per glyph, limited by MaxXSpacing.
  TTextJob s = Measure(u"Hello", 1);
  s.XSpacing = 2;
  f.Run(s);
  EXPECT_NEAR(s.Right, one.Right + 10, 1e-9);
  s = Measure(u"Hello", 1);
  s.XSpacing = 20;
  s.MaxXSpacing = 1;
  f.Run(s);
  EXPECT_NEAR(s.Right, one.Right + 5, 1e-9);
}

TEST(TextJob, RenderingParameters) {
  auto font = std::make_shared<TTrueTypeFont>();
  ASSERT_TRUE(font->LoadFile(kSans));
  const uint32_t l = font->GlyphIndex('l');  // a plain vertical stem, 0.09 em wide
  auto glyph = [&](TFontParams p) {
    TGlyphFace f(font, p);
    TGlyphBitmap b = f.Glyph(l, 0);
    double ink = 0;
    int partial = 0;
    for (uint8_t c : b.Coverage) ink += c / 255.0, partial += c > 0 && c < 255;
    return std::tuple(b, ink, partial, f.Advance(l));
  };
  TFontParams base;
  base.Height = 40;
  const auto [b0, ink0, part0, adv0] = glyph(base);
  // Weight: the outline moves out by Weight × Height / 24 per side: 1 px for 0.6 at 40 px,
  // so the stem rectangle gains its perimeter plus π, and the advance stays.
  TFontParams bold = base;
  bold.Weight = 0.6f;
  const auto [b1, ink1, part1, adv1] = glyph(bold);
  const double stem = ink0 / b0.Height;
  EXPECT_NEAR(ink1 - ink0, 2.0 * (stem + b0.Height) + 3.14159, 1.0);
  EXPECT_EQ(adv1, adv0);
  TFontParams light = base;
  light.Weight = -0.3f;
  EXPECT_NEAR(std::get<1>(glyph(light)), ink0 - (stem + b0.Height), 1.5);  // 0.5 px per side
  // Aspect stretches the advance and the stem; italic leans the top to the right.
  TFontParams wide = base;
  wide.Aspect = 2;
  EXPECT_NEAR(std::get<3>(glyph(wide)), 2 * adv0, 1e-9);
  EXPECT_NEAR(std::get<1>(glyph(wide)), 2 * ink0, 0.02 * ink0);
  TFontParams slant = base;
  slant.Italic = 0.25f;
  const auto [b2, ink2, part2, adv2] = glyph(slant);
  EXPECT_NEAR(ink2, ink0, 0.01 * ink0);  // a shear keeps the area
  EXPECT_GT(b2.Width, b0.Width + 0.25 * b0.Height - 2);
  // Sharpness pushes edge coverage towards 0 or 1.
  TFontParams sharp = base;
  sharp.Sharpness = 4;
  EXPECT_LT(std::get<2>(glyph(sharp)), part0);
  TFontParams sharper = base;
  sharper.Filter = 2;  // QFF_Sharper
  EXPECT_LT(std::get<2>(glyph(sharper)), part0);
  TFontParams smoother = base;
  smoother.Filter = 3;
  EXPECT_GT(std::get<2>(glyph(smoother)), 0);
  // Blur spreads the ink over a pixel more on each side and keeps its amount.
  TFontParams blur = base;
  blur.Filter = 5;
  const auto [b3, ink3, part3, adv3] = glyph(blur);
  EXPECT_EQ(b3.Width, b0.Width + 2);
  EXPECT_EQ(b3.Height, b0.Height + 2);
  EXPECT_NEAR(ink3, ink0, 0.01 * ink0 + 1);
  EXPECT_GT(part3, part0);
}

TEST(TextJob, MissingCharactersAndFilesGiveFallbackBoxes) {
  Font f(kSans, 16);
  Target t(40, 30);
  TTextJob j = t.Job(u"\U0001F600", 0x100000, 0, 0, 40, 30);  // no such glyph in the font
  f.Run(j);
  EXPECT_NEAR(j.Right, 0.6 * 16, 1e-9);
  EXPECT_GT(t.Dark(), 20);
  // The middle of the box is empty: it is hollow.
  const std::vector<int> ink = t.Ink();
  EXPECT_EQ(t.px[((ink[1] + ink[3]) / 2) * t.w + (ink[0] + ink[2]) / 2], 0xFFFFFFFFu);
  // A file that does not exist still gives a usable font object.
  Font missing("/nonexistent/font.ttf", 12);
  EXPECT_NEAR(missing.Metrics()[3], (0.905 + 0.212 + 0.033) * 12, 1e-4);
  Target u(60, 30);
  TTextJob k = u.Job(u"abc", 0x100000, 0, 0, 60, 30);
  missing.Run(k);
  EXPECT_NEAR(k.Right, 3 * 0.6 * 12, 1e-9);
  EXPECT_GT(u.Dark(), 0);
}

std::vector<uint8_t> ReadSeed(const char* name) {
  FILE* fp = std::fopen((std::string(VB_SOURCE_DIR "/fuzz/corpus/truetype/") + name).c_str(), "rb");
  std::vector<uint8_t> data(8192);
  if (!fp) return {};
  data.resize(std::fread(data.data(), 1, data.size(), fp));
  std::fclose(fp);
  return data;
}

TEST(TrueType, CollectionsAndSymbolFonts) {
  // A collection of one font: the same font, its table offsets moved by the header.
  const std::vector<uint8_t> ttf = ReadSeed("liberation-sans-subset.ttf");
  ASSERT_GT(ttf.size(), 1000u);
  std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  ttc.insert(ttc.end(), ttf.begin(), ttf.end());
  const int tables = ttf[4] << 8 | ttf[5];
  for (int i = 0; i < tables; ++i) {
    const size_t at = 16 + 12 + i * 16 + 8;
    uint32_t off = uint32_t(ttc[at]) << 24 | ttc[at + 1] << 16 | ttc[at + 2] << 8 | ttc[at + 3];
    off += 16;
    for (int k = 0; k < 4; ++k) ttc[at + k] = static_cast<uint8_t>(off >> (24 - 8 * k));
  }
  TTrueTypeFont a, b;
  ASSERT_TRUE(a.Load(ttf));
  ASSERT_TRUE(b.Load(ttc)) << b.Error();
  EXPECT_EQ(b.GlyphIndex('V'), a.GlyphIndex('V'));
  EXPECT_NE(a.GlyphIndex('V'), 0u);
  TGlyphOutline oa, ob;
  ASSERT_TRUE(a.Outline(a.GlyphIndex(0xE9), oa));
  ASSERT_TRUE(b.Outline(b.GlyphIndex(0xE9), ob));
  EXPECT_EQ(oa.Points.size(), ob.Points.size());
  EXPECT_NE(a.Kerning(a.GlyphIndex('A'), a.GlyphIndex('V')), 0);
  // A symbol font answers single-byte codes from U+F000 on, and the codes there too.
  TTrueTypeFont s;
  ASSERT_TRUE(s.Load(ReadSeed("liberation-sans-symbol-subset.ttf")));
  EXPECT_NE(s.GlyphIndex('a'), 0u);
  EXPECT_EQ(s.GlyphIndex('a'), s.GlyphIndex(0xF061));
  EXPECT_NE(s.GlyphIndex('l'), s.GlyphIndex('a'));
  EXPECT_EQ(s.GlyphIndex('z'), 0u);
  // Not TrueType at all.
  TTrueTypeFont c;
  EXPECT_FALSE(c.Load({'O', 'T', 'T', 'O', 0, 0}));
  EXPECT_EQ(c.Error(), "CFF outlines are not supported");
  EXPECT_FALSE(c.Load({}));
  EXPECT_EQ(c.GlyphIndex('a'), 0u);
}

#if defined(_WIN32)
// A font file whose name is not plain ASCII, given as UTF-8.
TEST(TrueType, Utf8FileNames) {
  const test::TTempFolder folder("vb_font_names");
  const std::filesystem::path& dir = folder.Path();
  const std::filesystem::path file = dir / std::filesystem::path(u8"Schrift-\u00e9\u4e00.ttf");
  std::filesystem::copy_file(kSans, file, std::filesystem::copy_options::overwrite_existing);
  const std::u8string u8 = file.u8string();
  TTrueTypeFont f;
  EXPECT_TRUE(f.LoadFile(std::string(u8.begin(), u8.end()))) << f.Error();
}
#endif

TEST(TextJob, DamagedFilesNeverCrash) {
  // Every prefix of a real font, and single-byte changes, loaded and drawn.
  FILE* fp = std::fopen(VB_SOURCE_DIR "/fuzz/corpus/truetype/liberation-sans-subset.ttf", "rb");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> data(4096);
  data.resize(std::fread(data.data(), 1, data.size(), fp));
  std::fclose(fp);
  ASSERT_GT(data.size(), 1000u);
  auto draw = [](std::vector<uint8_t> bytes) {
    auto font = std::make_shared<TTrueTypeFont>();
    font->Load(std::move(bytes));
    TFontParams p;
    p.Height = 12;
    TGlyphFace face(font, p);
    std::vector<uint32_t> px(32 * 16);
    TTextJob j{};
    j.Target = reinterpret_cast<uint8_t*>(px.data());
    j.Stride = 128, j.Width = 32, j.Height = 16, j.Right = 32, j.Bottom = 16;
    j.Text = u"AVag\u00e9";
    j.Opacity = 256;
    j.YSpacing = 1;
    j.MaxXSpacing = 8;
    RunTextJob(face, j);
    return font->Valid();
  };
  EXPECT_TRUE(draw(data));
  for (size_t n = 0; n < data.size(); n += 7) EXPECT_FALSE(draw({data.begin(), data.begin() + n}) && n < 200);
  for (size_t i = 0; i < data.size(); i += 3) {
    std::vector<uint8_t> d = data;
    d[i] ^= 0xFF;
    draw(d);
  }
}

}  // namespace
}  // namespace vb::font
