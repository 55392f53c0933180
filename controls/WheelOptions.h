#pragma once
// The rotary knob's option set: one bit per member (bit = 1 shl ordinal). The ordinals are
// what stored knobs carry, so they never move; members without a meaning in this system are
// kept for other users of the same controls.

#include <cstdint>

namespace vb {

enum TWheelOption : uint8_t {
  wwAutoSize = 0,
  wwCentered = 1,  // the fill starts at the middle of the sweep
  wwRight = 2,     // the fill runs from the pointer to the end
  wwEndless = 3,   // values wrap; the sweep is one turn per range
  wwPause = 4,     // a detent at the default value
  wwRulerPauses = 5,
  wwRulerPauses_Small = 6,
  wwShowDisabled = 7,  // drawn dimmed, no highlight
  wwNoMouseRelocation = 8,
  wwSmoothing = 9,
  wwTweakSmoothing = 10,
  wwBorder = 11,
  wwNoPress = 12,
  wwIncMode = 13,
  wwSliderIncMode = 14,
  wwNeedRelease = 15,
  wwDelayedChange = 16,
  wwNoVisSmoothing = 17,
  wwInvalidateHandle = 18,
  wwKnobBeforeMask = 19,
  wwFixedMoveSpeed = 20,
  wwFlipOrientation = 21,
  wwNoRightClick = 22,
  wwBigLine = 23,
  wwShadow = 24,
  wwUpdateOnSmooth = 25,
  wwReversedLink = 26,
};

using TWheelOptions = uint32_t;
[[nodiscard]] constexpr TWheelOptions WheelBit(TWheelOption o) noexcept { return TWheelOptions(1) << o; }
[[nodiscard]] constexpr bool HasWheelOption(TWheelOptions set, TWheelOption o) noexcept {
  return (set & WheelBit(o)) != 0;
}
inline constexpr TWheelOptions kDefaultWheelOptions = WheelBit(wwAutoSize);

// The vector knob's own options (16 bits).
enum TVectorWheelOption : uint8_t {
  vwPointerOnCap = 0,
  vwFillRuler = 1,
  vwReflection = 2,
  vwSnapRuler = 3,
  vwSnapHandle = 4,
  vwFillRail = 5,
  vwAutoRailColor = 6,
  vwAutoGearOutColor = 7,
  vwRaiseCap = 8,
  vwAltRulerPan = 9,
  vwPointerWithGearColor = 10,
};

using TVectorWheelOptions = uint16_t;
[[nodiscard]] constexpr TVectorWheelOptions VectorBit(TVectorWheelOption o) noexcept {
  return TVectorWheelOptions(1u << o);
}
[[nodiscard]] constexpr bool HasVectorOption(TVectorWheelOptions set, TVectorWheelOption o) noexcept {
  return (set & VectorBit(o)) != 0;
}

}  // namespace vb
