// AVX2 variants of the vector renderer's row kernels: eight pixels a vector with the same
// byte arithmetic as the SSE2 code, so the same bytes. This file alone of the renderer is
// compiled for AVX2; VecRenderer.cpp calls it only when the processor and the system have it.
#include <immintrin.h>

#include <cmath>

#include "graphics/vector/VecRendererAvx2.h"

namespace vb::vec::avx2 {

namespace {
// x × c / 255 per 16-bit lane, rounded exactly as Mul255 (the products stay within 16 bits).
inline __m256i Mul255x16(__m256i x, __m256i c) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, c), _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
// Eight pixels, each scaled by its own factor (0..255 in 32-bit lanes). The unpacking and
// packing work within each 128-bit half, so the factors meet their own pixels, as in the
// four-pixel SSE2 code applied to each half.
inline __m256i ScalePx8(__m256i px, __m256i k) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k16 = _mm256_packs_epi32(k, k);
  const __m256i kk = _mm256_unpacklo_epi16(k16, k16);
  const __m256i klo = _mm256_unpacklo_epi32(kk, kk);
  const __m256i khi = _mm256_unpackhi_epi32(kk, kk);
  const __m256i lo = Mul255x16(_mm256_unpacklo_epi8(px, zero), klo);
  const __m256i hi = Mul255x16(_mm256_unpackhi_epi8(px, zero), khi);
  return _mm256_packus_epi16(lo, hi);
}
inline bool AllSet(__m256i m) { return _mm256_movemask_epi8(m) == -1; }

// d = s × c + d × (255 - alpha of s × c) per pixel, c = coverage × 255 + 1/2 truncated. A
// fully covered pixel keeps its colour (s × 255 is s) and an opaque one then replaces d (d × 0
// is 0): those are shortcuts with the same result.
inline __m256i OverCovered8(__m256i d, __m256i s, __m256i c8) {
  const __m256i all = _mm256_set1_epi32(255);
  const __m256i src = AllSet(_mm256_cmpeq_epi32(c8, all)) ? s : ScalePx8(s, c8);
  const __m256i alpha = _mm256_srli_epi32(src, 24);
  if (AllSet(_mm256_cmpeq_epi32(alpha, all))) return src;
  return _mm256_add_epi32(src, ScalePx8(d, _mm256_sub_epi32(all, alpha)));
}
}  // namespace

// A row that is no whole number of groups ends with one more group on its last eight pixels,
// overlapping the one before. The colours depend on nothing but the position, so that group is
// worked out again after the others; the blend reads the pixels, so its result is worked out
// from them before any other group is stored, and stored after all: the overlapped pixels get
// the same values twice.
int OverRow(uint32_t* row, int n, const float* cov, const uint32_t* src, uint32_t solid) {
  if (n < 8) return 0;
  const __m256 zero = _mm256_setzero_ps(), k255 = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
  const __m256i all = _mm256_set1_epi32(255), one = _mm256_set1_epi32(static_cast<int>(solid));
  const bool opaque = (solid >> 24) == 255;
  const __m256i rest = _mm256_set1_epi16(static_cast<short>(255 - (solid >> 24))), z = _mm256_setzero_si256();
  // The eight pixels from `at` on: false where none is covered (they stay as they are).
  auto group = [&](int at, __m256i& out) __attribute__((always_inline)) {
    const __m256 c = _mm256_loadu_ps(cov + at);
    if (_mm256_movemask_ps(_mm256_cmp_ps(c, zero, _CMP_GT_OQ)) == 0) return false;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at));
    const __m256i c8 = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, k255), half));
    if (src) {
      out = OverCovered8(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at)), c8);
    } else if (!AllSet(_mm256_cmpeq_epi32(c8, all))) {
      out = OverCovered8(d, one, c8);
    } else if (opaque) {
      out = one;
    } else {  // fully covered by a translucent colour: over with its one factor
      out = _mm256_add_epi32(one, _mm256_packus_epi16(Mul255x16(_mm256_unpacklo_epi8(d, z), rest),
                                                      Mul255x16(_mm256_unpackhi_epi8(d, z), rest)));
    }
    return true;
  };
  const int last = n - 8;
  __m256i tail = z;
  const bool tailStored = n % 8 != 0 && group(last, tail);
  __m256i v;
  for (int i = 0; i + 8 <= n; i += 8)
    if (group(i, v)) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), v);
  if (tailStored) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + last), tail);
  return n;
}

