#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/DIBmp.h"
#include "graphics/PixelOps.h"

namespace vb {
namespace {

void Fill(TDIB& d, uint32_t c) {
  const int32_t bpp = d.BitCount() / 8;
  for (int32_t y = 0; y < d.Height(); ++y)
    for (int32_t x = 0; x < d.Width(); ++x)
      std::memcpy(d.Image()->Pixels + y * d.Stride() + bpp * x, &c, bpp);
}

uint32_t At(const TDIB& d, int32_t x, int32_t y) {  // pixel coordinates, ignoring the origin
  uint32_t v = 0;
  std::memcpy(&v, d.Image()->Pixels + y * d.Stride() + (d.BitCount() / 8) * x, d.BitCount() / 8);
  return v;
}

// Every primitive clips to the clip rectangle and works relative to the origin:
// with the origin at pixel (2, 1) and the clip (0, 0, 3, 2) only pixels
// (2..4, 1..2) may change, whatever the primitive is asked to cover.
TEST(Primitives, EveryPrimitiveStaysInsideTheClipAtAMovedOrigin) {
  const uint32_t kBack = 0x40404040;
  using Draw = std::function<void(TDIB&)>;
  TDIB src(20, 20, 32), src24(20, 20, 24);
  Fill(src, 0xFFFFFFFF);
  Fill(src24, 0xFFFFFF);
  TDIB second(20, 20, 32);
  Fill(second, 0x80808080);
  // Names ending in "*" are 32-bit operations, tried on 32-bit surfaces only.
  const std::pair<std::string, Draw> cases[] = {
      {"FillRect",
       [](TDIB& d) {
         d.FillRect({-5, -5, 20, 20}, 0xFFFFFFFF);
       }},
      {"FillRect alpha",
       [](TDIB& d) {
         d.FillRect({-5, -5, 20, 20}, 0xFFFFFFFF, 100);
       }},
      {"OutlineRect",
       [](TDIB& d) {
         d.OutlineRect({-1, -1, 4, 3}, 0xFFFFFFFF, 256, 2);
       }},
      {"Outline3D",
       [](TDIB& d) {
         d.Outline3D({-1, -1, 4, 3}, 0xFFFFFFFF, 0xFF000000, 256, 2);
       }},
      {"OutlineAndFill",
       [](TDIB& d) {
         d.OutlineAndFill({-2, -2, 6, 6}, 0xFFFFFFFF, 0xFF00FF00, 256, 1);
       }},
      {"FillRoundRect",
       [](TDIB& d) {
         d.FillRoundRect({-3, -3, 9, 9}, 3, 0xFFFFFFFF, 256);
       }},
      {"FillRoundRectGradient",
       [](TDIB& d) {
         d.FillRoundRectGradient({-3, -3, 9, 9}, 3, 0xFFFFFFFF, 0xFF000000, 256);
       }},
      {"OutlineRoundRect",
       [](TDIB& d) {
         d.OutlineRoundRect({-1, -1, 5, 5}, 2, 2, 0xFFFFFFFF, 256);
       }},
      {"FillRectF", [](TDIB& d) { d.FillRectF(-2.3f, -1.5f, 8.7f, 6.2f, 0xFFFFFFFF, 256, 1); }},
      {"FillGradientV",
       [](TDIB& d) {
         d.FillGradientV({-4, -4, 10, 10}, 0xFFFFFFFF, 0xFF000000, 256, 0);
       }},
      {"FillPattern",
       [](TDIB& d) {
         d.FillPattern({-4, -4, 10, 10}, 0xFFFFFFFF, 0xFF000000, 0xFF808080, 1);
       }},
      {"SetOpaque*",
       [](TDIB& d) {
         d.SetOpaque({-4, -4, 10, 10});
       }},
      {"Premultiply*",
       [](TDIB& d) {
         d.Premultiply({-4, -4, 10, 10});
       }},
      {"Unpremultiply*",
       [](TDIB& d) {
         d.Unpremultiply({-4, -4, 10, 10});
       }},
      {"ScaleColors",
       [](TDIB& d) {
         d.ScaleColors({-4, -4, 10, 10}, 0.5f);
       }},
      {"FadeRect*",
       [](TDIB& d) {
         d.FadeRect({-4, -4, 10, 10}, 128);
       }},
      {"ShiftColors",
       [](TDIB& d) {
         d.ShiftColors({-4, -4, 10, 10}, 0x10101010, 0);
       }},
      {"BlendTo*",
       [&](TDIB& d) {
         src.BlendTo(d, -4, -4, {0, 0, 20, 20}, 256);
       }},
      {"BlendTo cross-fade*",
       [&](TDIB& d) {
         src.BlendTo(d, -4, -4, {0, 0, 20, 20}, -128);
       }},
      {"AlphaDrawTo",
       [&](TDIB& d) {
         src.AlphaDrawTo(d, -4, -4, {0, 0, 20, 20}, 128);
       }},
      {"AlphaCompTo*",
       [&](TDIB& d) {
         src.AlphaCompTo(second, 0, 0, d, -4, -4, {0, 0, 12, 12}, 0, 128, 255);
       }},
      {"CopyTo",
       [&](TDIB& d) {
         src.CopyTo(d, -4, -4, {0, 0, 20, 20});
       }},
      {"ResampleTo",
       [&](TDIB& d) {
         (d.BitCount() == 32 ? src : src24).ResampleTo(d, {0, 0, 4, 4}, {-4, -4, 12, 12}, 4, 4, 0, 0, 16);
       }},
      {"DrawLineAA", [](TDIB& d) { d.DrawLineAA(-3, -2, 8, 5, 2, 0xFFFFFFFF, 0, 1); }},
      {"FillDisc", [](TDIB& d) { d.FillDisc(1, 1, 0, 6, 0xFFFFFFFF, 1); }},
      {"FillDisc ring", [](TDIB& d) { d.FillDisc(1, 1, 2, 6, 0xFFFFFFFF, 1); }},
      {"FillRingGradient", [](TDIB& d) { d.FillRingGradient(1, 1, 0, 8, 0xFFFFFFFF, 1, false); }},
      {"FillHalo", [](TDIB& d) { d.FillHalo(1, 1, 0, 8, 0xFFFFFFFF, 1, 2); }},
      {"FillHaloEllipse", [](TDIB& d) { d.FillHaloEllipse(1, 1, 8, 0.5f, 0xFFFFFFFF, 1, 0); }},
      {"FillArc", [](TDIB& d) { d.FillArc(1, 1, 0, 8, -3.0f, 3.0f, 0xFFFFFFFF, 0xFF000000, 1); }},
      {"Vignette",
       [](TDIB& d) {
         static_cast<TDIBmp&>(d).Vignette({-4, -4, 10, 10}, 1, 1, 4, 1, 0xFF000000, 0.5f);
       }},
  };
  for (int32_t bits : {32, 24})
    for (const auto& [name, draw] : cases) {
      if (bits == 24 && name.back() == '*') continue;
      TDIBmp d(8, 6, bits);
      Fill(d, kBack);
      const uint32_t back = At(d, 0, 0);
      d.MoveOrigin(2, 1);
      d.SetClipRect({0, 0, 3, 2});
      draw(d);
      bool changedInside = false;
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
          const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
          if (inside)
            changedInside |= At(d, x, y) != back;
          else
            EXPECT_EQ(At(d, x, y), back) << name << " (" << bits << " bits) wrote pixel " << x << "," << y;
        }
      EXPECT_TRUE(changedInside) << name << " (" << bits << " bits) drew nothing inside the clip";
    }
}

TEST(Primitives, FillRectAlphaFormulas) {
  struct Case {
    int32_t bits;
    TPixelMode mode;
    int32_t channel, alpha;
    uint32_t dest, colour, expect;
  };
  const Case cases[] = {
      {32, pmCopy, 0, 128, 0xFF00FF00, 0xFF0000FF, 0xFF007F7F},  // (C * 128 + D * 128) shr 8
      {32, pmCopy, 0, 300, 0x11223344, 0xFF0000FF, 0xFF0000FF},  // above 256 acts as 256
      {32, pmCopy, 0, 0, 0x11223344, 0xFF0000FF, 0x11223344},
      {32, pmCopy, 0, 64, 0x00000000, 0xFFFFFFFF, 0x3F3F3F3F},
      {32, pmAdd, 0, 128, 0x10F01010, 0x20202020, 0x20FF2020},
      {32, pmSubtract, 0, 256, 0x10101010, 0x20052005, 0x000B000B},
      {32, pmChannel, 3, 128, 0x00102030, 0xFF000000, 0x7F102030},
      {24, pmCopy, 0, 128, 0x00FF00, 0x0000FF, 0x7F7F},  // floor(D/2) + floor(C/2) on 24 bits
      {24, pmCopy, 0, 100, 0x808080, 0xFFFFFF, 0xB1B1B1},
      {24, pmAdd, 0, 256, 0xF01010, 0x202020, 0xFF3030},
      {24, pmChannel, 0, 256, 0x102030, 0xAABBCC, 0x1020CC},
  };
  for (const Case& c : cases) {
    TDIB d(3, 2, c.bits);
    Fill(d, c.dest);
    d.SetPixelMode(c.mode, c.channel);
    d.FillRect({0, 0, 3, 2}, c.colour, c.alpha);
    EXPECT_EQ(At(d, 2, 1), c.expect) << c.bits << " bits, mode " << int(c.mode) << ", alpha " << c.alpha;
  }
}

TEST(Primitives, OneColumnFillWritesExactlyThatColumn) {
  TDIB d(5, 4, 32);
  Fill(d, 0);
  d.FillRect({2, 0, 3, 4}, 0xFFABCDEF);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(At(d, x, y), x == 2 ? 0xFFABCDEFu : 0u);
}

TEST(Primitives, OutlineBands) {
  TDIB d(6, 5, 32);
  Fill(d, 0);
  d.OutlineRect({0, 0, 6, 5}, 1, 256, 1);
  const char* want[] = {"111111", "1....1", "1....1", "1....1", "111111"};
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(At(d, x, y), want[y][x] == '1' ? 1u : 0u) << x << "," << y;
  Fill(d, 0);
  d.Outline3D({0, 0, 6, 5}, 1, 2, 256, 1);
  const char* want3d[] = {"111112", "1....2", "1....2", "1....2", "222222"};
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(At(d, x, y), uint32_t(want3d[y][x] == '.' ? 0 : want3d[y][x] - '0'));
  Fill(d, 0);
  d.OutlineAndFill({0, 0, 6, 5}, 1, 3, 256, 2);
  EXPECT_EQ(At(d, 2, 2), 3u);
  EXPECT_EQ(At(d, 1, 1), 1u);
}

TEST(Primitives, RoundRectRadiusIsClampedAndZeroIsAPlainFill) {
  TDIB a(10, 6, 32), b(10, 6, 32);
  Fill(a, 0);
  Fill(b, 0);
  a.FillRoundRect({0, 0, 10, 6}, 50, 0xFFFFFFFF, 256);
  b.FillRoundRect({0, 0, 10, 6}, 3, 0xFFFFFFFF, 256);
  EXPECT_EQ(0, std::memcmp(a.Image()->Pixels, b.Image()->Pixels, a.ImageSize()));
  EXPECT_NE(At(a, 0, 0), 0xFFFFFFFFu);  // corner is rounded away
  EXPECT_EQ(At(a, 5, 0), 0xFFFFFFFFu);
  TDIB c(10, 6, 32);
  Fill(c, 0);
  c.FillRoundRect({1, 1, 9, 5}, 0, 0xFF123456, 256);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 10; ++x)
      EXPECT_EQ(At(c, x, y), (x >= 1 && x < 9 && y >= 1 && y < 5) ? 0xFF123456u : 0u);
  // Square corners where asked.
  TDIB s(8, 8, 32);
  Fill(s, 0);
  s.FillRoundRect({0, 0, 8, 8}, 3, 0xFFFFFFFF, 256, true, false, true, true);
  EXPECT_EQ(At(s, 7, 0), 0xFFFFFFFFu);
  EXPECT_NE(At(s, 0, 0), 0xFFFFFFFFu);
}

