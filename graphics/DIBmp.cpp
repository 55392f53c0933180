// The bitmap surface: storage, format, clip and origin, pixel access, copying,
// the scratch pool and the palette manager. Primitives are in DIBmpDraw.cpp,
// image files in DIBmpFiles.cpp.

#include "graphics/DIBmp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/DIBmpClip.h"
#include "graphics/DIBmpPlatform.h"
#include "graphics/PixelOps.h"
#include "toolkit/Clipboard.h"
#include "toolkit/Pictures.h"

namespace vb {

// ---------------------------------------------------------------- pixel layout

TPixelLayout TPixelLayout::Make(int32_t r, int32_t g, int32_t b) noexcept {
  // Blue takes the lowest bits, green the next and red the top ones. For 5-6-5 the masks are
  // 0xF800, 0x7E0 and 0x1F; RedShift is 8 and GreenShift 3, both left shifts from a byte to its
  // field, while BlueShift is 3 and counts the other way.
  TPixelLayout l;
  l.RedMask = ((1u << r) - 1) << (g + b);
  l.GreenMask = ((1u << g) - 1) << b;
  l.BlueMask = (1u << b) - 1;
  l.RedBits = r, l.GreenBits = g, l.BlueBits = b;
  l.RedShift = r + g + b - 8, l.GreenShift = g + b - 8, l.BlueShift = 8 - b;
  l.RedFill = 8 - r, l.GreenFill = 8 - g, l.BlueFill = 8 - b;
  return l;
}

namespace {

int32_t RunLength(uint32_t mask) {
  // A zero mask leaves here, since the loop that looks for the lowest set bit would not end. Only
  // the lowest run of ones counts: 0x7E0 gives 6.
  if (!mask) return 0;
  while (!(mask & 1)) mask >>= 1;
  int32_t n = 0;
  while (mask & 1) mask >>= 1, ++n;
  return n;
}

// Shifts by a signed amount: positive left, negative right (a layout's shifts
// go negative for fields wider than 8 bits).
inline uint32_t Shl(uint32_t v, int32_t s) {
  return s >= 0 ? (s > 31 ? 0 : v << s) : (-s > 31 ? 0 : v >> -s);
}

}  // namespace

TPixelLayout TPixelLayout::FromMasks(uint32_t r, uint32_t g, uint32_t b) noexcept {
  // Fields wider than 8 bits or none at all cannot be packed from bytes: such
  // masks fall back to 8 bits, which every reader of the layout can handle.
  auto bits = [](uint32_t m) {
    const int32_t n = RunLength(m);
    return n < 1 || n > 8 ? 8 : n;
  };
  return Make(bits(r), bits(g), bits(b));
}

uint32_t TPixelLayout::Pack(uint8_t red, uint8_t green, uint8_t blue) const noexcept {
  return (Shl(red, RedShift) & RedMask) | (Shl(green, GreenShift) & GreenMask) |
         (Shl(blue, -BlueShift) & BlueMask);
}

uint32_t TPixelLayout::Unpack(uint32_t pixel) const noexcept {
  uint32_t r = Shl(pixel & RedMask, -RedShift) & 0xFF;
  uint32_t g = Shl(pixel & GreenMask, -GreenShift) & 0xFF;
  uint32_t b = Shl(pixel & BlueMask, BlueShift) & 0xFF;
  // A narrow field's top bits are repeated below it, so that full strength reaches 255: 5-bit red
  // 31 arrives as 0xF8, and 0xF8 >> 5 adds the missing 7.
  if (RedFill > 0) r |= r >> RedBits;
  if (GreenFill > 0) g |= g >> GreenBits;
  if (BlueFill > 0) b |= b >> BlueBits;
  return (r << 16) | (g << 8) | b;
}

// ---------------------------------------------------------------- shared image

namespace {

TDIBSharedImage* gEmptyImage = nullptr;
TDIBRendererFactory gRendererFactory = nullptr;
constexpr uint32_t kMaxImageSize = 0x7FFFFFFFu;

}  // namespace

TDIBSharedImage* TDIBSharedImage::Make(int32_t w, int32_t h, int32_t bitCount, const TPixelLayout& layout,
                                       const uint32_t* colorTable, bool memoryImage, bool compressed) {
  // The smart pointer frees the half-built image if a check below throws. The finished image
  // leaves without an owner; SetImage or Empty adds the reference that keeps it.
  std::unique_ptr<TDIBSharedImage, TDestroy> img(new TDIBSharedImage);
  img->BitCount = bitCount;
  img->ColorCount = bitCount <= 8 ? 1 << bitCount : 0;
  img->HeaderPartSize = bitCount == 16 ? 52 : 40;
  img->HeaderSize = img->HeaderPartSize + uint32_t(img->ColorCount) * 4;
  img->Header = std::make_unique<uint8_t[]>(img->HeaderSize);
  img->Layout = layout;
  uint32_t compression = 0;
  if (bitCount == 16)
    compression = 3;
  else if (bitCount == 4 && compressed)
    compression = 2;
  else if (bitCount == 8 && compressed)
    compression = 1;
  auto& bi = img->InfoHeader();
  bi.biSize = 40;
  bi.biPlanes = 1;
  bi.biBitCount = uint16_t(bitCount);
  bi.biCompression = compression;
  if (bitCount == 16) {
    const uint32_t masks[3] = {layout.RedMask, layout.GreenMask, layout.BlueMask};
    std::memcpy(img->Header.get() + 40, masks, 12);
  }
  if (colorTable) std::memcpy(img->ColorTable, colorTable, sizeof img->ColorTable);
  std::memcpy(img->Header.get() + img->HeaderPartSize, img->ColorTable, size_t(img->ColorCount) * 4);
  img->Compressed = compression == 1 || compression == 2;
  // Run-length data has no fixed row layout and so cannot live in a system section: compressed
  // images are memory images even if the caller asked otherwise.
  img->MemoryImage = memoryImage || img->Compressed;
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits and take 16 bytes. The
  // 64-bit arithmetic keeps the product of large sizes from wrapping before the limit test below.
  const uint64_t stride = ((uint64_t(uint32_t(w)) * uint32_t(bitCount) + 31) / 32) * 4;
  const uint64_t size = stride * uint32_t(h);
  if (w < 0 || h < 0 || size > kMaxImageSize) throw std::bad_alloc();
  const bool known = bitCount == 0 || bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                     bitCount == 24 || bitCount == 32;
  if (!known) throw EInvalidGraphic("DIB is invalid");
  img->Stride = int32_t(stride);
  img->ImageSize = uint32_t(size);
  img->Width = w;
  img->Height = h;
  bi.biWidth = w;
  bi.biHeight = -h;
  bi.biSizeImage = img->ImageSize;
  // Compressed images leave without pixels. SetCompressedData must follow, and it replaces the
  // ImageSize worked out here for plain rows by the length of the data.
  if (img->Compressed) return img.release();
  if (img->MemoryImage) {
    // Zeroed like the system's sections, so that nothing of earlier heap
    // contents can show through a picture (or end up in a saved file).
    img->FMemory.reset(static_cast<uint8_t*>(std::calloc(size ? size_t(size) : 1, 1)));
    // An empty image still asks for one byte, because calloc may return null for a size of 0 and
    // that would pass for a failure.
    if (!img->FMemory) throw std::bad_alloc();
    img->Pixels = img->FMemory.get();
  } else if (!dibsys::CreateSection(img->Header.get(), img->Pixels, img->ImageSize, img->Handles)) {
    throw EOutOfResources("DIB cannot be made");
  }
  return img.release();
}

void TDIBSharedImage::TFree::operator()(uint8_t* p) const noexcept { std::free(p); }

TDIBSharedImage::~TDIBSharedImage() {
  if (Handles.DC || Handles.Bitmap) dibsys::FreeSection(Handles);
  if (Palette) PaletteManager().ReleasePalette(Palette);
}

void TDIBSharedImage::Release() noexcept {
  if (--FRefCount <= 0) delete this;
}

TDIBSharedImage* TDIBSharedImage::Empty() {
  // Empty surfaces share this one image, so FImage is not null even without a picture. The extra
  // reference stops the last surface that leaves it from deleting it.
  if (!gEmptyImage) {
    gEmptyImage = Make(0, 0, 0, TPixelLayout::Make(8, 8, 8), nullptr, true, false);
    gEmptyImage->AddRef();  // the extra reference that keeps it alive
  }
  return gEmptyImage;
}

void TDIBSharedImage::FreeEmpty() {
  if (gEmptyImage) gEmptyImage->Release();
  gEmptyImage = nullptr;
}

void TDIBSharedImage::SetColorTable(const uint32_t* colors) {
  // The table is kept here, in the header and in the section, and the copies must stay equal. The
  // caller's array must fill the whole ColorTable, whatever ColorCount is. The dirty mark makes
  // GetPalette replace its handle on the next call.
  std::memcpy(ColorTable, colors, sizeof ColorTable);
  std::memcpy(Header.get() + HeaderPartSize, ColorTable, size_t(ColorCount) * 4);
  if (ColorCount) dibsys::SetSectionColors(Handles, ColorTable, ColorCount);
  PaletteDirty = true;
}

void TDIBSharedImage::SetCompressedData(std::unique_ptr<uint8_t[]> data, uint32_t size) {
  FHeap = std::move(data);
  Pixels = FHeap.get();
  ImageSize = size;
  InfoHeader().biSizeImage = size;
}

// ---------------------------------------------------------------- run-length data

bool DecodeRLE(const uint8_t* data, size_t size, int32_t bitCount, uint8_t* pixels, int32_t width,
               int32_t height, int32_t stride) {
  // Lines count from the bottom of the picture, and put turns them into rows stored top first. The
  // result is true at an end mark or once all lines are done, false when the data stops early;
  // pixels decoded until then stay. Pixels that no record reaches are not written, so the caller
  // has to clear the buffer.
  int64_t x = 0, line = 0;
  size_t i = 0;
  auto put = [&](uint8_t v) {
    // Pixels outside the picture are dropped but still move x, so a run that is too long does not
    // spill into the next row.
    if (x >= 0 && x < width && line < height) {
      uint8_t* row = pixels + (height - 1 - line) * ptrdiff_t(stride);
      if (bitCount == 8)
        row[x] = v;
      else if (x & 1)
        row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (v & 0x0F));
      else
        row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | (v << 4));
    }
    ++x;
  };
  while (i + 1 < size + 0 && line < height) {
    const uint8_t n = data[i], v = data[i + 1];
    i += 2;
    if (n > 0) {
      // With 4 bits the two halves of v alternate, high one first: n = 3 and v = 0x5A give 5, 10,
      // 5.
      for (int k = 0; k < n; ++k) put(bitCount == 8 ? v : uint8_t((k & 1) ? v & 0x0F : v >> 4));
      continue;
    }
    if (v == 0) {
      x = 0, ++line;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (i + 2 > size) return false;
      x += data[i];
      line += data[i + 1];
      i += 2;
    } else {
      // Literal pixels are padded to an even number of bytes: 5 pixels of 4 bits fill 3 bytes and
      // i moves by 4. The test covers only the bytes that are read; a pad past the end merely
      // stops the loop.
      const size_t bytes = bitCount == 8 ? v : (size_t(v) + 1) / 2;
      if (i + bytes > size) return false;
      for (int k = 0; k < v; ++k)
        put(bitCount == 8 ? data[i + size_t(k)]
                          : uint8_t((k & 1) ? data[i + size_t(k / 2)] & 0x0F : data[i + size_t(k / 2)] >> 4));
      i += (bytes + 1) & ~size_t(1);
    }
  }
  return line >= height;
}

