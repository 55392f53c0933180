// The classic button frames and bevel borders, pixel for pixel on small fixtures, and a
// sheet of every style against its golden (the same bytes natively and in the Windows
// build, where the device-context styles go through the surface's real device context).

#include "graphics/ClassicFrames.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "forms/QuickDispMetrics.h"
#include "tests/support/Golden.h"

namespace vb {
namespace {

constexpr uint32_t kSentinel = 0x5A3C2D1Eu;
// R 0x60, G 0x80, B 0xA0: Amount about 41, so every shade is a different colour.
const TBevelColors kColors = MakeBevelColors(0x00A08060);

// Toolkit colour in surface form, the top byte kept.
uint32_t Swapped(uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF); }
// What the system's device context leaves in a 32-bit pixel: the colour, alpha 0.
uint32_t ByDC(uint32_t c) { return Swapped(c) & 0xFFFFFFu; }
uint32_t Opaque(uint32_t c) { return Swapped(c) | 0xFF000000u; }

// A 32-bit surface holding the sentinel everywhere.
struct TFilled : TDIB {
  TFilled(int32_t w, int32_t h) : TDIB(w, h, 32) { FillRect(BoundsRect(), kSentinel); }
};

std::vector<uint32_t> Pixels(const TDIB& s) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) out.push_back(s.ReadPixel(x, y));
  return out;
}

// Compares a surface with a picture drawn in letters; '.' is the untouched sentinel.
void ExpectPicture(const TDIB& s, const std::vector<std::string>& rows,
                   const std::map<char, uint32_t>& legend) {
  ASSERT_EQ(int32_t(rows.size()), s.Height());
  for (int32_t y = 0; y < s.Height(); ++y) {
    ASSERT_EQ(int32_t(rows[size_t(y)].size()), s.Width());
    for (int32_t x = 0; x < s.Width(); ++x) {
      const char k = rows[size_t(y)][size_t(x)];
      const uint32_t want = k == '.' ? kSentinel : legend.at(k);
      EXPECT_EQ(s.ReadPixel(x, y), want) << "pixel (" << x << ", " << y << ") '" << k << "'";
    }
  }
}

TEST(LegacyFrame, StylesWithoutAClassicFrameLeaveTheSurfaceUntouched) {
  for (const uint8_t style : {uint8_t(FS_Bitmap), uint8_t(FS_Transparent), uint8_t(FS_VectorTransparent),
                              uint8_t(FS_Sober), uint8_t(FS_ChannelPulse)}) {
    for (const bool pressed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "style " << int(style) << (pressed ? " pressed" : " released"));
      TFilled s(12, 8);
      const std::vector<uint32_t> before = Pixels(s);
      DrawLegacyFrame(style, s, {0, 0, 12, 8}, kColors, pressed);
      EXPECT_EQ(Pixels(s), before);
    }
  }
}

TEST(LegacyFrame, Gol3DReleasedOnTwentyByTen) {
  TFilled s(22, 12);
  DrawLegacyFrame(FS_Gol3D, s, {0, 0, 20, 10}, kColors, false);
  std::vector<uint32_t> want(22 * 12, kSentinel);
  auto put = [&](int32_t x, int32_t y, uint32_t c) { want[size_t(y * 22 + x)] = ByDC(c); };
  // The black line only at the right and the bottom.
  for (int32_t y = 0; y < 10; ++y) put(19, y, 0);
  for (int32_t x = 0; x < 20; ++x) put(x, 9, 0);
  // The outer two-colour frame on (0, 0, 19, 9), its top-left pixel brighter.
  for (int32_t x = 0; x < 19; ++x) put(x, 0, kColors.Light);
  for (int32_t y = 0; y < 9; ++y) put(0, y, kColors.Light);
  for (int32_t x = 0; x < 19; ++x) put(x, 8, kColors.Dark);
  for (int32_t y = 0; y < 8; ++y) put(18, y, kColors.Dark);
  put(0, 0, kColors.Shade(1.65));
  // What the body leaves of the inner frame on (1, 1, 18, 8): its bottom and right sides.
  for (int32_t x = 1; x < 18; ++x) put(x, 7, kColors.Shade(0.25));
  for (int32_t y = 1; y < 7; ++y) put(17, y, kColors.Shade(0.25));
  // The body (1, 1, 17, 7): a = 3 rows lightened by 5, one by -2, the rest by -4.
  for (int32_t y = 1; y < 7; ++y)
    for (int32_t x = 1; x < 17; ++x) put(x, y, AddToChannels(kColors.Base, y <= 3 ? 5 : y == 4 ? -2 : -4));
  put(17, 7, kColors.Shade(0.55));
  EXPECT_EQ(Pixels(s), want);
}

