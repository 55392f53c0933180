/*
 * Holds an uncompressed 24- or 32-bit picture and moves it to and from streams, the clipboard and
 * other bitmaps. Pixels sit in one block, top row first, with each row padded to four bytes.
 * Operations that change size, format or contents build a new block, install it through Reset and
 * then call Changed. File and clipboard loading share ReadData, and saving shares WriteData; the
 * file form merely puts a 14-byte header in front.
 */
#include "toolkit/Bitmaps.h"

#include <cstring>
#include <new>
#include <utility>

#include "toolkit/Clipboard.h"
#include "toolkit/GlobalMemory.h"

namespace vb {

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic("Bitmap image is not valid"); }

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned before the shift, because as an int it could run into the
// sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// The largest picture a bitmap holds: what a 32-bit image size field can describe.
constexpr uint64_t kMaxImageSize = 0x7FFFFFFF;

// Rounds a row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// words, so 12 bytes. The 64-bit arithmetic lets callers test the size before narrowing it.
uint64_t StrideOf(int32_t width, int32_t bits) { return ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4; }

constexpr uint32_t kInfoHeaderSize = 40;

}  // namespace

TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format) : FFormat(format) {
  SetSize(width, height);
}

// Installs a finished block without notifying; callers do that. The pixels must already match the
// stride and height computed here. The format is set first because BitsPerPixel depends on it. A
// 32-bit bitmap keeps its alpha setting, any other falls back to afIgnored.
void TBitmap::Reset(int32_t width, int32_t height, TPixelFormat format, std::vector<uint8_t> pixels) {
  FFormat = format;
  if (width < 1 || height < 1) width = height = 0;
  FWidth = width;
  FHeight = height;
  FStride = int32_t(StrideOf(width, BitsPerPixel()));
  FPixels = std::move(pixels);
  if (FFormat != pf32bit) FAlpha = afIgnored;
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  // An unchanged size returns early, without a Changed call.
  if (width == FWidth && height == FHeight) return;
  if (width < 1 || height < 1) {
    Reset(0, 0, FFormat, {});
    Changed();
    return;
  }
  const uint64_t stride = StrideOf(width, BitsPerPixel());
  // Checked before allocating, so an oversized request throws while the bitmap is still as it was.
  if (stride * uint64_t(height) > kMaxImageSize) throw EOutOfResources("Bitmap is too large");
  std::vector<uint8_t> pixels(size_t(stride) * size_t(height));
  // The overlap of old and new keeps its top-left pixels, and the added area stays zero from the
  // vector. ScanLine still reads the old block, so Reset has to wait until the copy is done.
  const size_t keep = size_t(std::min(width, FWidth)) * size_t(BitsPerPixel() / 8);
  for (int32_t y = 0; y < std::min(height, FHeight); ++y)
    std::memcpy(pixels.data() + size_t(y) * stride, ScanLine(y), keep);
  Reset(width, height, FFormat, std::move(pixels));
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == FFormat) return;
  if (Empty()) {
    Reset(0, 0, format, {});
    Changed();
    return;
  }
  // The target size comes from the argument, as BitsPerPixel still describes the old format.
  const int32_t from = BitsPerPixel() / 8, to = format == pf32bit ? 4 : 3;
  const uint64_t stride = StrideOf(FWidth, to * 8);
  if (stride * uint64_t(FHeight) > kMaxImageSize) throw EOutOfResources("Bitmap is too large");
  std::vector<uint8_t> pixels(size_t(stride) * size_t(FHeight));
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* s = ScanLine(y);
    uint8_t* d = pixels.data() + size_t(y) * stride;
    for (int32_t x = 0; x < FWidth; ++x, s += from, d += to) {
      std::memcpy(d, s, 3);
      // Pixels gaining an alpha byte become opaque. Going to 24 bits drops alpha, so a round trip
      // does not restore it.
      if (to == 4) d[3] = 0xFF;
    }
  }
  Reset(FWidth, FHeight, format, std::move(pixels));
  Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat value) {
  if (value == FAlpha) return;
  FAlpha = value;
  Changed();
}

// ---------------------------------------------------------------- data block

