/*
 * Works on rectangles of pixels given as a pointer, a byte stride and a size: copies, fills,
 * constant arithmetic, borders, resizing and blending. Many entry points turn away empty sizes and
 * hand the rest to IPP, while the 32-bit fills and blends run their own loops, SIMD blocks first
 * and single pixels for what is left of a row. Copies between equal formats test for overlap
 * before they choose a routine. The only shared state is the AVX2 switch, which Set32 and Over32
 * read on each call. Blending with Over32 expects colours already multiplied by their alpha, which
 * AlphaPremul does.
 */
#include "graphics/PixelOps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/Primitives.h"
#include "graphics/PixelOpsAvx2.h"
#include "util/CpuCaps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vb::pixops {

namespace {

// Reads false until its initialiser has run, so a call made earlier during static initialisation
// takes the SSE2 or scalar path.
bool gAvx2 = CpuInfo().Avx2;

inline IppiSize Roi(int32_t w, int32_t h) { return IppiSize{w, h}; }

// Compares the whole byte spans from first to last row, so two rectangles side by side in one
// surface count as overlapping though they share no pixel. With stride 400, ten rows of 40 bytes
// and dst 100 bytes after src, the spans are 0..3640 and 100..3740. Such a false hit only picks
// the row-wise move. Needs h of at least 1 and positive strides, as the end is taken from the last
// row.
bool Overlap(const uint8_t* src, ptrdiff_t ss, const uint8_t* dst, ptrdiff_t ds, size_t rowBytes, int32_t h) {
  const uint8_t* se = src + ss * (h - 1) + ptrdiff_t(rowBytes);
  const uint8_t* de = dst + ds * (h - 1) + ptrdiff_t(rowBytes);
  return src < de && dst < se;
}

// Moves within one surface, where both strides are equal. A destination further on in memory is
// filled from the bottom row up, otherwise a row would be overwritten before it had been read as a
// source. memmove covers the overlap inside a single row.
void MoveRows(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, size_t rowBytes, int32_t h) {
  if (dst > src)
    for (int32_t y = h - 1; y >= 0; --y) std::memmove(dst + y * ds, src + y * ss, rowBytes);
  else
    for (int32_t y = 0; y < h; ++y) std::memmove(dst + y * ds, src + y * ss, rowBytes);
}

}  // namespace

// Can only switch AVX2 on where the processor has it; the result is the state now in force, not
// the one asked for. The flag is a plain variable, so change it while no other thread is using
// these routines.
bool UseAvx2(bool allow) {
  gAvx2 = allow && CpuInfo().Avx2;
  return gAvx2;
}

void Copy32(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  if (Overlap(src, ss, dst, ds, size_t(w) * 4, h)) return MoveRows(src, ss, dst, ds, size_t(w) * 4, h);
  // Reached only with disjoint spans, because the library's copy from one buffer to another makes
  // no promise for overlapping ones.
  ippiCopy_8u_C4R(src, int(ss), dst, int(ds), Roi(w, h));
}

void Copy24(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  if (Overlap(src, ss, dst, ds, size_t(w) * 3, h)) return MoveRows(src, ss, dst, ds, size_t(w) * 3, h);
  ippiCopy_8u_C3R(src, int(ss), dst, int(ds), Roi(w, h));
}

// Treats a row as rowBytes one-byte pixels, so it suits any depth. The temporal flag asks for
// ordinary cached stores, which leaves the copied data in the cache for whoever reads it next.
void CopyBytes(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, size_t rowBytes, int32_t h) {
  if (rowBytes == 0 || h <= 0) return;
  if (Overlap(src, ss, dst, ds, rowBytes, h)) return MoveRows(src, ss, dst, ds, rowBytes, h);
  ippiCopyManaged_8u_C1R(src, int(ss), dst, int(ds), Roi(int(rowBytes), h), IPP_TEMPORAL_COPY);
}

// Writes the three colour bytes and leaves each destination alpha byte as it was. Where opaque
// pixels are needed, Or32 with 0xFF000000 can set it.
void Copy24To32(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, int32_t w, int32_t h) {
  if (w > 0 && h > 0) ippiCopy_8u_C3AC4R(src, int(ss), dst, int(ds), Roi(w, h));
}