struct TPictureCase {
  const char* Name;
  uint8_t Style;
  bool Pressed;
  TRect Rect;
  std::vector<std::string> Rows;
};

TEST(LegacyFrame, SmallFixturesPixelForPixel) {
  const TBevelColors& c = kColors;
  // Device-context colours carry no alpha; 'k' is black from the device context, 'K'
  // opaque black and 'O' opaque Base from surface operations.
  const std::map<char, uint32_t> legend = {
      {'k', 0},
      {'L', ByDC(c.Light)},
      {'D', ByDC(c.Dark)},
      {'B', ByDC(c.Base)},
      {'S', ByDC(c.Shade(1.75))},
      {'n', ByDC(c.Shade(-0.3))},
      {'q', ByDC(c.Shade(0.25))},
      {'p', ByDC(c.Shade(0.55))},
      {'t', ByDC(c.Shade(-0.1))},
      {'o', ByDC(c.Shade(0.5))},
      {'h', ByDC(c.Shade(0.7))},
      {'m', ByDC(c.Shade(-0.7))},
      {'2', ByDC(c.Shade(2))},
      {'M', ByDC(c.Shade(-0.72))},
      {'4', ByDC(AddToChannels(c.Base, 4))},
      {'-', ByDC(AddToChannels(c.Base, -2))},
      {'K', 0xFF000000u},
      {'O', Opaque(c.Base)},
      {'x', Opaque(c.Shade(1.4))},
      {'d', Opaque(c.Dark)},
  };
  const TPictureCase cases[] = {
      {"raised", FS_Raised, false, {0, 0, 5, 4}, {"LLLLD", "LBBBD", "LBBBD", "DDDDD"}},
      {"raised pressed", FS_Raised, true, {0, 0, 5, 4}, {"DDDDL", "DBBBL", "DBBBL", "LLLLL"}},
      {"engraved",
       FS_Engraved,
       false,
       {0, 0, 6, 6},
       {"DDDDDL", "DLLLDL", "DLBBDL", "DLBBDL", "DDDDDL", "LLLLLL"}},
      {"engraved pressed",
       FS_Engraved,
       true,
       {0, 0, 6, 6},
       {"DDDDDL", "DkkkkL", "DkBBBL", "DkBBBL", "DkBBBL", "LLLLLL"}},
      {"glass2", FS_Glass2, false, {0, 0, 5, 5}, {"2hhhk", "hkkmk", "hkkmk", "hmmBk", "kkkkk"}},
      {"glass2 pressed looks the same",
       FS_Glass2,
       true,
       {0, 0, 5, 5},
       {"2hhhk", "hkkmk", "hkkmk", "hmmBk", "kkkkk"}},
      {"gol flat", FS_GolFlat, false, {0, 0, 6, 5}, {"SLLLLD", "LnnnqD", "LnBBqD", "LqqqpD", "DDDDDD"}},
      {"gol flat pressed",
       FS_GolFlat,
       true,
       {0, 0, 6, 5},
       {"kkkkkk", "kDDDDD", "kDBBBD", "kDBBBD", "kDDDDD"}},
      {"gol flat old",
       FS_GolFlatOld,
       false,
       {0, 0, 6, 5},
       {"SLLLLD", "LnnnqD", "LnBBqD", "LqqqpD", "DDDDDD"}},
      {"gol flat old pressed",
       FS_GolFlatOld,
       true,
       {0, 0, 6, 5},
       {"DDDDDD", "DBBBBB", "DBBBBB", "DBBBBB", "DBBBBB"}},
      {"gol gradient",
       FS_GolGradient,
       false,
       {0, 0, 7, 7},
       {"LLLLLDk", "LnnnqDk", "LnppqDk", "LnttqDk", "LqqqoDk", "DDDDDDk", "kkkkkkk"}},
      {"gol 3d pressed",
       FS_Gol3D,
       true,
       {0, 0, 8, 7},
       {"kkkkkkkk", "kDDDDDDk", "kD4444Mk", "kD4444Mk", "kD----Mk", "kDMMMMMk", "kkkkkkkk"}},
      {"gol 3d 2 is gol 3d",
       FS_Gol3D2,
       true,
       {0, 0, 8, 7},
       {"kkkkkkkk", "kDDDDDDk", "kD4444Mk", "kD4444Mk", "kD----Mk", "kDMMMMMk", "kkkkkkkk"}},
      {"plain", FS_Plain, false, {1, 1, 4, 3}, {".....", ".OOO.", ".OOO.", "....."}},
      {"plain pressed looks the same", FS_Plain, true, {1, 1, 4, 3}, {".....", ".OOO.", ".OOO.", "....."}},
      {"flat border", FS_FlatBorder, false, {0, 0, 6, 5}, {"KKKKKK", "KxxxxK", "KxOOxK", "KxxxxK", "KKKKKK"}},
      {"flat border pressed",
       FS_FlatBorder,
       true,
       {0, 0, 6, 5},
       {"KKKKKK", "KddddK", "KdOOOK", "KdOOOK", "KKKKKK"}},
      // A frame never reaches outside its rectangle, however small.
      {"gol 3d on one pixel", FS_Gol3D, false, {1, 1, 2, 2}, {"...", ".k.", "..."}},
      {"gol gradient on one pixel", FS_GolGradient, true, {1, 1, 2, 2}, {"...", ".k.", "..."}},
  };
  for (const TPictureCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TFilled s(int32_t(k.Rows[0].size()), int32_t(k.Rows.size()));
    DrawLegacyFrame(k.Style, s, k.Rect, c, k.Pressed);
    ExpectPicture(s, k.Rows, legend);
  }
}