// ---------------------------------------------------------------- pixel writers

namespace {

inline uint8_t* PtrOf(const TDIB& d, int32_t x, int32_t y) { return d.PixelPtr(x, y); }

template <int N>
uint32_t ReadN(const TDIB& d, int32_t x, int32_t y) {
  const uint8_t* p = PtrOf(d, x, y);
  // 24-bit pixels are put together byte by byte, since a 4-byte load on the last pixel could read
  // past the image.
  if constexpr (N == 3) return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16);
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

template <int N>
void WriteCopy(TDIB& d, int32_t x, int32_t y, uint32_t c) {
  std::memcpy(PtrOf(d, x, y), &c, N);
}
template <int N>
void WriteAdd(TDIB& d, int32_t x, int32_t y, uint32_t c) {
  uint8_t* p = PtrOf(d, x, y);
  for (int i = 0; i < N; ++i) p[i] = uint8_t(std::min<int32_t>(255, p[i] + int32_t((c >> (8 * i)) & 0xFF)));
}
template <int N>
void WriteSub(TDIB& d, int32_t x, int32_t y, uint32_t c) {
  uint8_t* p = PtrOf(d, x, y);
  for (int i = 0; i < N; ++i) p[i] = uint8_t(std::max<int32_t>(0, p[i] - int32_t((c >> (8 * i)) & 0xFF)));
}
template <int N>
void WriteChannel(TDIB& d, int32_t x, int32_t y, uint32_t c) {
  const int32_t i = d.ChannelIndex();
  if (i < N) PtrOf(d, x, y)[i] = uint8_t(c >> (8 * i));
}

// Floor division by 256 of a possibly negative product: an arithmetic shift.
inline int32_t FloorDiv256(int32_t v) { return v >> 8; }

template <int N>
void WriteCopyK(TDIB& d, int32_t x, int32_t y, uint32_t c, int32_t k) {
  uint8_t* p = PtrOf(d, x, y);
  for (int i = 0; i < N; ++i) {
    // A k of 0 keeps D and 256 gives C exactly; 100 towards 200 at 128 gives 150. Flooring makes a
    // downward step at least 1 for k above 0: 200 towards 100 at k = 1 gives 199, while 100
    // towards 200 stays 100.
    const int32_t D = p[i], C = int32_t((c >> (8 * i)) & 0xFF);
    p[i] = uint8_t(std::clamp(D + FloorDiv256((C - D) * k), 0, 255));
  }
}
template <int N>
void WriteAddK(TDIB& d, int32_t x, int32_t y, uint32_t c, int32_t k) {
  uint8_t* p = PtrOf(d, x, y);
  for (int i = 0; i < N; ++i)
    p[i] = uint8_t(std::min<int32_t>(255, p[i] + FloorDiv256(int32_t((c >> (8 * i)) & 0xFF) * k)));
}
template <int N>
void WriteSubK(TDIB& d, int32_t x, int32_t y, uint32_t c, int32_t k) {
  uint8_t* p = PtrOf(d, x, y);
  for (int i = 0; i < N; ++i)
    p[i] = uint8_t(std::max<int32_t>(0, p[i] - FloorDiv256(int32_t((c >> (8 * i)) & 0xFF) * k)));
}
template <int N>
void WriteChannelK(TDIB& d, int32_t x, int32_t y, uint32_t c, int32_t k) {
  const int32_t i = d.ChannelIndex();
  if (i >= N) return;
  uint8_t* p = PtrOf(d, x, y);
  const int32_t D = p[i], C = int32_t((c >> (8 * i)) & 0xFF);
  // Adding 255 before the shift rounds the amount taken away upwards, which matches the floor in
  // WriteCopyK: D = 200, C = 100, k = 1 gives 199 in both. There is no clamp, so k must lie within
  // 0..256.
  p[i] = uint8_t(D - ((k * (D - C) + 255) >> 8));
}

// Depths below 24 bits hold indices or packed words: the writers store the raw
// value (coverage of at least one half counts as covered).
uint32_t ReadLow(const TDIB& d, int32_t x, int32_t y) {
  // FBytesPerPixel is 0 at 4 bits and 1 bit, so the pixel cannot be found by bytes from the
  // origin; the origin is added to the coordinates instead. The leftmost pixel sits in the top
  // bits: at 1 bit, ax = 10 is bit 5 of byte 1.
  const int32_t ax = x + d.OriginX(), ay = y + d.OriginY();
  const uint8_t* row = d.PixelBase() + ptrdiff_t(ay) * d.Stride();
  switch (d.BitCount()) {
    case 16:
      return uint32_t(row[2 * ax] | (row[2 * ax + 1] << 8));
    case 8:
      return row[ax];
    case 4:
      return (row[ax >> 1] >> ((ax & 1) ? 0 : 4)) & 0x0F;
    case 1:
      return (row[ax >> 3] >> (7 - (ax & 7))) & 1;
  }
  return 0;
}
void WriteLow(TDIB& d, int32_t x, int32_t y, uint32_t c) {
  const int32_t ax = x + d.OriginX(), ay = y + d.OriginY();
  uint8_t* row = d.PixelBase() + ptrdiff_t(ay) * d.Stride();
  switch (d.BitCount()) {
    case 16:
      row[2 * ax] = uint8_t(c), row[2 * ax + 1] = uint8_t(c >> 8);
      break;
    case 8:
      row[ax] = uint8_t(c);
      break;
    case 4: {
      const int s = (ax & 1) ? 0 : 4;
      row[ax >> 1] = uint8_t((row[ax >> 1] & ~(0x0F << s)) | ((c & 0x0F) << s));
      break;
    }
    case 1: {
      const int s = 7 - (ax & 7);
      row[ax >> 3] = uint8_t((row[ax >> 3] & ~(1 << s)) | ((c & 1) << s));
      break;
    }
  }
}
void WriteLowK(TDIB& d, int32_t x, int32_t y, uint32_t c, int32_t k) {
  if (k >= 128) WriteLow(d, x, y, c);
}
uint32_t ReadNone(const TDIB&, int32_t, int32_t) { return 0; }
void WriteNone(TDIB&, int32_t, int32_t, uint32_t) {}
void WriteNoneK(TDIB&, int32_t, int32_t, uint32_t, int32_t) {}

}  // namespace

