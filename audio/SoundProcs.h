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

#include <xmmintrin.h>
#include <cstdint>
#include <string>

#include "plugin/VP_Def.h"

namespace vb {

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
// samples or gains never slow a block down. The caller's mode comes back at the
// end of the scope. Setting the vector unit's control register is an
// instruction, not a system call.
class TDenormalGuard {
 public:
  TDenormalGuard() noexcept : FSaved(_mm_getcsr()) { _mm_setcsr(FSaved | 0x8040u); }
  ~TDenormalGuard() { _mm_setcsr(FSaved); }
  TDenormalGuard(const TDenormalGuard&) = delete;
  TDenormalGuard& operator=(const TDenormalGuard&) = delete;

 private:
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

// --- Curves ------------------------------------------------------------------
// y = (x (2 - x))^2 element-wise.
void EaseCurve(const float* source, float* destination, int32_t count) noexcept;
// y = |2 (t - trunc t) - 1| * amplitude with t = x * frequency.
void TriangleWave(const float* source, float* destination, int32_t count, float frequency,
                  float amplitude) noexcept;

// --- Value text (user-interface thread) ---------------------------------------
// Numbers always use "." as decimal separator, whatever the process locale.
// x = balance / 128. "Centered", "%d%% left", "%d%% right" pass through TranslateText.
[[nodiscard]] std::string PanText(double x);
// v = volume value 0 ... 320: level in dB, "dB", two spaces, linear gain.
[[nodiscard]] std::string VolumeText(int32_t v);
// Fixed-point text of precision 7 with `decimals` decimals, "." as separator;
// "-INF", "INF" and "NAN" for the non-finite values.
[[nodiscard]] std::string FormatFixed(double value, int32_t decimals);
// Replaces the first "%d" of a (possibly translated, so untrusted) pattern by n
// and "%%" by "%"; every other "%" sequence stays as it is.
[[nodiscard]] std::string FormatIntPattern(const std::string& pattern, int32_t n);

}  // namespace vb
