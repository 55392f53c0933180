/*
 * Runs DiffAudio on tiny hand-made buffers and checks the peak difference, its position, the RMS
 * and the tolerance verdict, including for NaN samples and unequal shapes.
 */
#include "host/AudioDiff.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vb {
namespace {

// Samples are interleaved, so index 3 is frame 1, channel 1; rate and channel count keep their
// defaults.
TAudioData Stereo(std::vector<float> s) {
  TAudioData d;
  d.Samples = std::move(s);
  return d;
}

TEST(AudioDiff, FindsTheLargestDifferenceAndItsPlace) {
  const auto a = Stereo({0, 0, 0.5f, 0.5f, 0, 0, 0, 0});
  const auto b = Stereo({0, 0, 0.5f, 0.25f, 0, 0.125f, 0, 0});
  const auto d = DiffAudio(a, b);
  ASSERT_TRUE(d.Comparable);
  EXPECT_EQ(d.MaxAbs, 0.25);
  EXPECT_EQ(d.MaxFrame, 1u);
  EXPECT_EQ(d.MaxChannel, 1u);
  EXPECT_EQ(d.DifferingSamples, 2u);
  // The squares of 0.25 and 0.125 are averaged over all eight samples, not just the two that
  // differ.
  EXPECT_NEAR(d.Rms, std::sqrt((0.0625 + 0.015625) / 8), 1e-12);
  // 20 × log10(0.25) is about -12.04, which passes a limit of -12 but not -13.
  EXPECT_NEAR(d.MaxDb(), -12.0412, 1e-3);
  EXPECT_TRUE(d.Within(-12));
  EXPECT_FALSE(d.Within(-13));
  EXPECT_FALSE(d.Within(-INFINITY));
  EXPECT_NE(d.Describe(44100).find("frame 1"), std::string::npos) << d.Describe(44100);
}

TEST(AudioDiff, IdenticalAudioPassesEvenTheStrictestTolerance) {
  // A NaN facing a NaN in the same place counts as equal.
  const auto a = Stereo({0.1f, -0.2f, NAN, 1});
  const auto d = DiffAudio(a, a);
  EXPECT_TRUE(d.Within(-INFINITY));
  EXPECT_EQ(d.Describe(44100), "identical");
  EXPECT_EQ(FormatDb(d.MaxDb()), "-inf dB");
}

TEST(AudioDiff, ANanAgainstANumberIsNeverWithinTolerance) {
  const auto d = DiffAudio(Stereo({NAN, 0}), Stereo({0, 0}));
  EXPECT_FALSE(d.Within(0));
  EXPECT_FALSE(d.Within(1000));
}

TEST(AudioDiff, DifferentShapesAreNotComparable) {
  auto a = Stereo({0, 0, 0, 0});
  auto b = Stereo({0, 0});
  EXPECT_FALSE(DiffAudio(a, b).Within(1000));
  EXPECT_NE(DiffAudio(a, b).Mismatch.find("2 frames against 1"), std::string::npos);
  b = a;
  b.SampleRate = 48000;
  EXPECT_NE(DiffAudio(a, b).Describe(44100).find("Hz"), std::string::npos);
  b = a;
  b.Channels = 1;
  EXPECT_FALSE(DiffAudio(a, b).Comparable);
}

}  // namespace
}  // namespace vb
