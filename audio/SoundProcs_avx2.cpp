// AVX2 variants of the gain-matrix and peak kernels: four frames per vector.
// Same operations in the same order as the scalar formulas (SoundKernels.h).
// This file alone is compiled for AVX2; it is called only when the processor
// and the operating system support it.
#include <immintrin.h>

#include "audio/SoundKernels.h"

namespace vb::kernels {
namespace {

inline __m256 Swap(__m256 x) noexcept { return _mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1)); }

inline __m256 Peak(__m256 acc, __m256 y) noexcept {
  const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  return _mm256_max_ps(_mm256_and_ps(y, absMask), acc);
}

inline void Reduce(__m256 acc, float& left, float& right) noexcept {
  alignas(32) float lanes[8];
  _mm256_store_ps(lanes, acc);
  for (int i = 0; i < 8; i += 2) {
    left = PeakOf(left, lanes[i]);
    right = PeakOf(right, lanes[i + 1]);
  }
}

inline __m256 Pattern(float a, float b) noexcept { return _mm256_setr_ps(a, b, a, b, a, b, a, b); }
inline __m256 Lanes(uint32_t a, uint32_t b) noexcept {
  const auto x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
  return _mm256_castsi256_ps(_mm256_setr_epi32(x, y, x, y, x, y, x, y));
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
    const uint32_t quads = frames & ~3u;
    __m256 acc = _mm256_setzero_ps();
    uint32_t k = 0;
    // Lane masks of the terms: direct gains 0 and 1, cross gains 2 and 3.
    const __m256 md = Lanes(m.Live[0], m.Live[1]), mc = Lanes(m.Live[2], m.Live[3]);
    switch (m.Path) {
      case TMatrixPath::Ramp: {
        const __m256 sd = Pattern(m.S[0], m.S[1]), dd = Pattern(m.D[0], m.D[1]);
        const __m256 sc = Pattern(m.S[2], m.S[3]), dc = Pattern(m.D[2], m.D[3]);
        __m256i kk = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        const __m256i four = _mm256_set1_epi32(4);
        for (; k < quads; k += 4) {
          const __m256 kf = _mm256_cvtepi32_ps(kk);
          const __m256 gd = _mm256_add_ps(sd, _mm256_mul_ps(kf, dd));
          const __m256 gc = _mm256_add_ps(sc, _mm256_mul_ps(kf, dc));
          const __m256 x = _mm256_loadu_ps(src + 2 * k);
          const __m256 y = _mm256_add_ps(_mm256_and_ps(_mm256_mul_ps(gd, x), md),
                                         _mm256_and_ps(_mm256_mul_ps(gc, Swap(x)), mc));
          _mm256_storeu_ps(dst + 2 * k, y);
          if constexpr (kPeak) acc = Peak(acc, y);
          kk = _mm256_add_epi32(kk, four);
        }
        break;
      }
      case TMatrixPath::RampDirect: {
        const __m256 sd = Pattern(m.S[0], m.S[1]), dd = Pattern(m.D[0], m.D[1]);
        __m256i kk = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        const __m256i four = _mm256_set1_epi32(4);
        for (; k < quads; k += 4) {
          const __m256 gd = _mm256_add_ps(sd, _mm256_mul_ps(_mm256_cvtepi32_ps(kk), dd));
          const __m256 y = _mm256_and_ps(_mm256_mul_ps(gd, _mm256_loadu_ps(src + 2 * k)), md);
          _mm256_storeu_ps(dst + 2 * k, y);
          if constexpr (kPeak) acc = Peak(acc, y);
          kk = _mm256_add_epi32(kk, four);
        }
        break;
      }
      case TMatrixPath::Cross: {
        const __m256 gd = Pattern(m.S[0], m.S[1]), gc = Pattern(m.S[2], m.S[3]);
        for (; k < quads; k += 4) {
          const __m256 x = _mm256_loadu_ps(src + 2 * k);
          const __m256 y = _mm256_add_ps(_mm256_and_ps(_mm256_mul_ps(gd, x), md),
                                         _mm256_and_ps(_mm256_mul_ps(gc, Swap(x)), mc));
          _mm256_storeu_ps(dst + 2 * k, y);
          if constexpr (kPeak) acc = Peak(acc, y);
        }
        break;
      }
      case TMatrixPath::Unity:
        if constexpr (kPeak)
          for (; k < quads; k += 4) acc = Peak(acc, _mm256_loadu_ps(src + 2 * k));
        else
          k = quads;
        break;
      case TMatrixPath::Plain: {
        const __m256 gd = Pattern(m.S[0], m.S[1]);
        const uint32_t octets = frames & ~7u;
        for (; k < octets; k += 8) {
          const __m256 y0 = _mm256_and_ps(_mm256_mul_ps(gd, _mm256_loadu_ps(src + 2 * k)), md);
          const __m256 y1 = _mm256_and_ps(_mm256_mul_ps(gd, _mm256_loadu_ps(src + 2 * k + 8)), md);
          _mm256_storeu_ps(dst + 2 * k, y0);
          _mm256_storeu_ps(dst + 2 * k + 8, y1);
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
