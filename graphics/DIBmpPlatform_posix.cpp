// Platforms without DIB sections: the "section" is heap memory owned through the
// bitmap handle, there is no device context, and palettes are plain tokens. The
// copy rules of the surface (who shares, who detaches) stay exactly as on Windows.

#include <cstring>
#include <new>

#include "graphics/DIBmpPlatform.h"

namespace vb::dibsys {

bool CreateSection(const uint8_t*, uint8_t*& pixels, uint32_t imageSize, TDIBHandles& h) {
  pixels = new (std::nothrow) uint8_t[imageSize ? imageSize : 1]();  // zeroed, as the system's sections are
  h.Bitmap = pixels;
  return pixels != nullptr;
}

void FreeSection(TDIBHandles& h) {
  delete[] static_cast<uint8_t*>(h.Bitmap);
  h = {};
}

void SetSectionColors(const TDIBHandles&, const uint32_t*, int32_t) {}
void Flush() {}

struct TPaletteToken {
  uint32_t Colors[256];
};

void* CreatePalette(const uint32_t* colors, int32_t count) {
  auto* p = new TPaletteToken{};
  std::memcpy(p->Colors, colors, size_t(count) * 4);
  return p;
}

void DeletePalette(void* palette) { delete static_cast<TPaletteToken*>(palette); }

void PaletteEntries(void* palette, uint32_t* colors) {
  std::memcpy(colors, static_cast<TPaletteToken*>(palette)->Colors, 256 * 4);
}

void DrawToDC(const TDIB&, void*, int32_t, int32_t, const TRect&) {}
void DrawRect(const TDIB&, void*, const TRect&, void*, uint32_t) {}
void AlphaBlendToDC(const TDIB&, void*, int32_t, int32_t, const TRect&, uint8_t, bool) {}

}  // namespace vb::dibsys
