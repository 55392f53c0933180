// The SSE2 set: the shared vector kernels at 16 bytes, plus the box filter and
// the resampler's vertical pass.

#include <emmintrin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/PrimitivesImpl.h"
#include "audio/PrimitivesRef.h"

namespace vb::prim {
namespace sse2 {
namespace {

using VI = __m128i;
using VF = __m128;
// The wrappers stand ahead of the PrimitivesSimd.inc include, so that code can use them at 16-byte
// width. Loads and stores are the unaligned forms, so pointers need no particular alignment.
inline VI LoadU(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void StoreU(void* p, VI v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline VF LoadUF(const float* p) { return _mm_loadu_ps(p); }
inline void StoreUF(float* p, VF v) { _mm_storeu_ps(p, v); }
inline VF Set1F(float v) { return _mm_set1_ps(v); }
inline VF AddF(VF a, VF b) { return _mm_add_ps(a, b); }
inline VF MulF(VF a, VF b) { return _mm_mul_ps(a, b); }
inline VI Zero() { return _mm_setzero_si128(); }
inline VI Set1_16(int16_t v) { return _mm_set1_epi16(v); }
inline VI AddsU8(VI a, VI b) { return _mm_adds_epu8(a, b); }
inline VI SubsU8(VI a, VI b) { return _mm_subs_epu8(a, b); }
inline VI Add16(VI a, VI b) { return _mm_add_epi16(a, b); }
inline VI Sub16(VI a, VI b) { return _mm_sub_epi16(a, b); }
inline VI AddsU16(VI a, VI b) { return _mm_adds_epu16(a, b); }
inline VI SubsU16(VI a, VI b) { return _mm_subs_epu16(a, b); }
inline VI Mullo16(VI a, VI b) { return _mm_mullo_epi16(a, b); }
// The count travels in a register, so n may be a runtime value; a count above 15 clears every
// lane.
inline VI Srl16(VI a, int n) { return _mm_srl_epi16(a, _mm_cvtsi32_si128(n)); }
inline VI And(VI a, VI b) { return _mm_and_si128(a, b); }
inline VI Or(VI a, VI b) { return _mm_or_si128(a, b); }
// The first operand is the one inverted: the result is ~mask & b, so swapping the arguments
// changes the meaning.
inline VI AndNot(VI mask, VI b) { return _mm_andnot_si128(mask, b); }
inline VI UnpackLo8(VI a, VI b) { return _mm_unpacklo_epi8(a, b); }
inline VI UnpackHi8(VI a, VI b) { return _mm_unpackhi_epi8(a, b); }
// The input lanes are read as signed: 300 packs to 255, but 0x8000 and above count as negative and
// pack to 0.
inline VI PackUS16(VI a, VI b) { return _mm_packus_epi16(a, b); }
inline VF SubF(VF a, VF b) { return _mm_sub_ps(a, b); }
inline VF SqrtF(VF a) { return _mm_sqrt_ps(a); }
inline VF AndF(VF a, VF b) { return _mm_and_ps(a, b); }
inline VF OrF(VF a, VF b) { return _mm_or_ps(a, b); }
inline VF AndNotF(VF mask, VF b) { return _mm_andnot_ps(mask, b); }
inline VF CmpLtF(VF a, VF b) { return _mm_cmplt_ps(a, b); }
inline VF CmpLeF(VF a, VF b) { return _mm_cmple_ps(a, b); }
inline VF CmpEqF(VF a, VF b) { return _mm_cmpeq_ps(a, b); }
// A lane becomes all ones when either operand is NaN, which the ordered comparisons above report
// as false.
inline VF CmpUnordF(VF a, VF b) { return _mm_cmpunord_ps(a, b); }
// Truncates toward zero; NaN and values outside the int32 range yield 0x80000000.
inline VI CvttF2I(VF a) { return _mm_cvttps_epi32(a); }
inline VF CvtI2F(VI a) { return _mm_cvtepi32_ps(a); }
inline VF CastI2F(VI a) { return _mm_castsi128_ps(a); }
inline VI CastF2I(VF a) { return _mm_castps_si128(a); }
inline VI Set1_32(int32_t v) { return _mm_set1_epi32(v); }
inline VI CmpEq32(VI a, VI b) { return _mm_cmpeq_epi32(a, b); }
inline VI Add32(VI a, VI b) { return _mm_add_epi32(a, b); }
// The choice is made bit by bit, so each mask lane must be all ones (take a) or all zeros (take
// b).
inline VI SelectI(VI mask, VI a, VI b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline VI AndNotI(VI mask, VI b) { return _mm_andnot_si128(mask, b); }
// Selector 0xFF picks word 3 four times in each half. With two four-channel pixels widened to 16
// bits, each pixel's fourth channel is copied over all its channels.
inline VI AlphaBroadcast16(VI p) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xFF), 0xFF); }

}  // namespace

#include "audio/PrimitivesSimd.inc"

namespace {

// The box filter's arithmetic in 16-bit lanes: column sums of up to 257 rows
// and window sums of up to 257 pixels stay below 65536.
template <int C>
IppStatus FilterBox(Ipp8u* img, int step, IppiSize roi, IppiSize mask, IppiPoint anchor) {
  // The area limit comes from the 16-bit sums: 257 * 255 = 65535 just fits, while 258 * 255 =
  // 65790 would wrap. The product is taken in 64 bits so that large masks cannot overflow the test
  // itself. Rejected arguments also go to the reference, which therefore decides the status they
  // return.
  if (!img || BadRoi(roi) || mask.width < 1 || mask.height < 1 || anchor.x < 0 || anchor.x >= mask.width ||
      anchor.y < 0 || anchor.y >= mask.height || int64_t{mask.width} * mask.height > 257) {
    return C == 3 ? ref::ippiFilterBox_8u_C3IR(img, step, roi, mask, anchor)
                  : ref::ippiFilterBox_8u_C4IR(img, step, roi, mask, anchor);
  }
  const int n = mask.width * mask.height;
  const int rowLen = roi.width * C;
  // The last pixel's window reaches mask.width - 1 pixels beyond the row. For 10 pixels, a mask 3
  // wide and C = 3, that is 12 pixels or 36 column sums.
  const int spanLen = (roi.width + mask.width - 1) * C;
  const int spanPad = spanLen + 16;
  // The filter works in place, and windows of later rows still read source pixels of earlier ones.
  // Results therefore wait here until every row is computed.
  const TScratch<Ipp8u> outBuffer = AllocScratch<Ipp8u>(size_t(rowLen) * roi.height);
  const TScratch<uint16_t> colBuffer = AllocScratch<uint16_t>(size_t(spanPad));
  // Returning here leaves the image untouched, since nothing is written to it before the final
  // copy.
  if (!outBuffer || !colBuffer) return ippStsMemAllocErr;
  Ipp8u* const out = outBuffer.get();
  uint16_t* const cols = colBuffer.get();
  std::memset(cols, 0, sizeof(uint16_t) * spanPad);
  const int half = n / 2;  // rounds like the reference's (s + n / 2) / n
  const __m128 nF = _mm_set1_ps(float(n)), halfN = _mm_set1_ps(float(half));
  const VI zero = Zero();
  for (int y = 0; y < roi.height; ++y) {
    // Points at the top left corner of the first pixel's window. The caller must provide readable
    // pixels around the roi: anchor.x to the left, anchor.y above, and the rest of the mask to the
    // right and below.
    const Ipp8u* top = img + intptr_t(y - anchor.y) * step - anchor.x * C;
    int i = 0;
    // First pass: each byte column of the window is summed over mask.height rows. Whole 16-byte
    // blocks stop at spanLen, so no byte outside the windows is read, and the scalar loop finishes
    // the remainder.
    for (; i + 16 <= spanLen; i += 16) {
      VI lo = zero, hi = zero;
      for (int j = 0; j < mask.height; ++j) {
        const VI v = LoadU(top + intptr_t(j) * step + i);
        lo = Add16(lo, UnpackLo8(v, zero));
        hi = Add16(hi, UnpackHi8(v, zero));
      }
      StoreU(cols + i, lo);
      StoreU(cols + i + 8, hi);
    }
    for (; i < spanLen; ++i) {
      uint32_t s = 0;
      for (int j = 0; j < mask.height; ++j) s += top[intptr_t(j) * step + i];
      cols[i] = uint16_t(s);
    }
    Ipp8u* o = out + size_t(y) * rowLen;
    i = 0;
    // Second pass: eight channel values at once. Samples of the same channel lie C entries apart,
    // so adding loads at offsets k * C sums each channel separately. The last load ends at or
    // before spanLen.
    for (; i + 8 <= rowLen; i += 8) {
      VI s = zero;
      for (int k = 0; k < mask.width; ++k) s = Add16(s, LoadU(cols + i + k * C));
      // floor((s + n/2) / n): exact in single precision for these magnitudes.
      auto quot = [&](VI s32) {
        // With n = 9 and a sum of 41, (41 + 4) / 9 = 5; with 40 it is 4.89, truncated to 4. The
        // scalar tail gets the same values from integer division.
        const __m128 q = _mm_div_ps(_mm_add_ps(_mm_cvtepi32_ps(s32), halfN), nF);
        return _mm_cvttps_epi32(q);
      };
      // Unpacking with zero widens the sums as unsigned, so those above 32767 stay positive. The
      // quotients are averages of bytes, at most 255, so neither pack saturates.
      const VI q = _mm_packs_epi32(quot(_mm_unpacklo_epi16(s, zero)), quot(_mm_unpackhi_epi16(s, zero)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(q, zero));
    }
    for (; i < rowLen; ++i) {
      uint32_t s = 0;
      for (int k = 0; k < mask.width; ++k) s += cols[i + k * C];
      o[i] = Ipp8u((s + n / 2) / n);
    }
  }
  // Only rowLen bytes per row are copied back, so bytes between the roi's right edge and the next
  // row keep their values.
  for (int y = 0; y < roi.height; ++y)
    std::memcpy(img + intptr_t(y) * step, out + size_t(y) * rowLen, rowLen);
  return ippStsNoErr;
}

IppStatus ippiFilterBox_8u_C3IR(Ipp8u* p, int step, IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return FilterBox<3>(p, step, roi, mask, anchor);
}
IppStatus ippiFilterBox_8u_C4IR(Ipp8u* p, int step, IppiSize roi, IppiSize mask, IppiPoint anchor) {
  return FilterBox<4>(p, step, roi, mask, anchor);
}

// Two taps at a time: bytes widened to 16 bits, interleaved row by row, and
// multiplied-added with the weight pair into 32-bit sums.
VI WeightPair(int32_t a, int32_t b) {
  // Puts a in the low half and b in the high half, matching the interleaved order of the samples.
  // The uint16_t casts strip sign extension: a = -1, b = 2 gives 0x0002FFFF, where a plain OR
  // would destroy b. Both weights must fit a signed 16-bit value.
  return _mm_set1_epi32(int32_t(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
}

// The sums of a tap pair for 16 columns, added into acc.
inline void MaddPair(const uint8_t* a, const uint8_t* b, VI wp, VI* acc) {
  const VI zero = Zero(), va = LoadU(a), vb = LoadU(b);
  const VI alo = UnpackLo8(va, zero), ahi = UnpackHi8(va, zero), blo = UnpackLo8(vb, zero),
           bhi = UnpackHi8(vb, zero);
  // The unpacking order keeps columns in sequence: acc[0] receives columns 0 to 3, acc[1] 4 to 7,
  // acc[2] 8 to 11 and acc[3] 12 to 15. Zero-extended bytes stay nonnegative in the signed
  // multiply.
  acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi16(alo, blo), wp));
  acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi16(alo, blo), wp));
  acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi16(ahi, bhi), wp));
  acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi16(ahi, bhi), wp));
}