// A screen and settings that say nothing: the metrics start at 96 pixels per inch.
class TQuietDisplay : public IDisplayInfo, public ISettingsSource {
 public:
  int ScreenPPI() override { return 96; }
  int DesktopHeight() override { return 1080; }
  bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
  bool DpiAwareOrUnknown() override { return true; }
  int DetectedInputDevice() override { return 0; }
  std::optional<int> ReadInteger(const char*) override { return std::nullopt; }
};

TEST(LegacyFrame, FlatBorderIsAsWideAsTheDefaultMetricsLine) {
  TQuietDisplay quiet;
  DispMetricsStartUp(quiet, quiet);
  DisplaySettings()->DefaultMetrics.SetPPI(192, 192);
  ASSERT_EQ(DisplaySettings()->DefaultMetrics.LineWidth(), 2);
  const std::map<char, uint32_t> legend = {{'K', 0xFF000000u},
                                           {'x', Opaque(kColors.Shade(1.4))},
                                           {'O', Opaque(kColors.Base)},
                                           {'d', Opaque(kColors.Dark)}};
  TFilled released(12, 10), pressed(12, 10);
  DrawLegacyFrame(FS_FlatBorder, released, {0, 0, 12, 10}, kColors, false);
  DrawLegacyFrame(FS_FlatBorder, pressed, {0, 0, 12, 10}, kColors, true);
  DispMetricsShutDown();
  ExpectPicture(released,
                {"KKKKKKKKKKKK", "KKKKKKKKKKKK", "KKxxxxxxxxKK", "KKxxxxxxxxKK", "KKxxOOOOxxKK",
                 "KKxxOOOOxxKK", "KKxxxxxxxxKK", "KKxxxxxxxxKK", "KKKKKKKKKKKK", "KKKKKKKKKKKK"},
                legend);
  ExpectPicture(pressed,
                {"KKKKKKKKKKKK", "KKKKKKKKKKKK", "KKddddddddKK", "KKddddddddKK", "KKddOOOOOOKK",
                 "KKddOOOOOOKK", "KKddOOOOOOKK", "KKddOOOOOOKK", "KKKKKKKKKKKK", "KKKKKKKKKKKK"},
                legend);
}

