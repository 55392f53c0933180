#pragma once
// Internals shared by the built-in primitive sets (reference and vector
// variants), the table and the dsp_primv2 library. Not for callers.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/Primitives.h"

namespace vb::prim {

// Working memory of a primitive, freed on every path out. The primitives answer through a
// C table, so a failed allocation gives a null buffer (and ippStsMemAllocErr), not an
// exception.
struct TFreeScratch {
  void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using TScratch = std::unique_ptr<T[], TFreeScratch>;
template <class T>
[[nodiscard]] TScratch<T> AllocScratch(size_t count) noexcept {
  return TScratch<T>(static_cast<T*>(std::malloc(sizeof(T) * count)));
}

// round(x / 255) for 0 <= x <= 65025 (exact there; the vector variants use the
// same integer steps).
constexpr uint32_t Div255(uint32_t x) noexcept { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Per-source factors (0..255) of a constant-alpha composition: every channel
// of the result is Div255(min(kA * A + kB * B, 65025)).
struct TAlphaFactors {
  uint32_t kA;
  uint32_t kB;
};
// False for an unknown alpha type.
bool AlphaFactors(uint8_t alpha1, uint8_t alpha2, int alphaType, TAlphaFactors& f) noexcept;

// x * 2^-sf for an exact integer x, rounded to nearest with halves to even
// (sf > 0), or x * 2^-sf exactly (sf <= 0), saturated to 0..255.
uint8_t ScaleSat8(int64_t x, int sf) noexcept;

// The vector sets: the reference table with the entries each variant speeds up
// replaced. Null when the variant is not compiled in.
const TPrimitiveTable* Sse2Primitives() noexcept;
const TPrimitiveTable* Avx2Primitives() noexcept;

// Resampling plan of one axis: for every destination pixel, the first source
// index and the fixed-point weights (sum 1 << kResizeShift) of its taps.
inline constexpr int kResizeShift = 14;

}  // namespace vb::prim

namespace vb::prim {

// The vertical pass's 32-bit sum (shifted) to its 16-bit result, saturated as
// the vector sets' packs do.
constexpr int16_t Narrow16(int32_t v) noexcept {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// The resampler's two passes. Vertical: out[i] = (sum over k < taps of
// weights[k] * rows[k][i] + 128) >> 8 (six fraction bits, fits 16 bits at
// every factor: see PrimitivesResize.cpp), for i < count. Horizontal: for
// each of count destination pixels d and channel c, vals[d * C + c] =
// clamp((sum over k of weights[d * taps + k] * tmp[index[d * taps + k] * C +
// c] + (1 << 19)) >> 20, 0, 255). Vector sets replace them; the plans and
// everything else are shared, so every set gives the same pixels. tmp has 8
// spare entries after its last pixel; horizontal writes exactly count * C
// bytes.
//
// Box: both passes at once where every destination pixel averages k x k
// source pixels with equal weights (1 << kResizeShift) / k, k = 2^m <= 64:
// vals[d * C + c] = (sum over r, j < k of rows[r][(d * k + j) * C + c] +
// k * k / 2) >> 2m. With those weights the two passes give exactly this: the
// vertical sum (2^(14 - m) * S + 128) >> 8 is S * 2^(6 - m) with nothing
// dropped (2^(14 - m) is a multiple of 256), and the horizontal
// (2^(14 - m) * 2^(6 - m) * S + 2^19) >> 20 is (S + 2^(2m - 1)) >> 2m.
struct TResizeKernels {
  void (*vertical)(const uint8_t* const* rows, const int32_t* weights, int taps, int count, int16_t* out);
  void (*horizontal)(const int16_t* tmp, const int* index, const int32_t* weights, int taps, int count, int C,
                     uint8_t* vals);
  void (*box)(const uint8_t* const* rows, int k, int count, int C, uint8_t* vals);
};
extern const TResizeKernels kResizeKernelsRef;

IppStatus ResizeSqrPixel(int channels, const TResizeKernels& kernels, const Ipp8u* pSrc, IppiSize srcSize,
                         int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep, IppiRect dstRoi,
                         double xFactor, double yFactor, double xShift, double yShift, int interpolation,
                         Ipp8u* pBuffer);

}  // namespace vb::prim
