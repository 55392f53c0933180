#include "audio/SoundProcs.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace vb {
namespace {

struct TSmoothCase {
  float Level, Target, Largest;
  int32_t Frames;
  float Step, LevelAfter, Start;
};

TEST(SmoothGain, SpreadsOrLimitsTheChangeAsSpecified) {
  const TSmoothCase cases[] = {
      {0.0f, 1.0f, 0.01f, 50, 0.01f, 0.5f, 0.0f},       // limited
      {0.0f, 1.0f, 0.01f, 1000, 0.001f, 1.0f, 0.0f},    // spread over the block
      {0.3f, 0.0f, 0.01f, 10, -0.01f, 0.2f, 0.3f},      // limited downwards
      {0.005f, 0.0f, 0.01f, 1, -0.005f, 0.0f, 0.005f},  // not limited
      {1.0f, 1.0f, 0.01f, 64, 0.0f, 1.0f, 1.0f},        // constant
      {0.5f, 1.0f, 0.01f, 0, 0.0f, 0.5f, 0.5f},         // empty block: nothing moves
      {0.5f, 1.0f, 0.01f, -5, 0.0f, 0.5f, 0.5f},
  };
  for (const TSmoothCase& c : cases) {
    float step = 99, level = c.Level, start = 99;
    SmoothGain(&step, &level, &start, c.Target, c.Largest, c.Frames);
    EXPECT_FLOAT_EQ(step, c.Step) << c.Level << " -> " << c.Target << " over " << c.Frames;
    EXPECT_FLOAT_EQ(level, c.LevelAfter) << c.Level << " -> " << c.Target << " over " << c.Frames;
    EXPECT_EQ(start, c.Start);
  }
}

TEST(SmoothGain, ARampStoppingJustShortOfZeroEndsAtZero) {
  // 0.1 at 0.01 per frame over 10 frames lands within 2^-24 of zero: made exactly zero.
  float step, level = 0.1f, start;
  SmoothGain(&step, &level, &start, -1.0f, 0.01f, 10);
  EXPECT_EQ(level, 0.0f);
  EXPECT_FLOAT_EQ(step, -0.01f);
  EXPECT_LT(std::fabs(start + step * 10.0f), 1e-7f);
}

// The four-lane form gives SmoothGain's bits in every lane, whatever mixture of
// resting, spread, limited and zero-ending gains a block has.
TEST(SmoothGain, FourAtOnceGiveTheBitsOfOneAtATime) {
  struct TLane {
    float Level, Target;
  };
  const TLane special[] = {
      {0.0f, 1.0f},   {0.3f, 0.0f},    {0.005f, 0.0f}, {1.0f, 1.0f},     {0.1f, -1.0f},
      {0.0f, -0.0f},  {-0.0f, 0.0f},   {0.5f, 0.25f},  {0.0f, 0.0f},     {2.0f, 1e-30f},
      {1e-30f, 0.0f}, {0.01f, -0.01f}, {0.0f, NAN},    {INFINITY, 0.0f},
  };
  std::mt19937 rng(77);
  std::uniform_int_distribution<size_t> pick(0, std::size(special) - 1);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  const float largest[] = {0.01f, 441.0f / 48000.0f, 4e-7f, 10.0f};
  const int32_t frames[] = {1, 2, 10, 50, 64, 512, 1000, 0, -3};
  for (int round = 0; round < 4000; ++round) {
    float level[4], target[4];
    for (int i = 0; i < 4; ++i) {
      const TLane lane = round % 3 == 0 ? TLane{value(rng), value(rng)} : special[pick(rng)];
      level[i] = lane.Level;
      target[i] = round % 5 == 0 ? level[i] : lane.Target;  // some blocks rest entirely
    }
    const float big = largest[round % std::size(largest)];
    const int32_t n = frames[(round / 4) % std::size(frames)];
    float want[8], wantLevel[4];
    for (int i = 0; i < 4; ++i) {
      wantLevel[i] = level[i];
      SmoothGain(&want[4 + i], &wantLevel[i], &want[i], target[i], big, n);
    }
    float ramp[8];
    SmoothGains(level, _mm_loadu_ps(target), big, n, ramp);
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(std::bit_cast<uint32_t>(ramp[i]), std::bit_cast<uint32_t>(want[i]))
          << "start, round " << round;
      ASSERT_EQ(std::bit_cast<uint32_t>(ramp[4 + i]), std::bit_cast<uint32_t>(want[4 + i]))
          << "step, round " << round << " lane " << i << " " << target[i] << " over " << n;
      ASSERT_EQ(std::bit_cast<uint32_t>(level[i]), std::bit_cast<uint32_t>(wantLevel[i]))
          << "level, round " << round;
    }
  }
}

