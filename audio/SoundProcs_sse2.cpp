// SSE2 variants of the gain-matrix and peak kernels: two frames per vector.
// Same operations in the same order as the scalar formulas (SoundKernels.h).
#include <emmintrin.h>

#include <algorithm>

#include "audio/SoundKernels.h"

namespace vb::kernels {
namespace {

inline __m128 Swap(__m128 x) noexcept { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)); }

inline __m128 Pattern(float a, float b) noexcept { return _mm_setr_ps(a, b, a, b); }
inline __m128 Lanes(uint32_t a, uint32_t b) noexcept {
  return _mm_castsi128_ps(_mm_setr_epi32(static_cast<int32_t>(a), static_cast<int32_t>(b),
                                         static_cast<int32_t>(a), static_cast<int32_t>(b)));
}

const __m128 kAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));

inline __m128 Peak(__m128 acc, __m128 y) noexcept { return _mm_max_ps(_mm_and_ps(y, kAbsMask), acc); }

// The lanes hold magnitudes (never negative, never NaN), so the order in which
// they are combined does not change the result.
inline void Reduce(__m128 acc, float& left, float& right) noexcept {
  const __m128 m = _mm_max_ps(acc, _mm_movehl_ps(acc, acc));
  left = PeakOf(left, _mm_cvtss_f32(m));
  right = PeakOf(right, _mm_cvtss_f32(_mm_shuffle_ps(m, m, 1)));
}

// One vector of two frames: the direct terms, and with kCross the cross terms;
// kMasked drops the terms of gains that are zero for the whole block.
template <bool kCross, bool kMasked>
inline __m128 Mix(__m128 gd, __m128 gc, __m128 md, __m128 mc, __m128 x) noexcept {
  __m128 y = _mm_mul_ps(gd, x);
  if constexpr (kMasked) y = _mm_and_ps(y, md);
  if constexpr (kCross) {
    __m128 c = _mm_mul_ps(gc, Swap(x));
    if constexpr (kMasked) c = _mm_and_ps(c, mc);
    y = _mm_add_ps(y, c);
  }
  return y;
}

// Ramping gains over frames [0, end), end even and below 2^24: the frame indexes
// are counted in single precision, where every integer below 2^24 and every sum
// of them is exact, so they equal the converted index of the scalar formula.
// Answers the first frame not done.
template <bool kPeak, bool kCross, bool kMasked>
uint32_t RampLoop(const TMatrixSetup& m, const float* src, float* dst, uint32_t end, __m128& acc) noexcept {
  const __m128 sd = Pattern(m.S[0], m.S[1]), dd = Pattern(m.D[0], m.D[1]);
  const __m128 sc = Pattern(m.S[2], m.S[3]), dc = Pattern(m.D[2], m.D[3]);
  const __m128 md = Lanes(m.Live[0], m.Live[1]), mc = Lanes(m.Live[2], m.Live[3]);
  const __m128 two = _mm_set1_ps(2.0f), four = _mm_set1_ps(4.0f);
  __m128 kf = _mm_setr_ps(0, 0, 1, 1);
  const auto step = [&](__m128 kfi, uint32_t k) noexcept {
    const __m128 gd = _mm_add_ps(sd, _mm_mul_ps(kfi, dd));
    const __m128 gc = kCross ? _mm_add_ps(sc, _mm_mul_ps(kfi, dc)) : gd;
    const __m128 y = Mix<kCross, kMasked>(gd, gc, md, mc, _mm_loadu_ps(src + 2 * k));
    _mm_storeu_ps(dst + 2 * k, y);
    if constexpr (kPeak) acc = Peak(acc, y);
  };
  uint32_t k = 0;
  for (; k + 4 <= end; k += 4) {  // two vectors a turn: the index add does not limit the pace
    step(kf, k);
    step(_mm_add_ps(kf, two), k + 2);
    kf = _mm_add_ps(kf, four);
  }
  if (k < end) {
    step(kf, k);
    k += 2;
  }
  return k;
}

