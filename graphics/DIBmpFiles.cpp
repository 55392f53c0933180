// Image files of the surface: the bitmap data block (the body of BMP files, of
// clipboard data and of the "DIB" property in forms), BMP, TGA and PNG files.
//
// Glossary: "header block" = information header + channel masks + colour table;
// "image size" = stride * height bytes of pixels (or the run-length bytes).
//
// Trust: none. A reader checks every size against the bytes the stream can
// still deliver before it allocates, builds the new picture aside and puts it in
// place only when it is complete, so that a refused file leaves the old picture.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/DIBmp.h"
#include "graphics/DIBmpPlatform.h"
#include "graphics/PngCodec.h"
#include "toolkit/Bitmaps.h"
#include "toolkit/GlobalMemory.h"
#include "toolkit/Pictures.h"

namespace vb {

namespace {

constexpr const char* kInvalid = "DIB is invalid";
[[noreturn]] void Invalid() { throw EInvalidGraphic(kInvalid); }

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Run-length data may expand a lot, but not without limit: a picture more than
// this many times larger than its bytes is refused before it is decoded.
constexpr uint64_t kMaxRLEExpansion = 256;

}  // namespace

void TDIB::ReadData(TStream& stream) {
  uint8_t buf[40] = {};
  const int64_t got = stream.Read(buf, 4);
  if (got == 0) return;
  if (got < 4) Invalid();
  const uint32_t headerSize = Le32(buf);
  int32_t width, height;
  uint32_t bitCount, compression = 0, colorsUsed = 0;
  int32_t entrySize;
  if (headerSize == 12) {
    if (stream.Read(buf + 4, 8) != 8) Invalid();
    width = Le16(buf + 4);
    height = Le16(buf + 6);
    bitCount = Le16(buf + 10);
    entrySize = 3;
  } else if (headerSize == 40) {
    if (stream.Read(buf + 4, 36) != 36) Invalid();
    width = int32_t(Le32(buf + 4));
    height = int32_t(Le32(buf + 8));
    bitCount = Le16(buf + 14);
    compression = Le32(buf + 16);
    colorsUsed = Le32(buf + 32);
    entrySize = 4;
  } else {
    Invalid();
  }
  // Formats the surface can hold; anything else would mis-size every row.
  const bool bitsOk =
      bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
  if (!bitsOk || compression > 3 || width <= 0 || height == 0 || height == INT32_MIN) Invalid();
  if ((compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4) ||
      (compression == 3 && bitCount != 16 && bitCount != 32))
    Invalid();
  const uint32_t imageSizeField = headerSize == 40 ? Le32(buf + 20) : 0;
  TPixelLayout layout = TPixelLayout::Make(8, 8, 8);
  if (compression == 3) {
    uint8_t m[12];
    if (stream.Read(m, 12) != 12) Invalid();
    layout = TPixelLayout::FromMasks(Le32(m), Le32(m + 4), Le32(m + 8));
  } else if (bitCount == 16) {
    layout = TPixelLayout::Make(5, 5, 5);
  }
  uint32_t count = colorsUsed;
  if (count == 0 && bitCount <= 8) count = 1u << bitCount;
  uint32_t table[256] = {};
  // A colour table longer than 256 entries is skipped past, not mistaken for pixels.
  if (uint64_t(count) * uint32_t(entrySize) > uint64_t(stream.Remaining())) Invalid();
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t e[4] = {};
    if (stream.Read(e, entrySize) != entrySize) Invalid();
    if (i < 256) table[i] = e[0] | (e[1] << 8) | (uint32_t(e[2]) << 16);
  }
  const int32_t h = height < 0 ? -height : height;
  const bool compressed = compression == 1 || compression == 2;
  const uint64_t stride = ((uint64_t(uint32_t(width)) * bitCount + 31) / 32) * 4;
  const uint64_t imageSize = stride * uint64_t(h);
  if (imageSize > 0x7FFFFFFFu) Invalid();
  if (compressed) {
    if (imageSizeField == 0 || imageSizeField > uint64_t(stream.Remaining()) ||
        imageSize > uint64_t(imageSizeField) * kMaxRLEExpansion)
      Invalid();
  } else if (imageSize > uint64_t(stream.Remaining())) {
    Invalid();
  }
  TDIBSharedImage* img =
      TDIBSharedImage::Make(width, h, int32_t(bitCount), layout, table, FImage->MemoryImage, compressed);
  img->AddRef();
  const TDIBSharedImage::TRef reading(img);  // SetImage takes its own reference
  if (compressed) {
    auto data = std::make_unique_for_overwrite<uint8_t[]>(imageSizeField);
    if (stream.Read(data.get(), imageSizeField) != int64_t(imageSizeField)) Invalid();
    img->SetCompressedData(std::move(data), imageSizeField);
  } else if (height < 0) {
    if (stream.Read(img->Pixels, img->ImageSize) != int64_t(img->ImageSize)) Invalid();
  } else {
    for (int32_t y = h - 1; y >= 0; --y)
      if (stream.Read(img->Pixels + ptrdiff_t(y) * img->Stride, img->Stride) != img->Stride) Invalid();
  }
  if (bitCount == 16) FLayout = layout;
  SetImage(img);
  Changed();
}

