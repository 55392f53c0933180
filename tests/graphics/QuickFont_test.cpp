/*
 * Runs the font unit on a temporary pair of font folders and checks TQuickFont from its properties
 * to its pixels: change reports, how a name becomes a preset or a file path, measuring, and
 * drawing into raw buffers and TDIB surfaces. The font files are installed once for the suite,
 * while the unit itself is started before each fixture test and shut down after it, so a preset
 * replaced by one test does not reach the next. The Windows tests at the end stand outside the
 * fixture and start the unit from the real font registry.
 */
#include "graphics/QuickFont.h"
#include "tests/support/TestFonts.h"

#include "graphics/QuickFontDIB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vb {
namespace {

// A system font folder with "arial.ttf" (Liberation Sans, its metric twin) and a
// framework font folder with the Open Sans files, both made for the test.
struct FontUnitFixture : ::testing::Test {
  // Shared by the whole suite, since the files need installing only once; each test copies the
  // folder names from its configuration.
  static inline std::unique_ptr<test::TFontFolders> folders;
  std::string sys, shared;
  static void SetUpTestSuite() {
    folders = std::make_unique<test::TFontFolders>("vb_quickfont_test");
    test::InstallFont(test::kLiberationSans, folders->Sys(), "arial.ttf");
    test::InstallFont(test::kOpenSansRegular, folders->Artwork(), "OpenSans-Regular.ttf");
    test::InstallFont(test::kOpenSansCondLight, folders->Artwork(), "OpenSans-CondLight.ttf");
  }
  static void TearDownTestSuite() { folders.reset(); }
  void SetUp() override {
    const TFontUnitConfig c = folders->Config();
    sys = c.SystemFontFolder;
    shared = c.SharedLibFolder;
    Start(BuiltInFontCache());
  }
  // Shuts the unit down first, so a test can call this again after SetUp with another library. Of
  // the three files named in the table only arial.ttf is installed; a record does not promise that
  // its file exists.
  void Start(TFontCacheEntries lib) {
    FontUnitShutDown();
    TFontUnitConfig c = folders->Config();
    c.Library = lib;
    c.SystemFonts = BuildSystemFontTable({{"Arial (TrueType)", "arial.ttf"},
                                          {"Arial Bold (TrueType)", "arialbd.ttf"},
                                          {"Tahoma (TrueType)", "tahoma.ttf"}});
    FontUnitStartUp(c);
  }
  void TearDown() override { FontUnitShutDown(); }
};

// The callback is a plain function pointer and cannot capture, so the count is a global that the
// test zeroes before its first change.
int gChanges = 0;
void CountChange(void*, TQuickFont*) { ++gChanges; }

TEST_F(FontUnitFixture, PropertyRules) {
  TQuickFont f;
  EXPECT_EQ(f.Name(), "arial");
  EXPECT_EQ(f.FontPath(), std::u16string(sys.begin(), sys.end()) + u"arial.ttf");
  EXPECT_EQ(f.Height(), 16);
  // Height is in pixels and Size in points at 96 pixels to the inch: 16 x 72 / 96 = 12. SetSize(9)
  // below goes the other way, 9 x 96 / 72 = 12.
  EXPECT_EQ(f.Size(), 12);
  EXPECT_EQ(f.Color(), -1);
  EXPECT_EQ(f.YSpacing(), 1);
  EXPECT_EQ(f.MaxXSpacing(), 8);
  f.OnChange = {nullptr, &CountChange};
  gChanges = 0;
  f.SetSize(9);
  EXPECT_EQ(f.Height(), 12);
  EXPECT_EQ(f.Size(), 9);
  // A height loses its sign and is then held within 1 .. 1000. SetSize and these three calls each
  // end on a new value, which makes four reports.
  f.SetHeight(0.5);
  EXPECT_EQ(f.Height(), 1);
  f.SetHeight(-20);
  EXPECT_EQ(f.Height(), 20);
  f.SetHeight(5000);
  EXPECT_EQ(f.Height(), 1000);
  EXPECT_EQ(gChanges, 4);
  f.SetHeight(1000);  // unchanged: nothing
  EXPECT_EQ(gChanges, 4);
  // The value is limited before it is compared with the old one, so input out of range that lands
  // on the current value reports nothing.
  f.SetWeightAspect(-3);
  EXPECT_EQ(f.WeightAspect(), 0);
  EXPECT_EQ(gChanges, 4);  // 0 was the value already
  (void)f.LineHeight();    // acquires: clean
  EXPECT_FALSE(f.Dirty());
  f.SetColor(0x123456);
  EXPECT_EQ(gChanges, 5);
  EXPECT_FALSE(f.Dirty());  // a colour change costs nothing
  // Italic alters the glyph shapes, so the acquired font no longer fits and the font turns dirty,
  // which a colour does not cause.
  f.SetItalic(0.5f);
  EXPECT_TRUE(f.Dirty());
  // Built from nullptr a font starts without a name, not as arial. The toolkit tests below rely on
  // this, because completing a font treats an empty name as nothing set.
  TQuickFont owned(nullptr);
  EXPECT_EQ(owned.Name(), "");
}

TEST_F(FontUnitFixture, PresetsAndNames) {
  for (const char* n : {"P_SmallBold", "P_Small", "P_Tiny", "P_Tiny2", "P_Normal", "P_NormalLight",
                        "P_NormalBold", "P_Large", "P_LargeBold", "P_TitleBar", "P_LargeTitleBar",
                        "P_DigitWheel", "P_Monospaced", "P_OTGlyphs", "P_WebSymbols"})
    ASSERT_NE(FindPreset(n), nullptr) << n;
  // Without segoeui: Open Sans from the framework's folder, with the weight rules.
  const TQuickFont& normal = *FindPreset("P_Normal");
  EXPECT_EQ(normal.Height(), 11);
  EXPECT_EQ(normal.Weight(), -0.075f);
  EXPECT_EQ(normal.Aspect(), 0.92f);
  const std::string fw = shared + "Artwork/Fonts/";
  EXPECT_EQ(normal.FontPath(), std::u16string(fw.begin(), fw.end()) + u"OpenSans-Regular.ttf");
  EXPECT_EQ(FindPreset("P_NormalLight")->Weight(), -0.2f);
  // XSpacing is a double, but this value has passed through a float, so the expected one must too:
  // -0.2 as a double differs from -0.2f widened. P_Small's 0.3 below never was a float and is
  // compared directly.
  EXPECT_EQ(FindPreset("P_NormalLight")->XSpacing(), static_cast<double>(-0.2f));
  EXPECT_EQ(FindPreset("P_NormalLight")->Aspect(), 0.92f);  // from P_Normal
  EXPECT_EQ(FindPreset("P_SmallBold")->XSpacing(), static_cast<double>(0.65f));
  EXPECT_EQ(FindPreset("P_Small")->XSpacing(), 0.3);
  EXPECT_EQ(FindPreset("P_Tiny2")->Aspect(), 0.9f);
  EXPECT_EQ(FindPreset("P_Tiny2")->Weight(), 0.7f);
  EXPECT_EQ(FindPreset("P_LargeBold")->Height(), 13);
  EXPECT_EQ(FindPreset("P_LargeBold")->Weight(), 0.5f);
  EXPECT_EQ(FindPreset("P_DigitWheel")->Height(), 18);
  EXPECT_EQ(FindPreset("P_DigitWheel")->FontPath(),
            std::u16string(fw.begin(), fw.end()) + u"OpenSans-CondLight.ttf");
  EXPECT_EQ(FindPreset("P_OTGlyphs")->Flags() & 0x20, 0x20u);
  EXPECT_EQ(FindPreset("P_OTGlyphs")->Filter(), QFF_Sharper);
  EXPECT_EQ(FindPreset("P_OTGlyphs")->Hinting(), QFH_Internal);
  // A lower-case preset name takes the preset's settings and keeps its own spelling and colour.
  TQuickFont f;
  f.SetColor(0xFF);
  f.SetName("p_normal");
  EXPECT_EQ(f.Name(), "p_normal");
  EXPECT_EQ(f.Height(), 11);
  EXPECT_EQ(f.Weight(), -0.075f);
  EXPECT_EQ(f.Color(), 0xFF);
  EXPECT_FALSE(f.ParametersStored());  // a preset is stored by name only
  // A system face resolves through the table to the system folder.
  f.SetName("Arial");
  EXPECT_TRUE(f.ParametersStored());
  EXPECT_EQ(f.FontPath(), std::u16string(sys.begin(), sys.end()) + u"arial.ttf");
  EXPECT_EQ(f.Name(), "Arial");
  // A file name missing in the system folder comes from the framework's folder.
  f.SetName("OpenSans-CondLight");
  EXPECT_EQ(f.FontPath(), std::u16string(fw.begin(), fw.end()) + u"OpenSans-CondLight.ttf");
  // A folder part is used as given, missing or not.
  f.SetName("/somewhere/else.ttf");
  EXPECT_EQ(f.FontPath(), u"/somewhere/else.ttf");
  // Nothing anywhere: the last tried path stays (the system folder), and still draws.
  f.SetName("NoSuchFont");
  EXPECT_EQ(f.FontPath(), std::u16string(sys.begin(), sys.end()) + u"NoSuchFont.ttf");
  int w = 0, h = 0;
  f.Measure(u"abc", w, h, 0);
  // No file exists at that path, so a width above zero means that another face stands in.
  EXPECT_GT(w, 0);
  // Registering a preset of an existing name replaces it.
  auto* p = new TQuickFont();
  // SetName would pull in the settings of the existing P_Normal, as it did for f above.
  p->RenameForPreset("P_Normal");
  p->SetHeight(30);
  p->RegisterAsPreset();
  // The registry hands back the very pointer that was registered, so p must stay alive while it is
  // a preset. The lookup ignores case.
  EXPECT_EQ(FindPreset("P_NORMAL"), p);
  EXPECT_EQ(FindPreset("P_Normal")->Height(), 30);
}

TEST(SystemFontTable, RegistryValuesAndLookup) {
  const TFontArray t = BuildSystemFontTable({{"Arial (TrueType)", "arial.ttf"},
                                             {"Arial Bold (TrueType)", "arialbd.ttf"},
                                             {"Arial Bold Italic (TrueType)", "arialbi.ttf"},
                                             {"Cambria & Cambria Math (TrueType)", "cambria.ttc"},
                                             {"Segoe UI Semilight (OpenType)", "segoeuisl.OTF"},
                                             {"Modern (All res)", "modern.fon"},
                                             {"Courier 10,12,15", "coure.fon"},
                                             {"Symbol (TrueType)", "symbol.fon"},
                                             {"Only Bold (TrueType)", "ob.ttf"}});
  // Nine values give seven records: the three .fon files are dropped, even the one marked
  // TrueType, and the Cambria collection splits at the ampersand into two records that share a
  // file. The records keep the order of the input.
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[3].Face, "Cambria");
  EXPECT_EQ(t[4].Face, "Cambria Math");
  EXPECT_EQ(t[4].FileName, "cambria.ttc");
  // Bold is bit 1 and italic bit 2, so Bold Italic is 3. These words leave the face name, while
  // Semilight is no style word and stays in it.
  EXPECT_EQ(t[2].Style, 3);
  EXPECT_EQ(t[5].Face, "Segoe UI Semilight");
  EXPECT_EQ(LookupSystemFont(t, "Arial", 0)->FileName, "arial.ttf");
  EXPECT_EQ(LookupSystemFont(t, "Arial", 1)->FileName, "arialbd.ttf");
  // No italic record: the closest count of style bits wins (bold has one bit, as italic).
  EXPECT_EQ(LookupSystemFont(t, "Arial", 2)->FileName, "arialbd.ttf");
  EXPECT_EQ(LookupSystemFont(t, "Only", 0)->FileName, "ob.ttf");  // bold only: the closest
  // Only the style is approximated; an unknown face gives an empty result, not the nearest name.
  EXPECT_FALSE(LookupSystemFont(t, "Tahoma", 0));
}

