/*
 * Computes on packed colours by taking bytes out with Byte, working in wider integers or doubles,
 * and packing them again through Sat. LightDark builds on Luminance and AddToChannels, while ToHSL
 * and FromHSL go through floating point. Nothing is kept between calls.
 */
#include "util/ColorOps.h"

#include <algorithm>
#include <cmath>

namespace vb {
namespace {

constexpr uint32_t Byte(uint32_t c, int i) { return (c >> (8 * i)) & 0xFF; }
// Takes 64 bits so that products and sums are clamped before they could wrap.
constexpr uint32_t Sat(int64_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

// The weights add up to 65536, so white gives exactly 255 and no sum overflows 32 bits.
uint32_t Luminance(uint32_t c) noexcept {
  return (Byte(c, 0) * 19595 + Byte(c, 1) * 38470 + Byte(c, 2) * 7471) >> 16;
}

uint32_t AddToChannels(uint32_t c, int32_t d) noexcept {
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) r |= Sat(int64_t(Byte(c, i)) + d) << (8 * i);
  return r;
}

namespace {
// With bytes = 3 the top byte is carried over unscaled. A negative f yields 0 in the scaled bytes.
uint32_t Scale(uint32_t c, int32_t f, int bytes) {
  uint32_t r = c & (bytes == 3 ? 0xFF000000u : 0u);
  for (int i = 0; i < bytes; ++i) {
    const int64_t v = int64_t(Byte(c, i)) * f;
    r |= Sat(v / 256) << (8 * i);
  }
  return r;
}
}  // namespace

uint32_t ScaleRGB(uint32_t c, int32_t f) noexcept { return Scale(c, f, 3); }
uint32_t ScaleAll(uint32_t c, int32_t f) noexcept { return Scale(c, f, 4); }

// Flooring shows when a is the darker one: 10 over 13 at t = 128 gives -384 >> 8 = -2, hence 11,
// where truncation would give 12.
uint32_t Blend(uint32_t a, uint32_t b, int32_t t) noexcept {
  uint32_t r = b & 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    const int64_t x = Byte(a, i), y = Byte(b, i);
    r |= Sat(y + (((x - y) * t) >> 8)) << (8 * i);  // an arithmetic shift: floors, as mix is defined
  }
  return r;
}

TLightDark LightDark(uint32_t c, int32_t amount) noexcept {
  const int64_t p = int64_t(amount) * Luminance(c);
  // round(p / 256), halves away from zero
  const int64_t d64 = p >= 0 ? (p + 128) / 256 : -((-p + 128) / 256);
  // The clamp keeps both d and -d representable. The offset is also applied to the alpha byte.
  const int32_t d = static_cast<int32_t>(std::clamp<int64_t>(d64, -32768, 32767));
  return {AddToChannels(c, d), AddToChannels(c, -d)};
}

THSL ToHSL(uint32_t c) noexcept {
  const double r = Byte(c, 0) / 255.0, g = Byte(c, 1) / 255.0, b = Byte(c, 2) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THSL o{0, (mx + mn) / 2, 0};
  const double d = mx - mn;
  // Greys leave here, black and white included, so none of the divisors below can be zero.
  if (d == 0) return o;
  o.Saturation = o.Lightness > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double h;
  if (mx == r)
    h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  o.Hue = h / 6;
  return o;
}

namespace {
// One correction of t is enough, because the caller passes a hue in 0..1 shifted by at most a
// third.
double HueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}
uint32_t ToByte(double v) { return Sat(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
}  // namespace

uint32_t FromHSL(double hue, double lightness, double saturation) noexcept {
  // For example, -0.25 becomes 0.75.
  hue = hue - std::floor(hue);  // the hue circle wraps
  lightness = std::clamp(lightness, 0.0, 1.0);
  saturation = std::clamp(saturation, 0.0, 1.0);
  double r, g, b;
  if (saturation == 0) {
    r = g = b = lightness;
  } else {
    const double q =
        lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    r = HueToRgb(p, q, hue + 1.0 / 3);
    g = HueToRgb(p, q, hue);
    b = HueToRgb(p, q, hue - 1.0 / 3);
  }
  return ToByte(r) | (ToByte(g) << 8) | (ToByte(b) << 16);
}

}  // namespace vb