void TDIB::SelectAccessors() {
  // The accessors are picked once here, so that pixel loops need not test depth and mode. Whatever
  // changes either must call this again, as SetPixelMode and ImageChanged do. Below 24 bits the
  // pixel mode has no effect.
  if (FBitCount == 32 || FBitCount == 24) {
    const bool four = FBitCount == 32;
    FRead = four ? &ReadN<4> : &ReadN<3>;
    switch (FPixelMode) {
      case pmAdd:
        FWrite = four ? &WriteAdd<4> : &WriteAdd<3>;
        FWriteK = four ? &WriteAddK<4> : &WriteAddK<3>;
        break;
      case pmSubtract:
        FWrite = four ? &WriteSub<4> : &WriteSub<3>;
        FWriteK = four ? &WriteSubK<4> : &WriteSubK<3>;
        break;
      case pmChannel:
        FWrite = four ? &WriteChannel<4> : &WriteChannel<3>;
        FWriteK = four ? &WriteChannelK<4> : &WriteChannelK<3>;
        break;
      default:
        FWrite = four ? &WriteCopy<4> : &WriteCopy<3>;
        FWriteK = four ? &WriteCopyK<4> : &WriteCopyK<3>;
    }
  } else if (FBitCount > 0) {
    FRead = &ReadLow;
    FWrite = &WriteLow;
    FWriteK = &WriteLowK;
  } else {
    FRead = &ReadNone;
    FWrite = &WriteNone;
    FWriteK = &WriteNoneK;
  }
}

void TDIB::SetPixelMode(TPixelMode mode, int32_t channel) {
  FPixelMode = mode;
  // The channel writers use this as a byte index and test only the upper end, so a negative value
  // must not get through.
  FChannel = std::clamp(channel, 0, 3);
  SelectAccessors();
}

void TDIB::SetPixel(int32_t x, int32_t y, uint32_t c) {
  if (x >= FClip.Left && x < FClip.Right && y >= FClip.Top && y < FClip.Bottom) WritePixel(x, y, c);
}

// ---------------------------------------------------------------- construction

TDIB::TDIB() : FImage(TDIBSharedImage::Empty()), FLayout(TPixelLayout::Make(8, 8, 8)) {
  FImage->AddRef();
  ImageChanged();
}

TDIB::TDIB(int32_t width, int32_t height, int32_t bitCount, bool memoryImage) : TDIB() {
  // Sizes below 1 become 1. If Make throws, the delegated constructor has already finished, so the
  // destructor runs and gives back the empty image.
  width = std::max(width, 1), height = std::max(height, 1);
  FLayout = bitCount == 16 ? TPixelLayout::Make(5, 5, 5) : TPixelLayout::Make(8, 8, 8);
  SetImage(TDIBSharedImage::Make(width, height, bitCount, FLayout, nullptr, memoryImage, false));
}

TDIB::TDIB(const TDIB& source, bool copyPixels) : TDIB() {
  FLayout = source.FImage->Layout;
  if (!source.Empty()) {
    SetImage(TDIBSharedImage::Make(source.Width(), source.Height(), source.BitCount(), FLayout,
                                   source.ColorTable(), source.MemoryImage(), false));
    if (copyPixels) {
      TDIB& self = *this;
      const int32_t ox = source.FOriginX, oy = source.FOriginY;
      source.CopyTo(self, 0, 0, {-ox, -oy, source.Width() - ox, source.Height() - oy});
    }
  }
}

TDIB::~TDIB() { FImage->Release(); }

void TDIB::SetImage(TDIBSharedImage* image) {
  if (image == FImage) return;
  image->AddRef();
  FImage->Release();
  FImage = image;
  // This must come last: it refreshes the cached size, stride and pointer, which would otherwise
  // still describe the released image. It also resets the clip rectangle, so a caller that needs
  // its own must set it again.
  ImageChanged();
}