TEST_F(FontUnitFixture, ToolkitFontsMapToPresets) {
  // A font mapped to a preset takes the preset's height, not its own: MS Sans Serif at 16 pixels
  // and bold Arial at 12 both end at 11. Those that keep a face are adjusted instead, Segoe UI
  // from 12 to 13 and Verdana from 10 to 9.
  struct Case {
    TToolkitFont font;
    const char* name;
    float height;
  } cases[] = {{{"Tahoma", 7, 9, true, false, 0x0000FF}, "P_SmallBold", 9},
               {{"Tahoma", 7, 9, false, false, 0}, "P_Small", 9},
               {{"Tahoma", 8, 11, false, false, 0}, "P_Normal", 11},
               {{"MS Sans Serif", 10, 16, false, false, 0}, "P_Normal", 11},
               {{"Arial", 9, 12, true, false, 0}, "P_NormalBold", 11},
               {{"Segoe UI", 9, 12, false, false, 0}, "segoeui", 13},
               {{"Verdana", 7.5, 10, false, true, 0}, "Verdana", 9}};
  for (const Case& c : cases) {
    TQuickFont f(nullptr);
    f.AssignFromToolkitFont(c.font);
    EXPECT_EQ(f.Name(), c.name) << c.font.Name;
    EXPECT_EQ(f.Height(), c.height) << c.font.Name;
    // The colour comes from the toolkit font even where a preset supplies everything else.
    EXPECT_EQ(f.Color(), static_cast<int32_t>(c.font.Color)) << c.font.Name;
  }
  TQuickFont v(nullptr);
  v.AssignFromToolkitFont({"Verdana", 7.5, 10, false, true, 0});
  EXPECT_EQ(v.Italic(), 0.5f);
  EXPECT_EQ(v.Aspect(), 0.96f);
  // Complete: an empty name takes everything, otherwise only a missing colour.
  TQuickFont c(nullptr);
  c.SetName("P_Small");
  const TToolkitFont tk{"Arial", 12, 16, false, false, 0x00AA00};
  c.CompleteFromToolkitFont(&tk);
  EXPECT_EQ(c.Name(), "P_Small");
  EXPECT_EQ(c.Color(), 0x00AA00);
  // A null toolkit font must be accepted; the call only has to return.
  c.CompleteFromToolkitFont(nullptr);
  TQuickFont e(nullptr);
  e.CompleteFromToolkitFont(&tk);
  EXPECT_EQ(e.Name(), "Arial");
  // Arial at 12 points maps to no preset, unlike the bold 9-point one above, so it keeps its name
  // and its 16 pixels.
  EXPECT_EQ(e.Height(), 16);
}