TEST(LegacyFrame, GolFlat2IsTheGolBodyInOpaqueSurfaceColours) {
  const TBevelColors& c = kColors;
  const uint32_t base = Opaque(c.Base);
  const std::map<char, uint32_t> legend = {
      {'g', Opaque(c.Shade(1.65))},   {'L', Opaque(c.Light)},         {'D', Opaque(c.Dark)},
      {'q', Opaque(c.Shade(0.25))},   {'p', Opaque(c.Shade(0.55))},   {'5', AddToChannels(base, 5)},
      {'-', AddToChannels(base, -2)}, {'=', AddToChannels(base, -4)},
  };
  TFilled s(8, 7);
  DrawLegacyFrame(FS_GolFlat2, s, {0, 0, 8, 7}, c, false);
  ExpectPicture(s, {"gLLLLLLD", "L55555qD", "L55555qD", "L-----qD", "L=====qD", "LqqqqqpD", "DDDDDDDD"},
                legend);
  // The darkened rows keep what lighten made of the opaque alpha.
  EXPECT_EQ(s.ReadPixel(1, 3) >> 24, 253u);
  EXPECT_EQ(s.ReadPixel(1, 4) >> 24, 251u);
}

TEST(LegacyFrame, GolGradientRowsStepWithAnArithmeticShift) {
  const TBevelColors& c = kColors;
  TFilled s(6, 7);
  DrawLegacyFrame(FS_GolGradient, s, {0, 0, 6, 7}, c, true);
  // Pressed: the gradient fills (2, 2, 5, 6), n = 3, from shade 0.5 down to shade -0.5.
  const uint32_t top = c.Shade(0.5), bottom = c.Shade(-0.5);
  ASSERT_LT(bottom & 0xFF, top & 0xFF);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t t = i * 256 / 3;
    uint32_t row = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int32_t a = int32_t((top >> shift) & 0xFF), b = int32_t((bottom >> shift) & 0xFF);
      // Rounded towards minus infinity: a falling channel steps down by the larger amount.
      const int32_t v = (b - a) * t;
      row |= uint32_t(a + (v >= 0 ? v / 256 : -((-v + 255) / 256))) << shift;
    }
    for (int32_t x = 2; x < 5; ++x) EXPECT_EQ(s.ReadPixel(x, 2 + i), ByDC(row)) << "row " << i << " x " << x;
  }
  // The Dark pen from (1, 4) up to (1, 1) and on along row 1; the black frame outside.
  for (int32_t y = 1; y < 6; ++y) EXPECT_EQ(s.ReadPixel(1, y), ByDC(c.Dark)) << y;
  for (int32_t x = 1; x < 5; ++x) EXPECT_EQ(s.ReadPixel(x, 1), ByDC(c.Dark)) << x;
  EXPECT_EQ(s.ReadPixel(5, 3), 0u);
  EXPECT_EQ(s.ReadPixel(3, 6), 0u);
}