void ResizeVertical(const uint8_t* const* rows, const int32_t* w, int taps, int count, int16_t* out) {
  // Tap pairs with a nonzero weight, their weights packed once per row (an odd
  // tap pairs with itself at weight zero).
  constexpr int kMaxPairs = 32;
  const int pairs = (taps + 1) / 2;
  // The pair arrays live on the stack with a fixed size. 64 taps fill all 32 pairs; 65 taps need
  // 33 and take the reference kernel.
  if (pairs > kMaxPairs) return kResizeKernelsRef.vertical(rows, w, taps, count, out);
  VI wp[kMaxPairs];
  const uint8_t* ra[kMaxPairs];
  const uint8_t* rb[kMaxPairs];
  int n = 0;
  for (int k = 0; k < taps; k += 2) {
    const bool pair = k + 1 < taps;
    const int32_t w1 = pair ? w[k + 1] : 0;
    // A pair whose weights are both zero adds nothing, so dropping it saves two loads per block
    // without changing the sums.
    if (w[k] == 0 && w1 == 0) continue;
    wp[n] = WeightPair(w[k], w1);
    // MaddPair loads both rows whatever the weights are, so an unpaired last tap needs a readable
    // second pointer. It reuses its own row, and the zero weight cancels it.
    ra[n] = rows[k], rb[n] = pair ? rows[k + 1] : rows[k];
    ++n;
  }
  int i = 0;
  // 128 is half of the 256 that the shift by 8 divides by, so sums round to nearest: 1000 becomes
  // 1128 >> 8 = 4, where a plain shift would give 3.
  const VI round = _mm_set1_epi32(128);
  for (; i + 16 <= count; i += 16) {
    VI acc[4] = {round, round, round, round};
    for (int p = 0; p < n; ++p) MaddPair(ra[p] + i, rb[p] + i, wp[p], acc);
    // The pack saturates to the int16_t range instead of wrapping, and keeps the eight columns in
    // order.
    StoreU(out + i, _mm_packs_epi32(_mm_srai_epi32(acc[0], 8), _mm_srai_epi32(acc[1], 8)));
    StoreU(out + i + 8, _mm_packs_epi32(_mm_srai_epi32(acc[2], 8), _mm_srai_epi32(acc[3], 8)));
  }
  for (; i < count; ++i) {
    int32_t s = 128;
    for (int k = 0; k < taps; ++k) s += w[k] * rows[k][i];
    out[i] = Narrow16(s >> 8);
  }
}

