// The cursor sheet against its golden, byte for byte: every cursor of the set at 32 and
// 48 pixels with its hot spot. The same golden holds natively and in the Windows build
// (and so for OTTools_x64.dll, which draws with the same code). `cursorsheet OUT.png`
// writes the same sheet for a person to look at.

#include <gtest/gtest.h>

#include "tests/support/Golden.h"
#include "tools/cursorsheet/CursorSheet.h"

namespace vb {
namespace {

TEST(CursorSheet, MatchesItsGolden) {
  TDIBmp sheet;
  EXPECT_EQ(DrawCursorSheet(sheet), 60);
  EXPECT_TRUE(vbtest::MatchesGolden(sheet, VB_GOLDEN_DIR "/cursors.png"));
}

}  // namespace
}  // namespace vb