TEST(Primitives, FillRectFEdgesUseGammaCoverage) {
  TDIB d(6, 4, 32);
  Fill(d, 0);
  // v = round(coord * 256 - 0.49999997) rounds halves down: left 1.5 gives v = 384, column 1
  // coverage 255 - 128 = 127; right 4.25 gives v = 1088, column 4 coverage 64.
  d.FillRectF(1.5f, 0.0f, 4.25f, 3.0f, 0xFFFFFFFF, 256, 0);
  const int32_t kl = (GammaTable[0][127] * 256) >> 8, kr = (GammaTable[0][64] * 256) >> 8;
  EXPECT_EQ(kl, 127);
  EXPECT_EQ(At(d, 2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(At(d, 3, 2), 0xFFFFFFFFu);
  EXPECT_EQ(At(d, 1, 1), 0x7E7E7E7Eu);  // (255 * 127 + 0) >> 8 = 126
  EXPECT_EQ(At(d, 4, 1), uint32_t(0x01010101u * ((255 * kr) >> 8)));
  EXPECT_EQ(At(d, 0, 1), 0u);
  EXPECT_EQ(At(d, 5, 1), 0u);
  EXPECT_EQ(GammaTable[3][64], 128);  // sqrt(1/4) * 256
  EXPECT_EQ(GammaTable[2][256], 256);
}

TEST(Primitives, FillRectFRoundsOddSixteenthsOfALevelUp) {
  // v = round(coord * 256 - 0.49999997) in double precision: 2 + 1/256 gives v = 513, so the
  // left column has coverage 255 - 1 = 254 and, white over black, the byte (255 * 254) >> 8 = 253.
  // (Single precision loses the bias: 512.5 would round to the even 512, coverage 255, byte 254.)
  TDIB d(8, 8, 32);
  Fill(d, 0);
  d.FillRectF(2 + 1 / 256.0f, 1 + 3 / 256.0f, 5 + 255 / 256.0f, 6 + 129 / 256.0f, 0xFFFFFFFF, 256, 0);
  struct Case {
    const char* where;
    int32_t x, y;
    uint32_t byte;
  };
  const Case cases[] = {
      {"left column, coverage 254", 2, 3, 253},
      {"top row, coverage 252", 4, 1, 251},
      {"right column, coverage 255", 5, 3, 254},
      {"bottom row, coverage 129", 3, 6, 128},
      {"interior", 3, 3, 255},
      {"top-left corner, k = 254 * 252 >> 8", 2, 1, 249},
      {"bottom-right corner, k = 128", 5, 6, 127},
      {"left of it", 1, 3, 0},
      {"right of it", 6, 3, 0},
      {"above it", 3, 0, 0},
      {"below it", 3, 7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(At(d, c.x, c.y), 0x01010101u * c.byte) << c.where;
}

TEST(Primitives, GradientWithoutChangeStaysFlat) {
  // round(c * 256 / 256 + k / 16 - 0.49999997) is c for every dither offset k of 0 .. 15/16, so
  // a flat gradient at full alpha is exactly flat: every flag, either depth, a moved dither
  // origin, and a rectangle tall enough to need the wide arithmetic for its squared steps.
  struct Case {
    uint32_t colour;
    int32_t bits;
    uint32_t flags;
    TRect rect;
  };
  const Case cases[] = {
      {0xFF804020, 32, 0, {0, 0, 16, 16}},
      {0x7F7F7F7F, 32, 1, {-3, 2, 13, 15}},
      {0x01FEFF00, 32, 2, {0, 0, 16, 16}},
      {0xFF010203, 32, 3, {1, -7, 16, 40}},
      {0xFF7F8081, 24, 0, {0, 0, 16, 16}},
      {0xFFFF00FF, 32, 4, {0, 0, 16, 16}},
      {0x80808080, 32, 2, {0, -200000, 16, 200000}},
      {0xFF336699, 32, 3, {0, -2000000000, 16, 2000000000}},
      {0xFF336699, 32, 1, {0, -2000000000, 16, 2000000000}},
  };
  for (const Case& c : cases) {
    TDIB d(16, 16, c.bits);
    Fill(d, 0x5A5A5A5A);
    d.SetDitherOrigin(3, 1);
    d.FillGradientV(c.rect, c.colour, c.colour, 256, c.flags);
    const TRect inside = c.rect.Intersect({0, 0, 16, 16});
    const uint32_t mask = c.bits == 32 ? 0xFFFFFFFFu : 0xFFFFFFu;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const bool in = x >= inside.Left && x < inside.Right && y >= inside.Top && y < inside.Bottom;
        ASSERT_EQ(At(d, x, y), (in ? c.colour : 0x5A5A5A5Au) & mask)
            << std::hex << c.colour << " flags " << c.flags << " at " << std::dec << x << "," << y;
      }
  }
  // A half step: row 1 of 3 from 0 to 255 is c = 127.5; at y = 1 the blue channel has e = 1 and
  // f = 2, so its offsets are 13, 9, 5, 1 sixteenths: 128, 128, 127, 127.
  TDIB half(4, 3, 32);
  half.FillGradientV({0, 0, 4, 3}, 0xFF000000, 0xFF0000FF, 256, 0);
  const uint32_t blue[4] = {128, 128, 127, 127};
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(half, x, 1) & 0xFF, blue[x]) << x;
  TDIB g(4, 64, 32);
  g.FillGradientV({0, 0, 4, 64}, 0xFF000000, 0xFFFFFFFF, 256, 0);
  EXPECT_EQ(At(g, 0, 0) & 0xFF, 0u);
  EXPECT_EQ(At(g, 0, 63) & 0xFF, 255u);
  for (int32_t y = 1; y < 64; ++y) {
    const double mid = 255.0 * y / 63.0;  // step 1 / (bottom - top - 1)
    for (int32_t x = 0; x < 4; ++x) ASSERT_NEAR(double(At(g, x, y) & 0xFF), mid, 1.0) << y;
  }
  // Dither offsets differ within a row, but every pattern pixel is within one level.
  TDIB h(8, 1, 32);
  h.FillGradientV({0, 0, 8, 3}, 0xFF808080, 0xFF818181, 256, 0);
  for (int32_t x = 0; x < 8; ++x) {
    const uint32_t b = At(h, x, 0) & 0xFF;
    EXPECT_TRUE(b == 0x80 || b == 0x81) << b;
  }
}

TEST(Primitives, PatternsLineUpWithTheDitherOrigin) {
  TDIB d(4, 2, 32);
  d.FillPattern({0, 0, 4, 2}, 1, 2, 3, 0);
  EXPECT_EQ(At(d, 0, 0), 1u);
  EXPECT_EQ(At(d, 1, 0), 2u);
  EXPECT_EQ(At(d, 0, 1), 2u);
  d.FillPattern({0, 0, 4, 2}, 1, 2, 3, 1);
  EXPECT_EQ(At(d, 0, 0), 1u);
  EXPECT_EQ(At(d, 1, 0), 3u);
  EXPECT_EQ(At(d, 2, 0), 2u);
  EXPECT_EQ(At(d, 1, 1), 1u);  // diagonal
  d.SetDitherOrigin(1, 0);
  d.FillPattern({0, 0, 4, 2}, 1, 2, 3, 0);
  EXPECT_EQ(At(d, 1, 0), 1u);
}

TEST(Primitives, WholeAreaColourOperations) {
  TDIB d(2, 1, 32);
  d.WritePixel(0, 0, 0x80FFFFFF);
  d.WritePixel(1, 0, 0x40204060);
  d.Premultiply({0, 0, 2, 1});
  EXPECT_EQ(At(d, 0, 0), 0x80808080u);  // 255 * 128 / 255
  EXPECT_EQ(At(d, 1, 0), 0x40081018u);
  d.Unpremultiply({0, 0, 2, 1});
  EXPECT_EQ(At(d, 0, 0), 0x80FFFFFFu);
  EXPECT_EQ(At(d, 1, 0), 0x401F3F5Fu);  // byte * 255 div alpha
  d.SetOpaque({0, 0, 1, 1});
  EXPECT_EQ(At(d, 0, 0), 0xFFFFFFFFu);
  d.FadeRect({0, 0, 1, 1}, 128);
  EXPECT_EQ(At(d, 0, 0), 0x7F7F7F7Fu);
  d.ScaleColors({0, 0, 1, 1}, 2.0f);
  EXPECT_EQ(At(d, 0, 0), 0xFEFEFEFEu);
  d.ShiftColors({0, 0, 2, 1}, 0x01020304, 0x01020304);
  EXPECT_EQ(At(d, 0, 0), 0xFEFEFEFEu);
  d.ShiftColors({0, 0, 1, 1}, 0x00100005, 0x00050010);  // +0x0B red, -0x0B blue
  EXPECT_EQ(At(d, 0, 0), 0xFEFFFEF3u);
  TDIB c(1, 1, 24);
  Fill(c, 0x406080);
  c.ScaleColors({0, 0, 1, 1}, 1.5f);  // v = 384 -> 192, s = 7
  EXPECT_EQ(At(c, 0, 0), 0x6090C0u);
}

TEST(Primitives, BoxBlurAveragesInsideTheRectangle) {
  TDIB d(5, 1, 32);
  Fill(d, 0);
  d.WritePixel(2, 0, 0x0000003C);
  d.BoxBlur({0, 0, 5, 1}, {3, 1}, {1, 0});
  EXPECT_EQ(At(d, 1, 0), 0x14u);
  EXPECT_EQ(At(d, 2, 0), 0x14u);
  EXPECT_EQ(At(d, 3, 0), 0x14u);
  EXPECT_EQ(At(d, 0, 0), 0u);  // outside the filtered area
}

TEST(Primitives, BlendToCases) {
  struct Case {
    int32_t alpha;
    uint32_t src, dest, expect;
  };
  const Case cases[] = {
      {256, 0x00000000, 0x7F3F1F0F, 0x7F3F1F0F},   // transparent source changes nothing
      {256, 0xFF102030, 0x7F3F1F0F, 0xFF102030},   // opaque source replaces
      {-128, 0xFF000000, 0x01FFFF02, 0x807F7F01},  // byte-wise average, alpha too
      {256, 0x80402010, 0xFF808080, 0xFF7F5F4F},   // S + floor((D + 1) * 127 / 256)
      {128, 0x80402010, 0xFF808080, 0xFF807068},   // S' = S / 2 first, then over
      {0, 0xFFFFFFFF, 0x12345678, 0x12345678},
  };
  for (const Case& c : cases) {
    TDIB s(1, 1, 32), d(1, 1, 32);
    Fill(s, c.src);
    Fill(d, c.dest);
    s.BlendTo(d, 0, 0, {0, 0, 1, 1}, c.alpha);
    EXPECT_EQ(At(d, 0, 0), c.expect) << std::hex << c.src << " over " << c.dest << " alpha " << std::dec
                                     << c.alpha;
  }
}

TEST(Primitives, AlphaDrawToAndAlphaComp) {
  TDIB s(1, 1, 32), d(1, 1, 32);
  Fill(s, 0xFFFFFFFF);
  Fill(d, 0xFF000000);
  s.AlphaDrawTo(d, 0, 0, {0, 0, 1, 1}, 128);
  EXPECT_EQ(At(d, 0, 0), 0xFF808080u);
  s.AlphaDrawTo(d, 0, 0, {0, 0, 1, 1}, 1000);  // limited to 255: the source
  EXPECT_EQ(At(d, 0, 0), 0xFFFFFFFFu);
  TDIB s24(1, 1, 24), d32(1, 1, 32);
  Fill(s24, 0xFFFFFF);
  Fill(d32, 0xFF000000);
  s24.AlphaDrawTo(d32, 0, 0, {0, 0, 1, 1}, 51);  // different depths: constant alpha 51
  EXPECT_EQ(At(d32, 0, 0), 0xFF333333u);
}

TEST(Primitives, ResampleKeepsUniformAreasAndReplicatesBorders) {
  TDIB one(1, 1, 32), dst(5, 5, 32);
  Fill(one, 0xFF4080C0);
  Fill(dst, 0);
  one.ResampleTo(dst, {0, 0, 1, 1}, {0, 0, 5, 5}, 5, 5, 0, 0, 16 | 0x20000);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(At(dst, x, y), 0xFF4080C0u) << x << "," << y;
  TDIB src(4, 1, 32), half(2, 1, 32);
  src.WritePixel(0, 0, 0), src.WritePixel(1, 0, 0x40404040), src.WritePixel(2, 0, 0xC0C0C0C0);
  src.WritePixel(3, 0, 0xFFFFFFFF);
  src.ResampleTo(half, {0, 0, 4, 1}, {0, 0, 2, 1}, 0.5, 1, 0, 0, 8);  // super-sampling averages pairs
  EXPECT_EQ(At(half, 0, 0), 0x20202020u);
  EXPECT_EQ(At(half, 1, 0), 0xE0E0E0E0u);
  src.ResampleTo(half, {0, 0, 4, 1}, {0, 0, 2, 1}, 0.5, 1, 0, 0, 1);  // nearest
  EXPECT_EQ(At(half, 0, 0) & 0xFF, 0x40u);
}

TEST(Primitives, DiscCoverage) {
  TDIB d(11, 11, 32);
  Fill(d, 0);
  d.FillDisc(5, 5, 0, 0.4f, 0xFFFFFFFF, 1);
  for (int32_t y = 0; y < 11; ++y)
    for (int32_t x = 0; x < 11; ++x)
      if (x != 5 || y != 5) {
        ASSERT_EQ(At(d, x, y), 0u);
      }
  // o = 0.16 / 0.8 = 0.2: K = 51 through the coverage writer, floor(255 * 51 / 256) = 50.
  EXPECT_EQ(At(d, 5, 5), 0x32323232u);
  TDIB e(21, 21, 32);
  Fill(e, 0x10101010);
  e.SetPixelMode(pmAdd);
  e.FillDisc(10, 10, 0, 10, 0x01010101, 1);
  EXPECT_EQ(At(e, 10, 10), 0x11111111u);  // full coverage: the plain writer adds the colour once
  EXPECT_EQ(At(e, 0, 0), 0x10101010u);
  // A ring leaves its hole.
  TDIB r(21, 21, 32);
  Fill(r, 0);
  r.FillDisc(10, 10, 5, 9, 0xFFFFFFFF, 1);
  EXPECT_EQ(At(r, 10, 10), 0u);
  EXPECT_EQ(At(r, 17, 10), 0xFFFFFFFFu);
}

// Discs and rings large and small, centred on and between pixels, cut by the clip: every
// pixel is what the coverage rule gives it (o = (R² - d²) / 2R at most 1, for a ring times
// (d² - rr²) / 2rr at most 1 with rr = r - 1; a full pixel takes the colour, a partial one
// K = round(256 o) through the coverage writer), however little of the disc is worked out
// pixel by pixel.
TEST(Primitives, DiscsFollowTheCoverageRuleAtEveryPixel) {
  struct Case {
    float Cx, Cy, R, r;
    TRect Clip;
    float Opacity = 1;
  };
  const Case cases[] = {
      {60, 60, 3.2f, 0, {0, 0, 121, 121}},
      {60.5f, 60.5f, 4.5f, 0, {0, 0, 121, 121}},
      {60.3f, 59.7f, 55.5f, 0, {0, 0, 121, 121}},
      {60.3f, 59.7f, 56.5f, 54.8f, {0, 0, 121, 121}},
      {59.5f, 59.5f, 38.8f, 35.0f, {0, 0, 121, 121}},    // a soft ring: both edges a few pixels apart
      {60, 60, 58, 3, {0, 0, 121, 121}},                 // a tiny hole
      {60.25f, 60.75f, 30, 29.5f, {0, 0, 121, 121}},     // thinner than a pixel
      {-200.4f, 60.2f, 290, 240, {0, 0, 121, 121}},      // mostly outside, a long edge across
      {60.1f, 60.9f, 50, 20, {37, 11, 83, 64}},          // cut by the clip
      {60.3f, 59.7f, 55.5f, 0, {0, 0, 121, 121}, 0.6f},  // translucent: full stretches mix too
      {59.5f, 59.5f, 50, 12, {0, 0, 121, 121}, 0.37f},
      {60.6f, 60.2f, 40, 39, {0, 0, 121, 121}, 1.5f},  // above 1: full wherever k reaches 256
  };
  const uint32_t colour = 0xFF2080C0, back = 0x80402010;
  for (const Case& c : cases) {
    TDIB d(121, 121, 32);
    Fill(d, back);
    d.SetClipRect(c.Clip);
    d.FillDisc(c.Cx, c.Cy, c.r, c.R, colour, c.Opacity);
    const bool ring = c.r > 1;
    const float rr = std::max(c.r - 1.0f, 1.0f / 1024.0f);
    for (int32_t y = 0; y < 121; ++y)
      for (int32_t x = 0; x < 121; ++x) {
        const float dx = float(x) - c.Cx, dy = float(y) - c.Cy, d2 = dx * dx + dy * dy;
        float o = std::min(1.0f, (c.R * c.R - d2) / (2.0f * c.R));
        if (ring && o > 0) o *= std::min(1.0f, (d2 - rr * rr) / (2.0f * rr));
        const int32_t k = int32_t(std::nearbyintf(o * (c.Opacity * 256.0f)));
        const bool inClip = x >= c.Clip.Left && x < c.Clip.Right && y >= c.Clip.Top && y < c.Clip.Bottom;
        uint32_t expected = back;
        if (inClip && k >= 256) {
          expected = colour;
        } else if (inClip && k > 0) {
          expected = 0;
          for (int i = 0; i < 32; i += 8) {
            const int32_t D = int32_t((back >> i) & 0xFF), C = int32_t((colour >> i) & 0xFF);
            expected |= uint32_t(D + ((C - D) * k >> 8)) << i;
          }
        }
        ASSERT_EQ(At(d, x, y), expected) << "disc " << c.Cx << "," << c.Cy << " R " << c.R << " r " << c.r
                                         << " opacity " << c.Opacity << " at " << x << "," << y;
      }
  }
}

TEST(Primitives, LineEndCutsAreLimitedToHalfTheLength) {
  TDIB d(20, 20, 32);
  Fill(d, 0);
  d.DrawLineAA(9, 10, 11, 10, 3, 0xFFFFFFFF, 0xFF00FF00u, 1);
  // Both ends cut by half the length: the segment is a point, a round blob at (10, 10).
  EXPECT_EQ(At(d, 10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(At(d, 10, 12), 0xFFFFFFFFu);
  EXPECT_EQ(At(d, 12, 10), 0xFFFFFFFFu);
  EXPECT_EQ(At(d, 13, 10), 0u);           // distance 3: no coverage
  EXPECT_EQ(At(d, 12, 12), 0x2B2B2B2Bu);  // distance 2.83: K = round(0.17 * 256) = 44, floor(255 * 44 / 256)
}

TEST(Primitives, HalosAndVignette) {
  TDIB d(21, 21, 32);
  Fill(d, 0);
  d.FillHalo(10, 10, 2, 8, 0xFFFFFFFF, 1, 3);
  EXPECT_EQ(At(d, 12, 10), 0xFFFFFFFFu);  // full at the inner radius
  EXPECT_EQ(At(d, 10, 10), 0u);           // nothing inside it
  EXPECT_EQ(At(d, 19, 10), 0u);           // nor beyond the outer radius
  EXPECT_LT(At(d, 16, 10) & 0xFF, At(d, 13, 10) & 0xFF);
  Fill(d, 0);
  d.FillRingGradient(10, 10, 2, 8, 0xFFFFFFFF, 1, false);
  EXPECT_EQ(At(d, 10, 10), 0u);
  EXPECT_GT(At(d, 17, 10) & 0xFF, At(d, 13, 10) & 0xFF);
  Fill(d, 0);
  d.FillHaloEllipse(10, 10, 8, 0.5f, 0xFFFFFFFF, 1, 0);
  EXPECT_EQ(At(d, 10, 10), 0xFFFFFFFFu);  // K = 256 through the coverage writer
  EXPECT_EQ(At(d, 10, 15), 0u);           // (y - cy) / aspect = 10 > R
  TDIBmp v(4, 1, 32);
  Fill(v, 0x80808080);
  v.Vignette({0, 0, 4, 1}, 0, 0, 1e6f, 1, 0x00000000, 1);  // rho ~ 0: V = 64 * 256
  // byte := min(255, (o + D * V / 256) shr 6), o from the dither sequence
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(v, x, 0) & 0xFF, 0x80u);
  v.Vignette({0, 0, 4, 1}, 0, 0, 1e6f, 1, 0x00000000, 0.5f);  // V = 64 * 128: halves
  EXPECT_EQ(At(v, 0, 0) & 0xFF, 0x40u);
}

TEST(Primitives, RampsRunBetweenTheirColours) {
  int16_t ramp[256 * 4];
  TDIB::FillRamp256(ramp, 0x00000000, 0xFFFFFFFF, 0, 0);
  EXPECT_EQ(ramp[0], 0);
  EXPECT_EQ(ramp[255 * 4 + 3], 255 * 128);
  EXPECT_EQ(ramp[128 * 4], int16_t(std::nearbyint(128.0 / 255.0 * 255 * 128)));
  TDIB::FillRamp256(ramp, 0x00000000, 0xFFFFFFFF, 0.5f, 0);  // p + (p^3 - p) a bends below the line
  EXPECT_LT(ramp[128 * 4], 128 * 128);
  EXPECT_EQ(ramp[255 * 4], 255 * 128);
  TDIB::FillRamp256(ramp, 0x00000000, 0x000000FF, 0, 1);  // eased: (p (2 - p))^2
  const float p = 128.0f / 255.0f, e = (p * (2 - p)) * (p * (2 - p));
  EXPECT_EQ(ramp[128 * 4], int16_t(std::nearbyintf(e * 255 * 128)));
  EXPECT_EQ(ramp[255 * 4], 255 * 128);
  TDIB::FillRamp2(ramp, 100, 0x000000FF, 0x00000000, 0x000000FF, 0, 0);
  EXPECT_EQ(ramp[0], 255 * 128);
  EXPECT_EQ(ramp[99 * 4], 0);
  EXPECT_EQ(ramp[255 * 4], 255 * 128);
  TDIB::FillRampShadeFrom(ramp, 10, 0x80404040, -16, 16, 1);
  EXPECT_EQ(ramp[0], ramp[10 * 4]);
  EXPECT_EQ(ramp[10 * 4], (0x40 - 16) * 128);
  EXPECT_EQ(ramp[255 * 4], (0x40 + 16) * 128);
  EXPECT_EQ(ramp[255 * 4 + 3], 0x80 * 128);  // alpha unchanged
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

uint32_t Lcg(uint32_t& s) { return s = s * 1664525u + 1013904223u; }

// Whole rows go through vector code, single pixels through scalar code: both
// must give the byte formulas exactly, on arbitrary premultiplied content.
TEST(Primitives, RowKernelsMatchTheByteFormulas) {
  uint32_t seed = 12345;
  TDIB s(37, 5, 32), d0(37, 5, 32);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 37; ++x) {
      uint32_t a = Lcg(seed) >> 24;
      if (x % 7 == 0) a = 0;
      if (x % 5 == 0) a = 255;
      uint32_t p = a << 24;
      for (int i = 0; i < 3; ++i) p |= (a ? (Lcg(seed) >> 24) % (a + 1) : 0) << (8 * i);
      s.WritePixel(x, y, p);
      d0.WritePixel(x, y, Lcg(seed));
    }
  for (int32_t alpha : {256, 300, 255, 128, 1, -1, -128, -256}) {
    TDIB d(d0, true);
    s.BlendTo(d, 0, 0, {0, 0, 37, 5}, alpha);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 37; ++x) {
        const uint32_t S = s.ReadPixel(x, y), D = d0.ReadPixel(x, y);
        uint32_t want = 0;
        const int32_t k = std::min(alpha, 256);
        const uint32_t sa = k > 0 ? ((S >> 24) * uint32_t(k)) >> 8 : 0;
        for (int i = 0; i < 4; ++i) {
          const int32_t sb = int32_t((S >> (8 * i)) & 0xFF), db = int32_t((D >> (8 * i)) & 0xFF);
          int32_t v;
          if (alpha < 0)
            v = std::clamp(db + (((sb - db) * std::min(-alpha, 256)) >> 8), 0, 255);
          else
            v = std::min(255, ((sb * k) >> 8) + (((db + 1) * int32_t(255 - sa)) >> 8));
          want |= uint32_t(v) << (8 * i);
        }
        ASSERT_EQ(d.ReadPixel(x, y), want) << "alpha " << alpha << " at " << x << "," << y;
      }
  }
  for (int32_t alpha : {1, 77, 128, 255}) {
    TDIB d(d0, true);
    d.FillRect({0, 0, 37, 5}, 0xC0804020, alpha);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 37; ++x) {
        const uint32_t D = d0.ReadPixel(x, y);
        uint32_t want = 0;
        for (int i = 0; i < 4; ++i)
          want |= ((((0xC0804020u >> (8 * i)) & 0xFF) * uint32_t(alpha) +
                    ((D >> (8 * i)) & 0xFF) * uint32_t(256 - alpha)) >>
                   8)
                  << (8 * i);
        ASSERT_EQ(d.ReadPixel(x, y), want) << "alpha " << alpha;
      }
  }
}

// The byte formula of BlendTo with alpha > 0 for one pixel.
uint32_t OverFormula(uint32_t S, uint32_t D, int32_t alpha) {
  const int32_t k = std::min(alpha, 256);
  const uint32_t sa = ((S >> 24) * uint32_t(k)) >> 8;
  uint32_t want = 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t sb = int32_t((S >> (8 * i)) & 0xFF), db = int32_t((D >> (8 * i)) & 0xFF);
    want |= uint32_t(std::min(255, ((sb * k) >> 8) + (((db + 1) * int32_t(255 - sa)) >> 8))) << (8 * i);
  }
  return want;
}

