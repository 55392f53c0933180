#pragma once
// Shared pieces of the gain-matrix and peak kernels: the scalar formulas that
// every variant's tail uses, so that all variants agree bit for bit.
// Internal to audio/; real-time safe.
//
// The helpers have internal linkage (static): the AVX2 file compiles them with
// AVX2 instructions, and a shared out-of-line copy could otherwise be picked by
// the linker for the scalar and SSE2 code on processors without AVX2.

#include <cstdint>
#include <cstring>

#include "audio/SoundProcs.h"

namespace vb::kernels {

[[nodiscard]] static inline uint32_t Bits(float f) noexcept {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

[[nodiscard]] static inline float Masked(float f, uint32_t mask) noexcept {
  const uint32_t u = Bits(f) & mask;
  float r;
  std::memcpy(&r, &u, 4);
  return r;
}

// Ramp: some step is non-zero, a cross gain is live. RampDirect: the same without
// cross terms. Cross, Unity, Plain: constant gains.
enum class TMatrixPath { Ramp, RampDirect, Cross, Unity, Plain };

// The four steps and starts decide the path; constant gains are normalised with
// "+ 0.0f" so that a start of -0.0 behaves as the ramp formula (start + 0 * step) would.
//
// A gain that is zero for the whole block (start and step both zero) contributes
// nothing: its product is replaced by +0 instead of being computed, because
// 0 x NaN and 0 x infinity are NaN and would carry one channel's garbage into the
// other. Live[i] is the mask that keeps (all ones) or drops (zero) term i. For
// finite input the results are those of the full formula up to the sign of zero.
struct TMatrixSetup {
  float S[4];
  float D[4];
  uint32_t Live[4];
  TMatrixPath Path;
};

[[nodiscard]] static inline TMatrixSetup SetupMatrix(const TStereoFrame* source,
                                                     const TStereoFrame* destination,
                                                     const float* ramp) noexcept {
  TMatrixSetup m;
  for (int i = 0; i < 4; ++i) {
    m.S[i] = ramp[i];
    m.D[i] = ramp[4 + i];
    m.Live[i] = ((Bits(m.S[i]) | Bits(m.D[i])) & 0x7FFFFFFFu) != 0 ? ~0u : 0u;
  }
  const bool cross = (m.Live[2] | m.Live[3]) != 0;
  if ((Bits(m.D[0]) | Bits(m.D[1]) | Bits(m.D[2]) | Bits(m.D[3])) != 0) {
    m.Path = cross ? TMatrixPath::Ramp : TMatrixPath::RampDirect;
    return m;
  }
  for (float& s : m.S) s = s + 0.0f;
  if (cross)
    m.Path = TMatrixPath::Cross;
  else if (m.S[0] == 1.0f && m.S[1] == 1.0f && source == destination)
    m.Path = TMatrixPath::Unity;
  else
    m.Path = TMatrixPath::Plain;
  return m;
}

// Frame k of a ramp; k is converted to single precision exactly as the vector
// conversion of a 32-bit index does.
static inline void RampFrame(const TMatrixSetup& m, const TStereoFrame* src, TStereoFrame* dst,
                             uint32_t k) noexcept {
  const float kf = static_cast<float>(k);
  const float g0 = m.S[0] + kf * m.D[0];
  const float g1 = m.S[1] + kf * m.D[1];
  const float g2 = m.S[2] + kf * m.D[2];
  const float g3 = m.S[3] + kf * m.D[3];
  const float l = src[k].L, r = src[k].R;
  dst[k].L = Masked(g0 * l, m.Live[0]) + Masked(g2 * r, m.Live[2]);
  dst[k].R = Masked(g1 * r, m.Live[1]) + Masked(g3 * l, m.Live[3]);
}

static inline void RampDirectFrame(const TMatrixSetup& m, const TStereoFrame* src, TStereoFrame* dst,
                                   uint32_t k) noexcept {
  const float kf = static_cast<float>(k);
  const float g0 = m.S[0] + kf * m.D[0];
  const float g1 = m.S[1] + kf * m.D[1];
  dst[k].L = Masked(g0 * src[k].L, m.Live[0]);
  dst[k].R = Masked(g1 * src[k].R, m.Live[1]);
}

static inline void CrossFrame(const TMatrixSetup& m, const TStereoFrame* src, TStereoFrame* dst,
                              uint32_t k) noexcept {
  const float l = src[k].L, r = src[k].R;
  dst[k].L = Masked(m.S[0] * l, m.Live[0]) + Masked(m.S[2] * r, m.Live[2]);
  dst[k].R = Masked(m.S[1] * r, m.Live[1]) + Masked(m.S[3] * l, m.Live[3]);
}

static inline void PlainFrame(const TMatrixSetup& m, const TStereoFrame* src, TStereoFrame* dst,
                              uint32_t k) noexcept {
  dst[k].L = Masked(m.S[0] * src[k].L, m.Live[0]);
  dst[k].R = Masked(m.S[1] * src[k].R, m.Live[1]);
}

[[nodiscard]] static inline int32_t Ramped(const TMatrixSetup& m) noexcept {
  return m.Path == TMatrixPath::Ramp || m.Path == TMatrixPath::RampDirect ? 1 : 0;
}

// NaN never wins: a comparison with NaN is false, so the running peak stays.
[[nodiscard]] static inline float PeakOf(float acc, float sample) noexcept {
  const float a = sample < 0.0f ? -sample : sample;
  return a > acc ? a : acc;
}

static inline void ScalarMatrix(const TMatrixSetup& m, const TStereoFrame* src, TStereoFrame* dst,
                                uint32_t from, uint32_t to) noexcept {
  switch (m.Path) {
    case TMatrixPath::Ramp:
      for (uint32_t k = from; k < to; ++k) RampFrame(m, src, dst, k);
      break;
    case TMatrixPath::RampDirect:
      for (uint32_t k = from; k < to; ++k) RampDirectFrame(m, src, dst, k);
      break;
    case TMatrixPath::Cross:
      for (uint32_t k = from; k < to; ++k) CrossFrame(m, src, dst, k);
      break;
    case TMatrixPath::Unity:
      break;
    case TMatrixPath::Plain:
      for (uint32_t k = from; k < to; ++k) PlainFrame(m, src, dst, k);
      break;
  }
}

static inline void ScalarPeak(const TStereoFrame* frames, uint32_t from, uint32_t to, float& left,
                              float& right) noexcept {
  for (uint32_t k = from; k < to; ++k) {
    left = PeakOf(left, frames[k].L);
    right = PeakOf(right, frames[k].R);
  }
}

// Vector variants index frames with signed 32-bit lanes; longer calls use the scalar code.
inline constexpr uint32_t kVectorFrameLimit = 0x7FFFFFF0u;
// The gain-matrix variants count frame indexes in single precision, exact below
// 2^24; frames from there on take the scalar formulas.
inline constexpr uint32_t kVectorRampLimit = 1u << 24;

// Variant entry points (defined in SoundProcs_sse2.cpp and SoundProcs_avx2.cpp).
int32_t GainMatrixSse2(const TStereoFrame*, TStereoFrame*, uint32_t, const float*) noexcept;
void StereoPeakSse2(const TStereoFrame*, uint32_t, float*, float*) noexcept;
int32_t GainMatrixPeakSse2(const TStereoFrame*, TStereoFrame*, uint32_t, const float*, float*,
                           float*) noexcept;
int32_t GainMatrixAvx2(const TStereoFrame*, TStereoFrame*, uint32_t, const float*) noexcept;
void StereoPeakAvx2(const TStereoFrame*, uint32_t, float*, float*) noexcept;
int32_t GainMatrixPeakAvx2(const TStereoFrame*, TStereoFrame*, uint32_t, const float*, float*,
                           float*) noexcept;

}  // namespace vb::kernels