// The 32-bit sums of one destination pixel's channels (C <= 4): the channels
// of two taps interleaved and multiplied-added with the weight pair.
template <int C>
inline VI PixelSums(const int16_t* tmp, const int* ix, const int32_t* wd, int taps) {
  // Half of 1 << 20, so the final shift by 20 rounds to nearest instead of down.
  VI acc = _mm_set1_epi32(1 << 19);
  int k = 0;
  for (; k + 2 <= taps; k += 2) {
    // ix holds pixel positions, hence the scaling by C to reach an entry of tmp. Each load takes
    // four 16-bit entries whatever C is.
    const VI a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tmp + ix[k] * C));
    const VI b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tmp + ix[k + 1] * C));
    // Interleaving gives a0 b0 a1 b1 and so on, so each 32-bit lane receives one channel's a *
    // wd[k] + b * wd[k + 1].
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), WeightPair(wd[k], wd[k + 1])));
  }
  if (k < taps) {
    const VI a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tmp + ix[k] * C));
    // An odd last tap is interleaved with zeros instead of a second load, so no index beyond
    // ix[taps - 1] is read.
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(a, Zero()), WeightPair(wd[k], 0)));
  }
  return _mm_srai_epi32(acc, 20);
}

// Two destination pixels per step, packed and stored together. The loads may
// read up to three entries past a pixel's channels: tmp has spare entries.
template <int C>
void ResizeHorizontalC(const int16_t* tmp, const int* index, const int32_t* w, int taps, int count,
                       uint8_t* vals) {
  int d = 0;
  for (; d + 2 <= count; d += 2) {
    // Every destination pixel owns a run of taps consecutive indices and weights; with 4 taps,
    // pixel 3 starts at entry 12 of both arrays.
    const VI p0 = PixelSums<C>(tmp, index + d * taps, w + d * taps, taps);
    const VI p1 = PixelSums<C>(tmp, index + (d + 1) * taps, w + (d + 1) * taps, taps);
    if constexpr (C == 4) {
      // The two packs clamp each channel to 0..255, which matters when negative weights push a sum
      // outside the byte range. Exactly eight bytes, two whole pixels, are stored.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(vals + d * 4),
                       _mm_packus_epi16(_mm_packs_epi32(p0, p1), Zero()));
    } else {
      const int32_t v0 = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(p0, p0), p0));
      const int32_t v1 = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(p1, p1), p1));
      // The packed value holds four bytes, but only C of them belong to the pixel. Copying just
      // those keeps the last pixel from writing past its end.
      std::memcpy(vals + d * C, &v0, C);
      std::memcpy(vals + (d + 1) * C, &v1, C);
    }
  }
  if (d < count) {
    const VI p = PixelSums<C>(tmp, index + d * taps, w + d * taps, taps);
    const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(p, p), p));
    std::memcpy(vals + d * C, &v, C);
  }
}