void TDIB::ImageChanged() {
  FBitCount = FImage->BitCount;
  FBytesPerPixel = FBitCount / 8;
  FStride = FImage->Stride;
  FWidth = FImage->Width;
  FHeight = FImage->Height;
  FOriginPtr = FImage->Pixels
                   ? FImage->Pixels + ptrdiff_t(FOriginY) * FStride + ptrdiff_t(FOriginX) * FBytesPerPixel
                   : nullptr;
  if (FRenderer) FRenderer->AttachBuffer(FImage->Pixels, FWidth, FHeight, FStride);
  SelectAccessors();
  // The clip becomes the whole image in logical coordinates: 100 pixels wide with the origin at 10
  // gives -10..90. The renderer takes pixel coordinates and so gets 0..100.
  FClip = {-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY};
  if (FRenderer) FRenderer->SetClipBox(0, 0, FWidth, FHeight);
}

void TDIB::Changed() { TGraphic::Changed(); }

void TDIB::SetFormat(int32_t width, int32_t height, int32_t bitCount) {
  if (width < 1 || height < 1) {
    Clear();
    return;
  }
  const bool fits16 = FLayout.RedBits + FLayout.GreenBits + FLayout.BlueBits <= 16;
  const TPixelLayout layout =
      bitCount == 16 ? (fits16 ? FLayout : TPixelLayout::Make(5, 5, 5)) : TPixelLayout::Make(8, 8, 8);
  // Nothing happens when size, depth and layout are unchanged; callers detect this by comparing
  // FImage. Otherwise the new image starts without the old pixels, and only the colour table is
  // taken over.
  if (width == FWidth && height == FHeight && bitCount == FBitCount && layout == FImage->Layout) return;
  SetImage(
      TDIBSharedImage::Make(width, height, bitCount, layout, FImage->ColorTable, FImage->MemoryImage, false));
  FImage->PaletteDirty = true;
  Changed();
}

void TDIB::Clear() {
  SetImage(TDIBSharedImage::Empty());
  Changed();
}

void TDIB::SetWidth(int32_t value) {
  if (value < 1)
    Clear();
  else if (Empty())
    SetFormat(value, FHeight > 0 ? FHeight : 1, 8);
  else
    SetFormat(value, FHeight, FBitCount);
}

void TDIB::SetHeight(int32_t value) {
  if (value < 1)
    Clear();
  else if (Empty())
    SetFormat(FWidth > 0 ? FWidth : 1, value, 8);
  else
    SetFormat(FWidth, value, FBitCount);
}

void TDIB::SetBitCount(int32_t value) {
  if (value <= 0)
    Clear();
  else if (Empty())
    SetFormat(std::max(FWidth, 1), std::max(FHeight, 1), value);
  else
    ConvertBitCount(value);
}

uint8_t* TDIB::Bits() {
  // The system may still have drawing for a section queued; it must be in the pixels before they
  // are used directly. The returned pointer is that of logical (0, 0), not of the first byte.
  if (!FImage->MemoryImage) dibsys::Flush();
  return FOriginPtr;
}

uint8_t* TDIB::ScanLineFlushed(int32_t y) {
  if (!FImage->MemoryImage) dibsys::Flush();
  return ScanLine(y);
}

// ---------------------------------------------------------------- storage variants

namespace {

// A copy of an image (RLE data decoded) with the given memory flag.
TDIBSharedImage* CopyImage(TDIBSharedImage* src, bool memoryImage) {
  TDIBSharedImage* img = TDIBSharedImage::Make(src->Width, src->Height, src->BitCount, src->Layout,
                                               src->ColorTable, memoryImage, false);
  if (src->Compressed) {
    std::memset(img->Pixels, 0, img->ImageSize);
    // Damaged run-length data leaves the rest of the picture zero: what decoded stays.
    DecodeRLE(src->Pixels, src->ImageSize, src->BitCount, img->Pixels, img->Width, img->Height, img->Stride);
  } else if (src->ImageSize) {
    if (!src->MemoryImage) dibsys::Flush();
    std::memcpy(img->Pixels, src->Pixels, src->ImageSize);
  }
  return img;
}

}  // namespace

void TDIB::MakeUnique(bool memoryImage) {
  if (Empty()) return;
  if (FImage->RefCount() == 1 && !FImage->Compressed && FImage->MemoryImage == memoryImage) return;
  // The copy is a memory image only if the old one was and the caller allows it: a section stays a
  // section even with memoryImage true, and ToMemoryImage is the way to change that.
  SetImage(CopyImage(FImage, FImage->MemoryImage && memoryImage));
}

void TDIB::ToDIBSection() {
  if (!Empty() && FImage->MemoryImage) SetImage(CopyImage(FImage, false));
}

void TDIB::ToMemoryImage() {
  if (!Empty() && !FImage->MemoryImage) SetImage(CopyImage(FImage, true));
}

void* TDIB::CanvasDC() {
  // Drawing through the context writes straight into the section, so the image must first be a
  // section that no other surface shares. When that makes a new image, the clip rectangle is
  // reset.
  MakeUnique(false);
  if (!Empty() && FImage->MemoryImage) ToDIBSection();
  return FImage->Handles.DC;
}

// ---------------------------------------------------------------- clip and origin

void TDIB::SetClipRect(const TRect& r, uint32_t flags) {
  // The rectangle is stored as given, and the pixel tests rely on it lying within the image. Flag
  // 1 passes it on to the renderer, which counts from the image's corner, hence the added origin.
  FClip = r;
  if ((flags & 1) && FRenderer)
    FRenderer->SetClipBox(r.Left + FOriginX, r.Top + FOriginY, r.Right + FOriginX, r.Bottom + FOriginY);
}

void TDIB::ResetClipRect() { SetClipRect({-FOriginX, -FOriginY, FWidth - FOriginX, FHeight - FOriginY}, 1); }

bool TDIB::IntersectClipRect(const TRect& r, uint32_t flags) {
  // The clip is changed even when nothing is left and the result is false, so a caller that wants
  // the old one back must restore it in either case.
  SetClipRect(FClip.Intersect(r), flags);
  return !FClip.IsEmpty();
}

void TDIB::MoveOrigin(int32_t dx, int32_t dy, uint32_t flags) {
  FOriginX += dx;
  FOriginY += dy;
  // The clip moves against the origin and so keeps covering the same pixels: with the origin going
  // from 0 to 10, 0..100 becomes -10..90.
  FClip = FClip.Offset(-dx, -dy);
  FOriginPtr = FImage->Pixels
                   ? FImage->Pixels + ptrdiff_t(FOriginY) * FStride + ptrdiff_t(FOriginX) * FBytesPerPixel
                   : nullptr;
  if ((flags & 1) && FRenderer) FRenderer->ResetTranslation(FOriginX, FOriginY);
}

void TDIB::SetRendererFactory(TDIBRendererFactory f) noexcept { gRendererFactory = f; }

TDIBRenderer* TDIB::Renderer() {
  // The renderer is made on first use and then given the buffer, clip and origin set so far;
  // afterwards ImageChanged, SetClipRect and MoveOrigin pass on changes. Without a factory the
  // result is null.
  if (!FRenderer && gRendererFactory) {
    FRenderer = gRendererFactory(*this);
    if (FRenderer) {
      FRenderer->AttachBuffer(FImage->Pixels, FWidth, FHeight, FStride);
      FRenderer->SetClipBox(FClip.Left + FOriginX, FClip.Top + FOriginY, FClip.Right + FOriginX,
                            FClip.Bottom + FOriginY);
      FRenderer->ResetTranslation(FOriginX, FOriginY);
    }
  }
  return FRenderer.get();
}

// ---------------------------------------------------------------- colours

