// Every primitive against plain arithmetic on small fixtures, run on each
// implementation: the scalar reference, each vector variant the processor
// runs, the table after LoadPrimitives, and (Windows) dsp_primv2_x64.dll.

#include "audio/Primitives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "audio/PrimitivesImpl.h"
#include "tests/audio/PrimitivesVariants.h"

namespace vb {
namespace {

// A TEST_P body runs once per variant and reaches the functions under test through P(). The
// parameter holds a bare pointer, so the table behind it must outlive the test run.
class Prim : public ::testing::TestWithParam<TPrimitiveVariant> {
 protected:
  const TPrimitiveTable& P() const { return *GetParam().table; }
};

// GoogleTest accepts letters, digits and underscores in a parameter name and wants each name
// unique, so a new variant's name must keep to that.
std::string VariantName(const ::testing::TestParamInfo<TPrimitiveVariant>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Variants, Prim, ::testing::ValuesIn(PrimitiveVariants()), VariantName);

// A byte buffer filled with a recognisable pattern, for guard checks.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> v(n);
  // The seed changes the whole sequence. Source and destination images get different seeds, so a
  // destination that was not written does not pass for a correct copy.
  uint32_t s = seed * 2654435761u + 12345;
  for (auto& b : v) {
    s = s * 1103515245u + 12345;
    // The byte is taken from bits 16 to 23 because the low bits of this kind of generator repeat
    // quickly; the lowest byte has a period of at most 256.
    b = static_cast<uint8_t>(s >> 16);
  }
  return v;
}

std::vector<float> Floats(size_t n) {
  // Mixes signs and magnitudes: element 0 is -500 / 8 = -62.5, element 1 is (919 - 500) / 8 + 0.1
  // = 52.475. The added tenths are not exact in binary, so the arithmetic tests meet real
  // rounding.
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = std::ldexp(static_cast<float>((i * 7919) % 1000) - 500.f, -3) + 0.1f * static_cast<float>(i);
  return v;
}

// Nearest, halves to even, in double (the scale-factor rule).
double HalfEven(double x) {
  // 2.5 has floor 2, which is even, so it gives 2; 3.5 has floor 3 and gives 4. For -2.5 the floor
  // is -3, fmod yields -1, and the result is -2.
  const double f = std::floor(x);
  if (x - f != 0.5) return std::floor(x + 0.5);
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// Callers pass a value that is already rounded, so the cast drops no fraction.
uint8_t Clamp8(double x) { return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x)); }

// ---- signal operations -----------------------------------------------------

