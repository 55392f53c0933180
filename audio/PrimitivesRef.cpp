// The scalar reference of every primitive: plain loops that say what each
// entry computes. Vector variants must give these results bit for bit.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "audio/PrimitivesImpl.h"
#include "audio/PrimitivesRef.h"

namespace vb::prim {

// Chooses the two multipliers that AlphaCompC applies to every byte: kA for the first image, kB
// for the second, both on a 0..255 scale. The plain types fold each image's own alpha in; the
// Premul types leave it out because those colours already carry it. For ippAlphaOver with a1 = 128
// and a2 = 255, nA is 127, so kA = 128 and kB = 127 * 255 / 255 = 127. An unknown type answers
// false and leaves f unset, so the caller must test the result before using it.
bool AlphaFactors(uint8_t a1, uint8_t a2, int type, TAlphaFactors& f) noexcept {
  const uint32_t A = a1, B = a2, nA = 255 - A, nB = 255 - B;
  switch (type) {
    case ippAlphaOver:
      f = {A, Div255(nA * B)};
      return true;
    case ippAlphaIn:
      f = {Div255(A * B), 0};
      return true;
    case ippAlphaOut:
      f = {Div255(A * nB), 0};
      return true;
    case ippAlphaATop:
      f = {Div255(A * B), Div255(nA * B)};
      return true;
    case ippAlphaXor:
      f = {Div255(A * nB), Div255(nA * B)};
      return true;
    case ippAlphaPlus:
      // The plus types do not keep kA + kB within 255: alphas of 200 and 200 add up to 400. The
      // clamp in AlphaCompC takes care of the excess.
      f = {A, B};
      return true;
    case ippAlphaOverPremul:
      f = {255, nA};
      return true;
    case ippAlphaInPremul:
      f = {B, 0};
      return true;
    case ippAlphaOutPremul:
      f = {nB, 0};
      return true;
    case ippAlphaATopPremul:
      f = {B, nA};
      return true;
    case ippAlphaXorPremul:
      f = {nB, nA};
      return true;
    case ippAlphaPlusPremul:
      f = {255, 255};
      return true;
    default:
      return false;
  }
}

// Computes x / 2^sf, rounds halves to even and clamps to a byte. With sf = 1, x = 5 gives q = 2
// with an exact half and stays 2, while x = 7 gives q = 3, which is odd, and goes up to 4. A
// negative sf multiplies instead, and sf = 0 only clamps.
uint8_t ScaleSat8(int64_t x, int sf) noexcept {
  if (sf > 0) {
    // The early return also keeps the shift counts below the 64 bits of the operand; a larger
    // count would be undefined.
    if (sf > 40) return 0;      // |x| < 2^39 here: everything rounds to zero
    const int64_t q = x >> sf;  // floor
    // As q is the floor, rem lies in 0..2^sf - 1 for negative x too, so one comparison with half
    // serves both signs.
    const int64_t rem = x - (q << sf);
    const int64_t half = int64_t{1} << (sf - 1);
    x = q + ((rem > half || (rem == half && (q & 1))) ? 1 : 0);
  } else if (sf < 0) {
    // Beyond a factor of 2^16 any nonzero x leaves the byte range, so 256 or -1 stands in and the
    // clamp turns it into 255 or 0. This avoids an oversized shift, and zero stays zero at every
    // factor. The product is used because x may be negative.
    if (x != 0) x = (sf < -16) ? (x > 0 ? 256 : -1) : x * (int64_t{1} << -sf);
  }
  return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
}

}  // namespace vb::prim