void ResizeHorizontal(const int16_t* tmp, const int* index, const int32_t* w, int taps, int count, int C,
                      uint8_t* vals) {
  // The channel count becomes a template argument here, so the inner loops have fixed strides.
  // Other counts, such as the one passed by Resize<1>, use the reference kernel.
  if (C == 4) return ResizeHorizontalC<4>(tmp, index, w, taps, count, vals);
  if (C == 3) return ResizeHorizontalC<3>(tmp, index, w, taps, count, vals);
  return kResizeKernelsRef.horizontal(tmp, index, w, taps, count, C, vals);
}

// 2 x 2 boxes of four-channel pixels, four destination pixels per step: the
// two rows widened and added, then neighbouring pixels added (sums below 1021
// fit 16 bits), rounded and halved twice.
void ResizeBox(const uint8_t* const* rows, int k, int count, int C, uint8_t* vals) {
  if (k != 2 || C != 4) return kResizeKernelsRef.box(rows, k, count, C, vals);
  const uint8_t* r0 = rows[0];
  const uint8_t* r1 = rows[1];
  const VI zero = Zero(), two = Set1_16(2);
  int d = 0;
  for (; d + 4 <= count; d += 4) {
    VI s[2];
    // A destination pixel consumes 2 * 4 = 8 source bytes per row, so d * 8 locates the source.
    // Pass h = 0 produces destination pixels d and d + 1, pass h = 1 the next two.
    for (int h = 0; h < 2; ++h) {
      const VI a = LoadU(r0 + d * 8 + h * 16), b = LoadU(r1 + d * 8 + h * 16);
      const VI lo = Add16(UnpackLo8(a, zero), UnpackLo8(b, zero));
      const VI hi = Add16(UnpackHi8(a, zero), UnpackHi8(b, zero));
      // lo holds source pixels 0 and 1, hi holds 2 and 3. The 64-bit unpacks regroup them as (0,
      // 2) and (1, 3), so one addition forms the sums 0 + 1 and 2 + 3. For channel values 10, 11,
      // 12 and 12, (45 + 2) >> 2 = 11.
      s[h] = _mm_srli_epi16(Add16(Add16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi)), two), 2);
    }
    StoreU(vals + d * 4, _mm_packus_epi16(s[0], s[1]));
  }
  // The one to three leftover pixels go to the reference kernel, with both row pointers advanced
  // to the first source pixel not yet consumed.
  if (d < count) {
    const uint8_t* tail[2] = {r0 + d * 8, r1 + d * 8};
    kResizeKernelsRef.box(tail, 2, count - d, 4, vals + d * 4);
  }
}