void Copy32To24(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, int32_t w, int32_t h) {
  if (w > 0 && h > 0) ippiCopy_8u_AC4C3R(src, int(ss), dst, int(ds), Roi(w, h));
}

namespace {

// One row of w 32-bit pixels: aligned vector stores between unaligned ends.
void FillRow32(uint8_t* d, int32_t w, uint32_t value) {
  uint8_t* const e = d + size_t(w) * 4;
#if defined(__SSE2__)
  // Single pixels up to a 16-byte boundary, which the aligned stores below require: an address
  // ending in 4 takes three. If d is not a multiple of 4 the boundary is never met, and this loop
  // writes the whole row.
  for (; d + 4 <= e && (reinterpret_cast<uintptr_t>(d) & 15) != 0; d += 4) std::memcpy(d, &value, 4);
  const __m128i v = _mm_set1_epi32(int(value));
  for (; d + 64 <= e; d += 64) {
    _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), v);
  }
  for (; d + 16 <= e; d += 16) _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
#endif
  for (; d < e; d += 4) std::memcpy(d, &value, 4);
}

}  // namespace

// Picks one of four ways to fill by value, processor and size; the resulting pixels are the same.
// The stride must be at least a row's bytes, since the last way uses memcpy from the first row to
// the others.
void Set32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  if (w <= 0 || h <= 0) return;
  const size_t rowBytes = size_t(w) * 4;
  // The product repeats the low byte four times, so 0xFFFFFFFF and 0 match, while opaque black
  // 0xFF000000 does not and goes on to the wider fills.
  if ((value & 0xFF) * 0x01010101u == value) {
    // One byte value (black, white, transparent): the C library's fill is the fastest.
    for (int32_t y = 0; y < h; ++y) std::memset(dst + y * stride, int(value & 0xFF), rowBytes);
    return;
  }
  // Wide aligned stores row by row: twice the SSE2 stores' rate, and unlike
  // copying the first row it reads nothing and does not care how rows are aligned.
  if (gAvx2) return avx2::Set32(dst, stride, w, h, value);
  // Within the caches the first row and copies of it are the fastest; beyond
  // them the copies' reads only add to the memory traffic, and plain stores
  // keep pace with the memory.
  if (rowBytes * size_t(h) > (size_t(1) << 20)) {
    // The limit is 1 MiB in total: 512 × 512 pixels are exactly that and still copy the first row,
    // one more row comes here.
    for (int32_t y = 0; y < h; ++y) FillRow32(dst + y * stride, w, value);
    return;
  }
  FillRow32(dst, w, value);
  // The other rows copy the first: the C library's copy runs at memory speed.
  for (int32_t y = 1; y < h; ++y) std::memcpy(dst + y * stride, dst, rowBytes);
}

// The low byte of value goes to the lowest address and its top byte is ignored.
void Set24(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  const Ipp8u v[3] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16)};
  if (w > 0 && h > 0) ippiSet_8u_C3R(v, dst, int(stride), Roi(w, h));
}

// Needs no test of h, as the loop does not run for zero or less. The pixel is combined as one
// 32-bit number, so a mask of 0xFF000000 changes alpha alone.
void Or32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  if (w <= 0) return;
  for (int32_t y = 0; y < h; ++y) ippsOrC_32u_I(value, reinterpret_cast<Ipp32u*>(dst + y * stride), w);
}