TEST(PanLaw, ConstantPowerExamples) {
  float a, b;
  PanLawRef(&a, &b, 0.0f, 1.4142135f);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  PanLawRef(&a, &b, -1.0f, 2.0f);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, 0.0f);
  PanLawRef(&a, &b, 1.0f, 2.0f);
  EXPECT_EQ(a, 0.0f);  // exactly: full right is digital silence on the left
  EXPECT_EQ(b, 2.0f);
}

// The ends are exact; every other balance gives the bits of the plain formula.
TEST(PanLaw, EndsAreExactAndEveryOtherBalanceKeepsItsBits) {
  const double gains[] = {1.0, 1.4142135623730951, 10.0 * 0.07071067811865475, 0.3, 1.903276, -0.75, 0.0};
  for (double g : gains)
    for (int32_t balance = -128; balance <= 128; ++balance) {
      const float pan = static_cast<float>(balance) * (1.0f / 128.0f);
      float a, b;
      PanLawRef(&a, &b, pan, g);
      const double angle = (static_cast<double>(pan) + 1.0) * (std::numbers::pi / 4.0);
      float wantA = static_cast<float>(std::cos(angle) * g);
      const float wantB = static_cast<float>(std::sin(angle) * g);
      if (balance == 128) {
        if (g != 0.0) {
          ASSERT_NE(wantA, 0.0f) << "the formula alone is exact here: the test shows nothing";
        }
        wantA = static_cast<float>(0.0 * g);  // a zero of the gain's sign
      }
      ASSERT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(wantA))
          << "balance " << balance << " gain " << g;
      ASSERT_EQ(std::bit_cast<uint32_t>(b), std::bit_cast<uint32_t>(wantB))
          << "balance " << balance << " gain " << g;
    }
}

class Variants : public ::testing::TestWithParam<TSoundVariant> {
 protected:
  void SetUp() override {
    if (!SoundVariantSupported(GetParam())) GTEST_SKIP() << "variant not supported on this processor";
    R = SoundRoutinesOf(GetParam());
  }
  TSoundRoutines R{};
};