// The initialiser is positional: vertical, horizontal, box must match the member order of
// TResizeKernels.
constexpr TResizeKernels kKernels = {ResizeVertical, ResizeHorizontal, ResizeBox};

// Fixes the channel count at compile time, so each instance has the signature its table slot
// expects, while ResizeSqrPixel receives C and these kernels as ordinary arguments.
template <int C>
IppStatus Resize(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep,
                 IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift,
                 int interpolation, Ipp8u* pBuffer) {
  return ResizeSqrPixel(C, kKernels, pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor, yFactor,
                        xShift, yShift, interpolation, pBuffer);
}

}  // namespace
}  // namespace sse2

// Weights of the vertical pass fit 16 bits (|w| <= 1 << kResizeShift).
static_assert(kResizeShift <= 14);

const TPrimitiveTable* Sse2Primitives() noexcept {
  static const TPrimitiveTable t = [] {
    // Starting from a full copy of the reference table keeps every slot callable, including those
    // not replaced below. The base must not be BuiltinPrimitives(): it calls this function while
    // initialising its own static, so that would re-enter the initialisation.
    TPrimitiveTable s = ReferencePrimitives();
    s.ippsCopy_32f = sse2::ippsCopy_32f;
    s.ippsCopy_32s = sse2::ippsCopy_32s;
    s.ippsZero_8u = sse2::ippsZero_8u;
    s.ippsSet_32s = sse2::ippsSet_32s;
    s.ippsSet_64s = sse2::ippsSet_64s;
    s.ippsAddC_32f = sse2::ippsAddC_32f;
    s.ippsAddC_32f_I = sse2::ippsAddC_32f_I;
    s.ippsMulC_32f = sse2::ippsMulC_32f;
    s.ippsMulC_32f_I = sse2::ippsMulC_32f_I;
    s.ippiSet_8u_C3R = sse2::ippiSet_8u_C3R;
    s.ippiCopy_8u_C3R = sse2::ippiCopy_8u_C3R;
    s.ippiCopy_8u_C4R = sse2::ippiCopy_8u_C4R;
    s.ippiCopyManaged_8u_C1R = sse2::ippiCopyManaged_8u_C1R;
    s.ippiAddC_8u_C3IRSfs = sse2::ippiAddC_8u_C3IRSfs;
    s.ippiAddC_8u_C4IRSfs = sse2::ippiAddC_8u_C4IRSfs;
    s.ippiSubC_8u_C3IRSfs = sse2::ippiSubC_8u_C3IRSfs;
    s.ippiSubC_8u_C4IRSfs = sse2::ippiSubC_8u_C4IRSfs;
    s.ippiMulC_8u_C3IRSfs = sse2::ippiMulC_8u_C3IRSfs;
    s.ippiAlphaPremul_8u_AC4IR = sse2::ippiAlphaPremul_8u_AC4IR;
    s.ippiAlphaCompC_8u_C3R = sse2::ippiAlphaCompC_8u_C3R;
    s.ippiAlphaCompC_8u_C4R = sse2::ippiAlphaCompC_8u_C4R;
    s.ippiFilterBox_8u_C3IR = sse2::ippiFilterBox_8u_C3IR;
    s.ippiFilterBox_8u_C4IR = sse2::ippiFilterBox_8u_C4IR;
    // For one channel only the vertical kernel runs as SSE2 code; the horizontal and box kernels
    // hand C = 1 to the reference.
    s.ippiResizeSqrPixel_8u_C1R = sse2::Resize<1>;
    s.ippiResizeSqrPixel_8u_C3R = sse2::Resize<3>;
    s.ippiResizeSqrPixel_8u_C4R = sse2::Resize<4>;
    s.ippsSub_32f_I = sse2::ippsSub_32f_I;
    s.ippsSubCRev_32f = sse2::ippsSubCRev_32f;
    s.ippsSubCRev_32f_I = sse2::ippsSubCRev_32f_I;
    s.ippsMul_32f = sse2::ippsMul_32f;
    s.ippsMul_32f_I = sse2::ippsMul_32f_I;
    s.ippsSqr_32f = sse2::ippsSqr_32f;
    s.ippsSqr_32f_I = sse2::ippsSqr_32f_I;
    s.ippsSqrt_32f_A11 = sse2::ippsSqrt_32f_A11;
    s.ippsSqrt_32f_A21 = sse2::ippsSqrt_32f_A21;
    s.ippsThreshold_LT_32f_I = sse2::ippsThreshold_LT_32f_I;
    s.ippsThreshold_GT_32f = sse2::ippsThreshold_GT_32f;
    s.ippsThreshold_GT_32f_I = sse2::ippsThreshold_GT_32f_I;
    s.ippsOrC_32u_I = sse2::ippsOrC_32u_I;
    s.ippsConvert_32f32s_Sfs = sse2::ippsConvert_32f32s_Sfs;
    return s;
  }();
  // The table is a function-local static, so the pointer is never null here and stays valid after
  // the call returns.
  return &t;
}

}  // namespace vb::prim