void TDIB::WriteData(TStream& stream) const {
  if (Empty()) return;
  if (!FImage->MemoryImage) dibsys::Flush();
  stream.WriteBuffer(FImage->Header.get(), FImage->HeaderSize);
  stream.WriteBuffer(FImage->Pixels, FImage->ImageSize);
}

void TDIB::LoadFromStream(TStream& stream) {
  uint8_t h[14];
  const int64_t got = stream.Read(h, 14);
  if (got == 0) return;
  if (got < 14 || Le16(h) != 0x4D42) Invalid();
  ReadData(stream);
}

void TDIB::SaveToStream(TStream& stream) const {
  uint8_t h[14] = {'B', 'M'};
  const uint32_t offset = FImage->HeaderSize + 14, size = offset + FImage->ImageSize;
  for (int i = 0; i < 4; ++i) h[2 + i] = uint8_t(size >> (8 * i)), h[10 + i] = uint8_t(offset >> (8 * i));
  stream.WriteBuffer(h, 14);
  WriteData(stream);
}

namespace {

std::string UpperExt(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = name.substr(dot);
  for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
  return e;
}

}  // namespace

void TDIB::LoadFromFile(const std::string& name) {
  const std::string ext = UpperExt(name);
  if (ext == ".BMP") {
    TFileStream s(name, TFileMode::fmOpenRead);
    LoadFromStream(s);
  } else if (ext == ".PNG") {
    TFileStream s(name, TFileMode::fmOpenRead);
    LoadPNG(s);
  } else if (ext == ".TGA") {
    LoadTGA(name);
  } else {
    // Any other format the toolkit's picture registry knows (".dib" once the unit started).
    const std::unique_ptr<TGraphic> picture = LoadPicture(name);
    Assign(picture.get());
    ToMemoryImage();
  }
}

void TDIB::SaveToFile(const std::string& name) const {
  TFileStream s(name, TFileMode::fmCreate);
  if (UpperExt(name) == ".PNG")
    SavePNG(s, 0);
  else
    SaveToStream(s);
}

// ---------------------------------------------------------------- clipboard

void TDIB::SaveToClipboardFormat(uint16_t& format, void*& data, void*& palette) const {
  TMemoryStream s;
  WriteData(s);
  void* h = GlobalMemoryFromBytes(s.Bytes().data(), s.Bytes().size());
  if (!h) throw std::bad_alloc();
  format = kClipboardDIB;
  data = h;
  palette = nullptr;
}