namespace vb::prim::ref {
namespace {

// Rows of up to 2^28 pixels keep every byte count of a row (four channels,
// plus borders and masks) inside 32 bits.
bool BadRoi(IppiSize r) { return r.width < 1 || r.height < 1 || r.width > (1 << 28); }

template <class T>
IppStatus Fill(T val, T* dst, int len) {
  // Pointers are tested before the length, so a null pointer with a length of zero reports
  // ippStsNullPtrErr. An empty length is an error here, not a silent success.
  if (!dst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  for (int i = 0; i < len; ++i) dst[i] = val;
  return ippStsNoErr;
}

template <class Op>
IppStatus Unary(const Ipp32f* src, Ipp32f* dst, int len, Op op) {
  if (!src || !dst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  // Each element is read before the same index is written, so src and dst may be the same array;
  // the in-place entries depend on that. A dst shifted a little ahead of src would read values
  // already changed.
  for (int i = 0; i < len; ++i) dst[i] = op(src[i]);
  return ippStsNoErr;
}

// Rows of width bytes, for the plain copies.
IppStatus CopyRows(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, int rowBytes, int height) {
  // Callers have checked the pointers and sizes. The row offset is computed in pointer width
  // because y * step can pass 2^31: row 40000 at a step of 60000 is 2.4e9. Bytes past rowBytes in
  // a destination row stay untouched, and memcpy requires that source and destination rows do not
  // overlap.
  for (int y = 0; y < height; ++y)
    std::memcpy(dst + static_cast<intptr_t>(y) * dstStep, src + static_cast<intptr_t>(y) * srcStep, rowBytes);
  return ippStsNoErr;
}

// Copies the first N channels of each pixel between layouts of SrcC and DstC bytes per pixel. When
// DstC exceeds N, the remaining destination bytes keep their values: <3, 4, 3> preserves the
// fourth channel, and <1, 4, 1> writes one byte in four.
template <int SrcC, int DstC, int N>
IppStatus CopyChannels(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi) {
  if (!src || !dst) return ippStsNullPtrErr;
  if (BadRoi(roi)) return ippStsSizeErr;
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* s = src + static_cast<intptr_t>(y) * srcStep;
    Ipp8u* d = dst + static_cast<intptr_t>(y) * dstStep;
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < N; ++c) d[x * DstC + c] = s[x * SrcC + c];
  }
  return ippStsNoErr;
}

// Mixes two images with constant alphas, so one pair of factors serves the whole rectangle. With C
// = 4 the fourth channel is mixed like the others; it is not read as a per-pixel alpha.
template <int C>
IppStatus AlphaCompC(const Ipp8u* s1, int s1Step, Ipp8u a1, const Ipp8u* s2, int s2Step, Ipp8u a2, Ipp8u* dst,
                     int dstStep, IppiSize roi, IppiAlphaType type) {
  if (!s1 || !s2 || !dst) return ippStsNullPtrErr;
  if (BadRoi(roi)) return ippStsSizeErr;
  TAlphaFactors f;
  if (!AlphaFactors(a1, a2, type, f)) return ippStsBadArgErr;
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* p = s1 + static_cast<intptr_t>(y) * s1Step;
    const Ipp8u* q = s2 + static_cast<intptr_t>(y) * s2Step;
    Ipp8u* d = dst + static_cast<intptr_t>(y) * dstStep;
    for (int i = 0; i < roi.width * C; ++i) {
      uint32_t x = f.kA * p[i] + f.kB * q[i];
      // The limit 65025 is 255 * 255, which keeps the quotient inside a byte. With factors 255 and
      // 255, bytes 200 and 100 give 76500, which is cut to 65025 and stored as 255 where it would
      // otherwise wrap.
      d[i] = static_cast<Ipp8u>(Div255(x < 65025 ? x : 65025));
    }
  }
  return ippStsNoErr;
}

// Averages a mask.width by mask.height window around each pixel, summing columns first and then
// runs of those sums. The window reaches anchor.x pixels left of the rectangle and mask.width - 1
// - anchor.x right of it, and likewise above and below, so the caller must own readable pixels
// there.
template <int C>
IppStatus FilterBox(Ipp8u* img, int step, IppiSize roi, IppiSize mask, IppiPoint anchor) {
  if (!img) return ippStsNullPtrErr;
  if (BadRoi(roi)) return ippStsSizeErr;
  // Sums of up to 2^23 pixels fit 32 bits.
  if (mask.width < 1 || mask.height < 1 || int64_t{mask.width} * mask.height > (1 << 23) ||
      mask.width > (1 << 27))
    return ippStsMaskSizeErr;
  if (anchor.x < 0 || anchor.x >= mask.width || anchor.y < 0 || anchor.y >= mask.height)
    return ippStsAnchorErr;
  const int n = mask.width * mask.height;
  const int rowLen = roi.width * C;
  // The row pass needs mask.width - 1 extra columns: 4 output pixels of 3 channels under a mask 3
  // wide use (4 + 3 - 1) * 3 = 18 column sums.
  const int spanLen = (roi.width + mask.width - 1) * C;
  // Results wait in a buffer: in place, a written row would still be needed
  // as source by the rows below it.
  const size_t outBytes = static_cast<size_t>(rowLen) * roi.height;
  const TScratch<Ipp8u> outBuffer = AllocScratch<Ipp8u>(outBytes);
  const TScratch<uint32_t> colBuffer = AllocScratch<uint32_t>(static_cast<size_t>(spanLen));
  // Both allocations are checked before any pixel is written, so a memory failure leaves the image
  // unchanged.
  if (!outBuffer || !colBuffer) return ippStsMemAllocErr;
  Ipp8u* const out = outBuffer.get();
  uint32_t* const cols = colBuffer.get();
  for (int y = 0; y < roi.height; ++y) {
    // Points at the top left byte of the window for the first pixel of row y. For the first
    // anchor.y rows this lies above img, hence the signed row offset.
    const Ipp8u* top = img + static_cast<intptr_t>(y - anchor.y) * step - anchor.x * C;
    for (int i = 0; i < spanLen; ++i) {
      uint32_t s = 0;
      for (int j = 0; j < mask.height; ++j) s += top[static_cast<intptr_t>(j) * step + i];
      cols[i] = s;
    }
    for (int i = 0; i < rowLen; ++i) {
      uint32_t s = 0;
      // Column sums are kept per byte, so stepping by C stays within one channel.
      for (int k = 0; k < mask.width; ++k) s += cols[i + k * C];
      // Adding n / 2 before dividing rounds to nearest, with halves going up: for n = 9 a sum of
      // 13 gives 17 / 9 = 1 and a sum of 14 gives 18 / 9 = 2.
      out[static_cast<size_t>(y) * rowLen + i] = static_cast<Ipp8u>((s + n / 2) / n);
    }
  }
  for (int y = 0; y < roi.height; ++y)
    std::memcpy(img + static_cast<intptr_t>(y) * step, out + static_cast<size_t>(y) * rowLen, rowLen);
  return ippStsNoErr;
}

// Calls op with the image byte first and the channel's constant second. The subtracting entries
// depend on this order. value must hold C bytes, and the fourth channel is changed too when C is
// 4.
template <int C, class Op>
IppStatus PixelOpI(const Ipp8u* value, Ipp8u* img, int step, IppiSize roi, Op op) {
  if (!value || !img) return ippStsNullPtrErr;
  if (BadRoi(roi)) return ippStsSizeErr;
  for (int y = 0; y < roi.height; ++y) {
    Ipp8u* d = img + static_cast<intptr_t>(y) * step;
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < C; ++c) d[x * C + c] = op(d[x * C + c], value[c]);
  }
  return ippStsNoErr;
}

