#include "graphics/PixelOps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/Primitives.h"

namespace vb::pixops {

namespace {

inline IppiSize Roi(int32_t w, int32_t h) { return IppiSize{w, h}; }

bool Overlap(const uint8_t* src, ptrdiff_t ss, const uint8_t* dst, ptrdiff_t ds, size_t rowBytes, int32_t h) {
  const uint8_t* se = src + ss * (h - 1) + ptrdiff_t(rowBytes);
  const uint8_t* de = dst + ds * (h - 1) + ptrdiff_t(rowBytes);
  return src < de && dst < se;
}

void MoveRows(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, size_t rowBytes, int32_t h) {
  if (dst > src)
    for (int32_t y = h - 1; y >= 0; --y) std::memmove(dst + y * ds, src + y * ss, rowBytes);
  else
    for (int32_t y = 0; y < h; ++y) std::memmove(dst + y * ds, src + y * ss, rowBytes);
}

}  // namespace

void Copy32(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  if (Overlap(src, ss, dst, ds, size_t(w) * 4, h)) return MoveRows(src, ss, dst, ds, size_t(w) * 4, h);
  ippiCopy_8u_C4R(src, int(ss), dst, int(ds), Roi(w, h));
}

void Copy24(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  if (Overlap(src, ss, dst, ds, size_t(w) * 3, h)) return MoveRows(src, ss, dst, ds, size_t(w) * 3, h);
  ippiCopy_8u_C3R(src, int(ss), dst, int(ds), Roi(w, h));
}

void CopyBytes(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, size_t rowBytes, int32_t h) {
  if (rowBytes == 0 || h <= 0) return;
  if (Overlap(src, ss, dst, ds, rowBytes, h)) return MoveRows(src, ss, dst, ds, rowBytes, h);
  ippiCopyManaged_8u_C1R(src, int(ss), dst, int(ds), Roi(int(rowBytes), h), IPP_TEMPORAL_COPY);
}

void Copy24To32(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, int32_t w, int32_t h) {
  if (w > 0 && h > 0) ippiCopy_8u_C3AC4R(src, int(ss), dst, int(ds), Roi(w, h));
}

void Copy32To24(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds, int32_t w, int32_t h) {
  if (w > 0 && h > 0) ippiCopy_8u_AC4C3R(src, int(ss), dst, int(ds), Roi(w, h));
}

void Set32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  if (w <= 0) return;
  for (int32_t y = 0; y < h; ++y) ippsSet_32s(Ipp32s(value), reinterpret_cast<Ipp32s*>(dst + y * stride), w);
}

void Set24(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  const Ipp8u v[3] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16)};
  if (w > 0 && h > 0) ippiSet_8u_C3R(v, dst, int(stride), Roi(w, h));
}

void Or32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value) {
  if (w <= 0) return;
  for (int32_t y = 0; y < h; ++y) ippsOrC_32u_I(value, reinterpret_cast<Ipp32u*>(dst + y * stride), w);
}

void AddC(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, uint32_t value) {
  if (w <= 0 || h <= 0) return;
  const Ipp8u v[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  if (channels == 4)
    ippiAddC_8u_C4IRSfs(v, dst, int(stride), Roi(w, h), 0);
  else
    ippiAddC_8u_C3IRSfs(v, dst, int(stride), Roi(w, h), 0);
}

void SubC(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, int32_t channels, uint32_t value) {
  if (w <= 0 || h <= 0) return;
  const Ipp8u v[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  if (channels == 4)
    ippiSubC_8u_C4IRSfs(v, dst, int(stride), Roi(w, h), 0);
  else
    ippiSubC_8u_C3IRSfs(v, dst, int(stride), Roi(w, h), 0);
}

void MulCScaled24(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t v, int32_t s) {
  const Ipp8u k[3] = {uint8_t(v), uint8_t(v), uint8_t(v)};
  if (w > 0 && h > 0) ippiMulC_8u_C3IRSfs(k, dst, int(stride), Roi(w, h), s);
}

void AlphaPremul(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h) {
  if (w > 0 && h > 0) ippiAlphaPremul_8u_AC4IR(dst, int(stride), Roi(w, h));
}

void AlphaCompC(const uint8_t* s1, ptrdiff_t s1Stride, uint8_t a1, const uint8_t* s2, ptrdiff_t s2Stride,
                uint8_t a2, uint8_t* dst, ptrdiff_t dstStride, int32_t w, int32_t h, int32_t channels,
                int32_t alphaType) {
  if (w <= 0 || h <= 0) return;
  const auto type = static_cast<IppiAlphaType>(alphaType);
  if (channels == 4)
    ippiAlphaCompC_8u_C4R(s1, int(s1Stride), a1, s2, int(s2Stride), a2, dst, int(dstStride), Roi(w, h), type);
  else
    ippiAlphaCompC_8u_C3R(s1, int(s1Stride), a1, s2, int(s2Stride), a2, dst, int(dstStride), Roi(w, h), type);
}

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
  std::vector<Ipp8u> buffer(size_t(std::max(size, 1)));
  const IppiSize srcSize{a.SrcW, a.SrcH};
  const auto fn = a.Channels == 1   ? ippiResizeSqrPixel_8u_C1R
                  : a.Channels == 3 ? ippiResizeSqrPixel_8u_C3R
                                    : ippiResizeSqrPixel_8u_C4R;
  return fn(a.Src, srcSize, int(a.SrcStride), srcRoi, a.Dst, int(a.DstStride), dstRoi, a.ScaleX, a.ScaleY,
            a.ShiftX, a.ShiftY, int(a.Interpolation), buffer.data()) >= 0;
}

}  // namespace vb::pixops
