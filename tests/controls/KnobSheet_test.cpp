// The contact sheet of every knob style, and what it shows: within each family every
// member draws a picture of its own, apart from the members that draw nothing by design.
#include "tools/knobsheet/KnobSheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "graphics/vector/DIBRenderer.h"
#include "tests/support/Golden.h"

namespace vb {
namespace {

std::vector<uint8_t> Picture(TKnobFamily family, int member, int32_t margin) {
  const TParams_VectorWheel p = KnobSheetKnob(family, member);
  TDIB d(p.Width + 2 * margin, p.Height + 2 * margin, 32);
  d.FillRect(d.BoundsRect(), 0xFF7B8489);
  d.MoveOrigin(margin, margin, 1);
  d.SetClipRect({-margin, -margin, p.Width + margin, p.Height + margin}, 1);
  PaintVectorWheel(d, p);
  return {d.PixelBase(), d.PixelBase() + size_t(d.Stride()) * d.Height()};
}

TEST(KnobSheet, EveryMemberDrawsItsOwnPicture) {
  vec::InstallVectorRenderer();
  const int32_t margin = KnobSheetMargin();
  // Members that draw nothing where the family's base puts them: no cap at all, and the
  // pointers that a gear hides unless they sit on the cap.
  const std::set<std::pair<TKnobFamily, int>> blank = {
      {kfCap, VWC_Nothing},
      {kfCap, VWC_GearOutline},
      {kfPointerOnGear, VWP_None},
      {kfPointerOnGear, VWP_LongestLine},
      {kfPointerOnGear, VWP_BevelledLine},
      {kfPointerOnCap, VWP_None},
      {kfPause, VWPS_None},
  };
  for (const TKnobFamilyInfo& f : kKnobFamilies) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < f.Members; ++i) pictures.push_back(Picture(f.Family, i, margin));
    for (int i = 0; i < f.Members; ++i)
      for (int j = i + 1; j < f.Members; ++j) {
        const bool bothBlank = blank.count({f.Family, i}) && blank.count({f.Family, j});
        EXPECT_EQ(pictures[size_t(i)] == pictures[size_t(j)], bothBlank)
            << "family " << int(f.Family) << ": members " << i << " and " << j;
      }
  }
}

TEST(KnobSheet, MatchesItsGolden) {
  vec::InstallVectorRenderer();
  TDIBmp sheet;
  EXPECT_EQ(DrawKnobSheet(sheet), kPauseStepStyleCount + kRailStyleCount + kGearStyleCount +
                                      kGearTextureCount + kCapStyleCount + 2 * kPointerStyleCount);
  EXPECT_TRUE(vbtest::MatchesGolden(sheet, VB_GOLDEN_DIR "/knobsheet.png"));
}

}  // namespace
}  // namespace vb