// Places the source at (left, top) in the destination and fills whatever remains around it; the
// right and bottom borders follow from the sizes. A null value selects replication, otherwise the
// border takes that colour.
template <int C>
IppStatus CopyBorder(const Ipp8u* src, int srcStep, IppiSize srcRoi, Ipp8u* dst, int dstStep, IppiSize dstRoi,
                     int top, int left, const Ipp8u* value) {
  if (!src || !dst) return ippStsNullPtrErr;
  // The sums are made in 64 bits so a large offset cannot wrap and pass the test. The source must
  // fit entirely inside the destination.
  if (BadRoi(srcRoi) || BadRoi(dstRoi) || top < 0 || left < 0 ||
      int64_t{srcRoi.width} + left > dstRoi.width || int64_t{srcRoi.height} + top > dstRoi.height)
    return ippStsSizeErr;
  for (int y = 0; y < dstRoi.height; ++y) {
    Ipp8u* d = dst + static_cast<intptr_t>(y) * dstStep;
    const int sy = y - top;
    if (!value) {
      // Replicate: the nearest source pixel of the source rectangle.
      const int cy = sy < 0 ? 0 : (sy >= srcRoi.height ? srcRoi.height - 1 : sy);
      const Ipp8u* s = src + static_cast<intptr_t>(cy) * srcStep;
      for (int x = 0; x < dstRoi.width; ++x) {
        const int sx = x - left;
        // Clamping the index repeats the edge pixel. With a source 4 wide, left = 2 and a
        // destination 9 wide, the source columns read are 0 0 0 1 2 3 3 3 3.
        const int cx = sx < 0 ? 0 : (sx >= srcRoi.width ? srcRoi.width - 1 : sx);
        for (int c = 0; c < C; ++c) d[x * C + c] = s[cx * C + c];
      }
    } else {
      for (int x = 0; x < dstRoi.width; ++x) {
        const int sx = x - left;
        const bool inside = sy >= 0 && sy < srcRoi.height && sx >= 0 && sx < srcRoi.width;
        // The source address is formed only for inside pixels; outside ones read the C bytes of
        // value through the same pointer.
        const Ipp8u* s = inside ? src + static_cast<intptr_t>(sy) * srcStep + sx * C : value;
        for (int c = 0; c < C; ++c) d[x * C + c] = s[c];
      }
    }
  }
  return ippStsNoErr;
}