TEST(LegacyFrame, GlassShadesRowByRow) {
  // Grey 128: c is 0x00808080 in surface form, the alpha byte as lighten leaves it.
  const TBevelColors grey = MakeBevelColors(0x808080);
  TFilled s(4, 3);
  DrawLegacyFrame(FS_Glass, s, {0, 0, 4, 3}, grey, false);
  // Row 0: e = 0, f = 0x00707070; edges +28, the row +18.
  // Row 1: d = 0.6875, e = 7, f = 0x00696969; near an edge: sides +16, the row -6.
  // Row 2: d = 0.375, e = 12, f = 0x00646464; edges +28, the row +18.
  const uint32_t want[3][4] = {{0x1C8C8C8C, 0x12828282, 0x12828282, 0x1C8C8C8C},
                               {0x10797979, 0x00636363, 0x00636363, 0x10797979},
                               {0x1C808080, 0x12767676, 0x12767676, 0x1C808080}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(s.ReadPixel(x, y), want[y][x]) << x << ", " << y;

  // Pressed: c lightened by 16 (alpha 16), g = -6.
  DrawLegacyFrame(FS_Glass, s, {0, 0, 4, 3}, grey, true);
  EXPECT_EQ(s.ReadPixel(0, 0), 0x16969696u);
  EXPECT_EQ(s.ReadPixel(1, 0), 0x0C8C8C8Cu);

  // A single row is shaded as the top row of a taller one.
  TFilled one(4, 1);
  DrawLegacyFrame(FS_Glass, one, {0, 0, 4, 1}, grey, false);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(one.ReadPixel(x, 0), want[0][x]) << x;
}

// Drawing with a moved origin and a clip lands where drawing without them does, cut to
// the clip: the device-context styles too, whose context knows neither by itself.
TEST(LegacyFrame, EveryStyleObeysTheSurfaceOriginAndClip) {
  for (uint8_t style = FS_Gol3D; style <= FS_GolFlatOld; ++style) {
    for (const bool pressed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "style " << int(style) << (pressed ? " pressed" : " released"));
      TFilled plain(24, 16);
      DrawLegacyFrame(style, plain, {2, 1, 20, 13}, kColors, pressed);
      TFilled moved(24, 16);
      moved.MoveOrigin(5, 3);
      moved.SetClipRect({-1, -1, 9, 6});  // raw (4, 2, 14, 9)
      DrawLegacyFrame(style, moved, {-3, -2, 15, 10}, kColors, pressed);
      moved.MoveOrigin(-5, -3);
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) {
          const bool inside = x >= 4 && x < 14 && y >= 2 && y < 9;
          ASSERT_EQ(moved.ReadPixel(x, y), inside ? plain.ReadPixel(x, y) : kSentinel) << x << ", " << y;
        }
    }
  }
}

TEST(LegacyFrame, DeviceContextStylesIgnoreThePixelModeAndDetachSharedPixels) {
  TFilled copied(6, 5);
  DrawLegacyFrame(FS_Raised, copied, {0, 0, 6, 5}, kColors, false);

  TFilled original(6, 5);
  TDIB sharing;
  sharing.Assign(&original);
  sharing.SetPixelMode(pmAdd);
  DrawLegacyFrame(FS_Raised, sharing, {0, 0, 6, 5}, kColors, false);
  EXPECT_EQ(Pixels(sharing), Pixels(copied));
  EXPECT_EQ(sharing.PixelMode(), pmAdd);
  // The surface it shared its pixels with is as it was.
  EXPECT_EQ(Pixels(original), Pixels(TFilled(6, 5)));
}

struct TBorderCase {
  TQuickBorderStyle Style;
  std::vector<std::string> Rows;
};

TEST(ClassicBorder, TheSixClassicStylesPixelForPixel) {
  const TBevelColors& c = kColors;
  // Surface colours keep the alpha byte that lighten made; black is opaque.
  const std::map<char, uint32_t> legend = {
      {'L', Swapped(c.Light)},
      {'D', Swapped(c.Dark)},
      {'S', Swapped(c.Shade(1.75))},
      {'K', 0xFF000000u},
  };
  const TBorderCase cases[] = {
      {bsRaised, {"......", ".SLLD.", ".L..D.", ".L..D.", ".DDDD.", "......"}},
      {bsSingle, {"......", ".DDDL.", ".D..L.", ".D..L.", ".LLLS.", "......"}},
      {bsDouble, {"......", ".DDDL.", ".DKKL.", ".DKKL.", ".LLLS.", "......"}},
      {bsFlatSingle, {"......", ".LLLL.", ".L..L.", ".L..L.", ".LLLL.", "......"}},
      {bsFlatDouble, {"......", ".LLLL.", ".LKKL.", ".LKKL.", ".LLLL.", "......"}},
      {bsBlack, {"......", ".KKKK.", ".K..K.", ".K..K.", ".KKKK.", "......"}},
  };
  for (const TBorderCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "border style " << int(k.Style));
    EXPECT_TRUE(HasClassicBorderLook(k.Style));
    TFilled s(6, 6);
    DrawClassicBorder(k.Style, s, {1, 1, 5, 5}, c);
    ExpectPicture(s, k.Rows, legend);
  }
}

