#pragma once
// The vector knob's painting: one call draws a whole knob from one parameter record into a
// surface, in five layers (pause marks, rail and value fill, gear, cap, pointer). The same
// call measures instead of drawing when asked for the outside rectangle: every layer that
// reaches beyond the control widens it.
//
// The record is the complete input of one paint; the knob control fills it from its
// properties and state, lets OnAdjustParams change it, and hands it over. Nothing is kept
// between paints.
//
// Colours in the record are the toolkit's 0x00BBGGRR (a non-zero top byte carries its own
// alpha; clNone = 0x1FFFFFFF). Sizes are fractions of the radius unless they say pixels.
//
// [user-interface thread] Like every drawing into a surface.

#include <cstdint>
#include <span>

#include "controls/VectorWheelGeometry.h"
#include "controls/WheelOptions.h"
#include "graphics/DIBmp.h"

namespace vb {

// --- style vocabulary (ordinals are stored with knobs; never reorder) ---------------------

enum TVectorWheelPauseStepStyle : uint8_t {
  VWPS_InRuler,
  VWPS_None,
  VWPS_Dot,
  VWPS_Arc,
  VWPS_Arrow,
  VWPS_Ruler,
};
enum TVectorWheelRailStyle : uint8_t {
  VWR_None,
  VWR_RulerIn,
  VWR_RulerOut,
  VWR_InterFillIn,
  VWR_InterFill,
  VWR_SolidRulerIn,
  VWR_SolidRulerOut,
  VWR_Gauge,
  VWR_FlatGauge,
  VWR_Line,
  VWR_RulerInArtua,
  VWR_LineStartEnd,
};
enum TVectorWheelGearStyle : uint8_t { VWG_None, VWG_Smooth, VWG_Cog, VWG_Dented };
enum TVectorWheelGearTexture : uint8_t {
  VWGT_Glossy,
  VWGT_AltGlossy,
  VWGT_BrightGlossy,
  VWGT_HardGlossy,
  VWGT_SmoothGlossy,
  VWGT_MidGlossy,
  VWGT_LinearGlossy,
  VWGT_UnderColor,
  VWGT_Glass,
  VWGT_Glow,
  VWGT_Plain,
  VWGT_BevelledGlossy,
};
enum TVectorWheelCapStyle : uint8_t {
  VWC_None,
  VWC_Nothing,
  VWC_SoftBump,
  VWC_SoftBump2,
  VWC_GearBumpIn,
  VWC_GearBumpOut,
  VWC_GearHole,
  VWC_GearChrome,
  VWC_SofterBump,
  VWC_Bevelled,
  VWC_GearGlow,
  VWC_GearGlass,
  VWC_GearOutline,
  VWC_Chrome,
  VWC_Chrome2,
  VWC_Chrome3,
  VWC_Chrome4,
  VWC_Chrome5,
  VWC_Chrome6,
  VWC_ColorRing,
  VWC_LEDRing,
  VWC_BevelledArtua,
  VWC_Flat,
  VWC_SoftBumpDbl,
  VWC_Retro,
};
enum TVectorWheelPointerStyle : uint8_t {
  VWP_None,
  VWP_Dot,
  VWP_GlowDot,
  VWP_ShortLine,
  VWP_LongLine,
  VWP_LongestLine,
  VWP_BevelledLine,
  VWP_Hole,
  VWP_LongLineArtua,
};
inline constexpr int kPauseStepStyleCount = VWPS_Ruler + 1;
inline constexpr int kRailStyleCount = VWR_LineStartEnd + 1;
inline constexpr int kGearStyleCount = VWG_Dented + 1;
inline constexpr int kGearTextureCount = VWGT_BevelledGlossy + 1;
inline constexpr int kCapStyleCount = VWC_Retro + 1;
inline constexpr int kPointerStyleCount = VWP_LongLineArtua + 1;

// The number of dents, waves or teeth of a gear: 1..28.
using TVectorWheelDentCount = uint8_t;
inline constexpr TVectorWheelDentCount kMinDentCount = 1, kMaxDentCount = 28;
[[nodiscard]] constexpr TVectorWheelDentCount ClampDentCount(int n) noexcept {
  return TVectorWheelDentCount(n < kMinDentCount ? kMinDentCount : (n > kMaxDentCount ? kMaxDentCount : n));
}

inline constexpr uint32_t kWheelColorNone = 0x1FFFFFFF;  // clNone

// --- automatic colours (toolkit form, all four bytes) --------------------------------------

// (19595 R + 38470 G + 7471 B) / 65536.
[[nodiscard]] uint32_t WheelLuma(uint32_t color) noexcept;
// n (may be negative) added to red, green, blue and alpha, saturated at 0 and 255.
[[nodiscard]] uint32_t LightenColor(uint32_t color, int32_t n) noexcept;
// Lightened by (luma * k) / 256, truncated towards zero.
[[nodiscard]] uint32_t ShadeColor(uint32_t color, int32_t k) noexcept;
// The gear-outline colour a rail colour gives: shaded by -80. (The rail shade is the same.)
[[nodiscard]] uint32_t GearOutlineFromRail(uint32_t railColor) noexcept;
// The highlight colour of a gear-outline colour: shaded by +112, its lightness * 1.5 (at
// most 1), opaque.
[[nodiscard]] uint32_t HighlightFromGearOutline(uint32_t gearOutColor) noexcept;

// --- one paint -------------------------------------------------------------------------

struct TParams_VectorWheel {
  // Control size in pixels.
  int32_t Width = 29, Height = 29;

