// The primitive sheet against its reference image: every primitive, with a
// moved origin and a clip per cell, pixel for pixel (one level of tolerance for
// the last bit of a library square root or power). The same reference holds
// natively and in the Windows build. After an intended change, regenerate it
// with `dibgallery tests/graphics/data/primitives.png` and look at it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tools/dibgallery/PrimitiveSheet.h"

namespace vb {
namespace {

TEST(PrimitiveSheet, MatchesTheReferenceImage) {
  TDIBmp sheet;
  DrawPrimitiveSheet(sheet);
  TDIB reference;
  reference.LoadFromFile(std::string(VB_TEST_DATA) + "/primitives.png");
  ASSERT_EQ(reference.Width(), sheet.Width());
  ASSERT_EQ(reference.Height(), sheet.Height());
  int32_t off = 0;
  for (int32_t y = 0; y < sheet.Height(); ++y)
    for (int32_t x = 0; x < sheet.Width(); ++x) {
      const uint32_t a = sheet.ReadPixel(x, y), b = reference.ReadPixel(x, y);
      for (int s = 0; s < 24; s += 8)
        if (std::abs(int32_t((a >> s) & 0xFF) - int32_t((b >> s) & 0xFF)) > 1) {
          if (off++ < 5)
            ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << a << ", reference " << b;
          break;
        }
    }
  if (off) {
    // Kept for a person to look at, under a name no other run uses.
    const std::string out =
        ::testing::TempDir() + "primitives-actual-" + std::to_string(std::random_device{}()) + ".png";
    sheet.SaveToFile(out);
    FAIL() << off << " pixels differ; this run's sheet is in " << out;
  }
}

}  // namespace
}  // namespace vb