// Whole-image work happens in pixel coordinates; the caller's origin comes back
// afterwards (the clip rectangle is then the whole new image).
struct TOriginAtZero {
  TDIB& D;
  int32_t X, Y;
  explicit TOriginAtZero(TDIB& d) : D(d), X(d.OriginX()), Y(d.OriginY()) { d.MoveOrigin(-X, -Y); }
  ~TOriginAtZero() {
    // The origin returns first, because ResetClipRect works the clip out from it. As a destructor
    // this also runs when the work in between throws or returns early.
    D.MoveOrigin(X, Y);
    D.ResetClipRect();
  }
};

namespace {

// The colour of a pixel as 0xAARRGGBB, whatever the format (indices through the
// table, 16 bits through the layout; alpha 255 where the format has none).
uint32_t ColourAt(const TDIB& d, int32_t x, int32_t y) {
  const uint32_t v = d.ReadPixel(x, y);
  switch (d.BitCount()) {
    case 32:
      return v;
    case 24:
      return v | 0xFF000000u;
    case 16:
      return d.Layout().Unpack(v) | 0xFF000000u;
    default: {
      const uint32_t e = d.ColorTable()[v & 0xFF];
      return (e & 0x00FFFFFFu) | 0xFF000000u;
    }
  }
}

int32_t NearestIndex(const uint32_t* table, int32_t count, uint32_t c) {
  int32_t best = 0;
  int64_t bestD = INT64_MAX;
  for (int32_t i = 0; i < count; ++i) {
    int64_t dist = 0;
    for (int s = 0; s < 24; s += 8) {
      const int64_t diff = int64_t((table[i] >> s) & 0xFF) - int64_t((c >> s) & 0xFF);
      dist += diff * diff;
    }
    // The strict comparison lets the lowest index win a tie. With black and white, 0x808080 is 3 *
    // 128 * 128 = 49152 from black and 3 * 127 * 127 = 48387 from white, so it becomes white.
    if (dist < bestD) bestD = dist, best = i;
  }
  return best;
}

void PutColour(TDIB& d, int32_t x, int32_t y, uint32_t c) {
  switch (d.BitCount()) {
    case 32:
      d.WritePixel(x, y, c);
      break;
    case 24:
      d.WritePixel(x, y, c & 0xFFFFFF);
      break;
    case 16:
      d.WritePixel(x, y, d.Layout().Pack(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
      break;
    default:
      d.WritePixel(x, y, uint32_t(NearestIndex(d.ColorTable(), d.ColorCount(), c)));
  }
}

// The uniform tables of the depth conversion: 1 bit black and white, 4 bits
// 1-2-1 bits of red, green and blue, 8 bits 3-3-2, levels spread evenly.
void UniformTable(int32_t bits, uint32_t* table) {
  std::fill(table, table + 256, 0u);
  if (bits == 1) {
    table[1] = 0xFFFFFF;
    return;
  }
  // At 8 bits, i = 171 splits into red 5 of 0..7, green 2 of 0..7 and blue 3 of 0..3, and level
  // rounds them to 182, 73 and 255. The lowest level gives 0 and the highest 255 in each channel.
  const int32_t rb = bits == 4 ? 1 : 3, gb = bits == 4 ? 2 : 3, bb = bits == 4 ? 1 : 2;
  for (int32_t i = 0; i < (1 << bits); ++i) {
    const int32_t r = i >> (gb + bb), g = (i >> bb) & ((1 << gb) - 1), b = i & ((1 << bb) - 1);
    auto level = [](int32_t v, int32_t n) { return uint32_t((v * 255 + (n - 1) / 2) / (n - 1)); };
    table[i] = (level(r, 1 << rb) << 16) | (level(g, 1 << gb) << 8) | level(b, 1 << bb);
  }
}

}  // namespace

void TDIB::ConvertBitCount(int32_t b) {
  const int32_t a = FBitCount;
  TDIB old;
  // The second surface takes a reference to the image, so the pixels outlive SetFormat, which
  // gives this surface a blank one. If SetFormat finds nothing to change, both still hold the same
  // image and there is nothing to convert.
  old.SetImage(FImage);
  old.FLayout = FLayout;
  SetFormat(FWidth, FHeight, b);
  if (FImage == old.FImage) return;
  const TOriginAtZero atZero(*this);
  const int32_t w = FWidth, h = FHeight;
  TDIB& src = old;
  if (src.Compressed()) src.MakeUnique(true);
  // Going up between table depths keeps the indices: SetFormat carried the colour table over, so
  // index 1 still means the same colour.
  if (a <= 8 && b <= 8 && b >= a) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) WritePixel(x, y, src.ReadPixel(x, y));
  } else if (b > 8) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) PutColour(*this, x, y, ColourAt(src, x, y) | 0xFF000000u);
  } else {
    uint32_t table[256];
    UniformTable(b, table);
    // The new table must be in place before the pixels, since PutColour looks up the nearest entry
    // in the surface's own table.
    SetColorTable(table);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) PutColour(*this, x, y, ColourAt(src, x, y));
  }
  Changed();
}

void TDIB::SetColorTable(const uint32_t* colors) {
  // Other surfaces may share the image and must keep their colours, so this one gets its own
  // first.
  if (!Empty()) MakeUnique(FImage->MemoryImage);
  FImage->SetColorTable(colors);
}

void TDIB::SetPalette(void* palette) {
  uint32_t colors[256];
  dibsys::PaletteEntries(palette, colors);
  // The handle is used up here: its entries are read and it is deleted, so the caller must not use
  // it again.
  dibsys::DeletePalette(palette);
  SetColorTable(colors);
}

void* TDIB::GetPalette() {
  if (!FImage->ColorCount) return nullptr;
  // The handle is kept with the image, which releases it in its destructor, so callers must not
  // delete it. It is fetched anew only after the colour table changed.
  if (FImage->PaletteDirty || !FImage->Palette) {
    if (FImage->Palette) PaletteManager().ReleasePalette(FImage->Palette);
    FImage->Palette = PaletteManager().AcquirePalette(FImage->ColorTable, FImage->ColorCount);
    FImage->PaletteDirty = false;
  }
  return FImage->Palette;
}

// ---------------------------------------------------------------- copying