TEST_P(Variants, GainMatrixExamples) {
  std::vector<TStereoFrame> buf = {{0.5f, -0.25f}, {1.0f, 2.0f}, {3.0f, 4.0f}};
  const std::vector<TStereoFrame> before = buf;
  const float unity[8] = {1, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(R.GainMatrix(buf.data(), buf.data(), 3, unity), 0);
  EXPECT_EQ(std::memcmp(buf.data(), before.data(), sizeof(TStereoFrame) * 3), 0);

  std::vector<TStereoFrame> ones(3, {1.0f, 1.0f}), out(3, {9.0f, 9.0f});
  const float ramp[8] = {0, 0, 0, 0, 0.5f, 0.5f, 0, 0};
  EXPECT_EQ(R.GainMatrix(ones.data(), out.data(), 3, ramp), 1);
  const float want[3] = {0.0f, 0.5f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(out[k].L, want[k]);
    EXPECT_EQ(out[k].R, want[k]);
  }

  // Cross-feed at full left: left' = 0.707107 (L + R), right' = 0.
  std::vector<TStereoFrame> in(5, {0.5f, 0.25f}), res(5);
  const float full[8] = {0.70710677f, 0, 0.70710677f, 0, 0, 0, 0, 0};
  EXPECT_EQ(R.GainMatrix(in.data(), res.data(), 5, full), 0);
  for (const TStereoFrame& f : res) {
    EXPECT_NEAR(f.L, 0.530330f, 1e-6f);
    EXPECT_EQ(f.R, 0.0f);
  }
}

TEST_P(Variants, StereoPeakTakesLargestMagnitudeAndIgnoresNaN) {
  std::vector<TStereoFrame> f = {{0.5f, -0.75f}, {-1.0f, 0.25f}};
  float l = 7, r = 7;
  R.StereoPeak(f.data(), 2, &l, &r);
  EXPECT_EQ(l, 1.0f);
  EXPECT_EQ(r, 0.75f);
  R.StereoPeak(f.data(), 0, &l, &r);
  EXPECT_EQ(l, 0.0f);
  EXPECT_EQ(r, 0.0f);
  std::vector<TStereoFrame> g(37, {0.125f, -0.125f});
  g[3].L = std::nanf("");
  g[20].R = -std::nanf("");
  g[30].L = -0.5f;
  R.StereoPeak(g.data(), 37, &l, &r);
  EXPECT_EQ(l, 0.5f);
  EXPECT_EQ(r, 0.125f);
}

// A NaN or an infinity in one input channel reaches the other output channel only
// through a gain that is not zero for the whole block: 0 x NaN is never computed.
// Everything the garbage cannot reach keeps the bits of a clean run.
TEST_P(Variants, GarbageInOneChannelStaysWhereTheGainsTakeIt) {
  struct TMatrix {
    const char* Name;
    float G[4];
  };
  // Gains of the effect at rest (volume 256) at balance -128, -64, 0, 64 and 128.
  const TMatrix matrices[] = {
      {"full left", {0.70710677f, 0.0f, 0.70710677f, 0.0f}},
      {"-64", {0.8446232f, 0.34985387f, 0.49476933f, 0.0f}},
      {"centre", {1.0f, 1.0f, 0.0f, 0.0f}},
      {"64", {0.34985387f, 0.8446232f, 0.0f, 0.49476933f}},
      {"full right", {0.0f, 0.70710677f, 0.0f, 0.70710677f}},
  };
  const float garbage[] = {std::nanf(""), INFINITY, -INFINITY};
  const uint32_t n = 37;  // vector steps and a tail
  const uint32_t at[] = {0, 5, 20, 36};
  for (const TMatrix& mx : matrices)
    for (bool ramping : {false, true})
      for (int channel = 0; channel < 2; ++channel)
        for (float bad : garbage) {
          // Ramping: the gains that are not zero fade out over the block.
          float ramp[8];
          for (int i = 0; i < 4; ++i) {
            ramp[i] = mx.G[i];
            ramp[4 + i] = ramping ? -mx.G[i] / static_cast<float>(n) : 0.0f;
          }
          std::vector<TStereoFrame> clean(n), dirty, a(n), b(n);
          for (uint32_t k = 0; k < n; ++k) clean[k] = {0.25f + 0.01f * static_cast<float>(k), -0.5f + 0.02f * static_cast<float>(k)};
          dirty = clean;
          for (uint32_t k : at) (channel == 0 ? dirty[k].L : dirty[k].R) = bad;
          R.GainMatrix(clean.data(), a.data(), n, ramp);
          R.GainMatrix(dirty.data(), b.data(), n, ramp);
          // Garbage in the left input reaches left' through g0 and right' through g3;
          // in the right input, right' through g1 and left' through g2.
          const bool toLeft = (channel == 0 ? mx.G[0] : mx.G[2]) != 0.0f;
          const bool toRight = (channel == 0 ? mx.G[3] : mx.G[1]) != 0.0f;
          for (uint32_t k = 0; k < n; ++k) {
            const bool hit = dirty[k].L != clean[k].L || dirty[k].R != clean[k].R;
            const std::string where = std::string(mx.Name) + (ramping ? " ramping" : " constant") +
                                      " channel " + std::to_string(channel) + " frame " + std::to_string(k);
            if (!hit || !toLeft) {
              ASSERT_EQ(std::bit_cast<uint32_t>(b[k].L), std::bit_cast<uint32_t>(a[k].L)) << where;
            }
            if (!hit || !toRight) {
              ASSERT_EQ(std::bit_cast<uint32_t>(b[k].R), std::bit_cast<uint32_t>(a[k].R)) << where;
            }
          }
        }
}

INSTANTIATE_TEST_SUITE_P(All, Variants,
                         ::testing::Values(TSoundVariant::Scalar, TSoundVariant::SSE2, TSoundVariant::AVX2));

// Every variant gives the scalar reference's bits on every path, frame count,
// alignment and with the buffer in place or not; the fused pass gives the same
// peaks as a separate scan.
TEST(SoundRoutines, VariantsAreBitIdentical) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> sample(-2.0f, 2.0f), gain(-1.5f, 1.5f), step(-0.01f, 0.01f);
  const TSoundRoutines ref = SoundRoutinesOf(TSoundVariant::Scalar);
  const uint32_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 511, 4099};
  int compared = 0;
  for (TSoundVariant v : {TSoundVariant::SSE2, TSoundVariant::AVX2}) {
    if (!SoundVariantSupported(v)) continue;
    const TSoundRoutines var = SoundRoutinesOf(v);
    // 0 ramp, 1 constant with cross-feed, 2 plain, 3 unity, 4 ramp without cross-feed,
    // 5 ramp and 6 constant with gains that stay zero (their terms are skipped).
    for (int path = 0; path < 7; ++path)
      for (uint32_t n : counts)
        for (int offset = 0; offset < 2; ++offset)
          for (bool inPlace : {false, true}) {
            float ramp[8];
            for (int i = 0; i < 4; ++i) ramp[i] = gain(rng), ramp[4 + i] = 0.0f;
            if (path == 0 || path == 4 || path == 5)
              for (int i = 0; i < 4; ++i) ramp[4 + i] = step(rng);
            if (path == 2 || path == 3 || path == 4) ramp[2] = ramp[3] = ramp[6] = ramp[7] = 0.0f;
            if (path == 3) ramp[0] = ramp[1] = 1.0f;
            if (path == 5 || path == 6) ramp[0] = ramp[4] = 0.0f, ramp[3] = -0.0f, ramp[7] = 0.0f;
            std::vector<TStereoFrame> src(n + 1), a(n + 1), b(n + 1);
            for (TStereoFrame& f : src) f = {sample(rng), sample(rng)};
            TStereoFrame* s = src.data() + offset;  // offset 1: not 16-byte aligned
            const uint32_t m = n - (offset && n ? 1 : 0);
            std::copy(src.begin(), src.end(), a.begin());
            std::copy(src.begin(), src.end(), b.begin());
            const TStereoFrame* sa = inPlace ? a.data() + offset : s;
            const TStereoFrame* sb = inPlace ? b.data() + offset : s;
            const int32_t ra = ref.GainMatrix(sa, a.data() + offset, m, ramp);
            float pl, pr, ql, qr;
            const int32_t rb = var.GainMatrixPeak(sb, b.data() + offset, m, ramp, &pl, &pr);
            ASSERT_EQ(ra, rb);
            ASSERT_EQ(std::memcmp(a.data(), b.data(), sizeof(TStereoFrame) * a.size()), 0)
                << "variant " << int(v) << " path " << path << " frames " << m;
            ref.StereoPeak(a.data() + offset, m, &ql, &qr);
            ASSERT_EQ(pl, ql);
            ASSERT_EQ(pr, qr);
            // The plain kernel (without the peak scan) writes the same bits.
            std::vector<TStereoFrame> c(src);
            ASSERT_EQ(var.GainMatrix(inPlace ? c.data() + offset : s, c.data() + offset, m, ramp), ra);
            ASSERT_EQ(std::memcmp(a.data() + offset, c.data() + offset, sizeof(TStereoFrame) * m), 0);
            ++compared;
          }
  }
  if (compared == 0) GTEST_SKIP() << "no vector variant on this processor";
}

