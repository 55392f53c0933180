#pragma once
// Sample-by-sample comparison of two pieces of audio, for `diff` and `--compare`.
//
// Levels are in dBFS: 0 dB is a difference of full scale (1.0); identical
// audio has no level (reported as -inf and "identical").

#include <cstddef>
#include <string>

#include "host/WavFile.h"

namespace vb {

struct TAudioDiff {
  bool Comparable = true;  // same channel count, frame count and sample rate
  std::string Mismatch;    // why not comparable
  double MaxAbs = 0;       // largest |a - b|
  size_t MaxFrame = 0;     // where it is
  unsigned MaxChannel = 0;
  double Rms = 0;  // RMS of the difference over every sample
  size_t DifferingSamples = 0;

  [[nodiscard]] double MaxDb() const noexcept;
  [[nodiscard]] double RmsDb() const noexcept;
  // True when comparable and the largest difference is at or below tolerance dB.
  // A tolerance of -inf asks for bit-identical samples.
  [[nodiscard]] bool Within(double toleranceDb) const noexcept;
  // One or two lines for people: largest difference, position (frame, time, channel), RMS.
  [[nodiscard]] std::string Describe(unsigned sampleRate) const;
};

[[nodiscard]] TAudioDiff DiffAudio(const TAudioData& a, const TAudioData& b);
[[nodiscard]] double ToDb(double amplitude) noexcept;  // -inf for 0
[[nodiscard]] std::string FormatDb(double db);         // "-6.02 dB", "-inf dB"

}  // namespace vb
