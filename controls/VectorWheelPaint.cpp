#include "controls/VectorWheelPaint.h"

#include <algorithm>
#include <cmath>

#include "util/ColorOps.h"

namespace vb {

uint32_t WheelLuma(uint32_t color) noexcept { return Luminance(color); }

uint32_t LightenColor(uint32_t color, int32_t n) noexcept { return AddToChannels(color, n); }

uint32_t ShadeColor(uint32_t color, int32_t k) noexcept {
  // Integer division truncates towards zero, as the shade is defined.
  return LightenColor(color, int32_t(WheelLuma(color)) * k / 256);
}

uint32_t GearOutlineFromRail(uint32_t railColor) noexcept { return ShadeColor(railColor, -80); }

uint32_t HighlightFromGearOutline(uint32_t gearOutColor) noexcept {
  const THSL hsl = ToHSL(ShadeColor(gearOutColor, 112));
  return FromHSL(hsl.Hue, std::min(1.0, hsl.Lightness * 1.5), hsl.Saturation) | 0xFF000000u;
}

int32_t PauseMarkStateOf(bool hasPauses, uint8_t pauseStepStyle, bool ignoringPauses) noexcept {
  if (!hasPauses || pauseStepStyle <= VWPS_None) return 0;
  return ignoringPauses ? 1 : 2;
}

}  // namespace vb
