#pragma once
// Bulk pixel-row operations of the surface and its primitives, in the surface's
// own terms (strides in bytes, widths and heights in pixels). Each one runs
// through the optimised-primitives table entry named beside it.

#include <cstddef>
#include <cstdint>

namespace vb::pixops {

// ippiCopy_8u_C4R, ippiCopy_8u_C3R, ippiCopyManaged_8u_C1R (rowBytes bytes per row).
// Overlapping rows (a surface copied onto itself) are moved, not copied.
void Copy32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w, int32_t h);
void Copy24(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w, int32_t h);
void CopyBytes(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, size_t rowBytes,
               int32_t h);
// ippiCopy_8u_C3AC4R: colour bytes in, destination alpha kept.
void Copy24To32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                int32_t h);
// ippiCopy_8u_AC4C3R: alpha dropped.
void Copy32To24(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                int32_t h);
// The 32-bit row fill: a plain vector loop (the primitives' 32-bit set gives the
// same pixels and is not faster than this on the processors we target).
void Set32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value);
// ippiSet_8u_C3R.
void Set24(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value);
// ippsOrC_32u_I, row by row.
void Or32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value);
// ippiAddC_8u_CnIRSfs / ippiSubC_8u_CnIRSfs with scale 0: saturated per byte.
// `value` holds the n channel bytes, blue in the low byte.
void AddC(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, uint32_t value);
void SubC(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, uint32_t value);
// ippiMulC_8u_C3IRSfs: byte := round(byte * v / 2^s), halves to even, saturated (v <= 255).
void MulCScaled24(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t v, int32_t s);
// ippiAlphaPremul_8u_AC4IR: colour := round(colour * alpha / 255).
void AlphaPremul(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h);
// ippiAlphaCompC_8u_C3R / C4R: every byte treated as a colour channel; alphaType
// is the library's IppiAlphaType (over, in, out, atop, xor, plus; + 6 premultiplied).
void AlphaCompC(const uint8_t* s1, ptrdiff_t s1Stride, uint8_t a1, const uint8_t* s2, ptrdiff_t s2Stride,
                uint8_t a2, uint8_t* dst, ptrdiff_t dstStride, int32_t w, int32_t h, int32_t channels,
                int32_t alphaType);
// ippiFilterBox_8u_C3IR / C4IR: mean of the mask around each pixel, in place. The
// mask reads anchor pixels to the left/top and the rest to the right/bottom;
// callers guarantee they lie inside the image.
void FilterBox(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, int32_t maskW,
               int32_t maskH, int32_t anchorX, int32_t anchorY);
// ippiCopyConstBorder / ippiCopyReplicateBorder: src (w x h) into dst of
// (w + 2 * border) x (h + 2 * border).
void CopyBorder(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                int32_t h, int32_t bytesPerPixel, int32_t border, bool replicate);

// ippiResizeSqrPixel_8u_C1R / C3R / C4R with ippiResizeGetBufSize: destination
// x = scaleX * source x + shiftX, both in whole-image pixel coordinates, restricted
// to the source region and the destination rectangle. Answers false when the
// library refuses (the work-buffer size cannot be had): nothing is drawn then.
struct TResizeArgs {
  const uint8_t* Src;
  ptrdiff_t SrcStride;
  int32_t SrcW, SrcH;
  int32_t RoiX, RoiY, RoiW, RoiH;
  uint8_t* Dst;  // pixel (0, 0) of the destination image
  ptrdiff_t DstStride;
  int32_t DstX, DstY, DstW, DstH;  // destination rectangle
  double ScaleX, ScaleY, ShiftX, ShiftY;
  int32_t Channels;
  uint32_t Interpolation;
};
bool Resize(const TResizeArgs& a);

// The AVX2 variants of Set32 and Over32 run where the processor has AVX2 (they
// give the same bytes). UseAvx2(false) keeps the SSE2 code, for tests that
// compare both; answers whether the AVX2 code is now in use.
bool UseAvx2(bool allow);

// Blend kernels of the surface, 16-bit fixed point, vector code where the
// processor has it and the same arithmetic in scalar code elsewhere.
// FillAlpha32: every byte D := (C * a + D * (256 - a)) >> 8, 0 < a < 256.
void FillAlpha32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t colour, int32_t a);
// Over32: premultiplied "over" with the source first scaled by alpha / 256
// (alpha 256: unscaled): S' := (S * alpha) >> 8, D := min(255, S' + ((D + 1) * (255 - S'a)) >> 8).
void Over32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w, int32_t h,
            int32_t alpha);
// CrossFade32: every byte D := D + floor((S - D) * k / 256), 0 < k <= 256.
void CrossFade32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
                 int32_t h, int32_t k);
// Stores a 16-byte (four-pixel) pattern repeatedly over w pixels of 4 bytes.
void Pattern32(uint8_t* dst, int32_t w, const uint8_t pattern[16]);

}  // namespace vb::pixops
