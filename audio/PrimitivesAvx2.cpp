// The AVX2 set: the shared vector kernels at 32 bytes (compiled for AVX2, and
// reached only through the table when the processor and system support it).
// The channel-converting copies use the byte shuffle AVX2 processors have;
// the resampler keeps its SSE2 kernels.

#include <immintrin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/PrimitivesImpl.h"
#include "audio/PrimitivesRef.h"

namespace vb::prim {
namespace avx2 {
namespace {

using VI = __m256i;
using VF = __m256;
// Unaligned access throughout: callers may pass a pointer of any alignment, as pixel rows and
// audio buffers need not start on a 32-byte boundary.
inline VI LoadU(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void StoreU(void* p, VI v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline VF LoadUF(const float* p) { return _mm256_loadu_ps(p); }
inline void StoreUF(float* p, VF v) { _mm256_storeu_ps(p, v); }
inline VF Set1F(float v) { return _mm256_set1_ps(v); }
inline VF AddF(VF a, VF b) { return _mm256_add_ps(a, b); }
inline VF MulF(VF a, VF b) { return _mm256_mul_ps(a, b); }
inline VI Zero() { return _mm256_setzero_si256(); }
inline VI Set1_16(int16_t v) { return _mm256_set1_epi16(v); }
inline VI AddsU8(VI a, VI b) { return _mm256_adds_epu8(a, b); }
inline VI SubsU8(VI a, VI b) { return _mm256_subs_epu8(a, b); }
inline VI Add16(VI a, VI b) { return _mm256_add_epi16(a, b); }
inline VI Sub16(VI a, VI b) { return _mm256_sub_epi16(a, b); }
inline VI AddsU16(VI a, VI b) { return _mm256_adds_epu16(a, b); }
inline VI SubsU16(VI a, VI b) { return _mm256_subs_epu16(a, b); }
inline VI Mullo16(VI a, VI b) { return _mm256_mullo_epi16(a, b); }
// The count goes through a register, so n may be a run-time value. Zeros are shifted in, and a
// count above 15 clears every lane.
inline VI Srl16(VI a, int n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
inline VI And(VI a, VI b) { return _mm256_and_si256(a, b); }
inline VI Or(VI a, VI b) { return _mm256_or_si256(a, b); }
// The first operand is the one inverted: the result keeps the bits of b where mask is clear.
inline VI AndNot(VI mask, VI b) { return _mm256_andnot_si256(mask, b); }
// Unpack and pack work inside each 128-bit half; used in pairs they leave
// every byte where it was.
inline VI UnpackLo8(VI a, VI b) { return _mm256_unpacklo_epi8(a, b); }
inline VI UnpackHi8(VI a, VI b) { return _mm256_unpackhi_epi8(a, b); }
// The inputs are read as signed 16-bit values, so a lane of 0x8000 or more packs to 0, not 255.
inline VI PackUS16(VI a, VI b) { return _mm256_packus_epi16(a, b); }
inline VF SubF(VF a, VF b) { return _mm256_sub_ps(a, b); }
inline VF SqrtF(VF a) { return _mm256_sqrt_ps(a); }
inline VF AndF(VF a, VF b) { return _mm256_and_ps(a, b); }
inline VF OrF(VF a, VF b) { return _mm256_or_ps(a, b); }
inline VF AndNotF(VF mask, VF b) { return _mm256_andnot_ps(mask, b); }
// The ordered comparisons answer false in a lane where either operand is NaN; CmpUnordF is the one
// that picks out those lanes.
inline VF CmpLtF(VF a, VF b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
inline VF CmpLeF(VF a, VF b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
inline VF CmpEqF(VF a, VF b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
inline VF CmpUnordF(VF a, VF b) { return _mm256_cmp_ps(a, b, _CMP_UNORD_Q); }
// Truncates towards zero; NaN and values outside the int32 range become 0x80000000.
inline VI CvttF2I(VF a) { return _mm256_cvttps_epi32(a); }
inline VF CvtI2F(VI a) { return _mm256_cvtepi32_ps(a); }
// The casts reinterpret the same bits and convert nothing, unlike CvtI2F and CvttF2I.
inline VF CastI2F(VI a) { return _mm256_castsi256_ps(a); }
inline VI CastF2I(VF a) { return _mm256_castps_si256(a); }
inline VI Set1_32(int32_t v) { return _mm256_set1_epi32(v); }
inline VI CmpEq32(VI a, VI b) { return _mm256_cmpeq_epi32(a, b); }
inline VI Add32(VI a, VI b) { return _mm256_add_epi32(a, b); }
// Chooses bit by bit, a where mask is set and b elsewhere, so a lane is taken whole only if its
// mask is all ones or all zeros.
inline VI SelectI(VI mask, VI a, VI b) {
  return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b));
}
inline VI AndNotI(VI mask, VI b) { return _mm256_andnot_si256(mask, b); }
// Selector 0xFF picks word 3 of each group of four words, so with pixels widened to four 16-bit
// channels the fourth channel is copied over its whole pixel.
inline VI AlphaBroadcast16(VI p) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF); }

}  // namespace

#include "audio/PrimitivesSimd.inc"

namespace {

// Channel-converting copies, four pixels per step with byte shuffles; rows
// end in plain loops so nothing outside the ROI is read or written.
IppStatus Copy3To4(const Ipp8u* src, int ss, Ipp8u* dst, int ds, IppiSize roi) {
  // Bad arguments go to the reference function, so the status codes are decided in one place. Past
  // this line both pointers are non-null and the ROI has passed BadRoi.
  if (!src || !dst || BadRoi(roi)) return ref::ippiCopy_8u_C3AC4R(src, ss, dst, ds, roi);
  // An index of -1 makes the shuffle write zero, which leaves the fourth byte of each pixel free
  // for the old alpha to be ORed in.
  const __m128i shuf = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  for (int y = 0; y < roi.height; ++y) {
    // Widening y before the multiplication keeps the row offset from overflowing int on large
    // images.
    const uint8_t* s = src + intptr_t(y) * ss;
    uint8_t* d = dst + intptr_t(y) * ds;
    int x = 0;
    // Each load reads 16 source bytes though only 12 are used, so the bound is on bytes, not
    // pixels. With width 6 the row has 18 bytes: x = 0 passes (16 <= 18), x = 4 does not (28 >
    // 18), and pixels 4 and 5 go to the plain loop.
    for (; x * 3 + 16 <= roi.width * 3; x += 4) {
      const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 3)), shuf);
      // The destination alpha must survive, so it is read back and merged; the tail loop gets the
      // same effect by not writing byte 3.
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), _mm_or_si128(v, _mm_and_si128(old, alpha)));
    }
    for (; x < roi.width; ++x)
      for (int c = 0; c < 3; ++c) d[x * 4 + c] = s[x * 3 + c];
  }
  return ippStsNoErr;
}

