#pragma once
// A small PNG writer for the developer tools: 8-bit RGBA, no filtering, zlib deflate.

#include <cstdint>
#include <string>

namespace vb::tools {

// pixels: premultiplied 0xAARRGGBB rows top-down, stride in bytes. Returns an empty
// string on success, otherwise what went wrong.
[[nodiscard]] std::string WritePng(const std::string& file, const uint32_t* pixels, int width, int height,
                                   int stride);

}  // namespace vb::tools