void TDIB::LoadFromClipboardFormat(uint16_t format, void* data, void*) {
  if (format != kClipboardDIB) TGraphic::LoadFromClipboardFormat(format, data, nullptr);
  TGlobalMemoryStream s(data);
  // No block, or an empty one, is no picture (a stream would keep the old one).
  if (!s.Locked() || s.Size() == 0) Invalid();
  ReadData(s);
}

// ---------------------------------------------------------------- TGA

void TDIB::LoadTGA(const std::string& fileName) {
  TFileStream s(fileName, TFileMode::fmOpenRead);
  LoadTGAStream(s);
}

void TDIB::LoadTGAStream(TStream& stream) {
  uint8_t h[18];
  stream.ReadBuffer(h, 18);
  const int32_t idLength = h[0], mapType = h[1], type = h[2];
  const int32_t mapLength = Le16(h + 5), mapBits = h[7];
  const int32_t width = Le16(h + 12), height = Le16(h + 14), depth = h[16], descriptor = h[17];
  const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  if (!depthOk || width == 0 || height == 0) Invalid();
  // Only uncompressed truecolour carries pixels this reader understands; any
  // other type would be a picture of the claimed size with nothing behind it.
  if (type != 2) Invalid();
  // The identification field and the colour map lie between the header and the
  // pixels; they are skipped, not read as the first rows.
  const int64_t skip = idLength + (mapType ? int64_t(mapLength) * ((mapBits + 7) / 8) : 0);
  const int32_t bpp = depth == 15 || depth == 16 ? 2 : depth / 8;
  const int64_t rowBytes = int64_t(width) * bpp;
  if (skip + rowBytes * height > stream.Remaining()) throw EReadError("Stream read error");
  TDIB tmp;
  tmp.FLayout = TPixelLayout::Make(5, 5, 5);
  tmp.SetFormat(width, height, depth == 15 ? 16 : depth);
  {
    std::vector<uint8_t> skipped(static_cast<size_t>(skip));
    stream.ReadBuffer(skipped.data(), skip);
    // Descriptor bit 5 set: the first row is the top row.
    const bool topDown = descriptor & 0x20;
    for (int32_t i = 0; i < height; ++i) {
      const int32_t y = topDown ? i : height - 1 - i;
      stream.ReadBuffer(tmp.FImage->Pixels + ptrdiff_t(y) * tmp.FStride, rowBytes);
    }
    // 32-bit targa pixels carry straight alpha; the surface holds premultiplied.
    if (depth == 32 && FPremultiplied) tmp.Premultiply(tmp.BoundsRect());
  }
  FLayout = tmp.FLayout;
  if (!FImage->MemoryImage) tmp.ToDIBSection();
  SetImage(tmp.FImage);
  Changed();
}

// ---------------------------------------------------------------- PNG

