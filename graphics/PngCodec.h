#pragma once
// One PNG interface, two codecs: libpng on every platform that has it, the
// Windows Imaging Component in the Windows build. The surface reads the header
// facts it needs (colour type, bit depth, pHYs) itself, so both codecs only move
// pixels and give the same results.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vb::png {

struct TInfo {
  uint32_t Width = 0, Height = 0;
  uint8_t BitDepth = 0, ColourType = 0, Interlace = 0;
  uint32_t PixelsPerUnitX = 0;  // pHYs, 0 when the chunk is missing
};

// Walks the chunks. Throws EInvalidGraphic, before anything is allocated, for data that
// is not a PNG, has no sane IHDR (a bit depth its colour type does not allow, an unknown
// method), or claims more pixels than its image chunks' bytes can back.
TInfo ReadInfo(const uint8_t* data, size_t size);

// Decodes to tightly packed rows: blue, green, red, alpha (straight, not
// premultiplied) when withAlpha, else blue, green, red with transparency dropped.
// Throws EInvalidGraphic with the codec's message for damaged data.
std::vector<uint8_t> Decode(const uint8_t* data, size_t size, const TInfo& info, bool withAlpha);

// Encodes a truecolour image from rows of blue, green, red bytes (`bytesPerPixel`
// apart, the first three used), with pHYs of ppm for both axes. withAlpha (four
// bytes per pixel only) writes the fourth byte as the PNG's alpha, unchanged: both
// codecs then give the same four bytes back from Decode. noCompression asks for
// compression level 0 where the codec offers levels.
std::vector<uint8_t> Encode(uint32_t width, uint32_t height, const uint8_t* pixels, ptrdiff_t stride,
                            int32_t bytesPerPixel, uint32_t ppm, bool noCompression, bool withAlpha);

}  // namespace vb::png
