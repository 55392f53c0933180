#pragma once
// Byte arithmetic on premultiplied 0xAARRGGBB pixels, shared by the path
// renderer and the text renderer so that both round the same way.

#include <cstdint>

namespace vb::vec {

// a × b / 255, rounded, for bytes.
[[nodiscard]] constexpr uint32_t Mul255(uint32_t a, uint32_t b) noexcept {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// All four channels × c / 255, rounded exactly like Mul255, two channels per multiply.
[[nodiscard]] constexpr uint32_t ScalePx(uint32_t px, uint32_t c) noexcept {
  uint32_t rb = (px & 0x00FF00FF) * c + 0x00800080;
  rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  uint32_t ag = ((px >> 8) & 0x00FF00FF) * c + 0x00800080;
  ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
  return rb | ag;
}

}  // namespace vb::vec
