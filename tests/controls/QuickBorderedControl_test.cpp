// The bordered control's portable rules: the width each border style takes, and the
// bevel colours it makes from the colour behind it and its depth.
#include "controls/QuickBorderedControl.h"

#include <gtest/gtest.h>

#include <iterator>

namespace vb {
namespace {

TEST(BorderedControl, EachStyleTakesItsWidthFromTheClientArea) {
  struct TCase {
    TQuickBorderStyle Style;
    int32_t Width;
  };
  const TCase cases[] = {
      {bsNone, 0},          {bsUnknown, 0},
      {bsRaised, 0},        {bsRounded, 1},
      {bsBlack, 1},         {bsSingle, 1},
      {bsFlatSingle, 1},    {bsOpaqueSingle, 1},
      {bsMiterSingle, 1},   {bsOpaqueMiterSingle, 1},
      {bsColorSingle, 1},   {bsColorMiterSingle, 1},
      {bsRoomSingle, 1},    {bsDouble, 2},
      {bsFlatDouble, 2},    {bsOpaqueDouble, 2},
      {bsMiterDouble, 2},   {bsColorDouble, 2},
      {bsOutlineDouble, 2}, {bsOpaqueDoubleAlt, 2},
  };
  // A style added to the enumeration without a row here stops the build, so no new style goes in
  // without a stated width.
  static_assert(std::size(cases) == kQuickBorderStyleCount);
  TQuickBorderedControl c(nullptr);
  // Read before the loop, which overwrites the style a new control starts with.
  EXPECT_EQ(c.BorderStyle(), bsNone);
  for (const TCase& k : cases) {
    c.SetBorderStyle(k.Style);
    EXPECT_EQ(c.BorderWidth(), k.Width) << "style " << int(k.Style);
  }
}

TEST(BorderedControl, BevelColoursComeFromTheParentsColourAndTheDepth) {
  TQuickCustomControl parent(nullptr);
  parent.SetColor(0x00A08060);
  TQuickBorderedControl c(nullptr);
  EXPECT_EQ(c.BevelDepth(), 86);
  c.SetParent(&parent);
  // The expected values come from the same function at the default depth, so this pins which
  // colour and depth the control uses, not the arithmetic.
  const TBevelColors d86 = MakeBevelColors(0x00A08060, 86);
  EXPECT_EQ(c.BevelColors().Base, d86.Base);
  EXPECT_EQ(c.BevelColors().Dark, d86.Dark);
  EXPECT_EQ(c.BevelColors().Light, d86.Light);
  c.SetBevelDepth(40);
  const TBevelColors d40 = MakeBevelColors(0x00A08060, 40);
  EXPECT_EQ(c.BevelColors().Light, d40.Light);
  // Without this difference the check above would also pass if the control had kept its colours
  // from depth 86.
  EXPECT_NE(d40.Light, d86.Light);
  // Both controls are locals, so the link is cut while both still exist.
  c.SetParent(nullptr);
}

}  // namespace
}  // namespace vb