  uint8_t PauseStepStyle = VWPS_Dot;
  uint8_t RailStyle = VWR_Gauge;
  uint8_t GearStyle = VWG_None;
  uint8_t GearTexture = VWGT_Glossy;
  uint8_t CapStyle = VWC_SoftBump;
  uint8_t PointerStyle = VWP_Dot;

  uint32_t RailColor = 0x4D483F;
  uint32_t RailRingColor = kWheelColorNone;
  uint32_t FillColor = 0x30A8FF, FillPressedColor = 0x30A8FF;
  uint32_t GearColor = 0xFF4D483F;
  uint32_t GearOutColor = GearOutlineFromRail(0x4D483F);  // the derived gear-outline colour
  uint32_t CapColor = 0x4D483F;
  uint32_t CapPressedColor = kWheelColorNone;  // clNone: the cap keeps its colour when pressed
  uint32_t HighlightColor = HighlightFromGearOutline(GearOutlineFromRail(0x4D483F));

  float GearSize = 0.9f, CapSize = 1.0f;
  float DentSize = 0.1f, PointerDentSize = 0.0f, DentGap = 0.0f;
  float GearShadowSize = 0.1f, CapShadowSize = 0.2f;
  TVectorWheelDentCount DentCount = 7;
  float StartAngle = float((1.5 - 1.0 / 7) * kWheelPi), EndAngle = float((1.5 + 1.0 / 7) * kWheelPi);

  // State of the knob.
  double DisplayPos = 0;  // 0..1, the smoothed position the knob is drawn at
  float FXLevel = 0;      // 0..1, hover and press highlight
  bool Pressed = false;
  TWheelOptions Options = kDefaultWheelOptions;
  TVectorWheelOptions VectorOptions = 0;

  // Pauses as displayed positions (0..1, ascending), and how their marks show: 0 none,
  // 1 the current drag ignores them (no marks), 2 honoured.
  std::span<const double> PausePositions;
  int32_t PauseMarkState = 0;
  // Index into PausePositions of the pause the value rests on while pauses are honoured;
  // -1 when it rests on none.
  int32_t RestingPause = -1;

  std::span<const TRulerTick> Ruler;

  // Display metrics: line width L, thin-line width T, half-line factor h and GUI scale.
  float LineWidth = 1, ThinLineWidth = 1, HalfLine = 1, Scale = 1;
};

// The pause-mark state a knob shows: 0 without pauses or with marks switched off by the
// style, 1 while the current drag ignores them, 2 when they are honoured.
[[nodiscard]] int32_t PauseMarkStateOf(bool hasPauses, uint8_t pauseStepStyle, bool ignoringPauses) noexcept;

// Paints the knob with its top-left at the surface's drawing origin, within the surface's
// clip. With `outside` given nothing is drawn: the rectangle (control coordinates; the
// caller starts it at the control's bounds) grows to hold whatever reaches beyond them.
// Nothing happens on a surface without a vector renderer, nor for a size outside 1..32767.
// Values a handler may have spoiled (not finite, out of range) are painted as their defaults
// or held to their range; pauses outside 0..1 are left out.
void PaintVectorWheel(TDIB& surface, const TParams_VectorWheel& params, TRect* outside = nullptr);

}  // namespace vb