// The SSE2 and (where the processor has it) AVX2 kernels, on rows that start
// anywhere in a vector and end with every kind of tail, including runs of fully
// transparent source pixels that the kernels skip.
TEST(Primitives, VectorKernelsMatchTheByteFormulasOnEveryPath) {
  const int32_t W = 61, H = 6;
  uint32_t seed = 777;
  TDIB s(W, H, 32), d0(W, H, 32);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      uint32_t a = Lcg(seed) >> 24;
      if ((x / 8 + y) % 3 == 0) a = 0;  // runs of transparent pixels
      if (x % 5 == 0) a = 255;
      uint32_t p = a << 24;
      for (int i = 0; i < 3; ++i) p |= (a ? (Lcg(seed) >> 24) % (a + 1) : 0) << (8 * i);
      s.WritePixel(x, y, p);
      d0.WritePixel(x, y, Lcg(seed));
    }
  std::vector<bool> paths{false};
  if (pixops::UseAvx2(true)) paths.push_back(true);
  for (const bool avx2 : paths) {
    pixops::UseAvx2(avx2);
    for (const int32_t left : {0, 1, 3, 6})
      for (const int32_t width : {1, 7, 8, 9, 15, 16, 17, 31, 33, 55})
        for (const int32_t alpha : {256, 255, 128, 1}) {
          TDIB d(d0, true);
          const int32_t dx = 5 - left % 4;  // destination column differs from the source's
          s.BlendTo(d, dx, 0, {left, 0, left + width, H}, alpha);
          for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
              const int32_t sx = x - dx + left;
              const bool inside = x >= dx && x < dx + width;
              const uint32_t want =
                  inside ? OverFormula(s.ReadPixel(sx, y), d0.ReadPixel(x, y), alpha) : d0.ReadPixel(x, y);
              ASSERT_EQ(d.ReadPixel(x, y), want) << "avx2 " << avx2 << " left " << left << " width " << width
                                                 << " alpha " << alpha << " at " << x << "," << y;
            }
        }
    for (const int32_t left : {0, 1, 2, 3, 5})
      for (const int32_t width : {1, 3, 7, 8, 9, 12, 16, 23, 40, 56}) {
        TDIB d(d0, true);
        d.FillRect({left, 1, left + width, H - 1}, 0xFF336699);
        for (int32_t y = 0; y < H; ++y)
          for (int32_t x = 0; x < W; ++x) {
            const bool inside = x >= left && x < left + width && y >= 1 && y < H - 1;
            ASSERT_EQ(d.ReadPixel(x, y), inside ? 0xFF336699u : d0.ReadPixel(x, y))
                << "avx2 " << avx2 << " left " << left << " width " << width << " at " << x << "," << y;
          }
      }
    // A fill larger than the caches, which the SSE2 code does with plain stores.
    TDIB big(523, 509, 32);
    big.FillRect({0, 0, 523, 509}, 0x11223344);
    big.FillRect({1, 1, 522, 508}, 0xFF336699);
    for (int32_t y = 0; y < 509; ++y)
      for (int32_t x = 0; x < 523; ++x) {
        const bool inside = x >= 1 && x < 522 && y >= 1 && y < 508;
        ASSERT_EQ(big.ReadPixel(x, y), inside ? 0xFF336699u : 0x11223344u)
            << "avx2 " << avx2 << " at " << x << "," << y;
      }
  }
  pixops::UseAvx2(true);
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// The per-row band must never leave out a pixel that the distance formula covers.
TEST(Primitives, LineBandCoversEveryPixelOfTheFormula) {
  struct Seg {
    float x1, y1, x2, y2, h;
  };
  for (const Seg g : {Seg{2, 3, 37, 21, 2.5f}, Seg{30, 2, 4, 28, 1.2f}, Seg{5, 5, 6, 35, 4},
                      Seg{3, 20, 36, 20.5f, 3}, Seg{20, 20, 20, 20, 5}}) {
    TDIB d(40, 40, 32);
    d.FillRect({0, 0, 40, 40}, 0);
    d.DrawLineAA(g.x1, g.y1, g.x2, g.y2, g.h, 0xFFFFFFFF, 0, 1);
    const float dx = g.x2 - g.x1, dy = g.y2 - g.y1, len2 = dx * dx + dy * dy;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const float px = float(x) - g.x1, py = float(y) - g.y1;
        const float t = std::clamp(len2 > 0 ? (px * dx + py * dy) / len2 : 0.0f, 0.0f, 1.0f);
        const float ex = px - t * dx, ey = py - t * dy, dist = std::sqrt(ex * ex + ey * ey);
        const int32_t k = int32_t(std::nearbyintf(std::min(256.0f, (g.h - dist) * 256.0f)));
        const uint32_t v = k >= 256 ? 255u : k > 0 ? uint32_t((255 * k) >> 8) : 0u;
        ASSERT_EQ(d.ReadPixel(x, y), v * 0x01010101u) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// The four corners of a rounded rectangle (filled or outlined) are mirror images.
TEST(Primitives, RoundedCornersAreSymmetric) {
  const std::function<void(TDIB&)> shapes[] = {
      [](TDIB& d) {
        d.FillRoundRect({0, 0, 21, 16}, 6, 0xFFFFFFFF, 256);
      },
      [](TDIB& d) {
        d.FillRoundRect({0, 0, 21, 16}, 5, 0xFFFFFFFF, 200);
      },
      [](TDIB& d) {
        d.OutlineRoundRect({0, 0, 21, 16}, 6, 2, 0xFFFFFFFF, 256);
      },
      [](TDIB& d) {
        d.OutlineRoundRect({0, 0, 21, 16}, 2, 4, 0xFFFFFFFF, 256);
      },
  };
  int n = 0;
  for (const auto& draw : shapes) {
    TDIB d(21, 16, 32);
    d.FillRect({0, 0, 21, 16}, 0);
    draw(d);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 21; ++x) {
        ASSERT_EQ(d.ReadPixel(x, y), d.ReadPixel(20 - x, y)) << "shape " << n << " at " << x << "," << y;
        ASSERT_EQ(d.ReadPixel(x, y), d.ReadPixel(x, 15 - y)) << "shape " << n << " at " << x << "," << y;
      }
    EXPECT_NE(d.ReadPixel(0, 0), 0xFFFFFFFFu) << n;
    ++n;
  }
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST(Primitives, SquareOutlineRoundRectIsAnOutlineRect) {
  TDIB a(9, 7, 32), b(9, 7, 32);
  a.FillRect({0, 0, 9, 7}, 0);
  b.FillRect({0, 0, 9, 7}, 0);
  a.OutlineRoundRect({0, 0, 9, 7}, 0, 2, 0xFF808080, 128);
  b.OutlineRect({0, 0, 9, 7}, 0xFF808080, 128, 2);
  EXPECT_EQ(0, std::memcmp(a.Image()->Pixels, b.Image()->Pixels, a.ImageSize()));
  TDIB c(9, 7, 32);
  c.FillRect({0, 0, 9, 7}, 0);
  c.OutlineRoundRect({0, 0, 9, 7}, 3, 2, 0xFF808080, 128, false, false, false, false);
  EXPECT_EQ(0, std::memcmp(c.Image()->Pixels, b.Image()->Pixels, c.ImageSize()));  // square corners too
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST(Primitives, AlphaCompToTakesTheSecondSourceUnderTheDestination) {
  TDIB first(3, 1, 32), second(4, 1, 32), dest(3, 1, 32);
  Fill(first, 0xFF0000FF);
  Fill(second, 0xFF00FF00);
  second.WritePixel(0, 0, 0);
  Fill(dest, 0x11111111);
  // Destination x = -1 is clipped: the first column of both sources is skipped.
  first.AlphaCompTo(second, 0, 0, dest, -1, 0, {0, 0, 3, 1}, 0, 128, 255);
  EXPECT_EQ(At(dest, 0, 0), 0xFF007F80u);  // over: 128/255 of the first + 127/255 of the second
  EXPECT_EQ(At(dest, 2, 0), 0x11111111u);
  first.SetPremultiplied(false);  // the premultiplied variant of the type
  Fill(dest, 0);
  first.AlphaCompTo(second, 1, 0, dest, 0, 0, {0, 0, 3, 1}, 0, 128, 255);
  EXPECT_EQ(At(dest, 0, 0), 0xFF007FFFu);
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// Below 24 bits a colour argument is the raw pixel value (an index or a packed word).
TEST(Primitives, LowDepthFillsStoreRawValuesInsideTheClip) {
  for (int32_t bits : {1, 4, 8, 16}) {
    TDIB d(9, 3, bits);
    d.FillRect({0, 0, 9, 3}, 0);
    d.MoveOrigin(2, 1);
    d.SetClipRect({0, 0, 5, 1});
    const uint32_t v = bits == 16 ? 0x7C1Fu : (1u << bits) - 1;
    d.FillRect({-5, -5, 20, 20}, v);
    d.MoveOrigin(-2, -1);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 9; ++x)
        ASSERT_EQ(d.ReadPixel(x, y), (y == 1 && x >= 2 && x < 7) ? v : 0u)
            << bits << " bits at " << x << "," << y;
  }
}

}  // namespace
}  // namespace vb
