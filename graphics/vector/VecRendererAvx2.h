#pragma once
// The AVX2 row kernels behind the vector renderer (VecRenderer_avx2.cpp, the only file of
// the renderer compiled for AVX2). The renderer calls them only where the processor and the
// system have AVX2; they give the same bytes as its SSE2 code. Each does its whole row when
// that has eight pixels or more and answers how many it did (0 or n); the caller does shorter
// rows.

#include <cstdint>

namespace vb::vec::avx2 {

// Source over of the row's pixels with coverage 0..1: the colours one per pixel (src) or,
// without src, one for all (solid).
int OverRow(uint32_t* row, int n, const float* cov, const uint32_t* src, uint32_t solid);

// The ramp colours of the pixels first .. first + n - 1 at the radial positions
// |(x0 + i dx, y0 + i dy)|, limited to 1, each entry at t × 255 + 0.5.
int RadialColours(uint32_t* out, const uint32_t* lut, int first, int n, double x0, double dx, double y0,
                  double dy);

}  // namespace vb::vec::avx2
