// AVX2 variants of the 32-bit fill and "over" kernels: eight pixels per vector,
// the same integer operations as the SSE2 code, so the same bytes. This file
// alone is compiled for AVX2; PixelOps.cpp calls it only when the processor and
// the system support it.
#include <immintrin.h>

#include <cstring>

#include "graphics/PixelOpsAvx2.h"

namespace vb::pixops::avx2 {

void Set32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  const __m256i v = _mm256_set1_epi32(int(value));
  const size_t rowBytes = size_t(w) * 4;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    uint8_t* const e = d + rowBytes;
    if (w < 8) {
      for (; d < e; d += 4) std::memcpy(d, &value, 4);
      continue;
    }
    // Unaligned first and last vectors, aligned ones between (they may overlap
    // the ends: the same value is stored twice).
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
    uint8_t* a = d + (32 - (reinterpret_cast<uintptr_t>(d) & 31));
    for (; a + 128 <= e; a += 128) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(a), v);
      _mm256_store_si256(reinterpret_cast<__m256i*>(a + 32), v);
      _mm256_store_si256(reinterpret_cast<__m256i*>(a + 64), v);
      _mm256_store_si256(reinterpret_cast<__m256i*>(a + 96), v);
    }
    for (; a + 32 <= e; a += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(a), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(e - 32), v);
  }
  _mm256_zeroupper();
}

namespace {

template <bool Scaled>
void OverRows(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w8,
              int32_t h, int32_t alpha) {
  const __m256i ka = _mm256_set1_epi16(short(alpha)), zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi16(1), alphaByte = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i highByte = _mm256_set1_epi32(0xFF00);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * srcStride;
    uint8_t* d = dst + y * dstStride;
    for (int32_t x = 0; x < w8; x += 8) {
      __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
      // Fully transparent sources leave the destination as it is.
      if (_mm256_testz_si256(sp, sp)) continue;
      const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * x));
      // (255 - source alpha) << 8 in the low half of each pixel's 32-bit lane.
      __m256i ia;
      if (Scaled) {
        ia = _mm256_andnot_si256(_mm256_mullo_epi16(_mm256_srli_epi32(sp, 24), ka), highByte);
        const __m256i slo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sp, zero), ka), 8);
        const __m256i shi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sp, zero), ka), 8);
        sp = _mm256_packus_epi16(slo, shi);
      } else {
        ia = _mm256_srli_epi32(_mm256_andnot_si256(sp, alphaByte), 16);
      }
      // In both halves of the lane, then each lane twice: four 16-bit copies
      // per pixel, matching the unpacked pixels' order.
      ia = _mm256_or_si256(ia, _mm256_slli_epi32(ia, 16));
      const __m256i dlo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_unpacklo_epi8(dp, zero), one),
                                             _mm256_unpacklo_epi32(ia, ia));
      const __m256i dhi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_unpackhi_epi8(dp, zero), one),
                                             _mm256_unpackhi_epi32(ia, ia));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * x),
                          _mm256_adds_epu8(sp, _mm256_packus_epi16(dlo, dhi)));
    }
  }
}

}  // namespace

int32_t Over32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
               int32_t h, int32_t alpha) {
  const int32_t w8 = w & ~7;
  if (w8 == 0) return 0;
  if (alpha < 256)
    OverRows<true>(src, srcStride, dst, dstStride, w8, h, alpha);
  else
    OverRows<false>(src, srcStride, dst, dstStride, w8, h, alpha);
  _mm256_zeroupper();
  return w8;
}

}  // namespace vb::pixops::avx2
