#pragma once
// The AVX2 kernels behind PixelOps (PixelOps_avx2.cpp, the only file compiled
// for AVX2). Callers reach them only when the processor and the system have AVX2.

#include <cstddef>
#include <cstdint>

namespace vb::pixops::avx2 {

// The whole rectangle, any width.
void Set32(uint8_t* dst, ptrdiff_t stride, int32_t w, int32_t h, uint32_t value);
// The leftmost multiple of eight columns of every row; answers how many columns
// it did (the caller finishes the rest). Source and destination must not overlap.
int32_t Over32(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int32_t w,
               int32_t h, int32_t alpha);

}  // namespace vb::pixops::avx2