template <bool kPeak, bool kCross, bool kMasked>
uint32_t ConstantLoop(const TMatrixSetup& m, const float* src, float* dst, uint32_t end,
                      __m128& acc) noexcept {
  const __m128 gd = Pattern(m.S[0], m.S[1]), gc = Pattern(m.S[2], m.S[3]);
  const __m128 md = Lanes(m.Live[0], m.Live[1]), mc = Lanes(m.Live[2], m.Live[3]);
  uint32_t k = 0;
  for (; k + 4 <= end; k += 4) {
    const __m128 y0 = Mix<kCross, kMasked>(gd, gc, md, mc, _mm_loadu_ps(src + 2 * k));
    const __m128 y1 = Mix<kCross, kMasked>(gd, gc, md, mc, _mm_loadu_ps(src + 2 * k + 4));
    _mm_storeu_ps(dst + 2 * k, y0);
    _mm_storeu_ps(dst + 2 * k + 4, y1);
    if constexpr (kPeak) acc = Peak(Peak(acc, y0), y1);
  }
  if (k < end) {
    const __m128 y = Mix<kCross, kMasked>(gd, gc, md, mc, _mm_loadu_ps(src + 2 * k));
    _mm_storeu_ps(dst + 2 * k, y);
    if constexpr (kPeak) acc = Peak(acc, y);
    k += 2;
  }
  return k;
}

template <bool kPeak>
int32_t Matrix(const TStereoFrame* source, TStereoFrame* destination, uint32_t frames, const float* ramp,
               float* left, float* right) noexcept {
  const TMatrixSetup m = SetupMatrix(source, destination, ramp);
  const float* src = &source->L;
  float* dst = &destination->L;
  // Whole vectors (ramps below 2^24 frames); the scalar formulas do the rest.
  const uint32_t end = std::min(frames, kVectorFrameLimit) & ~1u;
  const uint32_t rampEnd = std::min(frames, kVectorRampLimit) & ~1u;
  const bool allLive = (m.Live[0] & m.Live[1] & m.Live[2] & m.Live[3]) != 0;
  const bool directLive = (m.Live[0] & m.Live[1]) != 0;
  __m128 acc = _mm_setzero_ps();
  uint32_t k = 0;
  switch (m.Path) {
    case TMatrixPath::Ramp:
      k = allLive ? RampLoop<kPeak, true, false>(m, src, dst, rampEnd, acc)
                  : RampLoop<kPeak, true, true>(m, src, dst, rampEnd, acc);
      break;
    case TMatrixPath::RampDirect:
      k = directLive ? RampLoop<kPeak, false, false>(m, src, dst, rampEnd, acc)
                     : RampLoop<kPeak, false, true>(m, src, dst, rampEnd, acc);
      break;
    case TMatrixPath::Cross:
      k = allLive ? ConstantLoop<kPeak, true, false>(m, src, dst, end, acc)
                  : ConstantLoop<kPeak, true, true>(m, src, dst, end, acc);
      break;
    case TMatrixPath::Plain:
      k = directLive ? ConstantLoop<kPeak, false, false>(m, src, dst, end, acc)
                     : ConstantLoop<kPeak, false, true>(m, src, dst, end, acc);
      break;
    case TMatrixPath::Unity:
      if constexpr (kPeak)
        for (; k < end; k += 2) acc = Peak(acc, _mm_loadu_ps(src + 2 * k));
      else
        k = end;
      break;
  }
  float pl = 0.0f, pr = 0.0f;
  if constexpr (kPeak) Reduce(acc, pl, pr);
  ScalarMatrix(m, source, destination, k, frames);
  if constexpr (kPeak) {
    ScalarPeak(destination, k, frames, pl, pr);
    *left = pl;
    *right = pr;
  }
  return Ramped(m);
}

}  // namespace

int32_t GainMatrixSse2(const TStereoFrame* s, TStereoFrame* d, uint32_t n, const float* ramp) noexcept {
  return Matrix<false>(s, d, n, ramp, nullptr, nullptr);
}

int32_t GainMatrixPeakSse2(const TStereoFrame* s, TStereoFrame* d, uint32_t n, const float* ramp, float* left,
                           float* right) noexcept {
  return Matrix<true>(s, d, n, ramp, left, right);
}

void StereoPeakSse2(const TStereoFrame* frames, uint32_t count, float* left, float* right) noexcept {
  float pl = 0.0f, pr = 0.0f;
  uint32_t k = 0;
  if (count <= kVectorFrameLimit) {
    const float* p = &frames->L;
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
    const uint32_t octets = count & ~7u;
    for (; k < octets; k += 8) {
      a0 = Peak(a0, _mm_loadu_ps(p + 2 * k));
      a1 = Peak(a1, _mm_loadu_ps(p + 2 * k + 4));
      a2 = Peak(a2, _mm_loadu_ps(p + 2 * k + 8));
      a3 = Peak(a3, _mm_loadu_ps(p + 2 * k + 12));
    }
    Reduce(_mm_max_ps(_mm_max_ps(a0, a1), _mm_max_ps(a2, a3)), pl, pr);
  }
  ScalarPeak(frames, k, count, pl, pr);
  *left = pl;
  *right = pr;
}

}  // namespace vb::kernels
