#pragma once
// The toolkit's bitmap: a device-independent 24- or 32-bit picture with its own
// pixel buffer (rows top-down, stride rounded up to four bytes, pixels blue,
// green, red[, alpha] in memory, as in the system's bitmaps).
//
// It is what pictures from outside meet the surfaces through: the clipboard
// (format 8, device-independent bitmap), BMP files, and on Windows the system's
// bitmap handles (toolkit/win32/BitmapHandles.h).
//
// Threads: user-interface thread only, like every toolkit object.

#include <cstdint>
#include <vector>

#include "toolkit/Graphics.h"

namespace vb {

// The classic ordinals.
enum TPixelFormat : uint8_t { pf24bit = 6, pf32bit = 7 };
// What the alpha bytes of a 32-bit bitmap mean; setting it leaves the pixels as they are.
enum TAlphaFormat : uint8_t {
  afIgnored,       // none: the bitmap is opaque whatever the bytes hold
  afDefined,       // straight alpha
  afPremultiplied  // colour channels already multiplied by alpha / 255
};

// The clipboard's device-independent bitmap format.
inline constexpr uint16_t kClipboardDIB = 8;

class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  TBitmap(int32_t width, int32_t height, TPixelFormat format = pf32bit);

  [[nodiscard]] bool Empty() const override { return FWidth == 0; }
  [[nodiscard]] int32_t Width() const override { return FWidth; }
  [[nodiscard]] int32_t Height() const override { return FHeight; }
  void SetWidth(int32_t value) override { SetSize(value, FHeight); }
  void SetHeight(int32_t value) override { SetSize(FWidth, value); }
  // Keeps the old pixels at the top left; new ones are 0. A side below 1 empties
  // the bitmap. Sizes whose pixels would pass 2 GiB throw EOutOfResources.
  void SetSize(int32_t width, int32_t height);

  [[nodiscard]] TPixelFormat PixelFormat() const noexcept { return FFormat; }
  // 24 -> 32 makes every pixel's alpha 255; 32 -> 24 drops alpha (and the alpha format).
  void SetPixelFormat(TPixelFormat format);
  [[nodiscard]] TAlphaFormat AlphaFormat() const noexcept { return FAlpha; }
  void SetAlphaFormat(TAlphaFormat value);
  [[nodiscard]] int32_t BitsPerPixel() const noexcept { return FFormat == pf32bit ? 32 : 24; }
  [[nodiscard]] int32_t Stride() const noexcept { return FStride; }
  [[nodiscard]] uint8_t* ScanLine(int32_t y) noexcept { return FPixels.data() + ptrdiff_t(y) * FStride; }
  [[nodiscard]] const uint8_t* ScanLine(int32_t y) const noexcept {
    return FPixels.data() + ptrdiff_t(y) * FStride;
  }

  // A BMP file: the 14-byte file header and the bitmap data block. Reading takes
  // 24- and 32-bit uncompressed pictures (32-bit ones also with the standard
  // channel masks) with a 40, 108 or 124 byte header; anything else throws
  // EInvalidGraphic "Bitmap image is not valid" and keeps the old picture. An
  // empty stream keeps it too. Written data is top-down (negative height).
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  // The bitmap data block alone (the body of a BMP file and of format 8).
  void ReadData(TStream& stream);
  void WriteData(TStream& stream) const;

  // Format 8: a moveable global memory block with the data block, no palette.
  // Throws std::bad_alloc when the block cannot be had.
  void LoadFromClipboardFormat(uint16_t format, void* data, void* palette) override;
  void SaveToClipboardFormat(uint16_t& format, void*& data, void*& palette) const override;

  // Another bitmap (copied), the clipboard (its format 8), nothing (empties);
  // anything else is offered the bitmap through its AssignTo.
  void Assign(const TPersistent* source) override;
  [[nodiscard]] std::unique_ptr<TGraphic> NewOfSameClass() const override {
    return std::make_unique<TBitmap>();
  }

 private:
  void Reset(int32_t width, int32_t height, TPixelFormat format, std::vector<uint8_t> pixels);

  int32_t FWidth = 0, FHeight = 0, FStride = 0;
  TPixelFormat FFormat = pf32bit;
  TAlphaFormat FAlpha = afIgnored;
  std::vector<uint8_t> FPixels;
};

}  // namespace vb
