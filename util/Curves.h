#pragma once
// Shaping curves of the framework's animations and gradients, element-wise over
// arrays of single-precision positions. Pure functions, safe on any thread.

#include <cstdint>

namespace vb {

// The framework's standard easing curve: y = (x (2 - x))^2.
void EaseCurve(const float* source, float* destination, int32_t count) noexcept;
// y = |2 (t - trunc t) - 1| * amplitude with t = x * frequency.
void TriangleWave(const float* source, float* destination, int32_t count, float frequency,
                  float amplitude) noexcept;

}  // namespace vb
