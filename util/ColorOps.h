#pragma once
// Colour arithmetic on 32-bit colours: four bytes, red in the low byte
// (0xAABBGGRR, the toolkit's form); an operation works on all four bytes
// unless it says otherwise. Pure functions, safe on any thread.

#include <array>
#include <cstdint>

namespace vb {

// (R * 19595 + G * 38470 + B * 7471) shr 16, 0..255.
[[nodiscard]] uint32_t Luminance(uint32_t c) noexcept;
// d (-32768..32767) added to every byte, saturated to 0..255.
[[nodiscard]] uint32_t AddToChannels(uint32_t c, int32_t d) noexcept;
// R, G and B multiplied by f / 256 (truncated, saturated), alpha kept.
[[nodiscard]] uint32_t ScaleRGB(uint32_t c, int32_t f) noexcept;
// All four bytes multiplied by f / 256 (truncated, saturated).
[[nodiscard]] uint32_t ScaleAll(uint32_t c, int32_t f) noexcept;
// R, G, B: b + ((a - b) * t shr 8) with an arithmetic shift (so rounding downwards),
// saturated; the alpha byte of b. t = 256 gives a's colour, t = 0 gives b.
[[nodiscard]] uint32_t Blend(uint32_t a, uint32_t b, int32_t t) noexcept;

// d = round(amount * Luminance(c) / 256); Dark subtracts d from every byte,
// Light adds it (both saturated).
struct TLightDark {
  uint32_t Light;
  uint32_t Dark;
};
[[nodiscard]] TLightDark LightDark(uint32_t c, int32_t amount) noexcept;

// The standard hue-saturation-lightness model, every value in 0..1
// (lightness = (max + min) / 2; hue 0 for greys). The alpha byte is ignored
// by ToHSL; FromHSL answers alpha 0.
struct THSL {
  double Hue;
  double Lightness;
  double Saturation;
};
[[nodiscard]] THSL ToHSL(uint32_t c) noexcept;
[[nodiscard]] uint32_t FromHSL(double hue, double lightness, double saturation) noexcept;

// Red and blue exchanged, green and the top byte kept: the toolkit's 0xAABBGGRR as the
// surface's 0xAARRGGBB, and back.
[[nodiscard]] constexpr uint32_t SwapRedBlue(uint32_t c) noexcept {
  return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
}

// Saturation table: index i + 256 holds i clamped to 0..255, for -256 <= i <= 512.
inline constexpr std::array<uint8_t, 769> kClampTable = [] {
  std::array<uint8_t, 769> t{};
  for (int i = 0; i < 769; ++i) t[i] = static_cast<uint8_t>(i < 256 ? 0 : (i > 511 ? 255 : i - 256));
  return t;
}();
[[nodiscard]] inline uint8_t ClampByte(int32_t i) noexcept {
  return i < -256 ? 0 : (i > 512 ? 255 : kClampTable[i + 256]);
}

}  // namespace vb