// Sums stop at 255 instead of wrapping: 200 + 100 gives 255. With four channels the top byte of
// value is added to alpha; any other channel count is handled as three and ignores that byte.
void AddC(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, uint32_t value) {
  if (w <= 0 || h <= 0) return;
  const Ipp8u v[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  if (channels == 4)
    ippiAddC_8u_C4IRSfs(v, dst, int(stride), Roi(w, h), 0);
  else
    ippiAddC_8u_C3IRSfs(v, dst, int(stride), Roi(w, h), 0);
}

// The counterpart of AddC, stopping at 0: 50 - 80 gives 0.
void SubC(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, uint32_t value) {
  if (w <= 0 || h <= 0) return;
  const Ipp8u v[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  if (channels == 4)
    ippiSubC_8u_C4IRSfs(v, dst, int(stride), Roi(w, h), 0);
  else
    ippiSubC_8u_C3IRSfs(v, dst, int(stride), Roi(w, h), 0);
}

// Multiplies each channel by v / 2^s, with only the low byte of v in use. 100 with v = 192 and s =
// 8 becomes 75; v = 128 with s = 7 changes nothing.
void MulCScaled24(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t v, int32_t s) {
  const Ipp8u k[3] = {uint8_t(v), uint8_t(v), uint8_t(v)};
  if (w > 0 && h > 0) ippiMulC_8u_C3IRSfs(k, dst, int(stride), Roi(w, h), s);
}

// Run it once per image: alpha itself stays, so a second run would darken translucent pixels
// again.
void AlphaPremul(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h) {
  if (w > 0 && h > 0) ippiAlphaPremul_8u_AC4IR(dst, int(stride), Roi(w, h));
}

void AlphaCompC(const uint8_t* s1, ptrdiff_t s1Stride, uint8_t a1, const uint8_t* s2, ptrdiff_t s2Stride,
                uint8_t a2, uint8_t* dst, ptrdiff_t dstStride, int32_t w, int32_t h, int32_t channels,
                int32_t alphaType) {
  if (w <= 0 || h <= 0) return;
  // A plain cast, so callers must pass the numeric values of IppiAlphaType. a1 and a2 each hold
  // for a whole image, not per pixel.
  const auto type = static_cast<IppiAlphaType>(alphaType);
  if (channels == 4)
    ippiAlphaCompC_8u_C4R(s1, int(s1Stride), a1, s2, int(s2Stride), a2, dst, int(dstStride), Roi(w, h), type);
  else
    ippiAlphaCompC_8u_C3R(s1, int(s1Stride), a1, s2, int(s2Stride), a2, dst, int(dstStride), Roi(w, h), type);
}

// Near the edges the mask reaches past the rectangle, so readable pixels must lie around it;
// CopyBorder can supply such a margin.
void FilterBox(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, int32_t maskW,
               int32_t maskH, int32_t anchorX, int32_t anchorY) {
  if (w <= 0 || h <= 0) return;
  const IppiSize mask{maskW, maskH};
  const IppiPoint anchor{anchorX, anchorY};
  if (channels == 4)
    ippiFilterBox_8u_C4IR(dst, int(stride), Roi(w, h), mask, anchor);
  else
    ippiFilterBox_8u_C3IR(dst, int(stride), Roi(w, h), mask, anchor);
}

// dst points at the corner of the enlarged image, margin included, and must hold all of it: 10 × 6
// with a border of 2 needs 14 × 10 pixels. w and h must be at least 1.
void CopyBorder(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                int32_t h, int32_t bpp, int32_t border, bool replicate) {
  const IppiSize in{w, h}, out{w + 2 * border, h + 2 * border};
  static constexpr Ipp8u kZero[4] = {0, 0, 0, 0};
  if (bpp == 4) {
    if (replicate)
      ippiCopyReplicateBorder_8u_C4R(src, int(srcStride), in, dst, int(dstStride), out, border, border);
    else
      ippiCopyConstBorder_8u_C4R(src, int(srcStride), in, dst, int(dstStride), out, border, border, kZero);
  } else if (bpp == 3) {
    if (replicate)
      ippiCopyReplicateBorder_8u_C3R(src, int(srcStride), in, dst, int(dstStride), out, border, border);
    else
      ippiCopyConstBorder_8u_C3R(src, int(srcStride), in, dst, int(dstStride), out, border, border, kZero);
  } else {
    // One channel: the library has no bordered copy of that depth.
    for (int32_t y = 0; y < out.height; ++y)
      for (int32_t x = 0; x < out.width; ++x) {
        // Clamping sends a margin pixel to the nearest source pixel: with w = 10 and border 2,
        // column 13 becomes 11 and then 9.
        const int32_t sx = std::clamp(x - border, 0, w - 1), sy = std::clamp(y - border, 0, h - 1);
        const bool inside = x >= border && x < border + w && y >= border && y < border + h;
        dst[y * dstStride + x] = (replicate || inside) ? src[sy * srcStride + sx] : 0;
      }
  }
}

bool Resize(const TResizeArgs& a) {
  const IppiRect srcRoi{a.RoiX, a.RoiY, a.RoiW, a.RoiH}, dstRoi{a.DstX, a.DstY, a.DstW, a.DstH};
  int size = 0;
  if (ippiResizeGetBufSize(srcRoi, dstRoi, a.Channels, int(a.Interpolation), &size) != ippStsNoErr ||
      size < 0)
    return false;
  // At least one byte, so that the library gets a real pointer even when it asks for no work
  // space.
  std::vector<Ipp8u> buffer(size_t(std::max(size, 1)));
  const IppiSize srcSize{a.SrcW, a.SrcH};
  const auto fn = a.Channels == 1   ? ippiResizeSqrPixel_8u_C1R
                  : a.Channels == 3 ? ippiResizeSqrPixel_8u_C3R
                                    : ippiResizeSqrPixel_8u_C4R;
  // Negative statuses are errors; positive ones are warnings and count as success.
  return fn(a.Src, srcSize, int(a.SrcStride), srcRoi, a.Dst, int(a.DstStride), dstRoi, a.ScaleX, a.ScaleY,
            a.ShiftX, a.ShiftY, int(a.Interpolation), buffer.data()) >= 0;
}

void FillAlpha32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t colour, int32_t a) {
  uint16_t ca[4];
  // With a from 0 to 256, colour × a plus destination × (256 - a) is at most 255 × 256 = 65280, so
  // the sums fit unsigned 16-bit lanes. Colour 200 at a = 64 over 100 gives (12800 + 19200) >> 8 =
  // 125.
  for (int i = 0; i < 4; ++i) ca[i] = uint16_t(((colour >> (8 * i)) & 0xFF) * uint32_t(a));
  const uint32_t ia = uint32_t(256 - a);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * stride;
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_setr_epi16(short(ca[0]), short(ca[1]), short(ca[2]), short(ca[3]), short(ca[0]),
                                     short(ca[1]), short(ca[2]), short(ca[3]));
    const __m128i k = _mm_set1_epi16(short(ia)), zero = _mm_setzero_si128();
    for (; x + 4 <= w; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x));
      __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
      lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, k), c), 8);
      hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, k), c), 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < w; ++x)
      for (int i = 0; i < 4; ++i) d[4 * x + i] = uint8_t((ca[i] + d[4 * x + i] * ia) >> 8);
  }
}

