/*
 * Builds a complete PNG in memory and then writes it to disk in one call. WritePng turns each
 * premultiplied row back into straight RGBA, deflates the rows together, and frames header, data
 * and end mark through Chunk, which relies on Be32 for the big-endian numbers. The file is opened
 * only after compression has succeeded, so an earlier failure leaves an existing file untouched.
 */
#include "tools/qdraw/PngWrite.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace vb::tools {

namespace {
void Be32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers type and data but not the length, so the start is taken after the length
  // has been appended.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}
}  // namespace

std::string WritePng(const std::string& file, const uint32_t* pixels, int width, int height, int stride) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return "bad image size";
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(width * 4 + 1) * height);
  for (int y = 0; y < height; ++y) {
    // Each PNG row starts with its filter type; 0 means unfiltered.
    raw.push_back(0);
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                        static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      // Divides by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0
      // gives 0 rather than a division by zero, and the cap catches a channel larger than its
      // alpha.
      auto un = [a](uint32_t c) {
        return static_cast<uint8_t>(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0);
      };
      raw.push_back(un((p >> 16) & 0xFF));
      raw.push_back(un((p >> 8) & 0xFF));
      raw.push_back(un(p & 0xFF));
      raw.push_back(static_cast<uint8_t>(a));
    }
  }
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return "compression failed";
  z.resize(zlen);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(width));
  Be32(ihdr, static_cast<uint32_t>(height));
  // 8 bits per channel, colour type 6 (RGBA), then deflate, the standard filter method and no
  // interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f) return "cannot create " + file;
  if (std::fwrite(out.data(), 1, out.size(), f.get()) != out.size()) return "cannot write " + file;
  return {};
}

}  // namespace vb::tools
