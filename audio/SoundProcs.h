#pragma once
// Numeric routines of the Balance effect and the few the user interface shares.
//
// Units: gains are linear factors, levels of samples are full scale 1.0, frame
// counts are stereo frames (two floats, left then right). Every block routine
// runs on the audio thread [audio-thread]: it allocates nothing, takes no lock
// and calls no system function.
//
// Results are bit-identical on every processor: the variants behind the routine
// table (scalar, SSE2, AVX2) perform the same single-precision operations in the
// same order, and the build forbids the compiler to fuse multiply and add.

#include <emmintrin.h>
#include <cstdint>
#include <string>

#include "audio/AudioTypes.h"

namespace vb {

// A ramp ending closer to zero than this ends at zero (2^-24).
inline constexpr float kZeroThreshold = 0x1p-24f;

// --- Process-wide constants (set by InitSoundProcs, read-only afterwards) ----
struct TSoundConstants {
  float ZeroThreshold;  // 2^-24: a ramp ending closer to zero than this ends at zero
  double Ln2;
  float Ln11;      // ln 11 in single precision (volume curve and text)
  float DbFactor;  // ln 10 / 20 in single precision
  double Ln001;    // ln 0.01
  double InvSqrt2;
  double InvSqrt3;
};
[[nodiscard]] const TSoundConstants& SoundConstants() noexcept;

// Block smoothing of one gain: sets start and step for the coming block of
// `frames` frames and level for its end. The step never exceeds largestStep in
// magnitude; a ramp that would end just short of zero ends exactly at zero.
// frames <= 0 leaves the gain constant for the block (start = level, step = 0).
void SmoothGain(float* step, float* level, float* start, float target, float largestStep,
                int32_t frames) noexcept;

// SmoothGain for the four gains of a block at once [audio-thread]: lane i performs
// the operations of SmoothGain (&ramp[4 + i], &level[i], &ramp[i], target i,
// largestStep, frames) in the same order, so every result has the same bits.
// ramp receives the four starts, then the four steps: the gain matrix's ramp.
// Inline and without division while the gains rest, because it runs once per block.
inline void SmoothGains(float* level, __m128 target, float largestStep, int32_t frames,
                        float* ramp) noexcept {
  const __m128 start = _mm_loadu_ps(level);
  _mm_storeu_ps(ramp, start);
  if (frames <= 0) {
    _mm_storeu_ps(ramp + 4, _mm_setzero_ps());
    return;
  }
  const __m128 change = _mm_sub_ps(target, start);
  // Lanes whose change is exactly +0.0 (all bits zero) stay constant: step +0, level kept.
  const __m128 rest = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(change), _mm_setzero_si128()));
  if (_mm_movemask_ps(rest) == 0xF) {
    _mm_storeu_ps(ramp + 4, change);
    return;
  }
  const auto select = [](__m128 mask, __m128 a, __m128 b) noexcept {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
  };
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 n = _mm_set1_ps(static_cast<float>(frames));
  const __m128 spread = _mm_div_ps(change, n);
  // |step| > largest: step := largest with the sign of step, level := start + step * frames.
  const __m128 limited = _mm_cmpgt_ps(_mm_and_ps(spread, magnitude), _mm_set1_ps(largestStep));
  const __m128 capped =
      _mm_or_ps(_mm_and_ps(_mm_set1_ps(largestStep), magnitude), _mm_andnot_ps(magnitude, spread));
  const __m128 reached = _mm_add_ps(start, _mm_mul_ps(capped, n));
  // ... unless that lands within the zero threshold: then the ramp ends at exactly 0.
  // (Rare: the second division only when a limited lane needs it.)
  const __m128 toZero =
      _mm_and_ps(limited, _mm_cmplt_ps(_mm_and_ps(reached, magnitude), _mm_set1_ps(kZeroThreshold)));
  __m128 limitedStep = capped, limitedLevel = reached;
  if (_mm_movemask_ps(toZero) != 0) {
    limitedStep = select(toZero, _mm_div_ps(_mm_sub_ps(_mm_setzero_ps(), start), n), capped);
    limitedLevel = _mm_andnot_ps(toZero, reached);
  }
  const __m128 step = select(rest, change, select(limited, limitedStep, spread));
  const __m128 end = select(rest, start, select(limited, limitedLevel, target));
  _mm_storeu_ps(ramp + 4, step);
  _mm_storeu_ps(level, end);
}

// Constant-power pan law: a = (pan + 1) * pi/4; out1 = cos(a) * gain, out2 = sin(a) * gain,
// computed in double precision and rounded once; at pan = -1 and 1 the far side is
// exactly 0 and the near side exactly gain. The gain is taken in double
// precision: rounding the effect's gain to single first would put unity one
// step above 1.0 at the default settings.
void PanLawRef(float* out1, float* out2, float pan, double gain) noexcept;