namespace {

// Columns x0 .. w - 1 of every row. Scaled: alpha < 256, the source scaled first.
template <bool Scaled>
void OverRows(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t x0,
              int32_t w, int32_t h, int32_t alpha) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1),
                alphaByte = _mm_set1_epi32(int(0xFF000000u));
  const __m128i ka = _mm_set1_epi16(short(alpha)), highByte = _mm_set1_epi32(0xFF00);
#endif
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * srcStride;
    uint8_t* d = dst + y * dstStride;
    int32_t x = x0;
#if defined(__SSE2__)
    for (; x + 4 <= w; x += 4) {
      __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
      // Fully transparent sources leave the destination as it is.
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xFFFF) continue;
      const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x));
      // (255 - source alpha) << 8 in the low half of each pixel's 32-bit lane.
      __m128i ia;
      if constexpr (Scaled) {
        // The scaled alpha's product, a * alpha < 65536: its high byte is
        // (a * alpha) >> 8, and 0xFF00 minus that byte shifted is its complement.
        ia = _mm_andnot_si128(_mm_mullo_epi16(_mm_srli_epi32(sp, 24), ka), highByte);
        const __m128i slo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sp, zero), ka), 8);
        const __m128i shi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sp, zero), ka), 8);
        // Replaces the source only after its alpha has been used for ia above; the other order
        // would scale alpha twice.
        sp = _mm_packus_epi16(slo, shi);
      } else {
        ia = _mm_srli_epi32(_mm_andnot_si128(sp, alphaByte), 16);
      }
      // In both halves of the lane, then each lane twice: four 16-bit copies
      // per pixel, in the unpacked pixels' order.
      ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
      // ((D + 1) * ia) >> 8 as the high half of (D + 1) * (ia << 8): one
      // multiply instead of a multiply and a shift, exact as (D + 1) * ia < 65536.
      const __m128i dlo =
          _mm_mulhi_epu16(_mm_add_epi16(_mm_unpacklo_epi8(dp, zero), one), _mm_unpacklo_epi32(ia, ia));
      const __m128i dhi =
          _mm_mulhi_epu16(_mm_add_epi16(_mm_unpackhi_epi8(dp, zero), one), _mm_unpackhi_epi32(ia, ia));
      // That part is at most 255, so min(255, S + it) is a saturating byte add.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), _mm_adds_epu8(sp, _mm_packus_epi16(dlo, dhi)));
    }