TEST_F(FontUnitFixture, MeasuringRowHeightAndDrawing) {
  TQuickFont f;  // arial = Liberation Sans at 16 px
  const float l = f.LineHeight();
  // Ascent, descent and line gap of Liberation Sans, in units of 1/2048 em: 16 x 2355 / 2048 =
  // 18.4.
  EXPECT_NEAR(l, 16.0 * (1854 + 434 + 67) / 2048, 1e-4);
  for (double s : {1.0, 1.25, 2.0}) {
    const int a = static_cast<int>(std::nearbyint(l));
    // The row must exceed the rounded line height, 18, by an odd number at every scale tried. A
    // smaller row fails as well, because the remainder of a negative odd number is -1.
    EXPECT_EQ((f.RowHeight(s) - a) % 2, 1) << s;
  }
  // 28 | 1 = 29, so the row is 47 pixels high.
  EXPECT_EQ(f.RowHeight(1), 18 + ((46 - 18) | 1));
  double w = 0, h = 0;
  f.MeasureF(u"Hello", w, h, 0x1 | 0x800);  // alignment and wrapping are ignored
  // The advance widths of H, e, l, l and o add up to 4667 units, so the width is 16 x 4667 / 2048
  // = 36.46, with no rounding per glyph.
  EXPECT_NEAR(w, 16.0 * (1479 + 1139 + 455 + 455 + 1139) / 2048, 1e-6);
  EXPECT_NEAR(h, l, 1e-4);
  int iw = 0, ih = 0;
  f.Measure(u"Hello", iw, ih, 0);
  // The integer form rounds the width up, 36.46 to 37, so that the last part of a pixel still
  // fits. The height goes to the nearest integer instead, and empty text keeps the height of one
  // line.
  EXPECT_EQ(iw, static_cast<int>(std::ceil(w)));
  f.Measure(u"", iw, ih, 0);
  EXPECT_EQ(iw, 0);
  EXPECT_EQ(ih, static_cast<int>(std::nearbyint(l)));

  std::vector<uint32_t> px(100 * 40, 0);
  // A row is 400 bytes, 100 pixels of four bytes. The buffer starts at zero, so counting zeros
  // tells whether anything was drawn.
  TTextSurface s{reinterpret_cast<uint8_t*>(px.data()), 400, 100, 40, 0, 0, 0, 0, 100, 40};
  double r[4] = {5, 5, 95, 35};
  DrawTextF(s, f, u"Hello", r, 0, 0xFF000000, 0);  // opacity 0, drawing: nothing
  EXPECT_EQ(std::count(px.begin(), px.end(), 0u), 4000);
  // With 0x100000 the text's box is written back into r, whose width goes from 90 to 36.46.
  DrawTextF(s, f, u"Hello", r, 0x100000, 0xFF000000, 0);  // measuring still measures
  EXPECT_EQ(std::count(px.begin(), px.end(), 0u), 4000);
  EXPECT_NEAR(r[2] - r[0], w, 1e-9);
  // Clipped to the text rectangle: nothing outside it.
  double c[4] = {10, 0, 20, 40};
  // The rectangle is 10 pixels wide and the word 36.46, so glyphs really are cut; text that fitted
  // would prove nothing about clipping.
  DrawTextF(s, f, u"Hello", c, 0x40000, 0xFF000000, 256);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (x < 10 || x >= 20) {
        ASSERT_EQ(px[y * 100 + x], 0u) << x << "," << y;
      }
  // Without this the loop above would also pass if nothing had been drawn.
  EXPECT_LT(std::count(px.begin(), px.end(), 0u), 4000);
  // A clip that leaves nothing gives zeros when measuring.
  double z[4] = {200, 200, 300, 300};
  DrawTextF(s, f, u"Hello", z, 0x40000 | 0x100000, 0xFF000000, 256);
  EXPECT_EQ(z[0], 0);
  EXPECT_EQ(z[3], 0);
  int ir[4] = {5, 5, 95, 35};
  DrawText(s, f, u"Hello", ir, 0x100000, 0xFF000000, 0);
  // The integer rectangle is rounded to nearest, 5 + 36.46 to 41, where Measure would round up.
  EXPECT_EQ(ir[2], static_cast<int>(std::nearbyint(5 + w)));
}

