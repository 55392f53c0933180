/*
 * Scales stereo blocks by a two-by-two gain matrix, measures peaks, prepares the gains and turns
 * control values into text. The block routines are reached through one process-wide table, which
 * starts with the scalar functions and is replaced as a whole when a variant is selected.
 * SmoothGain keeps a gain's level as its state from one block to the next. The decay filter needs
 * ConfigureDecay and ResetDecay before the first StepDecay, and the pan and volume texts are built
 * on the two formatters.
 */
#include "audio/SoundProcs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "audio/SoundKernels.h"
#include "util/CpuCaps.h"

namespace vb {

using namespace kernels;

namespace {

// ln 11 and ln 10 / 20 as decimal literals, rounded to single by the compiler.
constexpr TSoundConstants GConstants{kZeroThreshold,
                                     0.6931471805599453,
                                     static_cast<float>(2.397895272798370544),
                                     static_cast<float>(0.1151292546497022842),
                                     -4.605170185988091,
                                     0.7071067811865475,
                                     0.5773502691896258};

int32_t GainMatrixRef(const TStereoFrame* source, TStereoFrame* destination, uint32_t frames,
                      const float* ramp) noexcept {
  const TMatrixSetup m = SetupMatrix(source, destination, ramp);
  ScalarMatrix(m, source, destination, 0, frames);
  return Ramped(m);
}

void StereoPeakRef(const TStereoFrame* frames, uint32_t count, float* left, float* right) noexcept {
  float pl = 0.0f, pr = 0.0f;
  ScalarPeak(frames, 0, count, pl, pr);
  *left = pl;
  *right = pr;
}

int32_t GainMatrixPeakRef(const TStereoFrame* source, TStereoFrame* destination, uint32_t frames,
                          const float* ramp, float* left, float* right) noexcept {
  const int32_t r = GainMatrixRef(source, destination, frames, ramp);
  // The peak is read from the destination, so the matrix must have run first. On the Unity path
  // nothing is written, but there the destination is the source and already holds the result.
  StereoPeakRef(destination, frames, left, right);
  return r;
}

// The scalar variant until InitSoundProcs picks the best one: never a null entry.
TSoundRoutines GRoutines{PanLawRef, GainMatrixRef, StereoPeakRef, GainMatrixPeakRef, TSoundVariant::Scalar};

}  // namespace

const TSoundConstants& SoundConstants() noexcept { return GConstants; }
const TSoundRoutines& SoundRoutines() noexcept { return GRoutines; }

bool SoundVariantSupported(TSoundVariant v) noexcept {
  switch (v) {
    case TSoundVariant::Scalar:
    case TSoundVariant::SSE2:
      return true;  // every x86-64 processor has SSE2
    case TSoundVariant::AVX2:
      return CpuInfo().Avx2;
  }
  return false;
}

TSoundRoutines SoundRoutinesOf(TSoundVariant v) noexcept {
  // Falling back before the switch makes the Variant field name the routines really returned.
  if (!SoundVariantSupported(v)) v = TSoundVariant::Scalar;
  switch (v) {
    case TSoundVariant::SSE2:
      return {PanLawRef, GainMatrixSse2, StereoPeakSse2, GainMatrixPeakSse2, v};
    case TSoundVariant::AVX2:
      return {PanLawRef, GainMatrixAvx2, StereoPeakAvx2, GainMatrixPeakAvx2, v};
    case TSoundVariant::Scalar:
      break;
  }
  return {PanLawRef, GainMatrixRef, StereoPeakRef, GainMatrixPeakRef, TSoundVariant::Scalar};
}

// The table is a plain struct copied without synchronisation, so no other thread may be reading it
// meanwhile.
void SelectSoundVariant(TSoundVariant v) noexcept { GRoutines = SoundRoutinesOf(v); }

void InitSoundProcs() noexcept {
  SelectSoundVariant(SoundVariantSupported(TSoundVariant::AVX2) ? TSoundVariant::AVX2 : TSoundVariant::SSE2);
}

void SmoothGain(float* step, float* level, float* start, float target, float largestStep,
                int32_t frames) noexcept {
  *start = *level;
  if (frames <= 0) {
    *step = 0.0f;
    return;
  }
  float s = target - *start;
  // Only +0.0 counts as resting, as in the lane compare of SmoothGains. Equal finite gains
  // subtract to +0.0 when rounding to nearest.
  if (Bits(s) == 0) {
    *step = s;
    return;
  }
  *level = target;
  s = s / static_cast<float>(frames);
  // Example: from 0 to 1 in 4 frames with a largest step of 0.1, the wanted 0.25 is capped, so
  // level ends at 0.4 and the next block goes on from there.
  if (std::fabs(s) > largestStep) {
    s = std::copysign(largestStep, s);
    *level = *start + s * static_cast<float>(frames);
    if (std::fabs(*level) < GConstants.ZeroThreshold) {
      *level = 0.0f;
      // The step is derived again from start, so that the ramp heads for the zero just stored in
      // level.
      s = (0.0f - *start) / static_cast<float>(frames);
    }
  }
  *step = s;
}

void PanLawRef(float* out1, float* out2, float pan, double gain) noexcept {
  // At full right the angle is pi/2 rounded to double, whose cosine is 6e-17, not 0:
  // the far channel would never be silent. Both ends are given exactly (the sine
  // and the cosine of 0 already are).
  if (pan == 1.0f) {
    *out1 = static_cast<float>(0.0 * gain);
    *out2 = static_cast<float>(gain);
    return;
  }
  // Maps pan -1 ... 1 to 0 ... pi/2. In the centre the angle is pi/4 and both outputs are about
  // 0.7071 * gain, so their squares add up to gain squared.
  const double a = (static_cast<double>(pan) + 1.0) * (std::numbers::pi / 4.0);
  *out1 = static_cast<float>(std::cos(a) * gain);
  *out2 = static_cast<float>(std::sin(a) * gain);
}

// --- Decay filter ---------------------------------------------------------------
void ConfigureDecay(TDecayCoefficients& k, int32_t mode, double time, double /*shape*/) noexcept {
  for (double& c : k.K) c = 0.0;
  // Written as a negation so that a NaN time also selects pass-through.
  if (!(time > 0.0)) {
    k.Mode = -1;
    return;
  }
  k.Mode = mode;
  const double ln001 = GConstants.Ln001;
  switch (mode) {
    case 0:
      // K to the power of time is 0.01: after that many steps 1% of the distance remains. A time
      // of 100 gives about 0.955; the lower bound of 1 keeps K from falling below 0.01.
      k.K[0] = std::exp(ln001 / std::max(1.0, time));
      break;
    case 3:
      // Stages in series lag more than one, so each gets a shorter time: 100 becomes about 70.7.
      k.K[0] = k.K[1] = std::exp(ln001 / std::max(1.0, time * GConstants.InvSqrt2));
      break;
    case 2:
      k.K[0] = k.K[1] = k.K[2] = std::exp(ln001 / std::max(1.0, time * GConstants.InvSqrt3));
      break;
    default:
      k.Mode = -1;  // an unknown mode passes its input through rather than misbehave
      break;
  }
}

// The stages hold offsets from Base, so clearing them makes the filter rest at value in each mode.
void ResetDecay(TDecayState& state, double value) noexcept {
  state.Base = value;
  state.S[0] = state.S[1] = state.S[2] = 0.0;
}

double StepDecay(const TDecayCoefficients& k, TDecayState& s, double x) noexcept {
  switch (k.Mode) {
    case 0: {
      // One stage keeps its running output in Base itself. With Base 0, x 1 and K 0.955 the step
      // answers 0.045.
      const double y = x + (s.Base - x) * k.K[0];
      s.Base = y;
      return y;
    }
    case 3:
    case 2: {
      // Here Base stays fixed and the stages follow the input's offset from it. Each stage reads
      // its predecessor's new value, so the order matters: with K 0.5 and an offset of 1 from
      // rest, S[0] becomes 0.5 and S[1] 0.25.
      const double u = x - s.Base;
      s.S[0] = u + (s.S[0] - u) * k.K[0];
      s.S[1] = s.S[0] + (s.S[1] - s.S[0]) * k.K[1];
      if (k.Mode == 3) return s.Base + s.S[1];
      s.S[2] = s.S[1] + (s.S[2] - s.S[1]) * k.K[2];
      return s.Base + s.S[2];
    }
    default:
      return x;
  }
}

// --- Value text ----------------------------------------------------------------------
std::string FormatFixed(double value, int32_t decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  // Seven significant digits first (precision 7), then the decimals, halves away from zero.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
  if (ec != std::errc()) return "NAN";
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  const bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so a plus is skipped first.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  if (exponent >= 7) {  // more integer digits than the precision: scientific form
    std::string out = negative ? "-" : "";
    out += digits[0];
    out += '.';
    out += digits.substr(1);
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    out += std::to_string(std::abs(exponent));
    return out;
  }
  // digits d0 d1 ... d6 stand for d0.d1...d6 x 10^exponent; collect integer and decimal parts.
  const int intDigits = exponent + 1;  // may be <= 0
  std::string all;                     // every digit from 10^(intDigits-1) down to 10^-decimals, one spare
  const int total = std::max(intDigits, 1) + decimals + 1;
  all.assign(static_cast<size_t>(total), '0');
  for (int i = 0; i < static_cast<int>(digits.size()); ++i) {
    // Values below 1 are shifted right behind zeros: 0.05 with one decimal has intDigits -1, its 5
    // lands at index 2, and "005" rounds to "0.1".
    const int pos = std::max(intDigits, 1) - intDigits + i;  // index into all
    if (pos >= 0 && pos < total) all[static_cast<size_t>(pos)] = digits[static_cast<size_t>(i)];
  }
  const bool roundUp = all.back() >= '5';
  all.pop_back();
  if (roundUp) {
    // The carry runs left through nines and may add a digit: 9.96 with one decimal goes from "996"
    // through "99" to "100", giving "10.0". The integer length is therefore taken afterwards.
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0 && all[static_cast<size_t>(i)] == '9') all[static_cast<size_t>(i--)] = '0';
    if (i >= 0)
      ++all[static_cast<size_t>(i)];
    else
      all.insert(all.begin(), '1');
  }
  const size_t intLen = all.size() - static_cast<size_t>(decimals);
  std::string out = all.substr(0, intLen);
  while (out.size() > 1 && out.front() == '0') out.erase(out.begin());
  if (decimals > 0) out += '.' + all.substr(intLen);
  // A value that rounds to zero loses its sign: -0.04 with one decimal reads "0.0".
  if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
  return out;
}

