/*
 * Checks the integer, rectangle, path and clock helpers, followed by the processor description.
 * The arithmetic cases concentrate on inputs where plain C++ would overflow or divide by zero, and
 * the helpers answer those with a saturated value or a false result. Clock conversion is tested
 * with fixed numbers first and then on the running counter.
 */
#include "util/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/CpuCaps.h"

namespace vb {
namespace {

TEST(SysUtils, MulDiv64KeepsTheFullProduct) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  // The product is 2^80, far beyond 64 bits, yet the quotient 2^39 must be exact.
  EXPECT_EQ(MulDiv64(int64_t{1} << 40, int64_t{1} << 40, int64_t{1} << 41), int64_t{1} << 39);
  EXPECT_EQ(MulDiv64(kMax, kMax, kMax), kMax);
  EXPECT_EQ(MulDiv64(7, 3, 2), 10);
  EXPECT_EQ(MulDiv64(-7, 3, 2), -10) << "truncates towards zero";
  EXPECT_EQ(MulDiv64(kMax, 2, 1), kMax) << "saturates";
  EXPECT_EQ(MulDiv64(kMax, -2, 1), kMin);
  // Division by zero saturates in the direction of the product's sign, and a zero product gives 0.
  EXPECT_EQ(MulDiv64(5, 5, 0), kMax);
  EXPECT_EQ(MulDiv64(-5, 5, 0), kMin);
  EXPECT_EQ(MulDiv64(0, 5, 0), 0);
}

TEST(SysUtils, ClampsAndDivision) {
  EXPECT_EQ(EnsureRange(5, 0, 3), 3);
  EXPECT_EQ(EnsureRange(-5, 0, 3), 0);
  EXPECT_EQ(EnsureRange(2, 0, 3), 2);
  EXPECT_EQ(EnsureRangeF(2.5, 0, 1), 1);
  // Not-a-number fails every comparison, so the outcome depends on how the clamp is written; the
  // lower bound is the required one.
  EXPECT_EQ(EnsureRangeF(std::nan(""), -1, 1), -1);
  EXPECT_EQ(MinF(2.f, -1.f), -1.f);
  int32_t q = 0, r = 0;
  ASSERT_TRUE(DivMod(-7, 2, q, r));
  EXPECT_EQ(q, -3);
  EXPECT_EQ(r, -1);
  ASSERT_TRUE(DivMod(std::numeric_limits<int32_t>::min(), -1, q, r));
  // The true quotient 2^31 does not fit in 32 bits, so only the remainder is checked.
  EXPECT_EQ(r, 0);
  q = r = 42;
  EXPECT_FALSE(DivMod(1, 0, q, r));
  // On failure the output keeps its earlier value.
  EXPECT_EQ(q, 42);
}

// Declared here, so the rectangle helpers must be templates that rely on these four field names.
struct TR {
  int32_t Left, Top, Right, Bottom;
};

TEST(SysUtils, Rectangles) {
  const TR a{0, 0, 10, 10};
  EXPECT_TRUE(RectsOverlap(a, TR{9, 9, 20, 20}));
  EXPECT_FALSE(RectsOverlap(a, TR{10, 0, 20, 10})) << "right edge is exclusive";
  EXPECT_FALSE(RectsOverlap(a, TR{0, 10, 10, 20}));
  EXPECT_FALSE(RectsOverlap(a, TR{5, 5, 5, 8})) << "empty";
  EXPECT_TRUE(RectsOverlap(a, TR{-5, -5, 50, 50}));
  TR b = a;
  OffsetRect(b, 3, -2);
  EXPECT_EQ(b.Left, 3);
  EXPECT_EQ(b.Right, 13);
  EXPECT_EQ(b.Top, -2);
  EXPECT_EQ(b.Bottom, 8);
}

TEST(SysUtils, TextsAndPaths) {
  EXPECT_EQ(IncludeTrailingBackslash(""), "");
  EXPECT_EQ(IncludeTrailingBackslash("a"), "a\\");
  EXPECT_EQ(IncludeTrailingBackslash("a\\"), "a\\");
  EXPECT_EQ(IncludeTrailingBackslash("a/"), "a/");
  EXPECT_EQ(ExtractFilePath("C:\\x\\y.dll"), "C:\\x\\");
  EXPECT_EQ(ExtractFilePath("y.dll"), "");
  EXPECT_EQ(ExtractFileName("C:\\x\\y.dll"), "y.dll");
  // A drive colon ends the folder part just as a backslash does.
  EXPECT_EQ(ExtractFileName("C:y.dll"), "y.dll");
  // Duplicates yield the first index, and the comparison is case-sensitive.
  EXPECT_EQ(StringIndex("b", {"a", "b", "b"}), 1);
  EXPECT_EQ(StringIndex("B", {"a", "b"}), -1);
  EXPECT_EQ(StringIndex("x", {}), -1);
  EXPECT_DOUBLE_EQ(kInvSqrt2 * kInvSqrt2, 0.5);
  EXPECT_NEAR(kInvSqrt3 * kInvSqrt3, 1.0 / 3, 1e-16);
  EXPECT_DOUBLE_EQ(kInv2Sqrt05, 1 / (2 * std::sqrt(0.5)));
  EXPECT_DOUBLE_EQ(kSqrt05, std::sqrt(0.5));
  EXPECT_TRUE(IsTouchShift(0x80));
  EXPECT_FALSE(IsTouchShift(0x7F));
}

TEST(SysUtils, CounterTime) {
  EXPECT_EQ(CounterTimeOf(123456, 0, 1000), 0) << "no counter";
  EXPECT_EQ(CounterTimeOf(3579545, 3579545, 1000), 1000);
  // Ticks times units exceeds 64 bits before the division, so the conversion needs a wider
  // intermediate product.
  EXPECT_EQ(CounterTimeOf(int64_t{1} << 62, 10000000, 1000000), (int64_t{1} << 62) / 10);
  ASSERT_GT(CounterFrequency(), 0);
  const int64_t t0 = CounterTime(1000000);
  int64_t t1 = t0;
  // Two quick readings can fall in the same microsecond, so this waits for a change; the limit
  // keeps a stopped counter from hanging the test.
  for (int i = 0; i < 1000000 && t1 == t0; ++i) t1 = CounterTime(1000000);
  EXPECT_GT(t1, t0) << "the counter moves";
  EXPECT_LE(StartTimeMs(), CounterTime(1000));
}

TEST(CpuCaps, FlagsAreConsistent) {
  const TCpuInfo& c = CpuInfo();
  // Repeated calls return the same object.
  EXPECT_EQ(&c, &CpuInfo());
#if defined(__x86_64__)
  // Every 64-bit processor has these.
  for (uint32_t f : {cfFPU, cfTSC, cfCX8, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfLM})
    EXPECT_EQ(c.Flags & f, f) << std::hex << f;
  EXPECT_GE(c.CpuClass, ccSSE2);
  EXPECT_NE(c.Vendor, cvUnknown) << c.VendorText;
  EXPECT_GT(c.Family, 0);
  if (c.Avx2) {
    EXPECT_TRUE(c.Flags & cfAVX);
  }
#endif
  EXPECT_EQ(CpuVendorOf("GenuineIntel"), cvIntel);
  EXPECT_EQ(CpuVendorOf("AuthenticAMD"), cvAMD);
  EXPECT_EQ(CpuVendorOf("NoSuchVendor"), cvUnknown);
  EXPECT_EQ(CpuVendorOf(nullptr), cvUnknown);
}

}  // namespace
}  // namespace vb