void TDIB::CopyTo(TDIB& dest, int32_t x, int32_t y, const TRect& srcRect) const {
  if (Empty() || dest.Empty() || dest.Compressed()) return;
  if (FImage->Compressed) {
    // The method is const, so the data is decoded in a second surface that shares the image until
    // MakeUnique. It takes over the origin, so srcRect keeps its meaning, and is no longer
    // compressed, so the inner call does not come back here.
    TDIB plain;
    plain.SetImage(FImage);
    plain.MakeUnique(true);
    plain.MoveOrigin(FOriginX, FOriginY);
    plain.CopyTo(dest, x, y, srcRect);
    return;
  }
  TRect s = srcRect;
  if (!dibclip::ClipCopy(*this, dest, x, y, s)) return;
  const int32_t w = s.Width(), h = s.Height();
  const TDIB& src = *this;
  // Two 16-bit images match only with equal layouts; 5-5-5 to 5-6-5 goes colour by colour below.
  const bool sameFormat = FBitCount == dest.FBitCount && (FBitCount != 16 || Layout() == dest.Layout());
  const uint8_t* sp = src.PixelPtr(s.Left, s.Top);
  uint8_t* dp = dest.PixelPtr(x, y);
  if (FBitCount == 32 && dest.FBitCount == 32) {
    pixops::Copy32(sp, FStride, dp, dest.FStride, w, h);
  } else if (FBitCount == 24 && dest.FBitCount == 32) {
    pixops::Copy24To32(sp, FStride, dp, dest.FStride, w, h);
    pixops::Or32(dp, dest.FStride, w, h, 0xFF000000u);
  } else if (FBitCount == 32 && dest.FBitCount == 24) {
    pixops::Copy32To24(sp, FStride, dp, dest.FStride, w, h);
  } else if (FBitCount == 24 && dest.FBitCount == 24) {
    pixops::Copy24(sp, FStride, dp, dest.FStride, w, h);
  } else if (sameFormat && FBitCount >= 8) {
    // Reached with 8 and 16 bits. At 8 bits the indices are copied, not the colours, so dest shows
    // them through its own table.
    pixops::CopyBytes(sp, FStride, dp, dest.FStride, size_t(w) * size_t(FBytesPerPixel), h);
  } else if (sameFormat) {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) dest.WritePixel(x + i, y + j, src.ReadPixel(s.Left + i, s.Top + j));
  } else {
    // Different formats: what the system's drawing would do, colour by colour.
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) PutColour(dest, x + i, y + j, ColourAt(src, s.Left + i, s.Top + j));
  }
}

void TDIB::DrawToDC(void* dc, int32_t x, int32_t y, const TRect& src) {
  if (FWidth == 0 || FHeight == 0 || !dc) return;
  if (FImage->Compressed) MakeUnique(FImage->MemoryImage);
  dibsys::DrawToDC(*this, dc, x, y, src);
}

void TDIB::Draw(void* dc, const TRect& rect, uint32_t copyMode) {
  if (Empty() || !dc) return;
  if (FImage->Compressed) MakeUnique(FImage->MemoryImage);
  dibsys::DrawRect(*this, dc, rect, GetPalette(), copyMode);
}

void TDIB::Assign(const TPersistent* source) {
  if (!source) {
    Clear();
    return;
  }
  // Another surface gives its image by reference: no pixels are copied, and whoever wants to write
  // must call MakeUnique first. This test comes before the one for TGraphic below, which a surface
  // would also pass.
  if (auto* d = dynamic_cast<const TDIB*>(source)) {
    if (d != this) {
      SetImage(d->FImage);
      FDesignDPI = d->FDesignDPI;
    }
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(source)) {
    AssignBitmap(*b);
    return;
  }
  if (auto* p = dynamic_cast<const TPicture*>(source)) {
    if (p->Graphic())
      Assign(p->Graphic());
    else
      Clear();
    return;
  }
  if (auto* c = dynamic_cast<const TClipboard*>(source)) {
    const TClipboardOpen open(*c);
    if (c->HasFormat(kClipboardDIB)) {
      LoadFromClipboardFormat(kClipboardDIB, c->GetAsHandle(kClipboardDIB), nullptr);
      return;
    }
    TBitmap other;
    other.Assign(c);
    AssignBitmap(other);
    return;
  }
  if (dynamic_cast<const TGraphic*>(source)) {
    // A graphic this surface does not know gives its pixels through a toolkit
    // bitmap (its AssignTo); one that cannot is refused.
    TBitmap via;
    via.Assign(source);
    AssignBitmap(via);
    return;
  }
  TGraphic::Assign(source);
}

void TDIB::AssignBitmap(const TBitmap& b) {
  if (b.Empty()) {
    Clear();
    return;
  }
  const int32_t bits = b.BitsPerPixel();
  // Built aside, so that a failure keeps the old image.
  TDIB made(b.Width(), b.Height(), bits, FImage->MemoryImage);
  const size_t rowBytes = size_t(b.Width()) * size_t(bits / 8);
  for (int32_t y = 0; y < b.Height(); ++y)
    std::memcpy(made.FImage->Pixels + ptrdiff_t(y) * made.FStride, b.ScanLine(y), rowBytes);
  // The alpha is brought into this surface's convention: ignored alpha becomes 255, plain alpha is
  // multiplied in if FPremultiplied is set, and premultiplied alpha is divided out if it is not.
  // Where both sides agree the pixels stay as copied.
  if (bits == 32) {
    const TRect all = made.BoundsRect();
    if (b.AlphaFormat() == afIgnored)
      pixops::Or32(made.FImage->Pixels, made.FStride, made.FWidth, made.FHeight, 0xFF000000u);
    else if (b.AlphaFormat() == afDefined && FPremultiplied)
      made.Premultiply(all);
    else if (b.AlphaFormat() == afPremultiplied && !FPremultiplied)
      made.Unpremultiply(all);
  }
  FLayout = TPixelLayout::Make(8, 8, 8);
  SetImage(made.FImage);
  Changed();
}

void TDIB::AssignTo(TPersistent* dest) const {
  auto* b = dynamic_cast<TBitmap*>(dest);
  if (!b) {
    if (dest) TGraphic::AssignTo(dest);  // refuses; dest is never null from Assign
    return;
  }
  if (Empty()) return b->Assign(nullptr);
  const TDIB* src = this;
  TDIB converted;
  // Other depths are converted in a surface that only shares the image, so this one is not
  // changed.
  if ((FBitCount != 24 && FBitCount != 32) || FImage->Compressed) {
    converted.SetImage(FImage);
    converted.SetBitCount(24);
    src = &converted;
  }
  if (!src->MemoryImage()) dibsys::Flush();
  TBitmap made(src->FWidth, src->FHeight, src->FBitCount == 32 ? pf32bit : pf24bit);
  const size_t rowBytes = size_t(src->FWidth) * size_t(src->FBytesPerPixel);
  for (int32_t y = 0; y < src->FHeight; ++y)
    std::memcpy(made.ScanLine(y), src->FImage->Pixels + ptrdiff_t(y) * src->FStride, rowBytes);
  if (src->FBitCount == 32) made.SetAlphaFormat(FPremultiplied ? afPremultiplied : afDefined);
  b->Assign(&made);
}

// ---------------------------------------------------------------- whole image