IppStatus Copy4To3(const Ipp8u* src, int ss, Ipp8u* dst, int ds, IppiSize roi) {
  if (!src || !dst || BadRoi(roi)) return ref::ippiCopy_8u_AC4C3R(src, ss, dst, ds, roi);
  // Closes the gaps left by the fourth channel: 12 colour bytes move to the front and the last
  // four become zero, which are not stored.
  const __m128i shuf = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  for (int y = 0; y < roi.height; ++y) {
    const uint8_t* s = src + intptr_t(y) * ss;
    uint8_t* d = dst + intptr_t(y) * ds;
    int x = 0;
    // Four source pixels are exactly the 16 bytes loaded, so a pixel count is enough as the bound
    // here.
    for (; x + 4 <= roi.width; x += 4) {
      const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4)), shuf);
      // The 12 result bytes are stored as 8 plus 4, because a full 16-byte store would spill four
      // bytes past the ROI on the row's last step.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x * 3), v);
      const int32_t tail = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
      std::memcpy(d + x * 3 + 8, &tail, 4);
    }
    for (; x < roi.width; ++x)
      for (int c = 0; c < 3; ++c) d[x * 3 + c] = s[x * 4 + c];
  }
  return ippStsNoErr;
}

IppStatus Copy1To4(const Ipp8u* src, int ss, Ipp8u* dst, int ds, IppiSize roi) {
  if (!src || !dst || BadRoi(roi)) return ref::ippiCopy_8u_C1C4R(src, ss, dst, ds, roi);
  // Spreads four source bytes to the first byte of four pixels, with zeros in the other three.
  const __m128i shuf = _mm_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1);
  const __m128i keep = _mm_set1_epi32(int32_t(0xFFFFFF00u));
  for (int y = 0; y < roi.height; ++y) {
    const uint8_t* s = src + intptr_t(y) * ss;
    uint8_t* d = dst + intptr_t(y) * ds;  // at the receiving channel of the first pixel
    int x = 0;
    // 16 bytes from the channel reach into the next pixel: it must be in the ROI.
    for (; x + 5 <= roi.width; x += 4) {
      // Exactly four source bytes are read, so the load cannot run past the row even at its end.
      int32_t four;
      std::memcpy(&four, s + x, 4);
      const __m128i v = _mm_shuffle_epi8(_mm_cvtsi32_si128(four), shuf);
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
      // If dst points at channel 3, the 16 bytes run from offset 3 to 18 and take in three bytes
      // of the fifth pixel. Those, like the other channels, are written back with the value just
      // read.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), _mm_or_si128(v, _mm_and_si128(old, keep)));
    }
    for (; x < roi.width; ++x) d[x * 4] = s[x];
  }
  return ippStsNoErr;
}