TEST(SoundRoutines, RampIsStartPlusKTimesStepWithinBoundOfARunningSum) {
  const uint32_t n = 4096;
  std::vector<TStereoFrame> ones(n, {1.0f, 1.0f}), out(n);
  const float d = 1.0f / 4096.0f * 0.999f;
  const float ramp[8] = {0.0f, 0.25f, 0.0f, 0.0f, d, -d * 0.25f, 0.0f, 0.0f};
  SoundRoutines().GainMatrix(ones.data(), out.data(), n, ramp);
  float g0 = ramp[0], g1 = ramp[1], worst = 0.0f;
  for (uint32_t k = 0; k < n; ++k) {
    EXPECT_EQ(out[k].L, ramp[0] + static_cast<float>(k) * ramp[4]);
    worst = std::max(worst, std::max(std::fabs(out[k].L - g0), std::fabs(out[k].R - g1)));
    g0 += ramp[4];
    g1 += ramp[5];
  }
  EXPECT_LT(worst, 5e-5f);
}

TEST(DecayFilter, ModesReachTheirTargets) {
  TDecayCoefficients k;
  TDecayState s;
  ConfigureDecay(k, 0, 100.0, 0.0);
  EXPECT_NEAR(k.K[0], 0.954993, 1e-6);
  ResetDecay(s, 0.0);
  double y = 0;
  for (int i = 0; i < 100; ++i) y = StepDecay(k, s, 1.0);
  EXPECT_NEAR(y, 0.99, 1e-9);

  ConfigureDecay(k, 3, 10.0, 0.999);
  EXPECT_NEAR(k.K[0], std::exp(std::log(0.01) / (10.0 / std::sqrt(2.0))), 1e-12);
  ResetDecay(s, 2.0);
  for (int i = 0; i < 500; ++i) y = StepDecay(k, s, 5.0);
  EXPECT_NEAR(y, 5.0, 1e-9);
  EXPECT_EQ(s.Base, 2.0);  // the base stays; the stages follow the distance

  ConfigureDecay(k, 2, 0.0, 0.0);
  EXPECT_EQ(k.Mode, -1);
  EXPECT_EQ(StepDecay(k, s, 3.25), 3.25);
}

