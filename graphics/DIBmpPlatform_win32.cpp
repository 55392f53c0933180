// DIB sections, device contexts and palettes of the Windows build.

#include <windows.h>

#include "graphics/DIBmpPlatform.h"

namespace vb::dibsys {

// The size argument goes unused, because CreateDIBSection works the size out from the header. On
// each failure whatever was made so far is released, and neither pixels nor h has been written
// yet, so the caller's values stand.
bool CreateSection(const uint8_t* header, uint8_t*& pixels, uint32_t, TDIBHandles& h) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  void* bits = nullptr;
  HBITMAP bmp =
      CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) {
    if (bmp) DeleteObject(bmp);
    DeleteDC(dc);
    return false;
  }
  h.DC = dc;
  h.Bitmap = bmp;
  // SelectObject hands back the bitmap that came with the new device context. It is kept because
  // FreeSection has to put it back before the section can be deleted.
  h.OldBitmap = SelectObject(dc, bmp);
  pixels = static_cast<uint8_t*>(bits);
  return true;
}

void FreeSection(TDIBHandles& h) {
  // Order matters: GDI does not delete a bitmap while a device context has it selected, so the old
  // one goes back in first, then the section goes, then the context. Clearing h makes a second
  // call do nothing.
  if (h.DC) SelectObject(static_cast<HDC>(h.DC), static_cast<HGDIOBJ>(h.OldBitmap));
  if (h.Bitmap) DeleteObject(static_cast<HGDIOBJ>(h.Bitmap));
  if (h.DC) DeleteDC(static_cast<HDC>(h.DC));
  h = {};
}

void SetSectionColors(const TDIBHandles& h, const uint32_t* colors, int32_t count) {
  if (h.DC)
    SetDIBColorTable(static_cast<HDC>(h.DC), 0, UINT(count), reinterpret_cast<const RGBQUAD*>(colors));
}

void Flush() { GdiFlush(); }

void* CreatePalette(const uint32_t* colors, int32_t count) {
  struct {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY e[256];
  } lp{};
  lp.palVersion = 0x300;
  lp.palNumEntries = WORD(count);
  // Table entries hold blue in the low byte while PALETTEENTRY starts with red, so 0x00FF8000
  // becomes red 255, green 128, blue 0. count must not pass 256, the size of the array.
  for (int32_t i = 0; i < count; ++i)
    lp.e[i] = PALETTEENTRY{BYTE(colors[i] >> 16), BYTE(colors[i] >> 8), BYTE(colors[i]), 0};
  return ::CreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
}

void DeletePalette(void* palette) {
  if (palette) DeleteObject(static_cast<HGDIOBJ>(palette));
}

void PaletteEntries(void* palette, uint32_t* colors) {
  // Zeroed first, so that entries beyond the end of a shorter palette come out as black.
  PALETTEENTRY e[256] = {};
  GetPaletteEntries(static_cast<HPALETTE>(palette), 0, 256, e);
  for (int i = 0; i < 256; ++i)
    colors[i] = (uint32_t(e[i].peRed) << 16) | (uint32_t(e[i].peGreen) << 8) | e[i].peBlue;
}

void DrawToDC(const TDIB& dib, void* dc, int32_t x, int32_t y, const TRect& src) {
  const TDIBSharedImage* img = dib.Image();
  // The system's coordinates are those of the pixels, not of the drawing origin.
  const TRect s = src.Offset(dib.OriginX(), dib.OriginY());
  if (img->Handles.DC) {
    BitBlt(static_cast<HDC>(dc), x, y, s.Width(), s.Height(), static_cast<HDC>(img->Handles.DC), s.Left,
           s.Top, SRCCOPY);
  } else {
    // The source row is counted from the lowest line of the picture: with a height of 100, rows 10
    // to 30 start at 100 - 30 = 70.
    SetDIBitsToDevice(static_cast<HDC>(dc), x, y, DWORD(s.Width()), DWORD(s.Height()), s.Left,
                      dib.Height() - s.Bottom, 0, UINT(dib.Height()), img->Pixels,
                      reinterpret_cast<const BITMAPINFO*>(img->Header.get()), DIB_RGB_COLORS);
  }
}

void DrawRect(const TDIB& dib, void* dcp, const TRect& r, void* palette, uint32_t rop) {
  HDC dc = static_cast<HDC>(dcp);
  HPALETTE oldPal = nullptr;
  if (palette) {
    oldPal = SelectPalette(dc, static_cast<HPALETTE>(palette), TRUE);
    RealizePalette(dc);
  }
  const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  // Drawing still queued for the section has to land before the pixels are read straight from
  // memory below.
  GdiFlush();
  const TDIBSharedImage* img = dib.Image();
  if (img->Handles.DC) {
    StretchBlt(dc, r.Left, r.Top, r.Width(), r.Height(), static_cast<HDC>(img->Handles.DC), 0, 0, r.Width(),
               r.Height(), rop);
  } else {
    // StretchDIBits counts source rows from the bottom of the picture.
    StretchDIBits(dc, r.Left, r.Top, r.Width(), r.Height(), 0, dib.Height() - r.Height(), r.Width(),
                  r.Height(), img->Pixels, reinterpret_cast<const BITMAPINFO*>(img->Header.get()),
                  DIB_RGB_COLORS, rop);
  }
  SetStretchBltMode(dc, oldMode);
  if (oldPal) SelectPalette(dc, oldPal, TRUE);
}

void AlphaBlendToDC(const TDIB& dib, void* dc, int32_t x, int32_t y, const TRect& src, uint8_t alpha,
                    bool perPixel) {
  const TRect s = src.Offset(dib.OriginX(), dib.OriginY());
  const BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, BYTE(perPixel ? AC_SRC_ALPHA : 0)};
  AlphaBlend(static_cast<HDC>(dc), x, y, s.Width(), s.Height(), static_cast<HDC>(dib.Image()->Handles.DC),
             s.Left, s.Top, s.Width(), s.Height(), bf);
}

}  // namespace vb::dibsys
