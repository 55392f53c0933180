/*
 * Checks two array curve functions at hand-picked points, chosen so that most expected values are
 * exact in binary floating point.
 */
#include "util/Curves.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

TEST(Curves, EaseAndTriangle) {
  const float x[5] = {0.0f, 0.5f, 1.0f, 0.25f, 1.75f};
  float y[5];
  EaseCurve(x, y, 5);
  EXPECT_EQ(y[0], 0.0f);
  EXPECT_EQ(y[1], 0.5625f);
  EXPECT_EQ(y[2], 1.0f);
  TriangleWave(x, y, 5, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(y[0], 2.0f);
  EXPECT_FLOAT_EQ(y[1], 0.0f);
  EXPECT_FLOAT_EQ(y[3], 1.0f);
  // 1.75 gives the same 1 as 0.25.
  EXPECT_FLOAT_EQ(y[4], 1.0f);
}

}  // namespace
}  // namespace vb
