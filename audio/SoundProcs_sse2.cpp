// SSE2 variants of the gain-matrix and peak kernels: two frames per vector.
// Same operations in the same order as the scalar formulas (SoundKernels.h).
#include <emmintrin.h>

#include "audio/SoundKernels.h"

namespace vb::kernels {
namespace {

inline __m128 Swap(__m128 x) noexcept { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)); }

inline __m128 Lanes(uint32_t a, uint32_t b) noexcept {
  return _mm_castsi128_ps(_mm_setr_epi32(static_cast<int32_t>(a), static_cast<int32_t>(b),
                                         static_cast<int32_t>(a), static_cast<int32_t>(b)));
}

const __m128 kAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));

inline __m128 Peak(__m128 acc, __m128 y) noexcept { return _mm_max_ps(_mm_and_ps(y, kAbsMask), acc); }

inline void Reduce(__m128 acc, float& left, float& right) noexcept {
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, acc);
  left = PeakOf(PeakOf(left, lanes[0]), lanes[2]);
  right = PeakOf(PeakOf(right, lanes[1]), lanes[3]);
}

template <bool kPeak>
int32_t Matrix(const TStereoFrame* source, TStereoFrame* destination, uint32_t frames, const float* ramp,
               float* left, float* right) noexcept {
  const TMatrixSetup m = SetupMatrix(source, destination, ramp);
  float pl = 0.0f, pr = 0.0f;
  if (frames > kVectorFrameLimit) {
    ScalarMatrix(m, source, destination, 0, frames);
    if constexpr (kPeak) ScalarPeak(destination, 0, frames, pl, pr);
  } else {
    const float* src = &source->L;
    float* dst = &destination->L;
    const uint32_t pairs = frames & ~1u;
    __m128 acc = _mm_setzero_ps();
    uint32_t k = 0;
    // Lane masks of the terms: direct gains 0 and 1, cross gains 2 and 3.
    const __m128 md = Lanes(m.Live[0], m.Live[1]), mc = Lanes(m.Live[2], m.Live[3]);
    switch (m.Path) {
      case TMatrixPath::Ramp: {
        const __m128 sd = _mm_setr_ps(m.S[0], m.S[1], m.S[0], m.S[1]);
        const __m128 dd = _mm_setr_ps(m.D[0], m.D[1], m.D[0], m.D[1]);
        const __m128 sc = _mm_setr_ps(m.S[2], m.S[3], m.S[2], m.S[3]);
        const __m128 dc = _mm_setr_ps(m.D[2], m.D[3], m.D[2], m.D[3]);
        __m128i kk = _mm_setr_epi32(0, 0, 1, 1);
        const __m128i two = _mm_set1_epi32(2);
        for (; k < pairs; k += 2) {
          const __m128 kf = _mm_cvtepi32_ps(kk);
          const __m128 gd = _mm_add_ps(sd, _mm_mul_ps(kf, dd));
          const __m128 gc = _mm_add_ps(sc, _mm_mul_ps(kf, dc));
          const __m128 x = _mm_loadu_ps(src + 2 * k);
          const __m128 y =
              _mm_add_ps(_mm_and_ps(_mm_mul_ps(gd, x), md), _mm_and_ps(_mm_mul_ps(gc, Swap(x)), mc));
          _mm_storeu_ps(dst + 2 * k, y);
          if constexpr (kPeak) acc = Peak(acc, y);
          kk = _mm_add_epi32(kk, two);
        }
        break;
      }
      case TMatrixPath::RampDirect: {
        const __m128 sd = _mm_setr_ps(m.S[0], m.S[1], m.S[0], m.S[1]);
        const __m128 dd = _mm_setr_ps(m.D[0], m.D[1], m.D[0], m.D[1]);
        __m128i kk = _mm_setr_epi32(0, 0, 1, 1);
        const __m128i two = _mm_set1_epi32(2);
        for (; k < pairs; k += 2) {
          const __m128 gd = _mm_add_ps(sd, _mm_mul_ps(_mm_cvtepi32_ps(kk), dd));
          const __m128 y = _mm_and_ps(_mm_mul_ps(gd, _mm_loadu_ps(src + 2 * k)), md);
          _mm_storeu_ps(dst + 2 * k, y);
          if constexpr (kPeak) acc = Peak(acc, y);
          kk = _mm_add_epi32(kk, two);
        }
        break;
      }
      case TMatrixPath::Cross: {
        const __m128 gd = _mm_setr_ps(m.S[0], m.S[1], m.S[0], m.S[1]);
        const __m128 gc = _mm_setr_ps(m.S[2], m.S[3], m.S[2], m.S[3]);
        for (; k < pairs; k += 2) {
          const __m128 x = _mm_loadu_ps(src + 2 * k);
          const __m128 y =
              _mm_add_ps(_mm_and_ps(_mm_mul_ps(gd, x), md), _mm_and_ps(_mm_mul_ps(gc, Swap(x)), mc));
          _mm_storeu_ps(dst + 2 * k, y);
          if constexpr (kPeak) acc = Peak(acc, y);
        }
        break;
      }
      case TMatrixPath::Unity:
        if constexpr (kPeak)
          for (; k < pairs; k += 2) acc = Peak(acc, _mm_loadu_ps(src + 2 * k));
        else
          k = pairs;
        break;
      case TMatrixPath::Plain: {
        const __m128 gd = _mm_setr_ps(m.S[0], m.S[1], m.S[0], m.S[1]);
        const uint32_t quads = frames & ~3u;
        for (; k < quads; k += 4) {
          const __m128 y0 = _mm_and_ps(_mm_mul_ps(gd, _mm_loadu_ps(src + 2 * k)), md);
          const __m128 y1 = _mm_and_ps(_mm_mul_ps(gd, _mm_loadu_ps(src + 2 * k + 4)), md);
          _mm_storeu_ps(dst + 2 * k, y0);
          _mm_storeu_ps(dst + 2 * k + 4, y1);
          if constexpr (kPeak) acc = Peak(Peak(acc, y0), y1);
        }
        break;
      }
    }
    if constexpr (kPeak) Reduce(acc, pl, pr);
    ScalarMatrix(m, source, destination, k, frames);
    if constexpr (kPeak) ScalarPeak(destination, k, frames, pl, pr);
  }
  if constexpr (kPeak) {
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