TEST_F(FontUnitFixture, SurfaceTextFollowsClipAndOrigin) {
  TQuickFont f;
  TDIB d(100, 40, 32);
  // The scan below takes every non-zero pixel for ink, so the surface has to start at zero.
  std::fill(d.PixelBase(), d.PixelBase() + 40 * d.Stride(), 0);
  d.MoveOrigin(20, 10);
  // Clip and text rectangle count from the moved origin: {0, 0, 60, 25} covers columns 20 to 79
  // and rows 10 to 34 of the surface.
  d.SetClipRect({0, 0, 60, 25});
  TRect r{0, 0, 60, 25};
  DrawText(d, f, u"Hello", r, 0x200000, 0xFF000000, 256);  // draw and take the ink box
  // Ink where measured, inside the clip, shifted by the origin.
  int l = 1000, t = 1000, rr = -1, b = -1;
  // Finds the bounding box of the ink by reading memory directly, past origin and clip. Right and
  // bottom are exclusive, hence the + 1, to match the rectangle that DrawText returns.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (reinterpret_cast<uint32_t*>(d.PixelBase() + y * d.Stride())[x])
        l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x + 1), b = std::max(b, y + 1);
  EXPECT_EQ(l, r.Left + 20);
  EXPECT_EQ(t, r.Top + 10);
  EXPECT_EQ(rr, r.Right + 20);
  EXPECT_EQ(b, r.Bottom + 10);
  EXPECT_GE(l, 20);
  EXPECT_LE(b, 35);
  // A 24-bit surface is measured but not drawn on.
  TDIB g(50, 20, 24);
  // The copy takes in whole rows with their padding, so a write beside the visible pixels would
  // show too.
  const std::vector<uint8_t> before(g.PixelBase(), g.PixelBase() + 20 * g.Stride());
  double m[4] = {0, 0, 50, 20};
  DrawTextF(g, f, u"Hi", m, 0x100000, 0xFF000000, 256);
  EXPECT_GT(m[2], 5);
  EXPECT_EQ(std::vector<uint8_t>(g.PixelBase(), g.PixelBase() + 20 * g.Stride()), before);
}

