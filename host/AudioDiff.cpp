/*
 * Measures how far two pieces of audio lie apart and puts the result into decibels and words.
 * DiffAudio fills a TAudioDiff in one pass over the samples, and the members of that struct only
 * read it. Inputs of different shape return before the pass, so the figures mean something only
 * while Comparable holds.
 */
#include "host/AudioDiff.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vb {

double ToDb(double amplitude) noexcept {
  // Written as a negation so that NaN lands here too: zero gives -inf, NaN and negative input give
  // NaN. Above zero, 0.5 gives about -6.02.
  if (!(amplitude > 0)) return amplitude == 0 ? -std::numeric_limits<double>::infinity() : std::nan("");
  return 20.0 * std::log10(amplitude);
}

std::string FormatDb(double db) {
  if (std::isnan(db)) return "NaN dB";
  if (std::isinf(db)) return db < 0 ? "-inf dB" : "+inf dB";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+.2f dB", db);
  return buf;
}

double TAudioDiff::MaxDb() const noexcept { return ToDb(MaxAbs); }
double TAudioDiff::RmsDb() const noexcept { return ToDb(Rms); }

bool TAudioDiff::Within(double toleranceDb) const noexcept {
  if (!Comparable) return false;
  if (std::isnan(MaxAbs)) return false;
  // Settled before decibels come in: an exact match passes even at a tolerance of -inf.
  if (MaxAbs == 0) return true;
  return MaxDb() <= toleranceDb;
}

std::string TAudioDiff::Describe(unsigned sampleRate) const {
  if (!Comparable) return "not comparable: " + Mismatch;
  if (DifferingSamples == 0) return "identical";
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "largest difference %s (%.9g) at frame %zu (%.6f s), channel %u; RMS of the difference %s; "
                "%zu samples differ",
                FormatDb(MaxDb()).c_str(), MaxAbs, MaxFrame, sampleRate ? double(MaxFrame) / sampleRate : 0.0,
                MaxChannel, FormatDb(RmsDb()).c_str(), DifferingSamples);
  return buf;
}

TAudioDiff DiffAudio(const TAudioData& a, const TAudioData& b) {
  TAudioDiff d;
  if (a.Channels != b.Channels) {
    d.Comparable = false;
    d.Mismatch = std::to_string(a.Channels) + " channels against " + std::to_string(b.Channels);
  } else if (a.Frames() != b.Frames()) {
    d.Comparable = false;
    d.Mismatch = std::to_string(a.Frames()) + " frames against " + std::to_string(b.Frames());
  } else if (a.SampleRate != b.SampleRate) {
    d.Comparable = false;
    d.Mismatch = std::to_string(a.SampleRate) + " Hz against " + std::to_string(b.SampleRate) + " Hz";
  }
  if (!d.Comparable) return d;
  double sum = 0;
  const size_t n = a.Samples.size();
  for (size_t i = 0; i < n; ++i) {
    const float x = a.Samples[i], y = b.Samples[i];
    if (x == y) continue;
    // NaN against the same NaN is "the same"; NaN against a number is the
    // largest possible difference.
    if (std::isnan(x) && std::isnan(y)) continue;
    const double diff = std::fabs(static_cast<double>(x) - static_cast<double>(y));
    ++d.DifferingSamples;
    // Equal infinities were skipped above, so NaN here means that exactly one side is NaN. Taking
    // it as infinity makes the RMS infinite too.
    const double e = std::isnan(diff) ? std::numeric_limits<double>::infinity() : diff;
    // The strict comparison keeps the earliest of equal peaks. Samples are interleaved: with 2
    // channels, i = 5 is frame 2, channel 1.
    if (e > d.MaxAbs || d.DifferingSamples == 1) {
      d.MaxAbs = e;
      d.MaxFrame = i / a.Channels;
      d.MaxChannel = static_cast<unsigned>(i % a.Channels);
    }
    sum += e * e;
  }
  // One difference of 0.5 among 4 samples gives sqrt(0.25 / 4) = 0.25; empty audio gives 0 rather
  // than 0 / 0.
  d.Rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0;
  return d;
}

}  // namespace vb