// The box filter with 16 lanes of 16-bit sums (the same arithmetic as the
// SSE2 set: column sums, window sums, then floor((s + n/2) / n) in single
// precision, exact for masks of up to 257 pixels).
template <int C>
IppStatus FilterBox(Ipp8u* img, int step, IppiSize roi, IppiSize mask, IppiPoint anchor) {
  // The limit of 257 comes from the 16-bit sums: 257 * 255 = 65535 is the largest that fits.
  // Larger masks and invalid arguments take the reference path; the area is computed in 64 bits so
  // that huge masks cannot wrap past the test.
  if (!img || BadRoi(roi) || mask.width < 1 || mask.height < 1 || anchor.x < 0 || anchor.x >= mask.width ||
      anchor.y < 0 || anchor.y >= mask.height || int64_t{mask.width} * mask.height > 257) {
    return C == 3 ? ref::ippiFilterBox_8u_C3IR(img, step, roi, mask, anchor)
                  : ref::ippiFilterBox_8u_C4IR(img, step, roi, mask, anchor);
  }
  const int n = mask.width * mask.height;
  const int rowLen = roi.width * C;
  // The windows of one row cover mask.width - 1 more pixels than the row itself. For width 10,
  // mask width 3 and C = 4, rowLen is 40 and spanLen is 48.
  const int spanLen = (roi.width + mask.width - 1) * C;
  // Results are collected here and not in the image, since the windows of later rows still need
  // the unfiltered pixels of earlier ones.
  const TScratch<Ipp8u> outBuffer = AllocScratch<Ipp8u>(size_t(rowLen) * roi.height);
  const TScratch<uint16_t> colBuffer = AllocScratch<uint16_t>(size_t(spanLen) + 32);
  // Returns before a pixel has been changed, so a failed allocation leaves the image as it was.
  if (!outBuffer || !colBuffer) return ippStsMemAllocErr;
  Ipp8u* const out = outBuffer.get();
  uint16_t* const cols = colBuffer.get();
  std::memset(cols, 0, sizeof(uint16_t) * (spanLen + 32));
  const int half = n / 2;  // rounds like the reference's (s + n / 2) / n
  const __m256 nF = _mm256_set1_ps(float(n)), halfN = _mm256_set1_ps(float(half));
  for (int y = 0; y < roi.height; ++y) {
    // The window's top left corner for the first pixel of the row. It may lie outside the ROI:
    // with anchor (1, 1) row 0 starts one row above and one pixel left of img. The caller must
    // therefore own readable pixels around the ROI, as far as the mask reaches.
    const Ipp8u* top = img + intptr_t(y - anchor.y) * step - anchor.x * C;
    int i = 0;
    for (; i + 16 <= spanLen; i += 16) {
      __m256i sum = _mm256_setzero_si256();
      // First the vertical half: each of the 16 byte columns is summed over the mask height, once
      // per row, and the sums are then shared by all windows that overlap the column.
      for (int j = 0; j < mask.height; ++j)
        sum = _mm256_add_epi16(sum, _mm256_cvtepu8_epi16(_mm_loadu_si128(
                                        reinterpret_cast<const __m128i*>(top + intptr_t(j) * step + i))));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cols + i), sum);
    }
    for (; i < spanLen; ++i) {
      uint32_t sum = 0;
      for (int j = 0; j < mask.height; ++j) sum += top[intptr_t(j) * step + i];
      cols[i] = uint16_t(sum);
    }
    Ipp8u* o = out + size_t(y) * rowLen;
    i = 0;
    for (; i + 16 <= rowLen; i += 16) {
      __m256i sum = _mm256_setzero_si256();
      // Steps of C keep each lane on its own channel. The last read ends at rowLen + (mask.width -
      // 1) * C, which is spanLen, so only computed column sums are used.
      for (int k = 0; k < mask.width; ++k)
        sum = _mm256_add_epi16(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + i + k * C)));
      // Divides eight sums with rounding. For n = 9 and a sum of 100 this is (100 + 4) / 9 =
      // 11.55, truncated to 11, the same as the integer division in the tail loop.
      auto quot = [&](__m128i s16) {
        const __m256 q =
            _mm256_div_ps(_mm256_add_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(s16)), halfN), nF);
        const __m256i r = _mm256_cvttps_epi32(q);
        // Packing the two 128-bit halves keeps the lanes in order, where a 256-bit pack would
        // interleave them. A quotient is at most 255, so neither this pack nor the one to bytes
        // saturates.
        return _mm_packs_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
      };
      const __m128i lo = quot(_mm256_castsi256_si128(sum)), hi = quot(_mm256_extracti128_si256(sum, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < rowLen; ++i) {
      uint32_t sum = 0;
      for (int k = 0; k < mask.width; ++k) sum += cols[i + k * C];
      o[i] = Ipp8u((sum + n / 2) / n);
    }
  }
  // Copies back only after every row is filtered, and only rowLen bytes per row, so padding and
  // border pixels stay untouched.
  for (int y = 0; y < roi.height; ++y)
    std::memcpy(img + intptr_t(y) * step, out + size_t(y) * rowLen, rowLen);
  return ippStsNoErr;
}