TEST_F(FontUnitFixture, WithoutTheLibraryNothingHappens) {
  // Restarts the unit with an empty set of cache entries in place of the built-in ones from SetUp.
  Start({});
  TQuickFont f;
  EXPECT_EQ(f.LineHeight(), 0);
  // Starting at 7 shows that Measure writes zeros and does not merely leave its results untouched;
  // r below starts non-zero for the same reason.
  int w = 7, h = 7;
  f.Measure(u"Hello", w, h, 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  std::vector<uint32_t> px(16 * 16, 0);
  TTextSurface s{reinterpret_cast<uint8_t*>(px.data()), 64, 16, 16, 0, 0, 0, 0, 16, 16};
  double r[4] = {1, 2, 15, 14};
  DrawTextF(s, f, u"Hello", r, 0x100000, 0xFF000000, 256);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(std::count(px.begin(), px.end(), 0u), 256);
}

#if defined(_WIN32)
// The real font registry: "Arial" is the test machine's Liberation Sans (see
// tools/wine-prefix.reg), measured like the file itself.
TEST(QuickFontWin32, ArialFromTheFontRegistry) {
  FontUnitShutDown();
  TFontUnitConfig c;
  c.SystemFontFolder = SystemFontFolderFromSystem();
  // Nothing is expected in this folder, so Arial has to be found through the registry table.
  c.SharedLibFolder = "C:\\nowhere\\";
  c.Library = BuiltInFontCache();
  c.SystemFonts = SystemFontTableFromSystem();
  FontUnitStartUp(c);
  const auto arial = LookupSystemFont(SystemFontTable(), "Arial", 0);
  ASSERT_TRUE(arial);
  EXPECT_NE(arial->FileName.find("LiberationSans-Regular.ttf"), std::string::npos);
  EXPECT_NE(LookupSystemFont(SystemFontTable(), "Arial", 1)->FileName.find("LiberationSans-Bold.ttf"),
            std::string::npos);
  TQuickFont f;
  f.SetName("Arial");
  // The file name from the registry is used as the path unchanged, with no system folder put in
  // front, just like the name with a folder part in PresetsAndNames.
  EXPECT_EQ(f.FontPath(), std::u16string(arial->FileName.begin(), arial->FileName.end()));
  double w = 0, h = 0;
  f.MeasureF(u"Hello", w, h, 0);
  EXPECT_NEAR(w, 16.0 * (1479 + 1139 + 455 + 455 + 1139) / 2048, 1e-6);
  FontUnitShutDown();
}

TEST(QuickFontWin32, StartUpFromTheSystem) {
  FontUnitShutDown();
  FontUnitStartUpFromSystem();
  ASSERT_NE(FindPreset("P_Normal"), nullptr);
  // Stops the test here if there are fewer than two folders, as the next line reads the second
  // one.
  ASSERT_GE(FontFolders().size(), 2u);
  EXPECT_NE(FontFolders()[1].find("Artwork\\Fonts\\"), std::string::npos);
  TQuickFont f;
  f.SetName("Arial");
  EXPECT_GT(f.LineHeight(), 17);
  // f is still alive at this point, so a font must also survive being destroyed after the unit has
  // shut down.
  FontUnitShutDownFromSystem();
  // Shutting down drops the presets, so a pointer from FindPreset must not be kept across it.
  EXPECT_EQ(FindPreset("P_Normal"), nullptr);
}
#endif

}  // namespace
}  // namespace vb