#endif
    // Same arithmetic as the blocks above, so a pixel's result does not depend on its column.
    // Source 64 with alpha 128 over 100 gives 64 + ((101 × 127) >> 8) = 114. The + 1 makes alpha 0
    // keep the destination exactly.
    for (; x < w; ++x) {
      const uint8_t* sp = s + 4 * x;
      uint8_t* dp = d + 4 * x;
      uint32_t sv[4];
      for (int i = 0; i < 4; ++i) sv[i] = Scaled ? (sp[i] * uint32_t(alpha)) >> 8 : sp[i];
      const uint32_t ia = 255 - sv[3];
      for (int i = 0; i < 4; ++i)
        dp[i] = uint8_t(std::min<uint32_t>(255, sv[i] + (((dp[i] + 1u) * ia) >> 8)));
    }
  }
}

}  // namespace

// An alpha of 256 or more uses the source unscaled. Below that, all four source channels are
// scaled by alpha / 256 first, which keeps them premultiplied.
void Over32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w, int32_t h,
            int32_t alpha) {
  if (w <= 0 || h <= 0) return;
  // The AVX2 kernel does the columns of whole eight-pixel blocks first, the code
  // below the rest; a surface blended onto itself keeps the one left-to-right pass.
  int32_t x0 = 0;
  if (gAvx2 && !Overlap(src, srcStride, dst, dstStride, size_t(w) * 4, h))
    x0 = avx2::Over32(src, srcStride, dst, dstStride, w, h, alpha);
  if (alpha < 256)
    OverRows<true>(src, srcStride, dst, dstStride, x0, w, h, alpha);
  else
    OverRows<false>(src, srcStride, dst, dstStride, x0, w, h, alpha);
}

// k runs from 0, which keeps the destination, to 256, which gives the source exactly. Results
// round down: from 10 towards 5 at k = 64 gives 2240 >> 8 = 8. Alpha fades like the colours.
void CrossFade32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                 int32_t h, int32_t k) {
  // D + floor((S - D) k / 256) = (D (256 - k) + S k) >> 8, which stays in 16 bits.
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * srcStride;
    uint8_t* d = dst + y * dstStride;
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), kk = _mm_set1_epi16(short(k)),
                  ik = _mm_set1_epi16(short(256 - k));
    for (; x + 4 <= w; x += 4) {
      const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
      const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x));
      const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), ik),
                                                      _mm_mullo_epi16(_mm_unpacklo_epi8(sp, zero), kk)),
                                        8);
      const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), ik),
                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(sp, zero), kk)),
                                        8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < w; ++x)
      for (int i = 0; i < 4; ++i)
        d[4 * x + i] = uint8_t((d[4 * x + i] * uint32_t(256 - k) + s[4 * x + i] * uint32_t(k)) >> 8);
  }
}

void Pattern32(uint8_t* dst, int32_t w, const uint8_t pattern[16]) {
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  for (; x + 4 <= w; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), p);
#endif
  // x is a multiple of 4 when the blocks end, so x & 3 carries the pattern on without a jump: a
  // width of 6 ends with its pixels 0 and 1.
  for (; x < w; ++x) std::memcpy(dst + 4 * x, pattern + 4 * (x & 3), 4);
}

}  // namespace vb::pixops