// Fixes the channel count, because a table entry has no parameter for it.
IppStatus FilterBoxC3(Ipp8u* p, int step, IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return FilterBox<3>(p, step, roi, mask, anchor);
}
IppStatus FilterBoxC4(Ipp8u* p, int step, IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return FilterBox<4>(p, step, roi, mask, anchor);
}

}  // namespace

}  // namespace avx2

// Builds the table once, on the first call, and returns the same pointer from then on;
// initialisation of the local static is thread-safe. It starts as a copy of the SSE2 table, so
// entries not replaced below, such as ippsMove_8u and the resizers, keep that set's function.
// Sse2Primitives() is dereferenced directly and must not be null here.
const TPrimitiveTable* Avx2Primitives() noexcept {
  static const TPrimitiveTable t = [] {
    TPrimitiveTable s = *Sse2Primitives();
    // The avx2:: qualifier matters: the table's own pointers in namespace vb carry the same names
    // as these functions.
    s.ippsCopy_32f = avx2::ippsCopy_32f;
    s.ippsCopy_32s = avx2::ippsCopy_32s;
    s.ippsZero_8u = avx2::ippsZero_8u;
    s.ippsSet_32s = avx2::ippsSet_32s;
    s.ippsSet_64s = avx2::ippsSet_64s;
    s.ippsAddC_32f = avx2::ippsAddC_32f;
    s.ippsAddC_32f_I = avx2::ippsAddC_32f_I;
    s.ippsMulC_32f = avx2::ippsMulC_32f;
    s.ippsMulC_32f_I = avx2::ippsMulC_32f_I;
    s.ippiSet_8u_C3R = avx2::ippiSet_8u_C3R;
    s.ippiCopy_8u_C3R = avx2::ippiCopy_8u_C3R;
    s.ippiCopy_8u_C4R = avx2::ippiCopy_8u_C4R;
    s.ippiCopy_8u_C3AC4R = avx2::Copy3To4;
    s.ippiCopy_8u_AC4C3R = avx2::Copy4To3;
    s.ippiCopy_8u_C1C4R = avx2::Copy1To4;
    s.ippiFilterBox_8u_C3IR = avx2::FilterBoxC3;
    s.ippiFilterBox_8u_C4IR = avx2::FilterBoxC4;
    s.ippiCopyManaged_8u_C1R = avx2::ippiCopyManaged_8u_C1R;
    s.ippiAddC_8u_C3IRSfs = avx2::ippiAddC_8u_C3IRSfs;
    s.ippiAddC_8u_C4IRSfs = avx2::ippiAddC_8u_C4IRSfs;
    s.ippiSubC_8u_C3IRSfs = avx2::ippiSubC_8u_C3IRSfs;
    s.ippiSubC_8u_C4IRSfs = avx2::ippiSubC_8u_C4IRSfs;
    s.ippiMulC_8u_C3IRSfs = avx2::ippiMulC_8u_C3IRSfs;
    s.ippiAlphaPremul_8u_AC4IR = avx2::ippiAlphaPremul_8u_AC4IR;
    s.ippiAlphaCompC_8u_C3R = avx2::ippiAlphaCompC_8u_C3R;
    s.ippiAlphaCompC_8u_C4R = avx2::ippiAlphaCompC_8u_C4R;
    s.ippsSub_32f_I = avx2::ippsSub_32f_I;
    s.ippsSubCRev_32f = avx2::ippsSubCRev_32f;
    s.ippsSubCRev_32f_I = avx2::ippsSubCRev_32f_I;
    s.ippsMul_32f = avx2::ippsMul_32f;
    s.ippsMul_32f_I = avx2::ippsMul_32f_I;
    s.ippsSqr_32f = avx2::ippsSqr_32f;
    s.ippsSqr_32f_I = avx2::ippsSqr_32f_I;
    s.ippsSqrt_32f_A11 = avx2::ippsSqrt_32f_A11;
    s.ippsSqrt_32f_A21 = avx2::ippsSqrt_32f_A21;
    s.ippsThreshold_LT_32f_I = avx2::ippsThreshold_LT_32f_I;
    s.ippsThreshold_GT_32f = avx2::ippsThreshold_GT_32f;
    s.ippsThreshold_GT_32f_I = avx2::ippsThreshold_GT_32f_I;
    s.ippsOrC_32u_I = avx2::ippsOrC_32u_I;
    s.ippsConvert_32f32s_Sfs = avx2::ippsConvert_32f32s_Sfs;
    return s;
  }();
  return &t;
}

}  // namespace vb::prim
