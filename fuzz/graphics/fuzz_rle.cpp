// Run-length decoding: byte 0 picks 4 or 8 bits, bytes 1 and 2 the size (up to
// 255 x 255), the rest is the run-length data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/DIBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t bits = (data[0] & 1) ? 4 : 8, w = data[1] ? data[1] : 1, h = data[2] ? data[2] : 1;
  const int32_t stride = ((w * bits + 31) / 32) * 4;
  // Exactly the image, so that the sanitizer sees any write past it.
  std::vector<uint8_t> pixels(size_t(stride) * size_t(h));
  vb::DecodeRLE(data + 3, size - 3, bits, pixels.data(), w, h, stride);
  return 0;
}