// Nearest with halves to even, independent of the current rounding mode.
double RoundHalfEven(double x) {
  const double f = std::floor(x);
  const double d = x - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  // Reached on an exact half: 2.5 has f = 2 and stays 2, -2.5 has f = -3 and becomes -2. An
  // infinity also arrives here, since x - f is then NaN and fails both tests; it comes back as the
  // same infinity.
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

}  // namespace

IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  std::memcpy(pDst, pSrc, sizeof(Ipp32f) * len);
  return ippStsNoErr;
}

IppStatus ippsCopy_32s(const Ipp32s* pSrc, Ipp32s* pDst, int len) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  std::memcpy(pDst, pSrc, sizeof(Ipp32s) * len);
  return ippStsNoErr;
}

IppStatus ippsMove_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  // memmove allows the two ranges to overlap, which the memcpy of the copy entries above does not.
  std::memmove(pDst, pSrc, len);
  return ippStsNoErr;
}

IppStatus ippsZero_8u(Ipp8u* pDst, int len) {
  if (!pDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  std::memset(pDst, 0, len);
  return ippStsNoErr;
}

IppStatus ippsSet_32s(Ipp32s val, Ipp32s* pDst, int len) { return Fill(val, pDst, len); }
IppStatus ippsSet_64s(Ipp64s val, Ipp64s* pDst, int len) { return Fill(val, pDst, len); }

// Stores pSrc * 2^-scaleFactor as a saturated integer. The modes differ on fractions: -2.5 becomes
// -2 with ippRndZero, -2 with ippRndNear (halves to even) and -3 with ippRndFinancial (halves away
// from zero).
IppStatus ippsConvert_32f32s_Sfs(const Ipp32f* pSrc, Ipp32s* pDst, int len, IppRoundMode rndMode,
                                 int scaleFactor) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  if (rndMode != ippRndZero && rndMode != ippRndNear && rndMode != ippRndFinancial)
    return ippStsRoundModeNotSupportedErr;
  // Limiting the exponent changes no result: at 300 the largest float already scales to nearly
  // zero, and at -300 the smallest nonzero one already saturates. It also keeps -sf from
  // overflowing and the scaled value exact in double.
  const int sf = scaleFactor < -300 ? -300 : (scaleFactor > 300 ? 300 : scaleFactor);
  for (int i = 0; i < len; ++i) {
    const double x = std::ldexp(static_cast<double>(pSrc[i]), -sf);  // exact
    double r;
    // NaN must be caught here. It would fail both saturation tests below and reach the integer
    // cast, which is undefined for it.
    if (std::isnan(x)) {
      pDst[i] = 0;
      continue;
    }
    if (rndMode == ippRndZero) {
      r = std::trunc(x);
    } else if (rndMode == ippRndNear) {
      r = RoundHalfEven(x);
    } else {
      // Rounding the magnitude and then restoring the sign makes halves move away from zero on
      // both sides.
      const double a = std::fabs(x), f = std::floor(a);
      r = std::copysign(a - f >= 0.5 ? f + 1 : f, x);
    }
    // Both limits are exact in double, so the cast sees only values an Ipp32s can hold; infinities
    // are taken by these tests.
    if (r >= 2147483647.0)
      pDst[i] = std::numeric_limits<Ipp32s>::max();
    else if (r <= -2147483648.0)
      pDst[i] = std::numeric_limits<Ipp32s>::min();
    else
      pDst[i] = static_cast<Ipp32s>(r);
  }
  return ippStsNoErr;
}

IppStatus ippsAddC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
  return Unary(pSrc, pDst, len, [val](float x) { return x + val; });
}
IppStatus ippsAddC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
  return ippsAddC_32f(pSrcDst, val, pSrcDst, len);
}

// The array changed in place is the minuend: 5 in pSrcDst with 3 in pSrc leaves 2.
IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
  if (!pSrc || !pSrcDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  for (int i = 0; i < len; ++i) pSrcDst[i] = pSrcDst[i] - pSrc[i];
  return ippStsNoErr;
}

IppStatus ippsSubCRev_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
  return Unary(pSrc, pDst, len, [val](float x) { return val - x; });
}
IppStatus ippsSubCRev_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
  return ippsSubCRev_32f(pSrcDst, val, pSrcDst, len);
}

IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len) {
  if (!pSrc1 || !pSrc2 || !pDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  for (int i = 0; i < len; ++i) pDst[i] = pSrc1[i] * pSrc2[i];
  return ippStsNoErr;
}
IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) {
  return ippsMul_32f(pSrc, pSrcDst, pSrcDst, len);
}

IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) {
  return Unary(pSrc, pDst, len, [val](float x) { return x * val; });
}
IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) {
  return ippsMulC_32f(pSrcDst, val, pSrcDst, len);
}

// The transcendental entries go through double precision, so the result is the
// correctly rounded float on every C library (and well within 11 or 21 bits).
IppStatus ippsExp_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len) {
  return Unary(pSrc, pDst, len, [](float x) { return static_cast<float>(std::exp(static_cast<double>(x))); });
}

IppStatus ippsSqr_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) {
  return Unary(pSrc, pDst, len, [](float x) { return x * x; });
}
IppStatus ippsSqr_32f_I(Ipp32f* pSrcDst, int len) { return ippsSqr_32f(pSrcDst, pSrcDst, len); }

namespace {
IppStatus Sqrt(const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  IppStatus st = ippStsNoErr;
  for (int i = 0; i < len; ++i) {
    // A negative input does not stop the loop. Its result is NaN, the remaining elements are still
    // computed, and the status tells that at least one was negative. Negative zero and NaN inputs
    // do not raise it.
    if (pSrc[i] < 0) st = ippStsSqrtNegArg;
    pDst[i] = std::sqrt(pSrc[i]);
  }
  return st;
}
}  // namespace

IppStatus ippsSqrt_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len) { return Sqrt(pSrc, pDst, len); }
IppStatus ippsSqrt_32f_A21(const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len) { return Sqrt(pSrc, pDst, len); }

IppStatus ippsVectorSlope_32f(Ipp32f* pDst, int len, Ipp64f offset, Ipp64f slope) {
  if (!pDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  // Each value is computed from its index in double and narrowed once, so rounding errors do not
  // build up along the array as they would with repeated addition.
  for (int i = 0; i < len; ++i) pDst[i] = static_cast<Ipp32f>(offset + slope * i);
  return ippStsNoErr;
}

IppStatus ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level) {
  // A NaN fails the comparison and passes through unchanged, as it does in the GT entries.
  // Swapping the operands or the two results would alter that.
  return Unary(pSrcDst, pSrcDst, len, [level](float x) { return x < level ? level : x; });
}
IppStatus ippsThreshold_GT_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level) {
  return Unary(pSrc, pDst, len, [level](float x) { return x > level ? level : x; });
}
IppStatus ippsThreshold_GT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level) {
  return ippsThreshold_GT_32f(pSrcDst, pSrcDst, len, level);
}
IppStatus ippsThreshold_GT_32s_I(Ipp32s* pSrcDst, int len, Ipp32s level) {
  if (!pSrcDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  for (int i = 0; i < len; ++i)
    if (pSrcDst[i] > level) pSrcDst[i] = level;
  return ippStsNoErr;
}

IppStatus ippsAtan_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len) {
  return Unary(pSrc, pDst, len,
               [](float x) { return static_cast<float>(std::atan(static_cast<double>(x))); });
}

IppStatus ippsOrC_32u_I(Ipp32u val, Ipp32u* pSrcDst, int len) {
  if (!pSrcDst) return ippStsNullPtrErr;
  if (len < 1) return ippStsSizeErr;
  for (int i = 0; i < len; ++i) pSrcDst[i] |= val;
  return ippStsNoErr;
}

IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (!value || !pDst) return ippStsNullPtrErr;
  if (BadRoi(roiSize)) return ippStsSizeErr;
  for (int y = 0; y < roiSize.height; ++y) {
    Ipp8u* d = pDst + static_cast<intptr_t>(y) * dstStep;
    for (int x = 0; x < roiSize.width; ++x)
      for (int c = 0; c < 3; ++c) d[x * 3 + c] = value[c];
  }
  return ippStsNoErr;
}

IppStatus ippiCopy_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (BadRoi(roiSize)) return ippStsSizeErr;
  return CopyRows(pSrc, srcStep, pDst, dstStep, roiSize.width * 3, roiSize.height);
}

IppStatus ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (BadRoi(roiSize)) return ippStsSizeErr;
  return CopyRows(pSrc, srcStep, pDst, dstStep, roiSize.width * 4, roiSize.height);
}

