/*
 * Checks the packed-pixel colour helpers against results worked out by hand. Colours are built by
 * Rgba, with red in the lowest byte and alpha in the highest, and each expected value fixes both
 * the arithmetic and its rounding. Scale and blend factors count 256 as one. The HSL cases run
 * both ways, from colour to components and back, because the two conversions have to agree to the
 * exact byte.
 */
#include "util/ColorOps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vb {
namespace {

uint32_t Rgba(int r, int g, int b, int a) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// The three weights add up to 65536, so white comes out as exactly 255 after the shift by 16, with
// no rounding loss.
TEST(ColorOps, Luminance) {
  EXPECT_EQ(Luminance(0xFFFFFFFFu), 255u);
  EXPECT_EQ(Luminance(0x00FFFFFFu), 255u) << "alpha does not count";
  EXPECT_EQ(Luminance(0xFF000000u), 0u);
  EXPECT_EQ(Luminance(Rgba(255, 0, 0, 0)), (255u * 19595) >> 16);
  EXPECT_EQ(Luminance(Rgba(0, 255, 0, 0)), (255u * 38470) >> 16);
  EXPECT_EQ(Luminance(Rgba(0, 0, 255, 0)), (255u * 7471) >> 16);
  EXPECT_EQ(Luminance(Rgba(10, 20, 30, 40)), (10u * 19595 + 20u * 38470 + 30u * 7471) >> 16);
}

TEST(ColorOps, AddToChannelsSaturatesEveryByteIncludingAlpha) {
  // All four bytes are below 64, so each stops at 0 and none borrows from its neighbour; 63 - 64
  // would otherwise wrap.
  EXPECT_EQ(AddToChannels(Rgba(10, 63, 0, 40), -64), 0u);
  EXPECT_EQ(AddToChannels(Rgba(240, 240, 240, 0), 32), Rgba(255, 255, 255, 32));
  EXPECT_EQ(AddToChannels(Rgba(1, 2, 3, 4), 0), Rgba(1, 2, 3, 4));
  EXPECT_EQ(AddToChannels(Rgba(1, 2, 3, 4), 32767), 0xFFFFFFFFu);
  EXPECT_EQ(AddToChannels(Rgba(255, 255, 255, 255), -32768), 0u);
  EXPECT_EQ(AddToChannels(Rgba(100, 150, 200, 250), -100), Rgba(0, 50, 100, 150));
}

TEST(ColorOps, Scaling) {
  // The product is shifted down, not rounded: 51 * 128 / 256 = 25.5 gives 25. ScaleRGB leaves
  // alpha at 77, while ScaleAll takes it to 38.
  EXPECT_EQ(ScaleRGB(Rgba(200, 100, 51, 77), 128), Rgba(100, 50, 25, 77));
  EXPECT_EQ(ScaleAll(Rgba(200, 100, 51, 77), 128), Rgba(100, 50, 25, 38));
  EXPECT_EQ(ScaleRGB(Rgba(200, 100, 51, 77), 512), Rgba(255, 200, 102, 77)) << "saturates";
  EXPECT_EQ(ScaleAll(Rgba(200, 100, 51, 77), -5), 0u);
  EXPECT_EQ(ScaleAll(Rgba(9, 8, 7, 6), 256), Rgba(9, 8, 7, 6));
}

TEST(ColorOps, BlendEndsAndMiddle) {
  const uint32_t a = Rgba(200, 0, 100, 10), b = Rgba(0, 200, 50, 99);
  EXPECT_EQ(Blend(a, b, 256), Rgba(200, 0, 100, 99)) << "a's colour, b's alpha";
  EXPECT_EQ(Blend(a, b, 0), b);
  EXPECT_EQ(Blend(a, b, 128), Rgba(100, 100, 75, 99));
  // The shift floors: (0 - 200) * 1 shr 8 is -1, so green moves down by one while red
  // ((200 - 0) * 1 shr 8 = 0) and blue stay.
  EXPECT_EQ(Blend(a, b, 1), Rgba(0, 199, 50, 99));
  // Flooring matters near the end too: (0 - 255) * 255 shr 8 is -255, so white reaches 0 at factor
  // 255, where truncation would leave 1.
  EXPECT_EQ(Blend(Rgba(0, 0, 0, 0), Rgba(255, 255, 255, 7), 255), Rgba(0, 0, 0, 7));
  // Factor 512 extrapolates: red 0 + 200 * 2 = 400 stops at 255, green 200 - 400 stops at 0, and
  // blue 50 + 50 * 2 = 150 still fits.
  EXPECT_EQ(Blend(a, b, 512), Rgba(255, 0, 150, 99)) << "saturates beyond the ends";
}

TEST(ColorOps, LightDark) {
  const uint32_t grey = Rgba(128, 128, 128, 255);  // luminance 128
  const TLightDark ld = LightDark(grey, 64);       // d = 64 * 128 / 256 = 32
  EXPECT_EQ(ld.Light, Rgba(160, 160, 160, 255));
  // Dark subtracts d from alpha as well (255 - 32 = 223), whereas the alpha of Light is already at
  // its ceiling.
  EXPECT_EQ(ld.Dark, Rgba(96, 96, 96, 223));
  const TLightDark r = LightDark(Rgba(3, 3, 3, 3), 100);  // d = round(100 * 3 / 256) = round(1.17) = 1
  EXPECT_EQ(r.Light, Rgba(4, 4, 4, 4));
  EXPECT_EQ(r.Dark, Rgba(2, 2, 2, 2));
  // Black has luminance 0, so d is 0 whatever the strength, and the colour stays as it was.
  EXPECT_EQ(LightDark(0, 100).Light, 0u);
}

TEST(ColorOps, HslRoundTripsAndKnownValues) {
  struct Case {
    uint32_t c;
    double h, l, s;
  };
  // Hue is a fraction of a full turn, so yellow is 1/6. Greys have no hue and are expected to
  // report 0 for both hue and saturation.
  const Case cases[] = {
      {Rgba(255, 0, 0, 0), 0, 0.5, 1},
      {Rgba(0, 255, 0, 0), 1.0 / 3, 0.5, 1},
      {Rgba(0, 0, 255, 0), 2.0 / 3, 0.5, 1},
      {Rgba(255, 255, 255, 0), 0, 1, 0},
      {Rgba(0, 0, 0, 0), 0, 0, 0},
      {Rgba(128, 128, 128, 0), 0, 128 / 255.0, 0},
      {Rgba(255, 255, 0, 0), 1.0 / 6, 0.5, 1},
  };
  for (const Case& c : cases) {
    const THSL h = ToHSL(c.c);
    EXPECT_NEAR(h.Hue, c.h, 1e-12) << std::hex << c.c;
    EXPECT_NEAR(h.Lightness, c.l, 1e-12);
    EXPECT_NEAR(h.Saturation, c.s, 1e-12);
    EXPECT_EQ(FromHSL(c.h, c.l, c.s), c.c);
  }
  for (uint32_t c : {Rgba(12, 200, 99, 0), Rgba(250, 1, 130, 0), Rgba(77, 77, 78, 0), Rgba(0, 10, 255, 0)}) {
    // The alpha put in here must not reach the result: FromHSL returns a colour whose alpha byte
    // is 0.
    const THSL h = ToHSL(c | 0xAB000000u);
    EXPECT_EQ(FromHSL(h.Hue, h.Lightness, h.Saturation), c) << std::hex << c;
  }
  EXPECT_EQ(FromHSL(1.0, 0.5, 1), Rgba(255, 0, 0, 0)) << "hue wraps";
  EXPECT_EQ(FromHSL(0.5, 2.0, -1), Rgba(255, 255, 255, 0)) << "out-of-range inputs clamp";
}

TEST(ColorOps, ClampTable) {
  // One entry for each value from -256 to 512: 256 + 1 + 512 = 769. The calls with 100000 either
  // way lie outside that span and must clamp as well.
  EXPECT_EQ(kClampTable.size(), 769u);
  for (int i = -256; i <= 512; ++i) EXPECT_EQ(ClampByte(i), i < 0 ? 0 : (i > 255 ? 255 : i)) << i;
  EXPECT_EQ(ClampByte(-100000), 0);
  EXPECT_EQ(ClampByte(100000), 255);
}

}  // namespace
}  // namespace vb