TEST(ValueText, PanAndVolumeTexts) {
  const std::pair<double, const char*> pans[] = {
      {0.0, "Centered"},       {0.004, "Centered"},        {0.005, "Centered"},
      {0.015, "2% right"},     {0.5, "50% right"},         {-1.0, "100% left"},
      {1 / 128.0, "1% right"}, {std::nan(""), "Centered"}, {1e300, "2147483647% right"},
  };
  for (auto [x, want] : pans) EXPECT_EQ(PanText(x, nullptr), want) << x;
  const std::pair<int32_t, const char*> volumes[] = {
      {256, "0.0dB  1.00"}, {320, "5.6dB  1.90"}, {128, "-12.7dB  0.23"}, {0, "-INFdB  0.00"}};
  for (auto [v, want] : volumes) EXPECT_EQ(VolumeText(v), want) << v;
}

// A translation that knows the three pan keys and nothing else: the texts are
// looked up by their literal keys and a translated pattern serves every value.
std::string FakeFrench(const std::string& text) {
  if (text == "Centered") return "Au centre";
  if (text == "%d%% left") return "%d %% gauche";
  if (text == "%d%% right") return "droite %d%%";
  return "?" + text;
}

TEST(ValueText, PanTextsPassThroughTheTranslationHandedIn) {
  const std::pair<double, const char*> pans[] = {
      {0.0, "Au centre"}, {-1 / 128.0, "1 % gauche"}, {-1.0, "100 % gauche"}, {0.5, "droite 50%"}};
  for (auto [x, want] : pans) EXPECT_EQ(PanText(x, FakeFrench), want) << x;
}

TEST(ValueText, FixedPointUsesDotWhateverTheLocale) {
  // Try a locale with a decimal comma where the system has one.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  for (const char* name : {"de_DE.UTF-8", "de_DE", "German_Germany.1252", "German"})
    if (std::setlocale(LC_ALL, name)) break;
  EXPECT_EQ(FormatFixed(-12.7, 1), "-12.7");
  EXPECT_EQ(FormatFixed(1.903276, 2), "1.90");
  EXPECT_EQ(FormatFixed(0.125, 2), "0.13");  // halves away from zero after seven digits
  EXPECT_EQ(FormatFixed(-0.04, 1), "0.0");
  EXPECT_EQ(FormatFixed(999.96, 1), "1000.0");
  EXPECT_EQ(FormatFixed(12345678.0, 1), "1.234568E+7");
  EXPECT_EQ(FormatFixed(-INFINITY, 1), "-INF");
  EXPECT_EQ(VolumeText(320), "5.6dB  1.90");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(ValueText, PatternsFromCataloguesAreNeverFormatStrings) {
  EXPECT_EQ(FormatIntPattern("%d%% left", 5), "5% left");
  EXPECT_EQ(FormatIntPattern("%s %n %d %d %", 7), "%s %n 7 %d %");
  EXPECT_EQ(FormatIntPattern("links: %d %%", -3), "links: -3 %");
  EXPECT_EQ(FormatIntPattern("", 1), "");
}

TEST(SoundConstants, Values) {
  const TSoundConstants& c = SoundConstants();
  uint32_t bits;
  std::memcpy(&bits, &c.ZeroThreshold, 4);
  EXPECT_EQ(bits, 0x33800000u);
  EXPECT_EQ(c.Ln11, static_cast<float>(std::log(11.0)));
  EXPECT_EQ(c.DbFactor, static_cast<float>(std::log(10.0) / 20.0));
  EXPECT_EQ(c.Ln001, std::log(0.01));
}

}  // namespace
}  // namespace vb
