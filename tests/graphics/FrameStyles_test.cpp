/*
 * Pins the mapping between named border styles and flag sets, the border width those flags give,
 * and the bevel colours worked out from a base colour.
 */
#include "graphics/FrameStyles.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

TEST(BorderStyle, EveryNamedStyleRoundTripsThroughItsFlagSet) {
  for (int i = 0; i < kQuickBorderStyleCount; ++i) {
    const auto style = static_cast<TQuickBorderStyle>(i);
    // bsUnknown is the answer for flags without a name, so it has no round trip to make.
    if (style == bsUnknown) continue;
    EXPECT_EQ(BorderStyleFromEx(BorderStyleToEx(style)), style) << i;
  }
  EXPECT_EQ(BorderStyleFromEx(0), bsNone);
  EXPECT_EQ(BorderStyleFromEx(bsxSingle | bsxDouble), bsUnknown);
  // bsUnknown leaves the flags alone; a named style replaces the whole set.
  EXPECT_EQ(ApplyBorderStyle(bsxSingle | bsxDouble, bsUnknown), bsxSingle | bsxDouble);
  EXPECT_EQ(ApplyBorderStyle(bsxSingle, bsOutlineDouble), bsxDoubleOutline | bsxOpaque);
}

TEST(BorderStyle, WidthFactorPrefersTheSingleFlag) {
  EXPECT_EQ(BorderWidthFactor(0), 0);
  EXPECT_EQ(BorderWidthFactor(bsxOldRaised), 0);
  EXPECT_EQ(BorderWidthFactor(bsxSingle | bsxDouble), 1);
  EXPECT_EQ(BorderWidthFactor(bsxDoubleAlt | bsxOpaque), 2);
}

TEST(BevelColors, DepthScalesTheLuminanceOfTheBase) {
  // Grey 0x808080: luminance sum 65536 x 128, so Amount = 86 x 128 / 256 = 43.
  const TBevelColors c = MakeBevelColors(0x808080);
  EXPECT_FLOAT_EQ(c.Amount, 43.0f);
  // 128 + 43 = 171 (0xAB), and 0 + 43 = 0x2B on top; Dark is 128 - 43 = 85 (0x55), its top byte
  // held at 0.
  EXPECT_EQ(c.Light, 0x2BABABABu);  // lighten acts on the alpha byte too
  EXPECT_EQ(c.Dark, 0x00555555u);
  EXPECT_EQ(c.Shade(0.5), AddToChannels(0x808080, 22));  // 21.5 rounds to even
  EXPECT_EQ(MakeBevelColors(0).Amount, 0.0f);
}

}  // namespace
}  // namespace vb
