#pragma once
// The vocabulary shared by every frame painter: the button frame styles, the
// border flags and their named combinations, and the bevel colours that the
// classic painters and the controls build from one base colour. Pure values,
// safe on any thread.

#include <array>
#include <cmath>
#include <cstdint>

#include "util/ColorOps.h"

namespace vb {

// Published on buttons as `Style` (one byte). 2..13 are the classic styles,
// 0, 1 and 14 draw no frame, 15..38 are the vector styles.
enum TBtnFrameStyle : uint8_t {
  FS_Bitmap,
  FS_Transparent,
  FS_Gol3D,
  FS_Gol3D2,
  FS_GolFlat,
  FS_GolFlat2,
  FS_GolGradient,
  FS_Raised,
  FS_Engraved,
  FS_Plain,
  FS_FlatBorder,
  FS_Glass,
  FS_Glass2,
  FS_GolFlatOld,
  FS_VectorTransparent,
  FS_Sober,
  FS_SoberCombo,
  FS_SoberDarkBottom,
  FS_SoberFlat,
  FS_SoberLight,
  FS_SoberLightFill,
  FS_SoberGlass,
  FS_SoberPlain,
  FS_Pad,
  FS_TitleBar,
  FS_DigiWheel,
  FS_SoberSunken,
  FS_SoberOutline,
  FS_SoberOutlineColor,
  FS_SoberOutlineTransparent,
  FS_SoberOutlineSwitch,
  FS_SoberOutlineFill,
  FS_SoberPlainFadeIn,
  FS_Channel,
  FS_PanelTab,
  FS_DistinctArrow,
  FS_ColorBtn,
  FS_Pad2Color,
  FS_ChannelPulse,
};
inline constexpr int kBtnFrameStyleCount = FS_ChannelPulse + 1;

[[nodiscard]] constexpr bool IsClassicFrameStyle(uint8_t style) noexcept {
  return style >= FS_Gol3D && style <= FS_GolFlatOld;
}
[[nodiscard]] constexpr bool IsVectorFrameStyle(uint8_t style) noexcept {
  return style > FS_VectorTransparent && style <= FS_ChannelPulse;
}

// `TQuickBorderStyleEx`: a set of border flags stored in 16 bits.
using TQuickBorderStyleEx = uint16_t;
inline constexpr TQuickBorderStyleEx bsxSingle = 0x0001;
inline constexpr TQuickBorderStyleEx bsxDouble = 0x0002;
inline constexpr TQuickBorderStyleEx bsxDoubleAlt = 0x0004;
inline constexpr TQuickBorderStyleEx bsxDoubleOutline = 0x0008;
inline constexpr TQuickBorderStyleEx bsxRoom = 0x0010;
inline constexpr TQuickBorderStyleEx bsxOpaque = 0x0020;
inline constexpr TQuickBorderStyleEx bsxColor = 0x0040;
inline constexpr TQuickBorderStyleEx bsxMiter = 0x0080;
inline constexpr TQuickBorderStyleEx bsxBlackFill = 0x0100;
inline constexpr TQuickBorderStyleEx bsxGradient = 0x0200;
inline constexpr TQuickBorderStyleEx bsxOldRaised = 0x0400;
inline constexpr TQuickBorderStyleEx bsxOldFlat = 0x0800;
inline constexpr TQuickBorderStyleEx bsxOldRounded = 0x1000;
// Any of the double kinds.
inline constexpr TQuickBorderStyleEx kBorderDoubleKinds = bsxDouble | bsxDoubleAlt | bsxDoubleOutline;

// The enumerated `BorderStyle` of controls: a name for one flag set.
enum TQuickBorderStyle : uint8_t {
  bsNone,
  bsUnknown,
  bsRaised,
  bsRounded,
  bsBlack,
  bsSingle,
  bsFlatSingle,
  bsOpaqueSingle,
  bsMiterSingle,
  bsOpaqueMiterSingle,
  bsColorSingle,
  bsColorMiterSingle,
  bsRoomSingle,
  bsDouble,
  bsFlatDouble,
  bsOpaqueDouble,
  bsMiterDouble,
  bsColorDouble,
  bsOutlineDouble,
  bsOpaqueDoubleAlt,
};
inline constexpr int kQuickBorderStyleCount = bsOpaqueDoubleAlt + 1;

inline constexpr std::array<TQuickBorderStyleEx, kQuickBorderStyleCount> kBorderStyleSets = {
    0x0000, 0x0000, 0x0400, 0x1001, 0x0101, 0x0001, 0x0801, 0x0021, 0x0081, 0x00A1,
    0x0041, 0x00C1, 0x0011, 0x0002, 0x0802, 0x0022, 0x0082, 0x0042, 0x0028, 0x0024,
};

[[nodiscard]] constexpr TQuickBorderStyleEx BorderStyleToEx(TQuickBorderStyle style) noexcept {
  return style < kQuickBorderStyleCount ? kBorderStyleSets[style] : TQuickBorderStyleEx{0};
}

// The first member whose set equals `set` exactly (so the empty set is
// bsNone); bsUnknown when none does.
[[nodiscard]] constexpr TQuickBorderStyle BorderStyleFromEx(TQuickBorderStyleEx set) noexcept {
  for (int i = 0; i < kQuickBorderStyleCount; ++i) {
    if (i != bsUnknown && kBorderStyleSets[static_cast<size_t>(i)] == set)
      return static_cast<TQuickBorderStyle>(i);
  }
  return bsUnknown;
}

// Setting bsUnknown leaves a set as it is.
[[nodiscard]] constexpr TQuickBorderStyleEx ApplyBorderStyle(TQuickBorderStyleEx current,
                                                             TQuickBorderStyle style) noexcept {
  return style == bsUnknown ? current : BorderStyleToEx(style);
}

// 1 with a single border, 2 with a double kind, else 0; callers multiply it by
// the integer line width to reserve room for the border.
[[nodiscard]] constexpr int BorderWidthFactor(TQuickBorderStyleEx set) noexcept {
  if (set & bsxSingle) return 1;
  if (set & kBorderDoubleKinds) return 2;
  return 0;
}

// Bevel colours built from one toolkit colour (0x00BBGGRR; lighten acts on
// all four bytes). Amount = depth x luminance of Base / 2^24 with the
// luminance weighted 19595 / 38470 / 7471.
struct TBevelColors {
  uint32_t Base = 0;
  uint32_t Dark = 0;
  uint32_t Light = 0;
  float Amount = 0.0f;

  // Base lightened by nearest(Amount x x) (halves to even).
  [[nodiscard]] uint32_t Shade(double x) const noexcept {
    return AddToChannels(Base, static_cast<int32_t>(std::nearbyint(static_cast<double>(Amount) * x)));
  }
};

inline constexpr int32_t kDefaultBevelDepth = 86;

[[nodiscard]] inline TBevelColors MakeBevelColors(uint32_t base,
                                                  int32_t depth = kDefaultBevelDepth) noexcept {
  const uint32_t r = base & 0xFF, g = (base >> 8) & 0xFF, b = (base >> 16) & 0xFF;
  TBevelColors c;
  c.Base = base;
  c.Amount =
      static_cast<float>(static_cast<double>(depth) * (19595.0 * r + 38470.0 * g + 7471.0 * b) / 16777216.0);
  const auto step = static_cast<int32_t>(std::nearbyint(static_cast<double>(c.Amount)));
  c.Dark = AddToChannels(base, -step);
  c.Light = AddToChannels(base, step);
  return c;
}

}  // namespace vb
