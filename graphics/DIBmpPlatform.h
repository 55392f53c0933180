#pragma once
// What the surface needs from the operating system, behind one small interface.
// DIBmpPlatform_win32.cpp makes real DIB sections, device contexts and palettes;
// DIBmpPlatform_posix.cpp (every other platform) keeps the same copy rules with heap
// memory and stand-in handles, so that tests of the rules run natively too.

#include <cstdint>

#include "graphics/DIBmp.h"

namespace vb::dibsys {

// Makes a DIB section for the bitmap information block `header` (header, masks,
// colour table) with a memory device context selecting it. Answers false when
// the system refuses; `pixels` then stays null.
bool CreateSection(const uint8_t* header, uint8_t*& pixels, uint32_t imageSize, TDIBHandles& h);
void FreeSection(TDIBHandles& h);
void SetSectionColors(const TDIBHandles& h, const uint32_t* colors, int32_t count);
// Completes drawing that the system has queued for DIB sections.
void Flush();
// A logical palette (red and blue swapped from the table's order).
void* CreatePalette(const uint32_t* colors, int32_t count);
void DeletePalette(void* palette);
// Reads 256 entries of a palette handle as colour-table entries (blue, green, red, 0).
void PaletteEntries(void* palette, uint32_t* colors);
// Puts the pixels of src (drawing coordinates of the surface) at (x, y) of dc.
void DrawToDC(const TDIB& dib, void* dc, int32_t x, int32_t y, const TRect& src);
// The toolkit graphic's draw: the surface's area (0, 0, rect width, rect height)
// one to one into rect with the canvas's copy mode (a raster operation), the
// palette selected and realised while drawing, colour-on-colour stretching.
void DrawRect(const TDIB& dib, void* dc, const TRect& rect, void* palette, uint32_t rop);
// Blends src with constant alpha (and per-pixel alpha when asked) into dc.
void AlphaBlendToDC(const TDIB& dib, void* dc, int32_t x, int32_t y, const TRect& src, uint8_t alpha,
                    bool perPixel);

}  // namespace vb::dibsys
