// The product's plug-in driven through plughost's commands, as a user would:
// renders of sox-made files against the Balance effect's gain laws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "host/FileOps.h"
#include "host/PlugHostCommands.h"
#include "host/WavFile.h"
#include "tests/host/HostTestSupport.h"

namespace vb {
namespace {

class Balance : public ::testing::Test {
 protected:
  void SetUp() override {
    FPlug = test::ProductPlugPath();
    if (FPlug.empty()) GTEST_SKIP() << "the product's plug-in is not part of this build";
    FDir = test::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string FPlug, FDir;
};

// The gains start at 0 and reach their targets within the first block: a
// change is spread over the whole block unless that is steeper than 441 / rate
// per frame. plughost renders blocks of 512 frames by default.
constexpr size_t kAfterRamp = 512;

TEST_F(Balance, FullLeftSumsBothSidesAtMinusThreeDecibelsAndSilencesTheRight) {
  const std::string in = test::SoxFile("stereo_f32.wav"), out = FDir + "\\left.wav";
  const auto r = test::RunHost({"render", FPlug, in, out, "--set", "Balance=-128"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const auto src = ReadWavFile(in), dst = ReadWavFile(out);
  ASSERT_EQ(dst.Frames(), src.Frames());
  double worst = 0;
  for (size_t f = kAfterRamp; f < src.Frames(); ++f) {
    const double l = src.Samples[2 * f], rr = src.Samples[2 * f + 1];
    worst = std::max(worst, std::fabs(dst.Samples[2 * f] - (l + rr) * 0.70710678));
    ASSERT_EQ(dst.Samples[2 * f + 1], 0.0f) << "right channel at frame " << f;
  }
  EXPECT_LT(worst, 2e-6);
  EXPECT_TRUE(r.Out.find("right -inf dB") != std::string::npos) << r.Out;
  // The ramp is there: the first frames come up from silence.
  EXPECT_LT(std::fabs(dst.Samples[2]), std::fabs((src.Samples[2] + src.Samples[3]) * 0.70710678f) + 1e-9f);
}

TEST_F(Balance, VolumeAtItsMaximumIsPlusFivePointFiveNineDecibels) {
  const std::string in = test::SoxFile("stereo_s16.wav"), out = FDir + "\\loud.wav";
  const auto r = test::RunHost({"render", FPlug, in, out, "--set", "volume=320", "--format", "f32"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const auto src = ReadWavFile(in), dst = ReadWavFile(out);
  float peakIn = 0, peakOut = 0;
  for (size_t i = 2 * kAfterRamp; i < src.Samples.size(); ++i) {
    EXPECT_NEAR(dst.Samples[i], src.Samples[i] * 1.903276f, 2e-6) << "sample " << i;
    peakIn = std::max(peakIn, std::fabs(src.Samples[i]));
    peakOut = std::max(peakOut, std::fabs(dst.Samples[i]));
  }
  EXPECT_NEAR(20 * std::log10(peakOut / peakIn), 5.59, 0.005);
}

TEST_F(Balance, AStateSavedAndLoadedGivesTheSameRender) {
  const std::string state = FDir + "\\balance.state", in = test::SoxFile("stereo_s24.wav");
  auto r = test::RunHost({"state", "save", FPlug, state, "--set", "Balance=-64", "--set", "Volume=300"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  // Balance then volume, little-endian signed 32-bit, no header.
  EXPECT_EQ(ReadFileBytes(state), (std::vector<uint8_t>{0xC0, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0}));
  r = test::RunHost({"state", "load", FPlug, state});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("Balance      = -64"), std::string::npos) << r.Out;
  ASSERT_EQ(test::RunHost({"render", FPlug, in, FDir + "\\set.wav", "--set", "balance=-64", "--set",
                           "volume=300", "--format", "f32"})
                .Code,
            0);
  r = test::RunHost({"render", FPlug, in, FDir + "\\state.wav", "--state", state, "--format", "f32",
                     "--compare", FDir + "\\set.wav"});
  EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("identical"), std::string::npos) << r.Out;
  // Without the state the render differs: the comparison can fail.
  r = test::RunHost(
      {"render", FPlug, in, FDir + "\\plain.wav", "--format", "f32", "--compare", FDir + "\\set.wav"});
  EXPECT_EQ(r.Code, 1);
}

TEST_F(Balance, InfoShowsTheParametersAndTheConstructionRequests) {
  const auto r = test::RunHost({"info", FPlug, "--catalogues", "C:\\Locale"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  for (const char* part : {"name:        Velkan Balance", "0 Balance        -128 ... 128    default 0",
                           "1 Volume            0 ... 320    default 256", "hcProbe:     1",
                           "LookupPath       kind 1039 -> \"C:\\Locale\\\"", "request hrConstructEnd"})
    EXPECT_NE(r.Out.find(part), std::string::npos) << part << "\n" << r.Out;
}

}  // namespace
}  // namespace vb