void TDIB::AddMargins(const TRect& m, int32_t fillMode, uint32_t colour) {
  if (Empty()) return;
  TDIB copy;
  copy.SetImage(FImage);
  const int32_t ow = FWidth, oh = FHeight;
  const TOriginAtZero atZero(*this);
  const int32_t nw = ow + m.Left + m.Right, nh = oh + m.Top + m.Bottom;
  // The old image stays referenced by `copy`, so SetFormat must not reuse it.
  FImage->AddRef();
  TDIBSharedImage* keep = FImage;
  SetFormat(nw, nh, FBitCount);
  if (FImage == keep) {
    // Same size (all margins zero): the pixels are already in place.
    keep->Release();
    return;
  }
  keep->Release();
  if (Empty()) {
    Changed();
    return;
  }
  TRect s{0, 0, ow, oh};
  // Negative margins crop: Left = -5 starts the source at column 5 and narrows the picture by 5.
  // Only the positive parts, l, t, r and b, are filled afterwards.
  if (m.Left < 0) s.Left -= m.Left;
  if (m.Top < 0) s.Top -= m.Top;
  if (m.Right < 0) s.Right += m.Right;
  if (m.Bottom < 0) s.Bottom += m.Bottom;
  const int32_t l = std::max(0, m.Left), t = std::max(0, m.Top), r = std::max(0, m.Right),
                b = std::max(0, m.Bottom);
  copy.CopyTo(*this, l, t, s);
  const TPixelMode mode = FPixelMode;
  const int32_t channel = FChannel;
  SetPixelMode(pmCopy);
  // Fill mode 1 repeats the edge pixels. The side columns go first, because the rows above and
  // below are then copied from whole rows and so get their corners filled as well. Other depths
  // get the colour instead.
  if (fillMode == 1 && FBitCount == 32) {
    for (int32_t row = t; row < nh - b; ++row) {
      const uint32_t lp = ReadPixel(l, row), rp = ReadPixel(nw - r - 1, row);
      for (int32_t x = 0; x < l; ++x) WritePixel(x, row, lp);
      for (int32_t x = nw - r; x < nw; ++x) WritePixel(x, row, rp);
    }
    for (int32_t row = 0; row < t; ++row) std::memcpy(ScanLine(row), ScanLine(t), size_t(FStride));
    for (int32_t row = nh - b; row < nh; ++row)
      std::memcpy(ScanLine(row), ScanLine(nh - b - 1), size_t(FStride));
  } else {
    FillRect({0, t, l, nh - b}, colour, 256);
    FillRect({nw - r, t, nw, nh - b}, colour, 256);
    FillRect({0, 0, nw, t}, colour, 256);
    FillRect({0, nh - b, nw, nh}, colour, 256);
  }
  SetPixelMode(mode, channel);
  Changed();
}

void TDIB::TrimEmptyBorders() {
  if (FBitCount != 32 || Empty()) return;
  const uint8_t* base = FImage->Pixels;
  auto rowZero = [&](int32_t y, int32_t l, int32_t r) {
    const uint8_t* p = base + ptrdiff_t(y) * FStride;
    for (int32_t x = l; x < r; ++x)
      if (p[4 * x] | p[4 * x + 1] | p[4 * x + 2] | p[4 * x + 3]) return false;
    return true;
  };
  auto colZero = [&](int32_t x, int32_t t, int32_t b) {
    for (int32_t y = t; y < b; ++y) {
      const uint8_t* p = base + ptrdiff_t(y) * FStride + 4 * x;
      if (p[0] | p[1] | p[2] | p[3]) return false;
    }
    return true;
  };
  // Rows are cut first, and columns are tested only over the rows that remain. FTrimX and FTrimY
  // add up what went at the left and top, over repeated calls too. With 10 columns, l = 2 and r =
  // 7, the margins are -2 and -3 and 5 columns stay. A picture of zeros loses every row and ends
  // up empty.
  int32_t l = 0, t = 0, r = FWidth, b = FHeight;
  while (t < b && rowZero(t, l, r)) ++t, ++FTrimY;
  while (b > t && rowZero(b - 1, l, r)) --b;
  while (l < r && colZero(l, t, b)) ++l, ++FTrimX;
  while (r > l && colZero(r - 1, t, b)) --r;
  AddMargins({-l, -t, r - FWidth, b - FHeight}, 0, 0);
}

// ---------------------------------------------------------------- TDIBmp

void TDIBmp::SetOTCount(int32_t v) {
  if (v == FOTCount) return;
  FOTCount = v;
  Changed();
}

void TDIBmp::SetDrawMode(TDIBmpDrawMode v) {
  if (v == FDrawMode) return;
  FDrawMode = v;
  Changed();
}

int32_t TDIBmp::CellCount() const noexcept {
  // A positive count is the number of cells, a negative one the width of a cell: -16 on a strip 70
  // wide gives 4 cells, and the last 6 columns belong to none.
  if (FOTCount > 0) return FOTCount;
  return FOTCount == 0 ? 0 : FWidth / -FOTCount;
}

int32_t TDIBmp::CellWidth() const noexcept {
  if (FOTCount <= 0) return -FOTCount;
  // The added amount just under one half makes this round up without touching exact results: 100 /
  // 3 gives 34, 99 / 3 stays 33.
  return int32_t(std::nearbyint(double(FWidth) / FOTCount + 0.4999999701976776));
}

TRect TDIBmp::CellRect(int32_t index) const noexcept {
  // An index of 0 or below is a column offset, so -40 starts at column 40. Starts and widths are
  // rounded separately: 3 cells on 100 columns are 0..34, 34..68 and 67..101, so cells can overlap
  // and the last can pass the edge.
  TRect r{0, 0, 0, FHeight};
  // Cells of a given width (negative count) start at multiples of that width.
  if (index <= 0)
    r.Left = -index;
  else if (FOTCount < 0)
    r.Left = index * -FOTCount;
  else
    r.Left = int32_t(std::nearbyint(index * (double(FWidth) / std::abs(FOTCount)) + 0.4999999701976776));
  r.Right = r.Left + CellWidth();
  return r;
}

void TDIBmp::Assign(const TPersistent* source) {
  // Count and draw mode are set first, because TDIB::Assign ends in Changed, and a listener may
  // then ask for the cell width, as TDIBmpList does.
  if (auto* m = dynamic_cast<const TDIBmp*>(source)) {
    FOTCount = m->FOTCount;
    FDrawMode = m->FDrawMode;
  }
  TDIB::Assign(source);
}

void TDIBmp::DrawTo(TDIB& dest, int32_t x, int32_t y, const TRect& src) const {
  if (FDrawMode == dmAlphaBlend && FBitCount == 32) {
    if (dest.BitCount() == 32)
      BlendTo(dest, x, y, src, 256);
    else
      AlphaDrawTo(dest, x, y, src, 255);
    return;
  }
  CopyTo(dest, x, y, src);
}

void TDIBmp::DrawToDC(void* dc, int32_t x, int32_t y, const TRect& src) {
  if (FDrawMode == dmAlphaBlend && FBitCount == 32) {
    AlphaDrawToDC(dc, x, y, src, 255);
    return;
  }
  TDIB::DrawToDC(dc, x, y, src);
}

void TDIBmp::Rescale(double scaleX, double scaleY, uint32_t flags) {
  if (Empty()) return;
  uint32_t interp;
  if (flags & 1) {
    interp = 1;
    if (FBitCount < 8) SetBitCount(24);
  } else {
    interp = (std::min(scaleX, scaleY) < 1 && !(flags & 2)) ? 8 : 16;
    interp |= flags & 0x30000u;
    if (FBitCount < 24) SetBitCount(24);
  }
  TDIBmp copy;
  copy.SetImage(FImage);
  copy.FOTCount = FOTCount;
  const int32_t cells = copy.CellCount();
  const int32_t ow = FWidth, oh = FHeight;
  // The cell is rounded, not the strip, so that the cells stay equally wide: 3 cells of 34 at 1.5
  // become 51 each and the strip 153. A negative count holds the cell width and must follow before
  // CellRect is asked for the new places.
  const int32_t cellW = int32_t(std::nearbyint(copy.CellWidth() * scaleX));
  if (FOTCount < 0) FOTCount = -cellW;
  const int32_t nw = std::max(1, cellW * cells), nh = std::max(1, int32_t(std::nearbyint(oh * scaleY)));
  const TOriginAtZero atZero(*this);
  FImage->AddRef();
  TDIBSharedImage* keep = FImage;
  SetFormat(nw, nh, FBitCount);
  const bool same = FImage == keep;
  keep->Release();
  if (same) {
    Changed();
    return;
  }
  // The factors are taken again from the rounded sizes, 153 / 100 = 1.53 in that example, unless
  // flag 4 keeps the caller's.
  if (!(flags & 4)) scaleX = double(nw) / ow, scaleY = double(nh) / oh;
  if (interp == 1 || cells < 2) {
    copy.ResampleTo(*this, {0, 0, ow, oh}, {0, 0, nw, nh}, scaleX, scaleY, 0, 0, interp);
  } else {
    for (int32_t i = 0; i < cells; ++i) {
      const TRect sr = copy.CellRect(i);
      const TRect dr = CellRect(i);
      copy.ResampleTo(*this, sr, {dr.Left, 0, dr.Right, nh}, scaleX, scaleY, 0, 0, interp | 0x40000000u);
    }
  }
  Changed();
}

