/*
 * Both loops read each source element before writing its destination, so the two arrays may be the
 * same.
 */
#include "util/Curves.h"

#include <cmath>

namespace vb {

void EaseCurve(const float* source, float* destination, int32_t count) noexcept {
  for (int32_t i = 0; i < count; ++i) {
    const float x = source[i];
    const float a = x - 2.0f;
    destination[i] = (a * a) * (x * x);
  }
}

void TriangleWave(const float* source, float* destination, int32_t count, float frequency,
                  float amplitude) noexcept {
  for (int32_t i = 0; i < count; ++i) {
    // The fraction 0.25 gives half the amplitude, and 0.5 gives zero.
    const float t = source[i] * frequency;
    destination[i] = std::fabs(2.0f * (t - std::trunc(t)) - 1.0f) * amplitude;
  }
}

}  // namespace vb
