// Cursor pictures as the system's cursors, and the sizes the system and the shared
// settings give.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "forms/CursorGlyphs.h"
#include "toolkit/win32/Registry.h"

namespace vb {

// Copies the picture into a top-down 32-bit bitmap, builds a matching one-bit mask and joins the
// two into a cursor. The caller owns the returned handle.
void* CursorFromPicture(const TDIB& picture, TPoint hotSpot) {
  const int32_t w = picture.Width(), h = picture.Height();
  if (picture.BitCount() != 32 || w < 1 || h < 1) return nullptr;
  BITMAPV5HEADER bi = {};
  bi.bV5Size = sizeof bi;
  bi.bV5Width = w;
  bi.bV5Height = -h;  // top-down
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour =
      CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour || !bits) {
    if (colour) DeleteObject(colour);
    return nullptr;
  }
  // Icons take straight (not premultiplied) colour; the mask marks what is fully clear.
  const int32_t maskStride = (w + 15) / 16 * 2;
  // CreateBitmap expects rows padded to 16 bits: a width of 40 takes (40 + 15) / 16 * 2 = 6 bytes.
  std::vector<uint8_t> mask(size_t(maskStride) * size_t(h), 0);
  auto* out = static_cast<uint32_t*>(bits);
  for (int32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(picture.ScanLine(y));
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      uint32_t c = 0;
      if (a == 0) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
        mask[size_t(y) * size_t(maskStride) + size_t(x / 8)] |= uint8_t(0x80u >> (x % 8));
      } else {
        c = a << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          // Divides the alpha back out, rounding to nearest: 64 at alpha 128 becomes (16320 + 64)
          // / 128 = 128. The cap keeps a channel larger than its alpha from spilling into the next
          // one.
          const uint32_t v = std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a);
          c |= v << shift;
        }
      }
      out[size_t(y) * size_t(w) + size_t(x)] = c;
    }
  }
  HBITMAP monochrome = CreateBitmap(w, h, 1, 1, mask.data());
  ICONINFO info = {};
  // FALSE asks for a cursor, and only then do the hot spot fields count.
  info.fIcon = FALSE;
  info.xHotspot = static_cast<DWORD>(std::clamp(hotSpot.X, 0, w - 1));
  info.yHotspot = static_cast<DWORD>(std::clamp(hotSpot.Y, 0, h - 1));
  info.hbmMask = monochrome;
  info.hbmColor = colour;
  HICON cursor = monochrome ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
  if (monochrome) DeleteObject(monochrome);
  DeleteObject(colour);
  return cursor;
}

int32_t SystemCursorSizeFromSystem() {
  const int size = GetSystemMetrics(SM_CXCURSOR);
  return size > 0 ? size : 32;
}

int32_t CursorsPPIFromRegistry() {
  const TQuickRegIniFile settings("Software\\Ovrintek\\Shared\\General");
  // With 0, CursorSize falls back to the system's size.
  return settings.IsOpen() ? settings.ReadInteger("", "Cursors PPI", 0) : 0;
}

}  // namespace vb