TEST(ClassicBorder, TheOtherMembersDrawNothing) {
  for (int i = 0; i < kQuickBorderStyleCount; ++i) {
    const auto style = TQuickBorderStyle(i);
    SCOPED_TRACE(testing::Message() << "border style " << i);
    TFilled s(8, 8);
    const std::vector<uint32_t> before = Pixels(s);
    DrawClassicBorder(style, s, {0, 0, 8, 8}, kColors);
    EXPECT_EQ(Pixels(s) == before, !HasClassicBorderLook(style));
  }
  TFilled s(8, 8);
  DrawClassicBorder(bsOpaqueSingle, s, {0, 0, 8, 8}, kColors);
  EXPECT_EQ(Pixels(s), Pixels(TFilled(8, 8)));
}

// Every legacy style released and pressed in two colours, small sizes down to one pixel,
// and every border style, on an opaque background. The sheet is made opaque at the end so
// that it shows the colours (the device context writes no alpha); the fixtures above pin
// the alpha bytes.
void DrawClassicSheet(TDIB& sheet) {
  constexpr int32_t kCell = 52, kTinyCell = 8;
  const uint8_t first = FS_Gol3D, last = FS_GolFlatOld;
  const int32_t styles = last - first + 1;
  sheet.SetFormat(styles * kCell + 4, 4 * 26 + 8 * 8 + 2 * 22 + 12, 32);
  sheet.FillRect(sheet.BoundsRect(), 0xFF404850);
  const TBevelColors colors[] = {kColors, MakeBevelColors(0x00D8E0E8, 64)};
  int32_t y = 4;
  for (const TBevelColors& c : colors)
    for (const bool pressed : {false, true}) {
      for (int32_t i = 0; i < styles; ++i)
        DrawLegacyFrame(uint8_t(first + i), sheet, Bounds(4 + i * kCell, y, 48, 22), c, pressed);
      y += 26;
    }
  const TPoint tiny[] = {{5, 4}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {6, 2}, {2, 6}};
  for (const bool pressed : {false, true})
    for (int32_t row = 0; row < 4; ++row, y += kTinyCell)
      for (int32_t i = 0; i < styles; ++i)
        for (int32_t j = 0; j < 3; ++j) {
          const TPoint size = tiny[size_t((row * 3 + j) % 7)];
          DrawLegacyFrame(uint8_t(first + i), sheet,
                          Bounds(4 + i * kCell + j * (kTinyCell + 8), y, size.X, size.Y), colors[row % 2],
                          pressed);
        }
  y += 4;
  for (const TBevelColors& c : colors) {
    for (int32_t i = 0; i < kQuickBorderStyleCount; ++i) {
      const TRect r = Bounds(4 + i * 30, y, 26, 18);
      sheet.FillRect({r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}, 0xFF000000u | Swapped(c.Base));
      DrawClassicBorder(TQuickBorderStyle(i), sheet, r, c);
    }
    y += 22;
  }
  sheet.SetOpaque(sheet.BoundsRect());
}

TEST(ClassicSheet, MatchesItsGolden) {
  TDIB sheet;
  DrawClassicSheet(sheet);
  EXPECT_TRUE(vbtest::MatchesGolden(sheet, VB_GOLDEN_DIR "/classic_frames.png"));
}

}  // namespace
}  // namespace vb