namespace png {

TInfo ReadInfo(const uint8_t* d, size_t size) {
  static constexpr uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto bad = [](const char* what) { throw EInvalidGraphic(std::string("PNG: ") + what); };
  if (size < 8 + 25 || std::memcmp(d, kSig, 8) != 0) bad("not a PNG file");
  if (Be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) bad("IHDR missing");
  TInfo info;
  info.Width = Be32(d + 16);
  info.Height = Be32(d + 20);
  info.BitDepth = d[24];
  info.ColourType = d[25];
  info.Interlace = d[28];
  if (info.Width == 0 || info.Height == 0 || info.Width > 0x7FFFFFFF || info.Height > 0x7FFFFFFF)
    bad("bad size");
  // Every size below is a product with the bit depth: a depth the format does not allow (0 above
  // all) would make the row size 0 and let any claimed picture size through. The colour type
  // decides the channels and the depths it may have.
  int channels = 0;
  uint32_t depths = 0;  // bit n set: depth n allowed
  switch (info.ColourType) {
    case 0:
      channels = 1, depths = 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16;
      break;
    case 3:
      channels = 1, depths = 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8;
      break;
    case 2:
      channels = 3, depths = 1u << 8 | 1u << 16;
      break;
    case 4:
      channels = 2, depths = 1u << 8 | 1u << 16;
      break;
    case 6:
      channels = 4, depths = 1u << 8 | 1u << 16;
      break;
    default:
      bad("bad colour type");
  }
  if (info.BitDepth > 16 || !(depths & (1u << info.BitDepth))) bad("bad bit depth for its colour type");
  if (d[26] != 0 || d[27] != 0 || info.Interlace > 1) bad("unknown compression, filter or interlace method");
  // The decompressed data a valid file carries, against the most that deflate can expand the
  // bytes of its image chunks to (1032 : 1).
  uint64_t idat = 0;
  bool pixelsBegun = false;  // pHYs counts only before the image data
  for (size_t pos = 8; pos + 12 <= size;) {
    const uint32_t len = Be32(d + pos);
    if (len > size - pos - 12) break;
    const uint8_t* type = d + pos + 4;
    if (std::memcmp(type, "IDAT", 4) == 0)
      idat += len, pixelsBegun = true;
    else if (!pixelsBegun && std::memcmp(type, "pHYs", 4) == 0 && len >= 9)
      info.PixelsPerUnitX = Be32(d + pos + 8);
    pos += 12 + size_t(len);
  }
  const uint64_t rowBytes = (uint64_t(info.Width) * channels * info.BitDepth + 7) / 8;
  const uint64_t raw = (rowBytes + 1) * info.Height;
  if (raw > idat * 1032 + 1024 || uint64_t(info.Width) * info.Height * 4 > 0x7FFFFFFFu)
    bad("image larger than its data");
  return info;
}

}  // namespace png

void TDIB::LoadPNG(TStream& stream) {
  const int64_t n = stream.Remaining();
  std::vector<uint8_t> data(size_t(std::max<int64_t>(n, 0)));
  data.resize(size_t(stream.Read(data.data(), int64_t(data.size()))));
  const png::TInfo info = png::ReadInfo(data.data(), data.size());
  const bool alpha = info.BitDepth == 8 && info.ColourType == 6;
  const std::vector<uint8_t> px = png::Decode(data.data(), data.size(), info, alpha);
  const int32_t w = int32_t(info.Width), h = int32_t(info.Height), bpp = alpha ? 4 : 3;
  TDIB tmp(w, h, alpha ? 32 : 24, true);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(tmp.ScanLine(y), px.data() + size_t(y) * size_t(w) * size_t(bpp), size_t(w) * size_t(bpp));
  if (alpha && FPremultiplied) tmp.Premultiply(tmp.BoundsRect());
  SetImage(tmp.FImage);
  FDesignDPI = std::max(96, int32_t(std::nearbyint(info.PixelsPerUnitX / 39.37007874015748)));
  Changed();
}

void TDIB::SavePNG(TStream& stream, uint32_t flags) const {
  if (Empty()) return;
  const TDIB* src = this;
  std::unique_ptr<TDIB> conv;
  if ((FBitCount != 24 && FBitCount != 32) || FImage->Compressed) {
    // Other depths are written through a 24-bit copy.
    conv = std::make_unique<TDIB>();
    conv->SetImage(FImage);
    conv->SetBitCount(24);
    src = conv.get();
  }
  if (!src->MemoryImage()) dibsys::Flush();
  const uint32_t ppm = uint32_t(std::nearbyint(std::max(96, FDesignDPI) * 39.37007874015748));
  const std::vector<uint8_t> out =
      png::Encode(uint32_t(src->FWidth), uint32_t(src->FHeight), src->FImage->Pixels, src->FStride,
                  src->FBytesPerPixel, ppm, flags & 1, false);
  stream.WriteBuffer(out.data(), int64_t(out.size()));
}

}  // namespace vb