// pDst points at the channel of the first four-channel pixel that receives the plane.
IppStatus ippiCopy_8u_C1C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return CopyChannels<1, 4, 1>(pSrc, srcStep, pDst, dstStep, roiSize);
}
IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return CopyChannels<3, 4, 3>(pSrc, srcStep, pDst, dstStep, roiSize);
}
IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return CopyChannels<4, 3, 3>(pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiCopyManaged_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                 int flags) {
  if (!pSrc || !pDst) return ippStsNullPtrErr;
  if (BadRoi(roiSize)) return ippStsSizeErr;
  // The flags are checked but do not alter the copy, which is the same with either or both set.
  // Any other bit is refused.
  if (flags & ~(IPP_NONTEMPORAL_STORE | IPP_NONTEMPORAL_LOAD)) return ippStsBadArgErr;
  return CopyRows(pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height);
}

// Multiplies the three colour bytes by the pixel's own fourth byte, which is left as it is.
// Repeating the call scales again: with alpha 128 a colour of 200 becomes 100, then 50.
IppStatus ippiAlphaPremul_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize) {
  if (!pSrcDst) return ippStsNullPtrErr;
  if (BadRoi(roiSize)) return ippStsSizeErr;
  for (int y = 0; y < roiSize.height; ++y) {
    Ipp8u* p = pSrcDst + static_cast<intptr_t>(y) * srcDstStep;
    for (int x = 0; x < roiSize.width; ++x, p += 4)
      for (int c = 0; c < 3; ++c) p[c] = static_cast<Ipp8u>(Div255(uint32_t{p[c]} * p[3]));
  }
  return ippStsNoErr;
}

IppStatus ippiAlphaCompC_8u_C3R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2,
                                int src2Step, Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                IppiAlphaType alphaType) {
  return AlphaCompC<3>(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType);
}
IppStatus ippiAlphaCompC_8u_C4R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2,
                                int src2Step, Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                IppiAlphaType alphaType) {
  return AlphaCompC<4>(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType);
}

IppStatus ippiFilterBox_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor) {
  return FilterBox<3>(pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor);
}
IppStatus ippiFilterBox_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor) {
  return FilterBox<4>(pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor);
}

// Sums are formed as int and reach ScaleSat8 unclipped, so scaling comes before the clamp: 200 +
// 100 gives 255 with sf = 0 but 150 with sf = 1.
IppStatus ippiAddC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                              int sf) {
  return PixelOpI<3>(value, pSrcDst, srcDstStep, roiSize,
                     [sf](int d, int v) { return ScaleSat8(d + v, sf); });
}
IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                              int sf) {
  return PixelOpI<4>(value, pSrcDst, srcDstStep, roiSize,
                     [sf](int d, int v) { return ScaleSat8(d + v, sf); });
}
// The constant is subtracted from the pixel, and a negative difference ends at zero: 50 - 80
// stores 0.
IppStatus ippiSubC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                              int sf) {
  return PixelOpI<3>(value, pSrcDst, srcDstStep, roiSize,
                     [sf](int d, int v) { return ScaleSat8(d - v, sf); });
}
IppStatus ippiSubC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                              int sf) {
  return PixelOpI<4>(value, pSrcDst, srcDstStep, roiSize,
                     [sf](int d, int v) { return ScaleSat8(d - v, sf); });
}
IppStatus ippiMulC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                              int sf) {
  // A product is at most 65025, so it needs scaling to stay in range: 200 * 200 = 40000 stores 255
  // with sf = 0 and 156 with sf = 8.
  return PixelOpI<3>(value, pSrcDst, srcDstStep, roiSize,
                     [sf](int d, int v) { return ScaleSat8(d * v, sf); });
}

IppStatus ippiCopyConstBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                     int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                     int leftBorderWidth, const Ipp8u value[3]) {
  // This check must stay ahead of the call, because CopyBorder takes a null value as a request to
  // replicate edges and would succeed with the wrong border.
  if (!value) return ippStsNullPtrErr;
  return CopyBorder<3>(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth,
                       value);
}
IppStatus ippiCopyConstBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                     int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                     int leftBorderWidth, const Ipp8u value[4]) {
  if (!value) return ippStsNullPtrErr;
  return CopyBorder<4>(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth,
                       value);
}
IppStatus ippiCopyReplicateBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                         int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                         int leftBorderWidth) {
  return CopyBorder<3>(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth,
                       nullptr);
}
IppStatus ippiCopyReplicateBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                         int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                         int leftBorderWidth) {
  return CopyBorder<4>(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth,
                       nullptr);
}

}  // namespace vb::prim::ref