void TDIBmp::SetDesignDPI(int32_t dpi, uint32_t flags) {
  if (dpi == FDesignDPI) return;
  // Values below 96 count as 96, so going from 0 to 144 scales by 144 / 96 = 1.5. The new value is
  // stored before Rescale, so listeners called from there see it.
  const int32_t old = std::max(FDesignDPI, 96);
  FDesignDPI = std::max(96, dpi);
  const double s = double(FDesignDPI) / old;
  Rescale(s, s, flags);
}

// ---------------------------------------------------------------- scratch pool

class TScratchPool {
 public:
  struct TEntry {
    std::unique_ptr<TDIB> Surface;
    bool Memory;
  };
  std::vector<TEntry> Entries;

  // A left edge of INT32_MAX marks a surface as free. It lives in the clip rectangle, so whatever
  // resets the clip also removes the mark.
  static bool IsFree(const TDIB& d) { return d.FClip.Left == INT32_MAX; }
  static void MarkFree(TDIB& d) { d.FClip.Left = INT32_MAX; }

  TDIB* Acquire(int32_t w, int32_t h, bool memory) {
    w = std::max(w, 1), h = std::max(h, 1);
    for (auto& e : Entries) {
      TDIB& d = *e.Surface;
      if (!IsFree(d) || (e.Memory && !memory)) continue;
      d.MoveOrigin(-d.FOriginX, -d.FOriginY);
      d.SetPixelMode(pmCopy);
      // Surfaces grow in each direction and do not shrink: 100 x 20 asked for as 50 x 60 becomes
      // 100 x 60. The result can thus be larger than asked and, when reused, still hold old
      // pixels; the clip, set after SetImage has reset it, gives the wanted size.
      if (d.Empty() || d.FWidth < w || d.FHeight < h)
        d.SetImage(TDIBSharedImage::Make(std::max(w, d.FWidth), std::max(h, d.FHeight), 32,
                                         TPixelLayout::Make(8, 8, 8), nullptr, e.Memory, false));
      d.FClip = {0, 0, w, h};
      return &d;
    }
    Entries.push_back({std::make_unique<TDIB>(w, h, 32, memory), memory});
    TDIB& d = *Entries.back().Surface;
    d.FClip = {0, 0, w, h};
    return &d;
  }

  void Release(TDIB* s) {
    for (auto& e : Entries)
      if (e.Surface.get() == s) {
        // Memory surfaces give up their pixels at once, sections keep theirs for reuse. The mark
        // comes last, as SetImage would reset the clip and remove it. A pointer not from the pool
        // is ignored.
        if (e.Memory) s->SetImage(TDIBSharedImage::Empty());
        MarkFree(*s);
        return;
      }
  }
};

namespace {
TScratchPool& Pool() {
  static TScratchPool pool;
  return pool;
}
}  // namespace

TDIB* AcquireScratchSurface(int32_t width, int32_t height, bool memoryImage) {
  return Pool().Acquire(width, height, memoryImage);
}
void ReleaseScratchSurface(TDIB* surface) { Pool().Release(surface); }
// Deletes surfaces in use too, so all must have been returned; DIBmpScaleChanged removes only the
// free ones.
void FreeScratchSurfaces() { Pool().Entries.clear(); }
void DIBmpScaleChanged() {
  std::erase_if(Pool().Entries,
                [](const TScratchPool::TEntry& e) { return TScratchPool::IsFree(*e.Surface); });
}
int32_t ScratchSurfaceCount() { return int32_t(Pool().Entries.size()); }

// ---------------------------------------------------------------- palette manager

TPaletteManager::~TPaletteManager() {
  for (auto& i : FItems) dibsys::DeletePalette(i->Palette);
}

void* TPaletteManager::AcquirePalette(const uint32_t* colors, int32_t count) {
  count = std::clamp(count, 0, 256);
  // The sum only spares comparisons; memcmp decides, and it also sees the top byte that the sum
  // leaves out. Each call counts one user and needs one ReleasePalette.
  uint32_t sum = uint32_t(count);
  for (int32_t i = 0; i < count; ++i)
    sum += (colors[i] & 0xFF) + ((colors[i] >> 8) & 0xFF) + ((colors[i] >> 16) & 0xFF);
  for (auto& i : FItems)
    if (i->Checksum == sum && i->Count == count && std::memcmp(i->Colors, colors, size_t(count) * 4) == 0) {
      ++i->UseCount;
      return i->Palette;
    }
  auto item = std::make_unique<TPaletteItem>();
  item->Checksum = sum;
  item->Count = count;
  std::memset(item->Colors, 0, sizeof item->Colors);
  std::memcpy(item->Colors, colors, size_t(count) * 4);
  item->Palette = dibsys::CreatePalette(item->Colors, count);
  item->UseCount = 1;
  FItems.push_back(std::move(item));
  return FItems.back()->Palette;
}

void TPaletteManager::ReleasePalette(void*& handle) {
  // The caller's variable is cleared first, so the same holder cannot give the palette back twice.
  // The return after erase matters, as the iterator is no longer valid then.
  void* h = handle;
  handle = nullptr;
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if ((*it)->Palette == h) {
      if (--(*it)->UseCount <= 0) {
        dibsys::DeletePalette((*it)->Palette);
        FItems.erase(it);
      }
      return;
    }
}

int32_t TPaletteManager::UseCount(void* handle) const noexcept {
  for (auto& i : FItems)
    if (i->Palette == handle) return i->UseCount;
  return 0;
}

namespace {
std::unique_ptr<TPaletteManager> gPaletteManager;
}

TPaletteManager& PaletteManager() {
  // Created on first use and freed at unit shutdown, after every image that
  // could still hold one of its palettes.
  if (!gPaletteManager) gPaletteManager = std::make_unique<TPaletteManager>();
  return *gPaletteManager;
}

namespace {
std::unique_ptr<TGraphic> NewDIBmp() { return std::make_unique<TDIBmp>(); }
}  // namespace

void InitializeDIBmp() {
  PictureFormats().RegisterFileFormat("dib", "Device Independent Bitmap", &NewDIBmp);
  PictureFormats().RegisterClipboardFormat(8, &NewDIBmp);
}

void FinalizeDIBmp() {
  PictureFormats().UnregisterGraphicClass(&NewDIBmp);
  // The order counts: the scratch surfaces go first, as they hold references to images, and an
  // image that still owns a palette needs the manager on its way out. Were the manager gone
  // already, PaletteManager would make a new one.
  FreeScratchSurfaces();
  TDIBSharedImage::FreeEmpty();
  gPaletteManager.reset();
}

}  // namespace vb
