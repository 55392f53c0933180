/*
 * Copies pixels between toolkit bitmaps and system bitmap handles. Both directions describe the
 * pixels with the same uncompressed top-down header, so whole pictures move in one call without
 * reordering rows.
 */
#include <windows.h>

#include <cstring>

#include "toolkit/win32/BitmapHandles.h"

namespace vb {

namespace {

BITMAPINFOHEADER TopDownHeader(int32_t width, int32_t height, int32_t bits) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  // A negative height means the top row comes first in memory; a positive one would turn the
  // picture upside down.
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bits);
  h.biCompression = BI_RGB;
  return h;
}

// A screen-compatible memory device context for one scope.
class TMemoryDC {
 public:
  // Creation can fail and leave null, so users must test Get() first.
  TMemoryDC() : FDC(CreateCompatibleDC(nullptr)) {}
  ~TMemoryDC() {
    if (FDC) DeleteDC(FDC);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  [[nodiscard]] HDC Get() const noexcept { return FDC; }

 private:
  HDC FDC;
};

}  // namespace

void* CreateBitmapHandle(const TBitmap& bitmap) {
  if (bitmap.Empty()) return nullptr;
  const BITMAPINFOHEADER h = TopDownHeader(bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel());
  void* bits = nullptr;
  HBITMAP bmp =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) {
    // The handle is not yet the caller's, so it is released before throwing.
    if (bmp) DeleteObject(bmp);
    throw EOutOfResources("Bitmap cannot be made");
  }
  // A section's rows have the bitmap's stride: one copy.
  std::memcpy(bits, bitmap.ScanLine(0), size_t(bitmap.Stride()) * size_t(bitmap.Height()));
  GdiFlush();
  return bmp;
}

void LoadBitmapFromHandle(TBitmap& bitmap, void* handle, TAlphaFormat alpha) {
  BITMAP bm{};
  if (!handle || GetObjectW(static_cast<HBITMAP>(handle), sizeof bm, &bm) != int(sizeof bm) ||
      bm.bmWidth <= 0 || bm.bmHeight <= 0)
    throw EInvalidGraphic("Bitmap handle is not valid");
  const bool deep = bm.bmBitsPixel == 32;
  TBitmap read(bm.bmWidth, bm.bmHeight, deep ? pf32bit : pf24bit);
  BITMAPINFOHEADER h = TopDownHeader(bm.bmWidth, bm.bmHeight, read.BitsPerPixel());
  const TMemoryDC dc;
  // Drawing still batched by this thread must reach the bitmap before its pixels are read.
  GdiFlush();
  // GetDIBits answers the number of rows copied, so anything short of the full height is a
  // failure. It pads rows to four bytes (5 pixels at 24 bits take 16, not 15), and the rows of
  // read must match. Reading into a temporary leaves the target untouched when this throws.
  if (!dc.Get() || GetDIBits(dc.Get(), static_cast<HBITMAP>(handle), 0, UINT(bm.bmHeight), read.ScanLine(0),
                             reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS) != bm.bmHeight)
    throw EInvalidGraphic("Bitmap handle is not valid");
  if (deep) read.SetAlphaFormat(alpha);
  bitmap.Assign(&read);
}

}  // namespace vb
