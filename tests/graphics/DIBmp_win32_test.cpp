// The surface against the real system: DIB sections, device contexts, blends.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/DIBmp.h"

namespace vb {
namespace {

// Gives each pixel its own colour, green from the row and blue from the column, so a shifted copy
// shows up. The products must stay below 256 to keep out of the next byte, which allows at most 7
// rows and 9 columns.
void Pattern(TDIB& d) {
  for (int32_t y = 0; y < d.Height(); ++y)
    for (int32_t x = 0; x < d.Width(); ++x)
      d.WritePixel(x, y, 0xFF000000u | uint32_t(y * 40) << 8 | uint32_t(x * 30));
}

TEST(DIBSection, SectionsHaveADeviceContextAndMemoryImagesNone) {
  TDIB sec(8, 4, 32, false), mem(8, 4, 32, true);
  EXPECT_NE(sec.DC(), nullptr);
  EXPECT_EQ(mem.DC(), nullptr);
  BITMAP bm{};
  ASSERT_NE(GetObject(GetCurrentObject(static_cast<HDC>(sec.DC()), OBJ_BITMAP), sizeof bm, &bm), 0);
  // The bitmap selected into the device context must use the surface's own pixel memory; otherwise
  // system drawing and direct access would see different images.
  EXPECT_EQ(bm.bmBits, sec.Image()->Pixels);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmBitsPixel, 32);
}

TEST(DIBSection, DrawingToADeviceContextMatchesCopyTo) {
  for (bool memory : {true, false}) {
    TDIB src(6, 5, 32, memory);
    Pattern(src);
    TDIB viaDC(10, 8, 32, false), viaCopy(10, 8, 32, true);
    viaDC.FillRect({0, 0, 10, 8}, 0);
    viaCopy.FillRect({0, 0, 10, 8}, 0);
    src.MoveOrigin(1, 1);  // drawing coordinates of the source are honoured
    // With the origin at (1, 1) the area starts at source pixel (1, 2), and its 4 x 3 pixels land
    // at (3, 2).
    src.DrawToDC(viaDC.DC(), 3, 2, {0, 1, 4, 4});
    src.CopyTo(viaCopy, 3, 2, {0, 1, 4, 4});
    // The system may batch drawing calls, so the queue has to be flushed before section pixels are
    // read directly.
    GdiFlush();
    // The top byte is left out of the comparison because plain GDI drawing does not maintain
    // alpha.
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 10; ++x)
        ASSERT_EQ(viaDC.ReadPixel(x, y) & 0xFFFFFF, viaCopy.ReadPixel(x, y) & 0xFFFFFF)
            << (memory ? "memory image " : "section ") << x << "," << y;
  }
}

TEST(DIBSection, DrawingThroughTheDeviceContextDetachesSharedPixels) {
  TDIB a(4, 4, 32, true);
  a.FillRect({0, 0, 4, 4}, 0xFF112233);
  TDIB b;
  b.Assign(&a);
  // A memory image has no device context, so this call has to turn it into a section as well as
  // separate it from b.
  HDC dc = static_cast<HDC>(a.CanvasDC());
  ASSERT_NE(dc, nullptr);
  EXPECT_FALSE(a.MemoryImage());
  const RECT r{0, 0, 4, 4};
  HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0, 0));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  GdiFlush();
  // RGB() puts red in the lowest byte while pixels keep it in bits 16 to 23, hence 0xFF0000 here.
  // For b the alpha is compared too, since nothing may have touched it.
  EXPECT_EQ(a.ReadPixel(1, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.ReadPixel(1, 1), 0xFF112233u);
}

TEST(DIBSection, AlphaDrawToDCUsesConstantAndPerPixelAlpha) {
  TDIB src(2, 1, 32, true), dst(2, 1, 32, false);
  src.WritePixel(0, 0, 0xFFFFFFFF);
  src.WritePixel(1, 0, 0x80808080);  // half-transparent white, premultiplied
  dst.FillRect({0, 0, 2, 1}, 0xFF000000);
  // At 255 the constant changes nothing and the pixel's own alpha decides: premultiplied 0x80 over
  // black stays 128. The tolerance of 1 allows for rounding in the blend.
  src.AlphaDrawToDC(dst.DC(), 0, 0, {0, 0, 2, 1}, 255);
  GdiFlush();
  EXPECT_NEAR(int(dst.ReadPixel(0, 0) & 0xFF), 255, 1);
  EXPECT_NEAR(int(dst.ReadPixel(1, 0) & 0xFF), 128, 1);
  dst.FillRect({0, 0, 2, 1}, 0xFF000000);
  // The constant 128 scales each colour by about half, 255 to 128 and 0x80 to 64. The destination
  // was made black again because the first blend had changed it.
  src.AlphaDrawToDC(dst.DC(), 0, 0, {0, 0, 2, 1}, -128);  // negative: constant alpha only
  GdiFlush();
  EXPECT_NEAR(int(dst.ReadPixel(0, 0) & 0xFF), 128, 1);
  EXPECT_NEAR(int(dst.ReadPixel(1, 0) & 0xFF), 64, 1);
}