// ramp[0..3] = start of gains 0..3, ramp[4..7] = their steps per frame. Frame k uses
// gain i = start_i + float(k) * step_i (one multiply, one add, single precision).
// Gains: 0 = left to left, 1 = right to right, 2 = right into left, 3 = left into right.
// Answers 1 when the gains ramped, else 0. Source and destination may be the same buffer.
using TGainMatrixProc = int32_t (*)(const TStereoFrame* source, TStereoFrame* destination, uint32_t frames,
                                    const float* ramp) noexcept;
// Largest absolute left and right sample of the frames; NaN samples are ignored.
using TStereoPeakProc = void (*)(const TStereoFrame* frames, uint32_t count, float* left,
                                 float* right) noexcept;
using TPanLawProc = void (*)(float* out1, float* out2, float pan, double gain) noexcept;
// Gain matrix and peak scan of the destination in one pass; the same numbers as
// GainMatrix followed by StereoPeak on the destination.
using TGainMatrixPeakProc = int32_t (*)(const TStereoFrame* source, TStereoFrame* destination,
                                        uint32_t frames, const float* ramp, float* left,
                                        float* right) noexcept;

enum class TSoundVariant : int32_t { Scalar = 0, SSE2 = 1, AVX2 = 2 };

struct TSoundRoutines {
  TPanLawProc PanLaw;
  TGainMatrixProc GainMatrix;
  TStereoPeakProc StereoPeak;
  TGainMatrixPeakProc GainMatrixPeak;
  TSoundVariant Variant;
};

// The table filled at library load; callers go through it.
[[nodiscard]] const TSoundRoutines& SoundRoutines() noexcept;
// Sets the constants and fills the table with the best variant this processor
// (and its operating system) supports. Idempotent.
void InitSoundProcs() noexcept;
[[nodiscard]] bool SoundVariantSupported(TSoundVariant v) noexcept;
// The routines of one variant (for tests and benchmarks); falls back to the
// scalar variant when v is not supported here.
[[nodiscard]] TSoundRoutines SoundRoutinesOf(TSoundVariant v) noexcept;
// Replaces the table (tests and benchmarks only; never while audio runs).
void SelectSoundVariant(TSoundVariant v) noexcept;

// Flush-to-zero and denormals-are-zero for a scope [audio-thread]: denormal
// samples or gains never slow a block down. Inside the scope the vector unit runs
// in one fixed mode (every exception masked, rounding to nearest, flush-to-zero,
// denormals-are-zero), so a block's results never depend on the caller's mode;
// the caller's mode comes back at the end of the scope. Setting the vector unit's
// control register is an instruction, not a system call. The fixed mode does not
// wait for the read of the caller's mode, which is slow; when the caller already
// runs in it (flags aside), nothing is written.
class TDenormalGuard {
 public:
  TDenormalGuard() noexcept : FSaved(_mm_getcsr()) {
    if (Differs()) _mm_setcsr(kBlockMode);
  }
  ~TDenormalGuard() {
    if (Differs()) _mm_setcsr(FSaved);
  }
  TDenormalGuard(const TDenormalGuard&) = delete;
  TDenormalGuard& operator=(const TDenormalGuard&) = delete;

  static constexpr unsigned kBlockMode = 0x9FC0u;

 private:
  [[nodiscard]] bool Differs() const noexcept { return (FSaved & ~0x3Fu) != kBlockMode; }  // flags aside
  unsigned FSaved;
};

// --- Decay filter (control animation; one StepDecay per animation frame) ------
struct TDecayCoefficients {
  double K[6];
  int32_t Mode;  // -1 pass-through, 0 one stage, 3 two stages, 2 three stages
};
struct TDecayState {
  double S[3];
  double Base;
};
void ConfigureDecay(TDecayCoefficients& k, int32_t mode, double time, double shape) noexcept;
void ResetDecay(TDecayState& state, double value) noexcept;
[[nodiscard]] double StepDecay(const TDecayCoefficients& k, TDecayState& state, double x) noexcept;

// --- Value text (user-interface thread) ---------------------------------------
// Numbers always use "." as decimal separator, whatever the process locale.
// The language layer's translation of a user-visible text (the text itself
// when it has none); the caller hands it in, so these texts know no language.
using TTranslateText = std::string (*)(const std::string& text);
// x = balance / 128. "Centered", "%d%% left", "%d%% right" pass through translate
// (null: shown as they are).
[[nodiscard]] std::string PanText(double x, TTranslateText translate);
// v = volume value 0 ... 320: level in dB, "dB", two spaces, linear gain.
[[nodiscard]] std::string VolumeText(int32_t v);
// Fixed-point text of precision 7 with `decimals` decimals, "." as separator;
// "-INF", "INF" and "NAN" for the non-finite values.
[[nodiscard]] std::string FormatFixed(double value, int32_t decimals);
// Replaces the first "%d" of a (possibly translated, so untrusted) pattern by n
// and "%%" by "%"; every other "%" sequence stays as it is.
[[nodiscard]] std::string FormatIntPattern(const std::string& pattern, int32_t n);

}  // namespace vb