// The entry is trunc(min(1, sqrt(px² + py²)) × 255 + 1/2) with every step in doubles. The
// square root is taken in floats instead, from the double sum rounded to a float: relative to
// the exact root that is off by at most 1.5 × 2^-24 (half the sum's rounding, the root's own),
// so t × 255 + 1/2 worked out in floats lies within 6e-5 of the exact value, as does the
// double one (within 1e-12). Where the float value is more than 1/1024 from a whole number
// both truncate alike; the few others (and positions that are no number) take the double
// operations of the SSE2 code, lane by lane.
int RadialColours(uint32_t* out, const uint32_t* lut, int first, int n, double x0, double dx, double y0,
                  double dy) {
  if (n < 8) return 0;
  const __m256d vx = _mm256_set1_pd(x0), vdx = _mm256_set1_pd(dx), vy = _mm256_set1_pd(y0),
                vdy = _mm256_set1_pd(dy), lanes0 = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0),
                lanes1 = _mm256_setr_pd(4.0, 5.0, 6.0, 7.0);
  const __m256 one = _mm256_set1_ps(1.0f), k = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f),
               margin = _mm256_set1_ps(1.0f / 1024), upper = _mm256_set1_ps(1.0f - 1.0f / 1024);
  alignas(32) int32_t index[8];
  auto group = [&](int at) __attribute__((always_inline)) {
    const __m256d base = _mm256_set1_pd(first + at);  // whole numbers: exact, as the SSE2 count
    const __m256d f0 = _mm256_add_pd(base, lanes0), f1 = _mm256_add_pd(base, lanes1);
    const __m256d px0 = _mm256_add_pd(vx, _mm256_mul_pd(f0, vdx)),
                  py0 = _mm256_add_pd(vy, _mm256_mul_pd(f0, vdy));
    const __m256d px1 = _mm256_add_pd(vx, _mm256_mul_pd(f1, vdx)),
                  py1 = _mm256_add_pd(vy, _mm256_mul_pd(f1, vdy));
    const __m256d d0 = _mm256_add_pd(_mm256_mul_pd(px0, px0), _mm256_mul_pd(py0, py0));
    const __m256d d1 = _mm256_add_pd(_mm256_mul_pd(px1, px1), _mm256_mul_pd(py1, py1));
    const __m256 r = _mm256_sqrt_ps(_mm256_set_m128(_mm256_cvtpd_ps(d1), _mm256_cvtpd_ps(d0)));
    // min(r, 1) answers 1 for a root that is no number; the check below sends that lane on.
    const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_min_ps(r, one), k), half);
    const __m256 frac = _mm256_sub_ps(v, _mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    const __m256 sure = _mm256_and_ps(
        _mm256_and_ps(_mm256_cmp_ps(frac, margin, _CMP_GT_OQ), _mm256_cmp_ps(frac, upper, _CMP_LT_OQ)),
        _mm256_cmp_ps(r, r, _CMP_ORD_Q));
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), _mm256_cvttps_epi32(v));
    const int unsure = ~_mm256_movemask_ps(sure) & 0xFF;
    for (int j = 0; j < 8; ++j) out[at + j] = lut[index[j]];
    if (unsure == 0) return;
    for (int j = 0; j < 8; ++j) {
      if (!(unsure >> j & 1)) continue;
      const double fi = static_cast<double>(first + at + j);
      const double px = x0 + fi * dx, py = y0 + fi * dy;
      const double t = std::fmin(1.0, std::sqrt(px * px + py * py));
      out[at + j] = lut[static_cast<int>(t * 255 + 0.5)];
    }
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) group(i);
  if (i < n) group(n - 8);
  return n;
}

}  // namespace vb::vec::avx2