// The pattern is scanned by hand and never serves as a printf format, so a stray "%s" is merely
// copied. "%d%% left" with 50 gives "50% left"; a second "%d" stays as text.
std::string FormatIntPattern(const std::string& pattern, int32_t n) {
  std::string out;
  bool used = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (pattern[i + 1] == 'd' && !used) {
        out += std::to_string(n);
        used = true;
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

std::string PanText(double x, TTranslateText translate) {
  double scaled = std::nearbyint(x * 100.0);
  if (std::isnan(scaled)) scaled = 0.0;
  // NaN is replaced before this, since converting it to an integer is undefined. The symmetric
  // bounds let -r be formed without overflow.
  scaled = std::clamp(scaled, -2147483647.0, 2147483647.0);
  const auto r = static_cast<int32_t>(scaled);
  auto text = [translate](const char* key) { return translate ? translate(key) : std::string(key); };
  if (r == 0) return text("Centered");
  if (r < 0) return FormatIntPattern(text("%d%% left"), -r);
  return FormatIntPattern(text("%d%% right"), r);
}

std::string VolumeText(int32_t v) {
  // The curve is (11^x - 1) / 10 with x = v / 256: 0 gives 0, 256 gives 1, and 128 gives about
  // 0.23, shown as "-12.7dB  0.23".
  const float x = static_cast<float>(v) * (1.0f / 256.0f);
  float g = 1.0f;
  // At x = 1 the formula is skipped, so unity is exactly 1 and reads "0.0dB  1.00".
  if (x != 1.0f) {
    const float e = x * GConstants.Ln11;
    g = static_cast<float>((std::exp(static_cast<double>(e)) - 1.0) * 0.1);
  }
  const float a = std::fabs(g);
  // A zero gain takes minus infinity directly, which FormatFixed shows as "-INF".
  const double level = a > 0.0f ? static_cast<double>(static_cast<float>(20.0 * std::log10(a)))
                                : -std::numeric_limits<double>::infinity();
  return FormatFixed(level, 1) + "dB  " + FormatFixed(g, 2);
}

}  // namespace vb
