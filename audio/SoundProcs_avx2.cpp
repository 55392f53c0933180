// AVX2 variants of the gain-matrix and peak kernels: four frames per vector.
// Same operations in the same order as the scalar formulas (SoundKernels.h).
// This file alone is compiled for AVX2; it is called only when the processor
// and the operating system support it.
#include <immintrin.h>

#include <algorithm>

#include "audio/SoundKernels.h"

namespace vb::kernels {
namespace {

inline __m256 Swap(__m256 x) noexcept { return _mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1)); }

inline __m256 Peak(__m256 acc, __m256 y) noexcept {
  const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  return _mm256_max_ps(_mm256_and_ps(y, absMask), acc);
}

// The lanes hold magnitudes (never negative, never NaN), so the order in which
// they are combined does not change the result.
inline void Reduce(__m256 acc, float& left, float& right) noexcept {
  __m128 m = _mm_max_ps(_mm256_castps256_ps128(acc), _mm256_extractf128_ps(acc, 1));
  m = _mm_max_ps(m, _mm_movehl_ps(m, m));
  left = PeakOf(left, _mm_cvtss_f32(m));
  right = PeakOf(right, _mm_cvtss_f32(_mm_shuffle_ps(m, m, 1)));
}

inline __m256 Pattern(float a, float b) noexcept { return _mm256_setr_ps(a, b, a, b, a, b, a, b); }
inline __m256 Lanes(uint32_t a, uint32_t b) noexcept {
  const auto x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
  return _mm256_castsi256_ps(_mm256_setr_epi32(x, y, x, y, x, y, x, y));
}

// One vector of four frames: the direct terms, and with kCross the cross terms;
// kMasked drops the terms of gains that are zero for the whole block.
template <bool kCross, bool kMasked>
inline __m256 Mix(__m256 gd, __m256 gc, __m256 md, __m256 mc, __m256 x) noexcept {
  __m256 y = _mm256_mul_ps(gd, x);
  if constexpr (kMasked) y = _mm256_and_ps(y, md);
  if constexpr (kCross) {
    __m256 c = _mm256_mul_ps(gc, Swap(x));
    if constexpr (kMasked) c = _mm256_and_ps(c, mc);
    y = _mm256_add_ps(y, c);
  }
  return y;
}

// Ramping gains over frames [0, end), end a multiple of 4 below 2^24: the frame
// indexes are counted in single precision, where every integer below 2^24 and
// every sum of them is exact, so they equal the converted index of the scalar
// formula. Answers the first frame not done.
template <bool kPeak, bool kCross, bool kMasked>
uint32_t RampLoop(const TMatrixSetup& m, const float* src, float* dst, uint32_t end, __m256& acc) noexcept {
  const __m256 sd = Pattern(m.S[0], m.S[1]), dd = Pattern(m.D[0], m.D[1]);
  const __m256 sc = Pattern(m.S[2], m.S[3]), dc = Pattern(m.D[2], m.D[3]);
  const __m256 md = Lanes(m.Live[0], m.Live[1]), mc = Lanes(m.Live[2], m.Live[3]);
  const __m256 four = _mm256_set1_ps(4.0f), eight = _mm256_set1_ps(8.0f);
  __m256 kf = _mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3);
  const auto step = [&](__m256 kfi, uint32_t k) noexcept {
    const __m256 gd = _mm256_add_ps(sd, _mm256_mul_ps(kfi, dd));
    const __m256 gc = kCross ? _mm256_add_ps(sc, _mm256_mul_ps(kfi, dc)) : gd;
    const __m256 y = Mix<kCross, kMasked>(gd, gc, md, mc, _mm256_loadu_ps(src + 2 * k));
    _mm256_storeu_ps(dst + 2 * k, y);
    if constexpr (kPeak) acc = Peak(acc, y);
  };
  uint32_t k = 0;
  for (; k + 8 <= end; k += 8) {  // two vectors a turn: the index add does not limit the pace
    step(kf, k);
    step(_mm256_add_ps(kf, four), k + 4);
    kf = _mm256_add_ps(kf, eight);
  }
  if (k < end) {
    step(kf, k);
    k += 4;
  }
  return k;
}

template <bool kPeak, bool kCross, bool kMasked>
uint32_t ConstantLoop(const TMatrixSetup& m, const float* src, float* dst, uint32_t end,
                      __m256& acc) noexcept {
  const __m256 gd = Pattern(m.S[0], m.S[1]), gc = Pattern(m.S[2], m.S[3]);
  const __m256 md = Lanes(m.Live[0], m.Live[1]), mc = Lanes(m.Live[2], m.Live[3]);
  uint32_t k = 0;
  for (; k + 8 <= end; k += 8) {
    const __m256 y0 = Mix<kCross, kMasked>(gd, gc, md, mc, _mm256_loadu_ps(src + 2 * k));
    const __m256 y1 = Mix<kCross, kMasked>(gd, gc, md, mc, _mm256_loadu_ps(src + 2 * k + 8));
    _mm256_storeu_ps(dst + 2 * k, y0);
    _mm256_storeu_ps(dst + 2 * k + 8, y1);
    if constexpr (kPeak) acc = Peak(Peak(acc, y0), y1);
  }
  if (k < end) {
    const __m256 y = Mix<kCross, kMasked>(gd, gc, md, mc, _mm256_loadu_ps(src + 2 * k));
    _mm256_storeu_ps(dst + 2 * k, y);
    if constexpr (kPeak) acc = Peak(acc, y);
    k += 4;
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
  const uint32_t end = std::min(frames, kVectorFrameLimit) & ~3u;
  const uint32_t rampEnd = std::min(frames, kVectorRampLimit) & ~3u;
  const bool allLive = (m.Live[0] & m.Live[1] & m.Live[2] & m.Live[3]) != 0;
  const bool directLive = (m.Live[0] & m.Live[1]) != 0;
  __m256 acc = _mm256_setzero_ps();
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
        for (; k < end; k += 4) acc = Peak(acc, _mm256_loadu_ps(src + 2 * k));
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

int32_t GainMatrixAvx2(const TStereoFrame* s, TStereoFrame* d, uint32_t n, const float* ramp) noexcept {
  const int32_t r = Matrix<false>(s, d, n, ramp, nullptr, nullptr);
  _mm256_zeroupper();
  return r;
}

int32_t GainMatrixPeakAvx2(const TStereoFrame* s, TStereoFrame* d, uint32_t n, const float* ramp, float* left,
                           float* right) noexcept {
  const int32_t r = Matrix<true>(s, d, n, ramp, left, right);
  _mm256_zeroupper();
  return r;
}

void StereoPeakAvx2(const TStereoFrame* frames, uint32_t count, float* left, float* right) noexcept {
  float pl = 0.0f, pr = 0.0f;
  uint32_t k = 0;
  if (count <= kVectorFrameLimit) {
    const float* p = &frames->L;
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
    const uint32_t octets = count & ~7u;
    for (; k < octets; k += 8) {
      a0 = Peak(a0, _mm256_loadu_ps(p + 2 * k));
      a1 = Peak(a1, _mm256_loadu_ps(p + 2 * k + 8));
    }
    Reduce(_mm256_max_ps(a0, a1), pl, pr);
  }
  ScalarPeak(frames, k, count, pl, pr);
  *left = pl;
  *right = pr;
  _mm256_zeroupper();
}

}  // namespace vb::kernels
