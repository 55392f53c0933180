// The cursor sheet against its reference image, pixel for pixel: every cursor of the set
// at 32 and 48 pixels with its hot spot. The same reference holds natively and in the
// Windows build (and so for OTTools_x64.dll, which draws with the same code). After an
// intended change, regenerate it with `cursorsheet tests/forms/data/cursors.png` and look
// at it.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tools/cursorsheet/CursorSheet.h"

namespace vb {
namespace {

TEST(CursorSheet, MatchesTheReferenceImage) {
  TDIBmp sheet;
  EXPECT_EQ(DrawCursorSheet(sheet), 60);
  TDIB reference;
  reference.LoadFromFile(std::string(VB_TEST_DATA) + "/cursors.png");
  ASSERT_EQ(reference.Width(), sheet.Width());
  ASSERT_EQ(reference.Height(), sheet.Height());
  int32_t off = 0;
  for (int32_t y = 0; y < sheet.Height(); ++y)
    for (int32_t x = 0; x < sheet.Width(); ++x) {
      // The sheet is opaque: its file holds colour only.
      const uint32_t a = sheet.ReadPixel(x, y) & 0xFFFFFF, b = reference.ReadPixel(x, y) & 0xFFFFFF;
      if (a != b && off++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << a << ", reference " << b;
    }
  if (off) {
    // Kept for a person to look at, under a name no other run uses.
    const std::string out =
        ::testing::TempDir() + "cursors-actual-" + std::to_string(std::random_device{}()) + ".png";
    sheet.SaveToFile(out);
    FAIL() << off << " pixels differ; this run's sheet is in " << out;
  }
}

}  // namespace
}  // namespace vb