void TBitmap::ReadData(TStream& stream) {
  uint8_t h[124] = {};
  const int64_t got = stream.Read(h, 4);
  // A stream with nothing left is not an error and leaves the picture alone. Later failures throw
  // before Reset, so the old picture survives those too, though the stream has moved on.
  if (got == 0) return;
  if (got < 4) Invalid();
  const uint32_t headerSize = Le32(h);
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) Invalid();
  if (stream.Read(h + 4, headerSize - 4) != int64_t(headerSize - 4)) Invalid();
  const int32_t width = int32_t(Le32(h + 4)), height = int32_t(Le32(h + 8));
  const uint16_t bits = Le16(h + 14);
  const uint32_t compression = Le32(h + 16), colorsUsed = Le32(h + 32);
  // INT32_MIN is excluded because it has no positive counterpart, and the height is negated below.
  if (width <= 0 || height == 0 || height == INT32_MIN || (bits != 24 && bits != 32)) Invalid();
  if (compression == 3) {
    // Channel masks: the only layout a 32-bit bitmap holds is blue, green, red, alpha.
    uint8_t m[12];
    // After a 40-byte header the masks follow in the stream; the longer headers contain them at
    // offset 40.
    if (headerSize == 40) {
      if (stream.Read(m, 12) != 12) Invalid();
    } else {
      std::memcpy(m, h + 40, 12);
    }
    if (bits != 32 || Le32(m) != 0xFF0000 || Le32(m + 4) != 0xFF00 || Le32(m + 8) != 0xFF) Invalid();
  } else if (compression != 0) {
    Invalid();
  }
  // A colour table beside true colours is a display hint only: skipped, after
  // checking that it is really there.
  if (uint64_t(colorsUsed) * 4 > uint64_t(stream.Remaining())) Invalid();
  stream.SetPosition(stream.Position() + int64_t(colorsUsed) * 4);
  const int32_t rows = height < 0 ? -height : height;
  const uint64_t stride = StrideOf(width, bits);
  // The data must really be present before memory is reserved for it, so a short stream with a
  // large claimed size allocates nothing.
  if (stride * uint64_t(rows) > kMaxImageSize || stride * uint64_t(rows) > uint64_t(stream.Remaining()))
    Invalid();
  std::vector<uint8_t> pixels(size_t(stride) * size_t(rows));
  // A negative height means the rows are stored top first, as in memory, and can be read in one
  // go. Otherwise the first stored row is the bottom one and goes to the end of the block.
  if (height < 0) {
    if (stream.Read(pixels.data(), int64_t(pixels.size())) != int64_t(pixels.size())) Invalid();
  } else {
    for (int32_t y = rows - 1; y >= 0; --y)
      if (stream.Read(pixels.data() + size_t(y) * stride, int64_t(stride)) != int64_t(stride)) Invalid();
  }
  Reset(width, rows, bits == 32 ? pf32bit : pf24bit, std::move(pixels));
  // Has to follow Reset, which would let a 32-bit bitmap keep its previous setting.
  FAlpha = afIgnored;  // nothing in the data says what its alpha bytes mean
  Changed();
}

void TBitmap::WriteData(TStream& stream) const {
  if (Empty()) return;
  uint8_t h[kInfoHeaderSize] = {};
  Put32(h, kInfoHeaderSize);
  Put32(h + 4, uint32_t(FWidth));
  // The negative height marks top-first rows, so the block can be written as it stands. The
  // compression field stays 0 for plain pixels.
  Put32(h + 8, uint32_t(-FHeight));
  Put16(h + 12, 1);
  Put16(h + 14, uint32_t(BitsPerPixel()));
  Put32(h + 20, uint32_t(FPixels.size()));
  stream.WriteBuffer(h, kInfoHeaderSize);
  stream.WriteBuffer(FPixels.data(), int64_t(FPixels.size()));
}

void TBitmap::LoadFromStream(TStream& stream) {
  uint8_t h[14];
  const int64_t got = stream.Read(h, 14);
  if (got == 0) return;
  // The letters B and M, read as a little-endian number.
  if (got < 14 || Le16(h) != 0x4D42) Invalid();
  ReadData(stream);
}

void TBitmap::SaveToStream(TStream& stream) const {
  if (Empty()) return;
  uint8_t h[14] = {'B', 'M'};
  const uint32_t offset = 14 + kInfoHeaderSize;
  // A 2 by 2 picture of 24 bits has a stride of 8 and 16 pixel bytes, so the size field is 54 + 16
  // = 70 and the pixel offset 54.
  Put32(h + 2, offset + uint32_t(FPixels.size()));
  Put32(h + 10, offset);
  stream.WriteBuffer(h, 14);
  WriteData(stream);
}

// ---------------------------------------------------------------- clipboard

void TBitmap::LoadFromClipboardFormat(uint16_t format, void* data, void*) {
  if (format != kClipboardDIB) TGraphic::LoadFromClipboardFormat(format, data, nullptr);
  TGlobalMemoryStream s(data);
  // An empty block is refused here because ReadData would take it for an empty stream and quietly
  // keep the old picture.
  if (!s.Locked() || s.Size() == 0) Invalid();
  ReadData(s);
}

void TBitmap::SaveToClipboardFormat(uint16_t& format, void*& data, void*& palette) const {
  TMemoryStream s;
  WriteData(s);
  void* h = GlobalMemoryFromBytes(s.Bytes().data(), s.Bytes().size());
  if (!h) throw std::bad_alloc();
  // The outputs are set only once the handle exists; it is passed on to the caller and not freed
  // here.
  format = kClipboardDIB;
  data = h;
  palette = nullptr;
}

// ---------------------------------------------------------------- assign

void TBitmap::Assign(const TPersistent* source) {
  if (!source) {
    Reset(0, 0, FFormat, {});
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(source)) {
    // Assigning a bitmap to itself copies nothing but still notifies.
    if (b != this) {
      Reset(b->FWidth, b->FHeight, b->FFormat, b->FPixels);
      // Reset does not take over the source's alpha setting, so it is copied separately; the
      // pixels are a copy of their own.
      FAlpha = b->FAlpha;
    }
    Changed();
    return;
  }
  if (auto* c = dynamic_cast<const TClipboard*>(source)) {
    // The guard stays in scope until the return, so the format test, the handle and the loading
    // all fall within its lifetime.
    const TClipboardOpen open(*c);
    if (!c->HasFormat(kClipboardDIB)) throw EInvalidGraphic("Unsupported clipboard format");
    LoadFromClipboardFormat(kClipboardDIB, c->GetAsHandle(kClipboardDIB), nullptr);
    return;
  }
  TGraphic::Assign(source);
}

}  // namespace vb