TEST_P(Prim, CopiesMoveAndFillsRespectLengthAndAlignment) {
  // The lengths sit on and around 8, 16, 32 and 64, so that block loops run with no tail, with a
  // short tail and not at all.
  for (int len : {1, 2, 3, 7, 8, 15, 16, 17, 33, 64, 67}) {
    std::vector<float> fs = Floats(len + 8), fd(len + 8, -1.f);
    // Source and destination start at different offsets, so they cannot both be aligned to a
    // vector. Destination element 3 receives source element 1, hence fs[i - 2]; the elements on
    // both sides must keep the fill value -1.
    ASSERT_EQ(P().ippsCopy_32f(fs.data() + 1, fd.data() + 3, len), ippStsNoErr);
    for (int i = 0; i < len + 8; ++i)
      EXPECT_EQ(fd[i], (i >= 3 && i < len + 3) ? fs[i - 2] : -1.f) << "len " << len << " i " << i;
    std::vector<int32_t> is(len + 4), id(len + 4, 7);
    for (int i = 0; i < len + 4; ++i) is[i] = i * 1000003 - 5;
    ASSERT_EQ(P().ippsCopy_32s(is.data() + 2, id.data() + 1, len), ippStsNoErr);
    for (int i = 0; i < len + 4; ++i) EXPECT_EQ(id[i], (i >= 1 && i <= len) ? is[i + 1] : 7);

    // The untouched bytes are checked against a copy, since a fixed guard value of zero would hide
    // an overrun of a zeroing function.
    std::vector<uint8_t> z = Pattern(len + 6), zc = z;
    ASSERT_EQ(P().ippsZero_8u(z.data() + 3, len), ippStsNoErr);
    for (int i = 0; i < len + 6; ++i) EXPECT_EQ(z[i], (i >= 3 && i < len + 3) ? 0 : zc[i]);
    std::vector<int32_t> s32(len + 2, 0);
    ASSERT_EQ(P().ippsSet_32s(-123456, s32.data() + 1, len), ippStsNoErr);
    for (int i = 0; i < len + 2; ++i) EXPECT_EQ(s32[i], (i >= 1 && i <= len) ? -123456 : 0);
    std::vector<int64_t> s64(len + 2, 0);
    ASSERT_EQ(P().ippsSet_64s(int64_t{0x0123456789ABCDEF}, s64.data() + 1, len), ippStsNoErr);
    for (int i = 0; i < len + 2; ++i)
      EXPECT_EQ(s64[i], (i >= 1 && i <= len) ? int64_t{0x0123456789ABCDEF} : 0);
  }
  // Move handles overlap in both directions.
  for (int shift : {-3, 3}) {
    // Source [10, 51) and destination [13, 54) overlap for shift 3: a plain forward copy would
    // overwrite byte 13 before reading it. Shift -3 is the mirrored case, which a plain backward
    // copy would spoil.
    std::vector<uint8_t> m(64);
    for (int i = 0; i < 64; ++i) m[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> want = m;
    std::memmove(want.data() + 10 + shift, want.data() + 10, 41);
    ASSERT_EQ(P().ippsMove_8u(m.data() + 10, m.data() + 10 + shift, 41), ippStsNoErr);
    EXPECT_EQ(m, want);
  }
}

TEST_P(Prim, SignalOperationsRejectNullPointersAndBadLengthsWithoutWriting) {
  float f[4] = {1, 2, 3, 4};
  int32_t i32[4] = {1, 2, 3, 4};
  int64_t i64[2] = {5, 6};
  uint8_t u8[4] = {9, 9, 9, 9};
  uint32_t u32[2] = {1, 2};
  // The calls below break a single rule, a null pointer, a length below 1 or an unknown mode, so
  // the expected status does not depend on the order in which an implementation checks its
  // arguments.
  EXPECT_EQ(P().ippsCopy_32f(nullptr, f, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsCopy_32f(f, f + 1, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsCopy_32s(i32, nullptr, 2), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsMove_8u(u8, u8 + 1, -1), ippStsSizeErr);
  EXPECT_EQ(P().ippsZero_8u(nullptr, 3), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsZero_8u(u8, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsSet_32s(0, i32, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsSet_64s(0, nullptr, 2), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsConvert_32f32s_Sfs(f, nullptr, 4, ippRndNear, 0), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsConvert_32f32s_Sfs(f, i32, 4, static_cast<IppRoundMode>(7), 0),
            ippStsRoundModeNotSupportedErr);
  EXPECT_EQ(P().ippsAddC_32f(nullptr, 1, f, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsAddC_32f_I(1, f, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsSub_32f_I(nullptr, f, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsSubCRev_32f(f, 1, nullptr, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsSubCRev_32f_I(1, f, -5), ippStsSizeErr);
  EXPECT_EQ(P().ippsMul_32f(f, nullptr, f, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsMul_32f_I(f, f, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsMulC_32f(f, 2, f, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsMulC_32f_I(2, nullptr, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsExp_32f_A11(f, nullptr, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsSqr_32f(f, f, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsSqr_32f_I(nullptr, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsSqrt_32f_A11(f, f, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsSqrt_32f_A21(nullptr, f, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsVectorSlope_32f(f, 0, 0, 1), ippStsSizeErr);
  EXPECT_EQ(P().ippsThreshold_LT_32f_I(nullptr, 4, 0), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsThreshold_GT_32f(f, f, 0, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsThreshold_GT_32f_I(f, -1, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippsThreshold_GT_32s_I(nullptr, 4, 0), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsAtan_32f_A11(nullptr, f, 4), ippStsNullPtrErr);
  EXPECT_EQ(P().ippsOrC_32u_I(1, u32, 0), ippStsSizeErr);
  // The refused calls had these arrays as destinations, so the starting values must still be in
  // place.
  EXPECT_THAT(f, ::testing::ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(i32, ::testing::ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(i64, ::testing::ElementsAre(5, 6));
  EXPECT_THAT(u8, ::testing::ElementsAre(9, 9, 9, 9));
  EXPECT_THAT(u32, ::testing::ElementsAre(1, 2));
}

TEST_P(Prim, ConvertRoundsScalesAndSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The expected result is x * 2^-sf, rounded by mode and then clamped to the int32 range. A
  // positive sf therefore divides and a negative one multiplies.
  struct Case {
    float x;
    IppRoundMode mode;
    int sf;
    int32_t want;
  };
  // With sf 1, 5 becomes 2.5 and rounds to the even 2, while 7 becomes 3.5 and gives 4. With sf
  // -3, 1.3 becomes 10.4 and truncates to 10. Scale 40 either way leaves the integer range or
  // reaches zero, and NaN converts to 0.
  const Case cases[] = {
      {2.5f, ippRndNear, 0, 2},
      {3.5f, ippRndNear, 0, 4},
      {-2.5f, ippRndNear, 0, -2},
      {2.5f, ippRndFinancial, 0, 3},
      {-2.5f, ippRndFinancial, 0, -3},
      {2.49f, ippRndFinancial, 0, 2},
      {2.7f, ippRndZero, 0, 2},
      {-2.7f, ippRndZero, 0, -2},
      {5.f, ippRndNear, 1, 2},
      {7.f, ippRndNear, 1, 4},
      {-7.f, ippRndNear, 1, -4},
      {3.f, ippRndNear, -2, 12},
      {0.75f, ippRndNear, -1, 2},
      {1.25f, ippRndNear, -1, 2},
      {1.3f, ippRndZero, -3, 10},
      {1e10f, ippRndNear, 0, 2147483647},
      {-1e10f, ippRndZero, 0, -2147483647 - 1},
      {1.f, ippRndNear, -40, 2147483647},
      {123.f, ippRndNear, 40, 0},
      {nan, ippRndNear, 0, 0},
  };
  for (const Case& c : cases) {
    // Placed at an odd offset among neighbours that must not change.
    float src[3] = {0.f, c.x, 0.f};
    int32_t dst[3] = {-9, -9, -9};
    ASSERT_EQ(P().ippsConvert_32f32s_Sfs(src + 1, dst + 1, 1, c.mode, c.sf), ippStsNoErr);
    EXPECT_EQ(dst[1], c.want) << c.x << " mode " << c.mode << " sf " << c.sf;
    EXPECT_EQ(dst[0], -9);
    EXPECT_EQ(dst[2], -9);
  }
}

TEST_P(Prim, FloatArithmeticMatchesPlainOperations) {
  for (int len : {1, 3, 4, 5, 8, 13, 16, 31, 32, 33}) {
    const std::vector<float> a = Floats(len + 1), b0 = Floats(len + 7);
    // Both operands end exactly at the end of their vectors, so there are no spare elements behind
    // them for a vector loop to read.
    const float* x = a.data() + 1;  // unaligned
    const float* y = b0.data() + 7;
    const float c = 1.375f;
    // Runs one primitive on a destination that already holds y, then compares with plain(x[i],
    // y[i]). Out-of-place forms overwrite y, in-place forms use it as an operand. Equality is
    // exact because one IEEE operation has a single correctly rounded result; a variant that fused
    // or approximated would fail.
    auto check = [&](const char* what, auto run, auto plain) {
      std::vector<float> out(len + 2, -7.f);
      std::copy(y, y + len, out.begin() + 1);  // in-place forms start from y
      ASSERT_EQ(run(out.data() + 1), ippStsNoErr) << what;
      for (int i = 0; i < len; ++i)
        EXPECT_EQ(out[i + 1], plain(x[i], y[i])) << what << " len " << len << " i " << i;
      // The elements just before and after the destination must survive.
      EXPECT_EQ(out[0], -7.f) << what;
      EXPECT_EQ(out[len + 1], -7.f) << what;
    };
    check(
        "AddC", [&](float* d) { return P().ippsAddC_32f(x, c, d, len); },
        [&](float p, float) { return p + c; });
    check(
        "AddC_I", [&](float* d) { return P().ippsAddC_32f_I(c, d, len); },
        [&](float, float q) { return q + c; });
    // The order matters: the in-place difference is destination minus source.
    check(
        "Sub_I", [&](float* d) { return P().ippsSub_32f_I(x, d, len); },
        [&](float p, float q) { return q - p; });
    // The reversed form subtracts the element from the constant.
    check(
        "SubCRev", [&](float* d) { return P().ippsSubCRev_32f(x, c, d, len); },
        [&](float p, float) { return c - p; });
    check(
        "SubCRev_I", [&](float* d) { return P().ippsSubCRev_32f_I(c, d, len); },
        [&](float, float q) { return c - q; });
    check(
        "Mul", [&](float* d) { return P().ippsMul_32f(x, y, d, len); },
        [&](float p, float q) { return p * q; });
    check(
        "Mul_I", [&](float* d) { return P().ippsMul_32f_I(x, d, len); },
        [&](float p, float q) { return q * p; });
    check(
        "MulC", [&](float* d) { return P().ippsMulC_32f(x, c, d, len); },
        [&](float p, float) { return p * c; });
    check(
        "MulC_I", [&](float* d) { return P().ippsMulC_32f_I(c, d, len); },
        [&](float, float q) { return q * c; });
    check(
        "Sqr", [&](float* d) { return P().ippsSqr_32f(x, d, len); }, [&](float p, float) { return p * p; });
    check(
        "Sqr_I", [&](float* d) { return P().ippsSqr_32f_I(d, len); }, [&](float, float q) { return q * q; });
    {
      // Square root is correctly rounded in IEEE arithmetic, so the lower- and higher-accuracy
      // entries are both held to the exact value. The absolute values keep negative arguments,
      // which change the status, out of this check.
      std::vector<float> pos(y, y + len), out(len + 1, -1.f);
      for (float& v : pos) v = std::fabs(v);
      for (auto fn : {P().ippsSqrt_32f_A11, P().ippsSqrt_32f_A21}) {
        ASSERT_EQ(fn(pos.data(), out.data(), len), ippStsNoErr);
        for (int i = 0; i < len; ++i) EXPECT_EQ(out[i], std::sqrt(pos[i]));
        EXPECT_EQ(out[len], -1.f);
      }
    }
    // LT lifts values below the level up to it and GT pulls values above it down: 2 becomes 3.25
    // under LT, 5 becomes 3.25 under GT.
    const float lv = 3.25f;
    check(
        "Threshold_LT_I", [&](float* d) { return P().ippsThreshold_LT_32f_I(d, len, lv); },
        [&](float, float q) { return q < lv ? lv : q; });
    check(
        "Threshold_GT", [&](float* d) { return P().ippsThreshold_GT_32f(x, d, len, lv); },
        [&](float p, float) { return p > lv ? lv : p; });
    check(
        "Threshold_GT_I", [&](float* d) { return P().ippsThreshold_GT_32f_I(d, len, lv); },
        [&](float, float q) { return q > lv ? lv : q; });
  }
}

TEST_P(Prim, TranscendentalsAndSlopeAreAccurate) {
  // The points cover the edges: e^-87 is about 1.6e-38, just above the smallest normal float, e^80
  // is still finite, and e^1e30 overflows to infinity. For 1e-7 the arctangent is practically the
  // argument itself.
  const float xs[] = {-87.f, -10.f, -1.f, -0.5f, 0.f, 1e-7f, 0.5f, 1.f, 2.f, 10.f, 80.f, 1e30f};
  const int n = sizeof(xs) / sizeof(xs[0]);
  float e[n], t[n];
  ASSERT_EQ(P().ippsExp_32f_A11(xs, e, n), ippStsNoErr);
  ASSERT_EQ(P().ippsAtan_32f_A11(xs, t, n), ippStsNoErr);
  for (int i = 0; i < n; ++i) {
    const double we = std::exp(double(xs[i])), wt = std::atan(double(xs[i]));
    // An overflowing result has no useful distance, so infinity is matched by kind. The other
    // results may differ by 2^-20 of their size, about eight units in the last place of a float.
    if (std::isinf(float(we)))
      EXPECT_TRUE(std::isinf(e[i]));
    else
      EXPECT_NEAR(e[i], we, std::fabs(we) * std::ldexp(1.0, -20)) << xs[i];
    // The added 1e-30 keeps the tolerance above zero for the argument 0, where the relative part
    // vanishes.
    EXPECT_NEAR(t[i], wt, std::fabs(wt) * std::ldexp(1.0, -20) + 1e-30) << xs[i];
  }
  // Square roots: both accuracies are exact; a negative argument gives NaN and a warning.
  const float sq[] = {4.f, 2.f, -1.f, 0.f};
  float r[4];
  // The warning does not stop the run: the element after the negative one is still computed. With
  // length 2 the negative argument is not reached and the status is clean again.
  EXPECT_EQ(P().ippsSqrt_32f_A21(sq, r, 4), ippStsSqrtNegArg);
  EXPECT_EQ(r[0], 2.f);
  EXPECT_EQ(r[1], std::sqrt(2.f));
  EXPECT_TRUE(std::isnan(r[2]));
  EXPECT_EQ(r[3], 0.f);
  EXPECT_EQ(P().ippsSqrt_32f_A11(sq, r, 2), ippStsNoErr);

  float s[9];
  // Each element is offset + slope * i in double, rounded to float once; element 3 is -1.5 + 0.3 =
  // -1.2. Adding the slope repeatedly would collect error and miss the exact comparison.
  ASSERT_EQ(P().ippsVectorSlope_32f(s, 9, -1.5, 0.1), ippStsNoErr);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s[i], static_cast<float>(-1.5 + 0.1 * i));
}

TEST_P(Prim, IntegerThresholdAndOr) {
  int32_t v[7] = {-5, 0, 9, 10, 11, 2147483647, -2147483647 - 1};
  // The comparison is signed: -5 stays as it is, while 11 and 2147483647 drop to 10. A value equal
  // to the level is unchanged.
  ASSERT_EQ(P().ippsThreshold_GT_32s_I(v, 6, 10), ippStsNoErr);
  EXPECT_THAT(v, ::testing::ElementsAre(-5, 0, 9, 10, 10, 10, -2147483647 - 1));
  uint32_t u[5] = {0, 0x00123456, 0xFF000000, 0x80808080, 7};
  // Three elements from index 1 are processed, so the first and last must stay: 0x00123456 becomes
  // 0xFF123456, but the leading 0 and the trailing 7 are outside the range.
  ASSERT_EQ(P().ippsOrC_32u_I(0xFF000000u, u + 1, 3), ippStsNoErr);
  EXPECT_THAT(u, ::testing::ElementsAre(0u, 0xFF123456u, 0xFF000000u, 0xFF808080u, 7u));
}

// ---- image operations ------------------------------------------------------

// An image of h rows of step bytes, with an odd start offset inside a larger
// patterned block so that ROI-outside bytes can be checked.
struct TImage {
  std::vector<uint8_t> mem;
  int step, offset;
  // The 11 extra bytes are 3 in front of the first row and 8 behind the last one, so writes that
  // stray past either end land in memory the tests compare.
  TImage(int step_, int h, uint32_t seed)
      : mem(Pattern(size_t(step_) * h + 11, seed)), step(step_), offset(3) {}
  // With step 29 and three channels, pixel (2, 1), channel 1 is byte 3 + 29 + 6 + 1 = 39. Callers
  // also pass x = 0 and a running byte index as c to walk along a row.
  uint8_t* At(int x, int y, int c, int C) { return mem.data() + offset + y * step + x * C + c; }
  uint8_t* Data() { return mem.data() + offset; }
};

TEST_P(Prim, ImageCopiesTouchOnlyTheRoi) {
  const IppiSize roi{5, 3};  // odd width, rows padded well beyond it
  TImage s(29, 3, 1);
  TImage d(31, 3, 2);
  const std::vector<uint8_t> d0 = d.mem;
  struct Case {
    const char* name;
    // For C3AC4 three bytes are copied into four-byte pixels, so the fourth byte of the
    // destination must keep its old value; for C1C4 the other three must.
    int sc, dc, n;  // source channels, destination channels, channels copied
    IppStatus (*run)(const TPrimitiveTable&, TImage&, TImage&, IppiSize);
  };
  const Case cases[] = {
      {"C3", 3, 3, 3,
       [](const TPrimitiveTable& p, TImage& a, TImage& b, IppiSize r) {
         return p.ippiCopy_8u_C3R(a.Data(), a.step, b.Data(), b.step, r);
       }},
      {"C4", 4, 4, 4,
       [](const TPrimitiveTable& p, TImage& a, TImage& b, IppiSize r) {
         return p.ippiCopy_8u_C4R(a.Data(), a.step, b.Data(), b.step, r);
       }},
      {"C1C4", 1, 4, 1,
       [](const TPrimitiveTable& p, TImage& a, TImage& b, IppiSize r) {
         return p.ippiCopy_8u_C1C4R(a.Data(), a.step, b.Data(), b.step, r);
       }},
      {"C3AC4", 3, 4, 3,
       [](const TPrimitiveTable& p, TImage& a, TImage& b, IppiSize r) {
         return p.ippiCopy_8u_C3AC4R(a.Data(), a.step, b.Data(), b.step, r);
       }},
      {"AC4C3", 4, 3, 3,
       [](const TPrimitiveTable& p, TImage& a, TImage& b, IppiSize r) {
         return p.ippiCopy_8u_AC4C3R(a.Data(), a.step, b.Data(), b.step, r);
       }},
      {"Managed", 1, 1, 1,
       [](const TPrimitiveTable& p, TImage& a, TImage& b, IppiSize r) {
         return p.ippiCopyManaged_8u_C1R(a.Data(), a.step, b.Data(), b.step, r, IPP_NONTEMPORAL_STORE);
       }},
  };
  for (const Case& c : cases) {
    d.mem = d0;
    ASSERT_EQ(c.run(P(), s, d, roi), ippStsNoErr) << c.name;
    // The expectation starts from the old destination and changes just the copied channels.
    // Comparing the entire buffer then covers padding, skipped channels and guard bytes at once.
    std::vector<uint8_t> want = d0;
    for (int y = 0; y < roi.height; ++y)
      for (int x = 0; x < roi.width; ++x)
        for (int k = 0; k < c.n; ++k) want[d.offset + y * d.step + x * c.dc + k] = *s.At(x, y, k, c.sc);
    EXPECT_EQ(d.mem, want) << c.name;
    // An empty width and a negative height are both size errors, and the later comparison shows
    // that the previous result was left alone.
    EXPECT_EQ(c.run(P(), s, d, IppiSize{0, 3}), ippStsSizeErr) << c.name;
    EXPECT_EQ(c.run(P(), s, d, IppiSize{4, -1}), ippStsSizeErr) << c.name;
    EXPECT_EQ(d.mem, want) << c.name << ": a rejected call wrote";
  }
  EXPECT_EQ(P().ippiCopy_8u_C4R(nullptr, 16, d.Data(), 16, roi), ippStsNullPtrErr);
  EXPECT_EQ(P().ippiCopy_8u_C3AC4R(s.Data(), 16, nullptr, 16, roi), ippStsNullPtrErr);

  // Wide rows reach the vector loops and their tails.
  for (int w : {15, 16, 17, 63, 64, 65, 100}) {
    // Rows of 60 to 400 bytes, with different steps for source and destination, so an
    // implementation that mixed up the two would shift the second row.
    TImage a(w * 4 + 5, 2, 5), b(w * 4 + 9, 2, 6);
    std::vector<uint8_t> want = b.mem;
    for (int y = 0; y < 2; ++y) std::memcpy(&want[b.offset + y * b.step], a.At(0, y, 0, 4), w * 4);
    ASSERT_EQ(P().ippiCopy_8u_C4R(a.Data(), a.step, b.Data(), b.step, IppiSize{w, 2}), ippStsNoErr);
    EXPECT_EQ(b.mem, want) << w;
  }
}

TEST_P(Prim, SetWritesThreeChannelPixels) {
  // Three-byte pixels and 16-byte vectors line up again after 48 bytes. Width 16 is exactly one
  // such cycle, 21 leaves a tail of 15 bytes, and 70 runs through several cycles.
  for (int w : {1, 5, 16, 21, 70}) {
    TImage d(w * 3 + 7, 3, 9);
    std::vector<uint8_t> want = d.mem;
    const uint8_t v[3] = {10, 200, 33};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) want[d.offset + y * d.step + x * 3 + c] = v[c];
    ASSERT_EQ(P().ippiSet_8u_C3R(v, d.Data(), d.step, IppiSize{w, 3}), ippStsNoErr);
    EXPECT_EQ(d.mem, want) << w;
  }
  uint8_t b[3] = {};
  EXPECT_EQ(P().ippiSet_8u_C3R(nullptr, b, 3, IppiSize{1, 1}), ippStsNullPtrErr);
  EXPECT_EQ(P().ippiSet_8u_C3R(b, b, 3, IppiSize{1, 0}), ippStsSizeErr);
}

TEST_P(Prim, AlphaPremulRoundsEveryColourAlphaPair) {
  // One row per alpha, one pixel per colour value: every pair once.
  const int step = 256 * 4 + 4;
  // The extra byte allows the image to start at offset 1, which keeps the rows unaligned.
  std::vector<uint8_t> img(size_t(step) * 256 + 1);
  uint8_t* base = img.data() + 1;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) {
      uint8_t* p = base + a * step + c * 4;
      // The channels carry different functions of c, so a channel swap would show, and each
      // channel still runs through all 256 values for an alpha.
      p[0] = uint8_t(c), p[1] = uint8_t(255 - c), p[2] = uint8_t(c ^ 0x55), p[3] = uint8_t(a);
    }
  ASSERT_EQ(P().ippiAlphaPremul_8u_AC4IR(base, step, IppiSize{256, 256}), ippStsNoErr);
  // Mismatches are counted and checked once, because 262144 byte checks that fail separately would
  // flood the log.
  int bad = 0;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) {
      const uint8_t* p = base + a * step + c * 4;
      // For c = 100 and a = 128, 12800 / 255 = 50.2 gives 50. No exact half can occur, since 255
      // is odd, so the rounding direction of ties does not matter here. Alpha itself must stay as
      // it was.
      const int in[3] = {c, 255 - c, c ^ 0x55};
      for (int k = 0; k < 3; ++k)
        if (p[k] != std::lround(in[k] * a / 255.0)) ++bad;
      if (p[3] != a) ++bad;
    }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(P().ippiAlphaPremul_8u_AC4IR(nullptr, 4, IppiSize{1, 1}), ippStsNullPtrErr);
}

// The composition's per-source factors, written out from the operator table.
void Factors(int type, int a1, int a2, int& kA, int& kB) {
  // Brings a product of two alphas back to 0..255, rounded to nearest. The factors are rounded
  // before they are applied to pixels, and the expected bytes depend on that intermediate
  // rounding.
  auto d = [](int x) { return int(std::lround(x / 255.0)); };
  const int nA = 255 - a1, nB = 255 - a2;
  // Row index is the numeric operator type. In row 0 with a1 = 128 and a2 = 200, kA is 128 and kB
  // is 127 * 200 / 255 = 99.6, rounded to 100. The pixel result is then (kA * s1 + kB * s2) / 255.
  const int t[12][2] = {{a1, d(nA * a2)},
                        {d(a1 * a2), 0},
                        {d(a1 * nB), 0},
                        {d(a1 * a2), d(nA * a2)},
                        {d(a1 * nB), d(nA * a2)},
                        {a1, a2},
                        {255, nA},
                        {a2, 0},
                        {nB, 0},
                        {a2, nA},
                        {nB, nA},
                        {255, 255}};
  kA = t[type][0];
  kB = t[type][1];
}

TEST_P(Prim, AlphaCompositionFollowsTheOperatorTable) {
  for (int C : {3, 4}) {
    for (int w : {1, 7, 16, 33}) {
      const int h = 2;
      TImage s1(w * C + 3, h, 11), s2(w * C + 5, h, 12), d(w * C + 1, h, 13);
      const std::vector<uint8_t> d0 = d.mem;
      for (int type = 0; type < 12; ++type) {
        // The pairs include opaque and fully transparent sources, where factors become 0 or 255,
        // besides ordinary mixtures that need rounding.
        for (auto [a1, a2] : {std::pair{255, 255}, {0, 255}, {128, 200}, {77, 0}, {255, 31}}) {
          d.mem = d0;
          auto fn = C == 3 ? P().ippiAlphaCompC_8u_C3R : P().ippiAlphaCompC_8u_C4R;
          ASSERT_EQ(fn(s1.Data(), s1.step, uint8_t(a1), s2.Data(), s2.step, uint8_t(a2), d.Data(), d.step,
                       IppiSize{w, h}, static_cast<IppiAlphaType>(type)),
                    ippStsNoErr);
          int kA, kB;
          Factors(type, a1, a2, kA, kB);
          std::vector<uint8_t> want = d0;
          for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * C; ++i) {
              const double v = (kA * *s1.At(0, y, i, C) + kB * *s2.At(0, y, i, C)) / 255.0;
              // The sum can pass 255, as in the last row with both factors at 255: 200 + 100 gives
              // 300 and must saturate instead of wrapping to 44.
              want[d.offset + y * d.step + i] = uint8_t(std::min(255L, std::lround(v)));
            }
          ASSERT_EQ(d.mem, want) << "C" << C << " w " << w << " type " << type << " a " << a1 << "," << a2;
        }
      }
      // Meanings, not just the table: "over" with an opaque first source is that source.
      auto fn = C == 3 ? P().ippiAlphaCompC_8u_C3R : P().ippiAlphaCompC_8u_C4R;
      ASSERT_EQ(fn(s1.Data(), s1.step, 255, s2.Data(), s2.step, 255, d.Data(), d.step, IppiSize{w, h},
                   ippAlphaOver),
                ippStsNoErr);
      // Compares the first row, which is enough to tie the name of the operator to its behaviour
      // independently of the factor table.
      EXPECT_EQ(std::memcmp(d.Data(), s1.Data(), w * C), 0);
    }
  }
  uint8_t b[8] = {};
  // Types run from 0 to 11, so 12 is the first invalid one.
  EXPECT_EQ(P().ippiAlphaCompC_8u_C4R(b, 4, 1, b, 4, 1, b, 4, IppiSize{1, 1}, static_cast<IppiAlphaType>(12)),
            ippStsBadArgErr);
  EXPECT_EQ(P().ippiAlphaCompC_8u_C3R(b, 4, 1, nullptr, 4, 1, b, 4, IppiSize{1, 1}, ippAlphaOver),
            ippStsNullPtrErr);
  EXPECT_EQ(P().ippiAlphaCompC_8u_C3R(b, 4, 1, b, 4, 1, b, 4, IppiSize{0, 1}, ippAlphaOver), ippStsSizeErr);
}

TEST_P(Prim, BoxFilterAveragesAroundTheAnchorInPlace) {
  struct Case {
    int C;
    IppiSize roi, mask;
    IppiPoint anchor;
  };
  // Anchors lie at the centre, at corners and at the far end of the mask. The 1x1 mask must leave
  // the image as it is, and the widths 19 and 40 are long enough for vector loops.
  const Case cases[] = {
      {3, {4, 3}, {3, 3}, {1, 1}},  {4, {5, 2}, {2, 3}, {0, 2}},  {4, {1, 1}, {1, 1}, {0, 0}},
      {3, {19, 4}, {5, 1}, {4, 0}}, {4, {40, 5}, {7, 5}, {3, 2}},
  };
  for (const Case& c : cases) {
    // The ROI sits inside a larger image so the mask can reach around it.
    const int W = c.roi.width + c.mask.width + 2, H = c.roi.height + c.mask.height + 2;
    TImage img(W * c.C + 5, H, 21);
    const std::vector<uint8_t> orig = img.mem;
    // With this origin the leftmost sample is column 1 and the rightmost is roi.width + mask.width
    // - 1, so the mask stays inside the image for any of the anchors.
    const int ox = c.anchor.x + 1, oy = c.anchor.y + 1;  // ROI origin
    std::vector<uint8_t> want = orig;
    const int n = c.mask.width * c.mask.height;
    for (int y = 0; y < c.roi.height; ++y)
      for (int x = 0; x < c.roi.width; ++x)
        for (int k = 0; k < c.C; ++k) {
          // Sums come from the copy taken before the call. The filter works in place, so an
          // implementation that read pixels it had already averaged would give other bytes.
          int s = 0;
          for (int j = 0; j < c.mask.height; ++j)
            for (int i = 0; i < c.mask.width; ++i)
              s += orig[img.offset + (oy + y - c.anchor.y + j) * img.step + (ox + x - c.anchor.x + i) * c.C +
                        k];
          // Adding n / 2 rounds halves up: with a 2x3 mask and a sum of 15, (15 + 3) / 6 = 3,
          // where the true mean is 2.5.
          want[img.offset + (oy + y) * img.step + (ox + x) * c.C + k] = uint8_t((s + n / 2) / n);
        }
    auto fn = c.C == 3 ? P().ippiFilterBox_8u_C3IR : P().ippiFilterBox_8u_C4IR;
    ASSERT_EQ(fn(img.At(ox, oy, 0, c.C), img.step, c.roi, c.mask, c.anchor), ippStsNoErr);
    EXPECT_EQ(img.mem, want) << "C" << c.C << " roi " << c.roi.width << "x" << c.roi.height;
    // Anchor positions run from 0 to the width minus 1, so the width itself is the first one
    // refused.
    EXPECT_EQ(fn(img.Data(), img.step, c.roi, c.mask, IppiPoint{c.mask.width, 0}), ippStsAnchorErr);
    EXPECT_EQ(fn(img.Data(), img.step, c.roi, IppiSize{0, 3}, IppiPoint{0, 0}), ippStsMaskSizeErr);
    EXPECT_EQ(fn(img.Data(), img.step, IppiSize{0, 1}, c.mask, c.anchor), ippStsSizeErr);
    EXPECT_EQ(fn(nullptr, img.step, c.roi, c.mask, c.anchor), ippStsNullPtrErr);
    // 65536 * 65536 is 2^32, which becomes 0 in 32 bits; the mask has to be refused before such an
    // area is used as a divisor.
    EXPECT_EQ(fn(img.Data(), img.step, c.roi, IppiSize{1 << 16, 1 << 16}, IppiPoint{0, 0}),
              ippStsMaskSizeErr);
    // A very wide region is refused for its size alone, and the last comparison shows that none of
    // the refused calls touched the image.
    EXPECT_EQ(fn(img.Data(), img.step, IppiSize{(1 << 28) + 1, 1}, c.mask, c.anchor), ippStsSizeErr);
    EXPECT_EQ(img.mem, want);
  }
}

TEST_P(Prim, ScaledPixelArithmeticRoundsToEvenAndSaturates) {
  // Negative scales multiply, so most bytes saturate; large ones divide. At 9 the largest product,
  // 255 * 255 = 65025, comes down to 127.
  for (int sf : {-3, -1, 0, 1, 2, 5, 9}) {
    for (int C : {3, 4}) {
      const int w = 256 / C + 3;
      // The width gives 264 bytes per row for three channels and 268 for four, both above 256. Row
      // 0 counts up and row 1 counts down; row 2 keeps its pattern and lies below the two-row
      // region as a guard.
      TImage base(w * C + 6, 3, 31);
      // Every byte value occurs; channel constants differ.
      for (int i = 0; i < w * C; ++i)
        *base.At(0, 0, i, C) = uint8_t(i), *base.At(0, 1, i, C) = uint8_t(255 - i);
      // A vector version must keep the constants in step with the channels across register
      // boundaries; with four different values a slipped phase changes the result.
      const uint8_t v[4] = {1, 77, 255, 3};
      struct Op {
        const char* name;
        int kind;  // 0 add, 1 subtract, 2 multiply
      };
      for (Op op : {Op{"AddC", 0}, Op{"SubC", 1}, Op{"MulC", 2}}) {
        if (op.kind == 2 && C == 4) continue;  // the table has MulC on three channels only
        TImage img = base;
        IppStatus st;
        uint8_t* p = img.Data();
        const IppiSize roi{w, 2};
        if (op.kind == 0)
          st = C == 3 ? P().ippiAddC_8u_C3IRSfs(v, p, img.step, roi, sf)
                      : P().ippiAddC_8u_C4IRSfs(v, p, img.step, roi, sf);
        else if (op.kind == 1)
          st = C == 3 ? P().ippiSubC_8u_C3IRSfs(v, p, img.step, roi, sf)
                      : P().ippiSubC_8u_C4IRSfs(v, p, img.step, roi, sf);
        else
          st = P().ippiMulC_8u_C3IRSfs(v, p, img.step, roi, sf);
        ASSERT_EQ(st, ippStsNoErr);
        std::vector<uint8_t> want = base.mem;
        for (int y = 0; y < 2; ++y)
          for (int i = 0; i < w * C; ++i) {
            const int d = *base.At(0, y, i, C), c = v[i % C];
            const int exact = op.kind == 0 ? d + c : op.kind == 1 ? d - c : d * c;
            // For an addition with scale 1, 4 + 1 gives 2.5 and rounds to 2, while 6 + 1 gives 3.5
            // and rounds to 4. A negative difference clamps to 0. The exact integer is scaled
            // first and rounded once.
            want[img.offset + y * img.step + i] = Clamp8(HalfEven(std::ldexp(double(exact), -sf)));
          }
        EXPECT_EQ(img.mem, want) << op.name << " C" << C << " sf " << sf;
      }
    }
  }
  uint8_t b[4] = {};
  EXPECT_EQ(P().ippiAddC_8u_C4IRSfs(nullptr, b, 4, IppiSize{1, 1}, 0), ippStsNullPtrErr);
  EXPECT_EQ(P().ippiSubC_8u_C3IRSfs(b, b, 4, IppiSize{1, 0}, 0), ippStsSizeErr);
  EXPECT_EQ(P().ippiMulC_8u_C3IRSfs(b, nullptr, 4, IppiSize{1, 1}, 0), ippStsNullPtrErr);
}

TEST_P(Prim, BordersAroundTheSource) {
  for (int C : {3, 4}) {
    const IppiSize sr{3, 2}, dr{7, 5};
    // A 3x2 source at column 2, row 1 of a 7x5 destination leaves two columns on the right and two
    // rows below, so the border has a different width at the top than on the other sides.
    const int top = 1, left = 2;
    TImage s(sr.width * C + 4, sr.height, 41), d(dr.width * C + 3, dr.height, 42);
    const std::vector<uint8_t> d0 = d.mem;
    const uint8_t val[4] = {9, 8, 7, 6};
    for (bool replicate : {false, true}) {
      d.mem = d0;
      IppStatus st;
      if (replicate)
        st = C == 3
                 ? P().ippiCopyReplicateBorder_8u_C3R(s.Data(), s.step, sr, d.Data(), d.step, dr, top, left)
                 : P().ippiCopyReplicateBorder_8u_C4R(s.Data(), s.step, sr, d.Data(), d.step, dr, top, left);
      else
        st = C == 3
                 ? P().ippiCopyConstBorder_8u_C3R(s.Data(), s.step, sr, d.Data(), d.step, dr, top, left, val)
                 : P().ippiCopyConstBorder_8u_C4R(s.Data(), s.step, sr, d.Data(), d.step, dr, top, left, val);
      ASSERT_EQ(st, ippStsNoErr);
      std::vector<uint8_t> want = d0;
      for (int y = 0; y < dr.height; ++y)
        for (int x = 0; x < dr.width; ++x)
          for (int k = 0; k < C; ++k) {
            // Maps a destination pixel back to the source. Column 0 gives -2 and is clamped to
            // source column 0, column 6 gives 4 and is clamped to 2; corners are clamped on both
            // axes.
            const int sx = x - left, sy = y - top;
            const bool in = sx >= 0 && sx < sr.width && sy >= 0 && sy < sr.height;
            uint8_t v;
            if (in)
              v = *s.At(sx, sy, k, C);
            else if (replicate)
              v = *s.At(std::clamp(sx, 0, sr.width - 1), std::clamp(sy, 0, sr.height - 1), k, C);
            else
              v = val[k];
            want[d.offset + y * d.step + x * C + k] = v;
          }
      EXPECT_EQ(d.mem, want) << "C" << C << (replicate ? " replicate" : " const");
    }
    // The destination must hold the source and the top/left borders.
    EXPECT_EQ(
        P().ippiCopyConstBorder_8u_C4R(s.Data(), s.step, sr, d.Data(), d.step, IppiSize{4, 5}, 1, 2, val),
        ippStsSizeErr);
    // One border row on top and two source rows need a height of 3, so 2 is refused. In the call
    // before, two columns plus three source columns need 5 and the width is 4.
    EXPECT_EQ(
        P().ippiCopyReplicateBorder_8u_C3R(s.Data(), s.step, sr, d.Data(), d.step, IppiSize{7, 2}, 1, 0),
        ippStsSizeErr);
    EXPECT_EQ(P().ippiCopyReplicateBorder_8u_C3R(s.Data(), s.step, sr, d.Data(), d.step, dr, -1, 0),
              ippStsSizeErr);
    EXPECT_EQ(P().ippiCopyConstBorder_8u_C3R(s.Data(), s.step, sr, d.Data(), d.step, dr, 0, 0, nullptr),
              ippStsNullPtrErr);
  }
}

// ---- resampling ------------------------------------------------------------

struct TResize {
  // Runs a resize the way a caller has to: ask for the work buffer size, allocate, then call the
  // function for the channel count. The status of the size query is returned when it fails, so an
  // expected error may come from either call.
  const TPrimitiveTable& p;
  int C;
  IppStatus Run(const uint8_t* src, IppiSize ss, int sstep, IppiRect sroi, uint8_t* dst, int dstep,
                IppiRect droi, double fx, double fy, double sx, double sy, int interp) const {
    int size = 0;
    const IppStatus bs = p.ippiResizeGetBufSize(sroi, droi, C, interp, &size);
    if (bs != ippStsNoErr) return bs;
    // The extra byte keeps data() non-null for a size of 0, since a null buffer is refused.
    std::vector<uint8_t> buf(size_t(size) + 1);
    auto fn = C == 1   ? p.ippiResizeSqrPixel_8u_C1R
              : C == 3 ? p.ippiResizeSqrPixel_8u_C3R
                       : p.ippiResizeSqrPixel_8u_C4R;
    return fn(src, ss, sstep, sroi, dst, dstep, droi, fx, fy, sx, sy, interp, buf.data());
  }
};

TEST_P(Prim, ResizeAtUnitScaleIsACopyForEveryInterpolation) {
  for (int C : {1, 3, 4}) {
    TImage s(6 * C + 2, 5, 51);
    // At scale 1 with no shift a destination centre falls on a source centre, so any of these
    // kernels must put its whole weight on that one pixel.
    for (int interp : {IPPI_INTER_NN, IPPI_INTER_LINEAR, IPPI_INTER_CUBIC, IPPI_INTER_CUBIC2P_CATMULLROM,
                       IPPI_INTER_SUPER, IPPI_INTER_LANCZOS}) {
      TImage d(6 * C + 1, 5, 52);
      std::vector<uint8_t> want = d.mem;
      for (int y = 0; y < 5; ++y)
        for (int i = 0; i < 6 * C; ++i) want[d.offset + y * d.step + i] = *s.At(0, y, i, C);
      ASSERT_EQ((TResize{P(), C}.Run(s.Data(), {6, 5}, s.step, {0, 0, 6, 5}, d.Data(), d.step, {0, 0, 6, 5},
                                     1, 1, 0, 0, interp)),
                ippStsNoErr);
      EXPECT_EQ(d.mem, want) << "C" << C << " interpolation " << interp;
    }
  }
}

TEST_P(Prim, ResizeKnownResults) {
  // Nearest 2x: every source pixel becomes a 2x2 block.
  const uint8_t s[2 * 3] = {1, 2, 3, 4, 5, 6};
  uint8_t d[4 * 6];
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  ASSERT_EQ((TResize{P(), 1}.Run(s, {3, 2}, 3, {0, 0, 3, 2}, d, 6, {0, 0, 6, 4}, 2, 2, 0, 0, IPPI_INTER_NN)),
            ippStsNoErr);
  EXPECT_THAT(d,
              ::testing::ElementsAre(1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6));

  // Super-sampling by one half: the mean of each 2x2 block, halves up.
  const uint8_t q[2 * 4] = {0, 1, 10, 10, 1, 1, 10, 11};
  uint8_t r[2] = {};
  ASSERT_EQ(
      (TResize{P(), 1}.Run(q, {4, 2}, 4, {0, 0, 4, 2}, r, 2, {0, 0, 2, 1}, 0.5, 0.5, 0, 0, IPPI_INTER_SUPER)),
      ippStsNoErr);
  EXPECT_THAT(r, ::testing::ElementsAre(1, 10));  // 3/4 -> 0.75 -> 1, 41/4 -> 10.25 -> 10

  // Linear 2x on one row: centres fall a quarter between source pixels.
  const uint8_t l[2] = {0, 100};
  // Destination pixel x samples the source at (x + 0.5) / 2 - 0.5, that is -0.25, 0.25, 0.75 and
  // 1.25. The outer two are held at the edge pixels 0 and 100, the inner two give 25 and 75.
  uint8_t o[4] = {};
  ASSERT_EQ(
      (TResize{P(), 1}.Run(l, {2, 1}, 2, {0, 0, 2, 1}, o, 4, {0, 0, 4, 1}, 2, 1, 0, 0, IPPI_INTER_LINEAR)),
      ippStsNoErr);
  EXPECT_THAT(o, ::testing::ElementsAre(0, 25, 75, 100));

  // Taps beyond the source region repeat its edge, never the pixels around it.
  std::vector<uint8_t> big(8 * 8, 255);
  // The region of 40s is surrounded by 255, so a kernel that read past the region would brighten
  // the result.
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) big[y * 8 + x] = 40;
  std::vector<uint8_t> out(16 * 16, 7);
  // The region starts at 2 and ends at 6: 2 * 2.5 - 5 = 0 and 6 * 2.5 - 5 = 10. Pixels 0 to 9 are
  // therefore written and the rest keep the 7.
  ASSERT_EQ((TResize{P(), 1}.Run(big.data(), {8, 8}, 8, {2, 2, 4, 4}, out.data(), 16, {0, 0, 16, 16}, 2.5,
                                 2.5, -5, -5, IPPI_INTER_LANCZOS)),
            ippStsNoErr);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(out[y * 16 + x], (x < 10 && y < 10) ? 40 : 7) << x << "," << y;
}

// Super-sampling by 1/2, 1/4 and 1/8 takes the mean of each k x k block,
// halves up, for every channel count, from a region inside a larger image
// with padded, unaligned rows (and, with the destination offset, partly
// written rows).
TEST_P(Prim, ResizeSuperSamplingByPowersOfTwoIsTheBlockMean) {
  std::mt19937 rng(7);
  for (int C : {1, 3, 4})
    for (int k : {2, 4, 8}) {
      const int w = 8 * k + 3, h = 5 * k + 1, step = w * C + 5;
      std::vector<uint8_t> src(size_t(step) * h + 1);
      for (uint8_t& b : src) b = uint8_t(rng());
      const uint8_t* s = src.data() + 1;
      // The region ends before the image does, so reading a pixel too many would pick up real
      // random data and not fail by accident of memory layout.
      const IppiRect roi{1, 1, 7 * k, 4 * k};  // the region's first pixel is (1, 1)
      const int dw = 7, dh = 4, dstep = (dw + 2) * C + 3;
      // The buffer has one row more than the region needs, as a guard below it.
      std::vector<uint8_t> dst(size_t(dstep) * (dh + 1), 9);
      // The shifts place region start 1 at 1/k + 1 - 1/k = 1 across and at 1/k - 1/k = 0 down. The
      // destination region is 8 pixels wide but 7 are covered, so the last column is spared by the
      // coverage rule and not by clipping.
      ASSERT_EQ((TResize{P(), C}.Run(s, {w, h}, step, roi, dst.data(), dstep, {1, 0, dw + 1, dh}, 1.0 / k,
                                     1.0 / k, 1 - 1.0 / k, -1.0 / k, IPPI_INTER_SUPER)),
                ippStsNoErr);
      for (int y = 0; y <= dh; ++y)
        for (int x = 0; x < dw + 2; ++x)
          for (int c = 0; c < C; ++c) {
            int want = 9;  // column 0 and the last row and column lie outside the mapped region
            if (x >= 1 && x <= dw && y < dh) {
              // Starting at half the divisor rounds halves up: for k = 2 a block sum of 2 gives (2
              // + 2) / 4 = 1, where the mean is 0.5.
              int sum = k * k / 2;
              for (int r = 0; r < k; ++r)
                for (int j = 0; j < k; ++j) sum += s[(1 + y * k + r) * step + (1 + (x - 1) * k + j) * C + c];
              want = sum / (k * k);
            }
            ASSERT_EQ(dst[y * dstep + x * C + c], want) << "C" << C << " k " << k << " at " << x << "," << y;
          }
    }
}

// The exact area mean of super-sampling [lo, hi) over len values (every
// stride-th byte from v): what lies beyond the source counts for its edges.
double AreaMean(const uint8_t* v, size_t stride, int len, double lo, double hi) {
  // For the values 10 and 20, lo -1 and hi 1.5, the part before the source adds 1 * 10, pixel 0
  // adds 10 and pixel 1 adds half of 20. That is 30 over a length of 2.5, so the mean is 12.
  double sum = std::max(0.0, std::min(hi, 0.0) - lo) * v[0] +
               std::max(0.0, hi - std::max(lo, double(len))) * v[size_t(len - 1) * stride];
  for (int i = std::max(0, int(std::floor(lo))); i < len && i < hi; ++i)
    sum += std::max(0.0, std::min(hi, i + 1.0) - std::max(lo, double(i))) * v[size_t(i) * stride];
  return sum / (hi - lo);
}

// Super-sampling boxes of hundreds to a million source pixels, down to the
// smallest factor the resize accepts, along either axis (so through either
// pass), with sources longer than 33000 pixels: every set gives the
// reference's bytes, a flat source stays flat, and a step and a ramp average
// to their exact area means within one level. The step at 1:32768 once gave
// 209 instead of 104 (and the ramp 199 instead of 100): each weight of 0.5
// units was rounded up, and the residue put on the largest tap left it at
// almost -1 and every other tap at twice its share.
TEST_P(Prim, ResizeSuperSamplingOfThousandsOfPixelsStaysSoundAtEveryFactor) {
  const TPrimitiveTable& R = ReferencePrimitives();
  for (double f :
       {1 / 181.02, 1 / 1000.5, 1 / 16385.0, 1 / 21845.0, 1 / 32768.0, 1 / 33100.0, 1 / 200000.5, 1e-6}) {
    // The factors go down to 1e-6, the lower limit, and cluster around 32768 source pixels per
    // box, where a pixel's share of the box becomes tiny.
    const double n = 1 / f;  // source pixels per destination pixel
    // Either pixel 0's box inside the source and pixel 1's reaching beyond
    // it, or (for the widest boxes) a 40000-pixel source inside pixel 0's box.
    const int len = int(std::min(std::ceil(1.5 * n) + 1, 40000.0));
    // For n = 1000.5 the length is 1502: pixel 0 covers [0.37, 1000.87) and pixel 1 runs past the
    // end. For n near 1000000 the length is 40000 and lo is about -479999.6, so the source sits in
    // the middle of pixel 0's box. The fraction 0.37 keeps box edges off pixel edges.
    const double lo = len > n ? 0.37 : (len - n) / 2 + 0.37;  // where pixel 0's box starts
    for (int C : {1, 3, 4})
      for (bool vertical : {false, true}) {
        // One row of len pixels, or one column of len rows.
        auto run = [&](const TPrimitiveTable& t, const std::vector<uint8_t>& src, int interp) {
          // Destination pixels that are not covered keep this 77, which the flat check relies on.
          std::vector<uint8_t> dst(4 * size_t(C), 77);
          const IppiSize size = vertical ? IppiSize{1, len} : IppiSize{len, 1};
          const IppiRect roi{0, 0, size.width, size.height};
          const IppiRect droi = vertical ? IppiRect{0, 0, 1, 4} : IppiRect{0, 0, 4, 1};
          // Source position lo is moved to destination 0 by the shift -lo * f. The other axis has
          // scale 1 and a single pixel, so the long axis does the averaging alone.
          const IppStatus st = TResize{t, C}.Run(
              src.data(), size, vertical ? C : len * C, roi, dst.data(), vertical ? C : 4 * C, droi,
              vertical ? 1 : f, vertical ? f : 1, vertical ? 0 : -lo * f, vertical ? -lo * f : 0, interp);
          EXPECT_EQ(st, ippStsNoErr);
          return dst;
        };
        const std::string where =
            std::string(vertical ? "column" : "row") + " C" + std::to_string(C) + " 1:" + std::to_string(n);
        const std::vector<uint8_t> noise = Pattern(size_t(len) * C, uint32_t(C + len));
        for (int interp : {int(IPPI_INTER_SUPER), IPPI_INTER_SUPER | IPPI_SUBPIXEL_EDGE})
          EXPECT_EQ(run(P(), noise, interp), run(R, noise, interp)) << where << " interpolation " << interp;

        // One level per channel, with 0xFF and 0x01 near the ends of the range, where weights that
        // do not add up to one would soonest show as a wrapped or vanished value.
        const uint8_t level[4] = {0x5A, 0xFF, 0x01, 0xC3};
        std::vector<uint8_t> flat(size_t(len) * C), stepped(flat.size()), ramp(flat.size());
        for (int i = 0; i < len; ++i)
          for (int c = 0; c < C; ++c) {
            flat[size_t(i) * C + c] = level[c];
            // Channel 1 is bright in the first half and the others in the second, so swapped
            // channels or a mirrored axis would give a different mean.
            stepped[size_t(i) * C + c] = uint8_t((i < len / 2) == (c == 1) ? 255 : 0);
            // Climbs from 0 to at most 255, since i stays below len.
            ramp[size_t(i) * C + c] = uint8_t(uint64_t(i) * 256 / len);
          }
        const std::vector<uint8_t> flatOut = run(P(), flat, IPPI_INTER_SUPER);
        for (int d = 0; d < 4; ++d) {
          // A pixel is written when its centre maps inside the source. For n = 1000.5 pixel 1 has
          // its centre at 1501.12, inside the 1502 pixels, and takes the flat level; pixel 2 lies
          // outside and keeps 77.
          const double centre = lo + (d + 0.5) * n;
          for (int c = 0; c < C; ++c)
            ASSERT_EQ(flatOut[d * C + c], centre < len ? level[c] : 77) << where << " pixel " << d;
        }
        for (const auto* src : {&stepped, &ramp}) {
          // Pixel 0 is the one compared with the area mean; one level of tolerance leaves room for
          // fixed-point weights but not for a systematic error.
          const std::vector<uint8_t> out = run(P(), *src, IPPI_INTER_SUPER);
          for (int c = 0; c < C; ++c)
            EXPECT_NEAR(out[c], AreaMean(src->data() + c, C, len, lo, lo + n), 1.0)
                << where << (src == &ramp ? " ramp" : " step") << " channel " << c;
        }
      }
  }
}

// A resize keeps its last plan for the next call of the same geometry: a call
// that differs in any one part of the geometry must plan afresh, giving what
// it gives after an unrelated call.
TEST_P(Prim, ResizeReusesAPlanOnlyForTheSameGeometry) {
  struct TGeometry {
    IppiRect src, dst;
    double fx, fy, sx, sy;
    int interp;
  };
  const TGeometry base{{1, 1, 12, 10}, {0, 0, 9, 8}, 0.7, 0.7, 0.25, 0.25, IPPI_INTER_LANCZOS};
  // Nine copies of the base, each then changed in one field, so a comparison that forgot that
  // field would reuse the wrong plan.
  std::vector<TGeometry> changed(9, base);
  changed[0].src.x = 2;
  changed[1].src.height = 9;
  changed[2].dst.x = 3;
  changed[3].dst.height = 7;
  changed[4].fx = 0.65;
  changed[5].fy = 0.65;
  changed[6].sx = 0.5;
  changed[7].sy = 0.5;
  changed[8].interp = IPPI_INTER_LANCZOS | IPPI_SUBPIXEL_EDGE;
  const TGeometry unrelated{{0, 0, 3, 3}, {0, 0, 2, 2}, 0.5, 0.5, 0, 0, IPPI_INTER_SUPER};
  TImage src(14 * 4, 12, 91);
  auto run = [&](const TGeometry& g) {
    // A new destination with the same seed per run, so bytes that are not written are equal and
    // differences come from the resize.
    TImage dst(12 * 4, 10, 92);
    const IppStatus st = TResize{P(), 4}.Run(src.Data(), {14, 12}, src.step, g.src, dst.Data(), dst.step,
                                             g.dst, g.fx, g.fy, g.sx, g.sy, g.interp);
    EXPECT_EQ(st, ippStsNoErr);
    return dst.mem;
  };
  for (size_t i = 0; i < changed.size(); ++i) {
    // Order is the point of this loop. The unrelated call drives out the stored plan, so fresh is
    // planned from scratch; the base call then stores its own plan, and the changed geometry must
    // not pick that one up. The last line checks the opposite direction.
    run(unrelated);
    const std::vector<uint8_t> fresh = run(changed[i]);
    const std::vector<uint8_t> first = run(base);
    // If both geometries gave the same bytes, a wrongly reused plan would go unnoticed, so the
    // test first proves that the change is visible.
    EXPECT_NE(fresh, first) << "change " << i << " makes no difference";
    EXPECT_EQ(run(changed[i]), fresh) << "change " << i << " after the base geometry";
    EXPECT_EQ(run(base), first) << "the base geometry after change " << i;
  }
}

TEST_P(Prim, ResizeWritesOnlyCoveredPixelsAndBlendsSubpixelEdges) {
  // A 2-pixel source scaled by 1.5 and shifted by 0.5 covers [0.5, 3.5).
  const uint8_t s[2] = {200, 200};
  // The coverage interval is half open: a centre exactly on its start, 0.5, is written, and one
  // exactly on its end, 3.5, is not.
  uint8_t d[5] = {0, 0, 0, 0, 0};
  ASSERT_EQ((TResize{P(), 1}.Run(s, {2, 1}, 2, {0, 0, 2, 1}, d, 5, {0, 0, 5, 1}, 1.5, 1, 0.5, 0,
                                 IPPI_INTER_LINEAR)),
            ippStsNoErr);
  EXPECT_THAT(d, ::testing::ElementsAre(200, 200, 200, 0, 0));  // centres 0.5, 1.5, 2.5 inside; 3.5 outside
  uint8_t e[5] = {100, 100, 100, 100, 100};
  // With edge blending pixel 0 is covered from 0.5 to 1 and pixel 3 from 3 to 3.5. Both mix half
  // of 200 with half of the old 100 to 150, so pixel 3 is written here although its centre is
  // outside. Pixel 4 has no coverage and keeps 100.
  ASSERT_EQ((TResize{P(), 1}.Run(s, {2, 1}, 2, {0, 0, 2, 1}, e, 5, {0, 0, 5, 1}, 1.5, 1, 0.5, 0,
                                 IPPI_INTER_LINEAR | IPPI_SUBPIXEL_EDGE)),
            ippStsNoErr);
  EXPECT_THAT(
      e, ::testing::ElementsAre(150, 200, 200, 150, 100));  // half-covered edge pixels mixed half and half
}

TEST_P(Prim, ResizeRejectsBadArguments) {
  const TResize r{P(), 4};
  uint8_t s[16] = {}, d[16] = {};
  EXPECT_EQ(r.Run(s, {2, 2}, 8, {0, 0, 2, 2}, d, 8, {0, 0, 2, 2}, 0, 1, 0, 0, IPPI_INTER_NN),
            ippStsResizeFactorErr);
  EXPECT_EQ(r.Run(s, {2, 2}, 8, {0, 0, 2, 2}, d, 8, {0, 0, 2, 2}, 1, -1, 0, 0, IPPI_INTER_NN),
            ippStsResizeFactorErr);
  EXPECT_EQ(r.Run(s, {2, 2}, 8, {0, 0, 2, 2}, d, 8, {0, 0, 2, 2}, 1, 1, 0, 0, 3), ippStsInterpolationErr);
  // The source region starts at (5, 5) in a 2x2 image, so nothing is left after intersecting the
  // two.
  EXPECT_EQ(r.Run(s, {2, 2}, 8, {5, 5, 2, 2}, d, 8, {0, 0, 2, 2}, 1, 1, 0, 0, IPPI_INTER_NN),
            ippStsWrongIntersectROI);
  // A shift of 50 moves the scaled image past the two-pixel destination region; that is reported
  // with the same status.
  EXPECT_EQ(r.Run(s, {2, 2}, 8, {0, 0, 2, 2}, d, 8, {0, 0, 2, 2}, 1, 1, 50, 0, IPPI_INTER_NN),
            ippStsWrongIntersectROI);
  EXPECT_EQ(r.Run(s, {2, 2}, 8, {0, 0, 0, 2}, d, 8, {0, 0, 2, 2}, 1, 1, 0, 0, IPPI_INTER_NN), ippStsSizeErr);
  EXPECT_THAT(d, ::testing::Each(0));
  // Called directly because TResize supplies a buffer of its own.
  EXPECT_EQ(P().ippiResizeSqrPixel_8u_C1R(s, {2, 2}, 2, {0, 0, 2, 2}, d, 2, {0, 0, 2, 2}, 1, 1, 0, 0,
                                          IPPI_INTER_NN, nullptr),
            ippStsNullPtrErr);
  int size = -1;
  // Two channels are not supported; 1, 3 and 4 are the counts the resize tests use.
  EXPECT_EQ(P().ippiResizeGetBufSize({0, 0, 2, 2}, {0, 0, 2, 2}, 2, IPPI_INTER_NN, &size), ippStsBadArgErr);
  EXPECT_EQ(P().ippiResizeGetBufSize({0, 0, 2, 2}, {0, 0, 2, 2}, 3, IPPI_INTER_NN, nullptr),
            ippStsNullPtrErr);
  EXPECT_EQ(
      P().ippiResizeGetBufSize({0, 0, 2, 2}, {0, 0, 2, 2}, 3, IPPI_INTER_SUPER | IPPI_SUBPIXEL_EDGE, &size),
      ippStsNoErr);
  EXPECT_GT(size, 0);
}

TEST_P(Prim, ResizeWithExtremeGeometryStaysInsideTheDestinationRoi) {
  // A 9x7 source into the middle of a 40x30 destination whose ROI is [5, 35) x [4, 26).
  TImage src(9 * 4 + 3, 7, 61);
  const IppiRect droi{5, 4, 30, 22};
  struct Case {
    double f, shift;
  };
  // Some cases shrink the source below one pixel, some enlarge it far beyond the destination and
  // some shift it away completely. With factor 3.7 and shift -12.3 the columns [1, 8) map to
  // [-8.6, 17.3), so the image is cut at the region's left edge.
  const Case cases[] = {{1e-6, 0},    {1e-3, 17},  {0.01, -3}, {3.7, -12.3},
                        {1e3, -4000}, {1e6, -1e6}, {0.5, 1e8}, {2, -1e9}};
  for (int interp :
       {int(IPPI_INTER_NN), int(IPPI_INTER_LINEAR), int(IPPI_INTER_SUPER), int(IPPI_INTER_LANCZOS),
        IPPI_INTER_SUPER | IPPI_SUBPIXEL_EDGE, IPPI_INTER_CUBIC | IPPI_SUBPIXEL_EDGE})
    for (const Case& c : cases) {
      TImage dst(40 * 4, 30, 62);
      const std::vector<uint8_t> before = dst.mem;
      const IppStatus st = TResize{P(), 4}.Run(src.Data(), {9, 7}, src.step, {1, 1, 7, 5}, dst.Data(),
                                               dst.step, droi, c.f, c.f, c.shift, c.shift, interp);
      // Whether something is left to draw depends on the case, so both answers are accepted; what
      // counts is where bytes changed.
      EXPECT_TRUE(st == ippStsNoErr || st == ippStsWrongIntersectROI) << st;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40 * 4; ++x) {
          const bool inRoi =
              y >= droi.y && y < droi.y + droi.height && x >= droi.x * 4 && x < (droi.x + droi.width) * 4;
          const size_t at = dst.offset + y * dst.step + x;
          if (!inRoi) {
            ASSERT_EQ(dst.mem[at], before[at]) << "wrote outside the ROI at " << x / 4 << "," << y;
          }
        }
      // A call that reports no intersection must also leave the inside of the region alone.
      if (st == ippStsWrongIntersectROI) {
        EXPECT_EQ(dst.mem, before);
      }
    }
  const TResize r{P(), 1};
  uint8_t s1[4] = {}, d1[4] = {};
  // 1e-7 lies below the smallest accepted factor, 1e-6, which is used in the cases above.
  EXPECT_EQ(r.Run(s1, {2, 2}, 2, {0, 0, 2, 2}, d1, 2, {0, 0, 2, 2}, 1e-7, 1, 0, 0, IPPI_INTER_NN),
            ippStsResizeFactorErr);
  EXPECT_EQ(r.Run(s1, {2, 2}, 2, {0, 0, 2, 2}, d1, 2, {0, 0, 2, 2}, 1, 1, std::nan(""), 0, IPPI_INTER_NN),
            ippStsBadArgErr);
  // 2147483000 + 1000 is larger than 2147483647, so the right edge does not fit an int and the
  // region is refused.
  EXPECT_EQ(r.Run(s1, {2, 2}, 2, {0, 0, 2, 2}, d1, 2, {2147483000, 0, 1000, 2}, 1, 1, 0, 0, IPPI_INTER_NN),
            ippStsSizeErr);
}

// ---- vector variants give the reference's bits ------------------------------

TEST_P(Prim, SameBitsAsTheReferenceOnLargerRandomImages) {
  // The other tests compare with plain arithmetic; here the reference is the yardstick, so a
  // rounding choice made in the reference binds the vector variants too.
  const TPrimitiveTable& R = ReferencePrimitives();
  for (int w : {1, 2, 3, 5, 8, 15, 16, 17, 31, 32, 33, 64, 65, 129}) {
    const int h = 3;
    for (int C : {3, 4}) {
      // The two images differ in step and seed, and have six rows more than the operations use,
      // which gives the box filter and the resizes room around their region.
      TImage a(w * C + 13, h + 6, w * 3 + C), b(w * C + 7, h + 6, w * 5 + C);
      // Ties the scale to the width, from -2 to 2, so the widths between them meet both directions
      // of scaling without another loop.
      const int sf = (w % 5) - 2;
      const uint8_t v[4] = {uint8_t(w * 7), uint8_t(w * 13 + 1), uint8_t(200 - w), uint8_t(w)};
      // Both runs start from identical copies of b and the whole buffers are compared, so a stray
      // write outside the region fails as well as a wrong pixel.
      auto same = [&](const char* what, auto fn) {
        TImage x = b, y = b;
        fn(R, x);
        fn(P(), y);
        EXPECT_EQ(x.mem, y.mem) << what << " w " << w << " C" << C;
      };
      const IppiSize roi{w, h};
      same("AddC", [&](const TPrimitiveTable& t, TImage& m) {
        C == 3 ? t.ippiAddC_8u_C3IRSfs(v, m.Data(), m.step, roi, sf)
               : t.ippiAddC_8u_C4IRSfs(v, m.Data(), m.step, roi, sf);
      });
      same("SubC", [&](const TPrimitiveTable& t, TImage& m) {
        C == 3 ? t.ippiSubC_8u_C3IRSfs(v, m.Data(), m.step, roi, sf)
               : t.ippiSubC_8u_C4IRSfs(v, m.Data(), m.step, roi, sf);
      });
      same("MulC", [&](const TPrimitiveTable& t, TImage& m) {
        // Products are much larger than sums, so the scale is raised to 2..6; otherwise saturation
        // would hide most differences.
        t.ippiMulC_8u_C3IRSfs(v, m.Data(), m.step, roi, sf + 4);
      });
      for (int type = 0; type < 12; ++type)
        same("AlphaCompC", [&](const TPrimitiveTable& t, TImage& m) {
          auto fn = C == 3 ? t.ippiAlphaCompC_8u_C3R : t.ippiAlphaCompC_8u_C4R;
          // The second source is also the destination, so a variant must read a pixel before it
          // overwrites it.
          fn(a.Data(), a.step, uint8_t(w * 19), m.Data(), m.step, uint8_t(255 - w), m.Data(), m.step, roi,
             static_cast<IppiAlphaType>(type));
        });
      same("Premul",
           [&](const TPrimitiveTable& t, TImage& m) { t.ippiAlphaPremul_8u_AC4IR(m.Data(), m.step, roi); });
      same("Box", [&](const TPrimitiveTable& t, TImage& m) {
        auto fn = C == 3 ? t.ippiFilterBox_8u_C3IR : t.ippiFilterBox_8u_C4IR;
        // The region starts at (2, 2) and the mask reaches two pixels to each side: for w = 8 the
        // region is columns 2 to 5 and the samples are columns 0 to 7.
        fn(m.At(2, 2, 0, C), m.step, IppiSize{std::max(1, w - 4), h}, IppiSize{5, 3}, IppiPoint{2, 1});
      });
      same("C3AC4", [&](const TPrimitiveTable& t, TImage& m) {
        // Counts how many four-byte pixels fit the w * C bytes of a row, with a minimum of one: w
        // = 33 and three channels give 99 / 4 = 24 pixels.
        t.ippiCopy_8u_C3AC4R(a.Data(), a.step, m.Data(), m.step, IppiSize{w * C / 4 > 0 ? w * C / 4 : 1, h});
      });
      same("AC4C3", [&](const TPrimitiveTable& t, TImage& m) {
        t.ippiCopy_8u_AC4C3R(a.Data(), a.step, m.Data(), m.step, IppiSize{w * C / 4 > 0 ? w * C / 4 : 1, h});
      });
      same("C1C4", [&](const TPrimitiveTable& t, TImage& m) {
        // One pixel fewer than above, because the destination starts two bytes into the row.
        t.ippiCopy_8u_C1C4R(a.Data(), a.step, m.Data() + 2, m.step,
                            IppiSize{w * C / 4 > 0 ? w * C / 4 - 1 > 0 ? w * C / 4 - 1 : 1 : 1, h});
      });
      same("Set", [&](const TPrimitiveTable& t, TImage& m) {
        t.ippiSet_8u_C3R(v, m.Data(), m.step, IppiSize{w, h});
      });
      for (int interp :
           {int(IPPI_INTER_NN), int(IPPI_INTER_LINEAR), int(IPPI_INTER_CUBIC), int(IPPI_INTER_SUPER),
            int(IPPI_INTER_LANCZOS), IPPI_INTER_LANCZOS | IPPI_SUBPIXEL_EDGE})
        for (double f : {0.37, 1.0, 2.5}) {
          // The destination region starts at column 1, and its size follows the factor, so
          // shrinking and enlarging both fill most of it: w = 64 at 0.37 gives 23 columns.
          const IppiRect dr{1, 0, std::max(1, int(w * f)), int(h * f) + 1};
          TImage x(w * 3 * C + 9, dr.height + 1, 77), y = x;
          for (auto [t, m] : {std::pair{&R, &x}, {&P(), &y}})
            TResize{*t, C}.Run(a.Data(), {w, h + 6}, a.step, {0, 1, w, h + 4}, m->Data(), m->step, dr, f, f,
                               0.25, -0.5, interp);
          EXPECT_EQ(x.mem, y.mem) << "resize " << interp << " f " << f << " w " << w << " C" << C;
        }
      for (int k : {2, 4}) {  // whole boxes (the averaging path), with and without blended edges
        // The vertical shift -1/k puts source row 1 at destination 0, so boxes start on whole
        // source pixels. The added column and row take in a partial last box: w = 5 with k = 2
        // covers 2.5 pixels and the region has 3.
        const IppiRect dr{0, 0, w / k + 1, (h + 4) / k + 1};
        for (int interp : {int(IPPI_INTER_SUPER), IPPI_INTER_SUPER | IPPI_SUBPIXEL_EDGE}) {
          TImage x(w * C + 9, dr.height + 1, 77), y = x;
          for (auto [t, m] : {std::pair{&R, &x}, {&P(), &y}})
            TResize{*t, C}.Run(a.Data(), {w, h + 6}, a.step, {0, 1, w, h + 4}, m->Data(), m->step, dr,
                               1.0 / k, 1.0 / k, 0, -1.0 / k, interp);
          EXPECT_EQ(x.mem, y.mem) << "box " << k << " " << interp << " w " << w << " C" << C;
        }
      }
    }
    std::vector<float> fa = Floats(w + 3), fb = Floats(w + 9);
    auto sameF = [&](const char* what, auto fn) {
      // The primitives write from element 1 on, so element 0 and those behind the range act as
      // guards in the comparison below.
      std::vector<float> x = fb, y = fb;
      fn(R, x.data() + 1);
      fn(P(), y.data() + 1);
      // Compares bytes, since == would accept -0 for 0 and reject equal NaNs.
      EXPECT_EQ(0, std::memcmp(x.data(), y.data(), x.size() * sizeof(float))) << what << " len " << w;
    };
    sameF("AddC", [&](const TPrimitiveTable& t, float* d) { t.ippsAddC_32f(fa.data() + 3, -0.3f, d, w); });
    sameF("AddC_I", [&](const TPrimitiveTable& t, float* d) { t.ippsAddC_32f_I(0.7f, d, w); });
    sameF("MulC", [&](const TPrimitiveTable& t, float* d) { t.ippsMulC_32f(fa.data() + 2, 1.7f, d, w); });
    sameF("MulC_I", [&](const TPrimitiveTable& t, float* d) { t.ippsMulC_32f_I(-3.1f, d, w); });
    sameF("Copy", [&](const TPrimitiveTable& t, float* d) { t.ippsCopy_32f(fa.data() + 1, d, w); });
    sameF("Sub_I", [&](const TPrimitiveTable& t, float* d) { t.ippsSub_32f_I(fa.data() + 1, d, w); });
    sameF("Mul", [&](const TPrimitiveTable& t, float* d) { t.ippsMul_32f(fa.data(), fb.data() + 2, d, w); });
    sameF("SubCRev_I", [&](const TPrimitiveTable& t, float* d) { t.ippsSubCRev_32f_I(0.25f, d, w); });
    sameF("Sqr_I", [&](const TPrimitiveTable& t, float* d) { t.ippsSqr_32f_I(d, w); });

    // Thresholds on signed zeros and NaN keep exactly what the reference keeps.
    std::vector<float> special(w + 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pool[] = {-0.f, 0.f, nan, 1.f, -1.f, 0.5f, -std::numeric_limits<float>::infinity()};
    // Because 5 and 7 share no factor, seven elements in a row visit the whole pool, and w shifts
    // the start so that the special values move through the vector lanes and the tail.
    for (int i = 0; i <= w; ++i) special[i] = pool[(i * 5 + w) % 7];
    auto sameSpecial = [&](const char* what, auto fn) {
      std::vector<float> x = special, y = special;
      fn(R, x.data());
      fn(P(), y.data());
      EXPECT_EQ(0, std::memcmp(x.data(), y.data(), x.size() * sizeof(float))) << what << " len " << w;
    };
    // -0 < 0 is false and a comparison with NaN is false, so the plain form keeps both. The SSE
    // maximum returns its second operand in exactly these cases, so a vector version has to get
    // the operand order right.
    sameSpecial("LT_I 0", [&](const TPrimitiveTable& t, float* d) { t.ippsThreshold_LT_32f_I(d, w, 0.f); });
    sameSpecial("GT_I -0", [&](const TPrimitiveTable& t, float* d) { t.ippsThreshold_GT_32f_I(d, w, -0.f); });
    sameSpecial("GT", [&](const TPrimitiveTable& t, float* d) {
      t.ippsThreshold_GT_32f(special.data() + 1, d, w, 0.5f);
    });

    // Conversions: many exact halves, both signs, every mode and several scales.
    std::vector<float> cv(w + 2);
    // Yields quarters between -5 and 5, many of them exact halves, with about 1e7 added to or
    // taken from every third element. Floats of that size are whole numbers, and scale 1 turns the
    // odd ones into halves again.
    for (int i = 0; i < w + 2; ++i)
      cv[i] = float((i * 37 + w) % 41 - 20) * 0.25f + (i % 3 == 0 ? 1e7f : 0.f) * (i % 2 ? -1 : 1);
    // 3e9 exceeds the int32 range at scale 0 and must saturate, but fits at scale 2 as 750000000;
    // the order of scaling and clamping therefore shows.
    if (w > 3) cv[3] = nan, cv[1] = 3e9f, cv[2] = -3e9f;
    for (IppRoundMode mode : {ippRndZero, ippRndNear, ippRndFinancial})
      for (int sf : {-3, 0, 1, 2, 7}) {
        // The element behind the converted range starts as 5 in both vectors and takes part in the
        // comparison as a guard.
        std::vector<int32_t> x(w + 1, 5), y(w + 1, 5);
        ASSERT_EQ(R.ippsConvert_32f32s_Sfs(cv.data() + 1, x.data(), w, mode, sf), ippStsNoErr);
        ASSERT_EQ(P().ippsConvert_32f32s_Sfs(cv.data() + 1, y.data(), w, mode, sf), ippStsNoErr);
        EXPECT_EQ(x, y) << "convert mode " << mode << " sf " << sf << " len " << w;
      }
    // Again one element more than is processed. The others become 0xFF020304 in both copies.
    std::vector<uint32_t> ox(w + 1, 0x01020304u), oy = ox;
    R.ippsOrC_32u_I(0xFF000000u, ox.data(), w);
    P().ippsOrC_32u_I(0xFF000000u, oy.data(), w);
    EXPECT_EQ(ox, oy);
  }
}

}  // namespace
}  // namespace vb
