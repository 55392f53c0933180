/*
 * Rounds doubles to 32-bit integers: NaN gives 0 and out-of-range values are clamped.
 */
#include "controls/Numb.h"

#include <cmath>

namespace vb {

int32_t TNumBar::Round(double v) noexcept {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int32_t(std::nearbyint(v));
}

}  // namespace vb