TEST(DIBSection, PalettesAreSystemPalettes) {
  TDIB d(2, 2, 8, false);
  uint32_t t[256] = {};
  t[1] = 0x00FF8040;
  d.SetColorTable(t);
  HPALETTE pal = static_cast<HPALETTE>(d.GetPalette());
  ASSERT_NE(pal, nullptr);
  PALETTEENTRY e{};
  ASSERT_EQ(GetPaletteEntries(pal, 1, 1, &e), 1u);
  EXPECT_EQ(e.peRed, 0xFF);
  EXPECT_EQ(e.peGreen, 0x80);
  EXPECT_EQ(e.peBlue, 0x40);
  RGBQUAD q[2] = {};
  // A section carries a colour table of its own in the device context, separate from the palette,
  // so SetColorTable has to update both.
  ASSERT_EQ(GetDIBColorTable(static_cast<HDC>(d.DC()), 0, 2, q), 2u);
  EXPECT_EQ(q[1].rgbRed, 0xFF);
}

TEST(Clipboard, FormatEightIsAMoveableGlobalBlock) {
  TDIB d(3, 2, 24);
  d.FillRect({0, 0, 3, 2}, 0x123456);
  uint16_t format = 0;
  void* data = nullptr;
  // Starting from a non-null value shows that saving clears the palette when a 24-bit image has
  // none.
  void* palette = reinterpret_cast<void*>(1);
  d.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, 8);
  EXPECT_EQ(palette, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(GlobalFlags(static_cast<HGLOBAL>(data)) & GMEM_DISCARDED, 0u);
  // Format 8 is CF_DIB: header and pixels in one block. Rows of 9 bytes are padded to 12, so two
  // rows take 24. The system may round a block up, so only the minimum is checked.
  EXPECT_GE(GlobalSize(static_cast<HGLOBAL>(data)), SIZE_T(40 + 24));
  TDIB e;
  e.LoadFromClipboardFormat(format, data, nullptr);
  EXPECT_EQ(e.ReadPixel(2, 1), 0x123456u);
  // The block was never given to the clipboard, so freeing it falls to the test.
  GlobalFree(static_cast<HGLOBAL>(data));
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST(DIBSection, DrawPutsTheTopLeftAreaIntoTheRectangle) {
  for (bool memory : {true, false}) {
    TDIB src(6, 5, 32, memory);
    Pattern(src);
    TDIB dst(10, 8, 32, false);
    dst.FillRect({0, 0, 10, 8}, 0);
    // The rectangle is 4 x 3 and the source 6 x 5. The pixels are placed one to one, not squeezed
    // to fit, so destination (2, 1) shows source (0, 0).
    src.Draw(dst.DC(), {2, 1, 6, 4});
    GdiFlush();
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
        const uint32_t want = inside ? src.ReadPixel(x - 2, y - 1) & 0xFFFFFF : 0;
        ASSERT_EQ(dst.ReadPixel(x, y) & 0xFFFFFF, want) << (memory ? "memory " : "section ") << x << "," << y;
      }
  }
  // An 8-bit surface draws through its palette.
  TDIB pal(2, 1, 8, true), dst(2, 1, 32, false);
  uint32_t t[256] = {};
  t[1] = 0x00FF8000;
  pal.SetColorTable(t);
  pal.WritePixel(0, 0, 1);
  pal.WritePixel(1, 0, 0);
  pal.Draw(dst.DC(), {0, 0, 2, 1});
  GdiFlush();
  EXPECT_EQ(dst.ReadPixel(0, 0) & 0xFFFFFF, 0xFF8000u);
  EXPECT_EQ(dst.ReadPixel(1, 0) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace vb
