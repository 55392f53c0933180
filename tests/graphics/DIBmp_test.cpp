/*
 * Exercises the surface through its public calls and checks exact pixel values, mostly on images
 * small enough to trace by hand. The tests start with storage and headers, go on to copying,
 * clipping, pixel modes, sharing and depth changes, and end with cells, the scratch pool,
 * palettes, RLE decoding and surface limits. Surfaces hold their pixels in a shared image object,
 * while the origin and clip belong to the surface, so the tests compare image pointers to see
 * sharing and pixel values to see drawing. The scratch pool outlives a single test, which is why
 * its tests empty it before they start.
 */
#include "graphics/DIBmp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vb {
namespace {

// Coordinates are relative to the surface's origin, so tests that moved the origin move it back
// before reading absolute pixels.
uint32_t Px(const TDIB& d, int32_t x, int32_t y) { return d.ReadPixel(x, y); }

// Writes straight into the image bytes, past origin, clip, pixel mode and sharing, so the result
// depends on none of them. The step of 4 bytes per pixel makes it valid for 32-bit surfaces only.
void Fill32(TDIB& d, uint32_t c) {
  for (int32_t y = 0; y < d.Height(); ++y)
    for (int32_t x = 0; x < d.Width(); ++x) std::memcpy(d.Image()->Pixels + y * d.Stride() + 4 * x, &c, 4);
}

TEST(DIB, SizesBelowOneBecomeOneOrEmptyTheSurface) {
  // The constructor raises sizes below one to 1, whereas SetFormat with a zero side empties the
  // surface.
  TDIB d(0, -5, 32, false);
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(d.Height(), 1);
  EXPECT_FALSE(d.Empty());
  d.SetFormat(0, 10, 32);
  EXPECT_TRUE(d.Empty());
  // An empty surface points at one common image instead of null, so Image() can still be
  // dereferenced.
  EXPECT_EQ(d.Image(), TDIBSharedImage::Empty());
  d.SetWidth(7);  // on an empty surface: 8 bits, other side 1
  EXPECT_EQ(d.BitCount(), 8);
  EXPECT_EQ(d.Width(), 7);
  EXPECT_EQ(d.Height(), 1);
  d.SetBitCount(0);
  EXPECT_TRUE(d.Empty());
}

TEST(DIB, StrideRoundsRowsUpToFourBytes) {
  struct Case {
    int32_t w, bits, stride;
  };
  for (const Case c : {Case{3, 24, 12}, Case{5, 1, 4}, Case{33, 1, 8}, Case{9, 4, 8}, Case{3, 16, 8},
                       Case{3, 8, 4}, Case{5, 32, 20}}) {
    // The row's bits are rounded up to a multiple of 32. For 3 pixels of 24 bits, 72 bits become
    // 96, or 12 bytes; for 33 pixels of 1 bit, 33 become 64, or 8 bytes.
    TDIB d(c.w, 2, c.bits);
    EXPECT_EQ(d.Stride(), c.stride) << c.w << "x" << c.bits;
    EXPECT_EQ(d.ImageSize(), uint32_t(c.stride * 2));
  }
}

TEST(DIB, HeaderIsTopDownWithMasksForSixteenBits) {
  TDIB d(4, 3, 16);
  const auto& bi = d.Image()->InfoHeader();
  // A negative height marks a top-down bitmap: row 0 comes first in memory, which the Pixels + y *
  // Stride arithmetic relies on.
  EXPECT_EQ(bi.biHeight, -3);
  // Compression 3 is BI_BITFIELDS. It requires three 4-byte masks right behind the 40-byte header,
  // hence a header size of 52 and masks at offset 40.
  EXPECT_EQ(bi.biCompression, 3u);
  EXPECT_EQ(d.Image()->HeaderSize, 52u);
  uint32_t masks[3];
  std::memcpy(masks, d.Image()->Header.get() + 40, 12);
  EXPECT_EQ(masks[0], 0x7C00u);
  EXPECT_EQ(masks[1], 0x03E0u);
  EXPECT_EQ(masks[2], 0x001Fu);
  TDIB p(4, 3, 8);
  // Up to 8 bits the colour table takes the place of the masks, here 256 entries of 4 bytes.
  EXPECT_EQ(p.Image()->HeaderSize, 40u + 256 * 4);
  EXPECT_EQ(p.ColorCount(), 256);
}

TEST(PixelLayout, MasksShiftsAndReplicatedBits) {
  const TPixelLayout l = TPixelLayout::FromMasks(0xF800, 0x07E0, 0x001F);
  EXPECT_EQ(l.RedBits, 5);
  EXPECT_EQ(l.GreenBits, 6);
  EXPECT_EQ(l.RedMask, 0xF800u);
  EXPECT_EQ(l.GreenMask, 0x07E0u);
  EXPECT_EQ(l.BlueMask, 0x001Fu);
  // The shifts move an 8-bit channel to its mask: red goes left by 8, green left by 3 and blue
  // right by 3. Green 0x80 << 3 is 0x400, the same as 0x20 << 5, and blue 0x08 >> 3 is 1.
  EXPECT_EQ(l.RedShift, 8);
  EXPECT_EQ(l.GreenShift, 3);
  EXPECT_EQ(l.BlueShift, 3);
  EXPECT_EQ(l.Pack(0xFF, 0x80, 0x08), 0xF800u | (0x20u << 5) | 0x01u);
  // Unpacking replicates the top bits: 5-bit 0x1F is 0xFF, 6-bit 0x20 is 0x82.
  EXPECT_EQ(l.Unpack(0xF800u | (0x20u << 5) | 0x01u), 0xFF8208u);
  const TPixelLayout l8 = TPixelLayout::Make(8, 8, 8);
  EXPECT_EQ(l8.Pack(0x12, 0x34, 0x56), 0x123456u);
  EXPECT_EQ(l8.Unpack(0x123456), 0x123456u);
}

TEST(DIB, CopyBetweenDepthsSetsOrDropsAlpha) {
  TDIB s24(2, 1, 24), d32(2, 1, 32);
  // Bytes lie blue, green, red in memory, so 01 02 03 reads back as 0x030201.
  std::memcpy(s24.ScanLine(0), "\x01\x02\x03\x04\x05\x06", 6);
  // The destination starts with alpha 0x11, so the 0xFF expected below shows that the copy writes
  // alpha and does not keep what was there.
  Fill32(d32, 0x11223344);
  s24.CopyTo(d32, 0, 0, {0, 0, 2, 1});
  EXPECT_EQ(Px(d32, 0, 0), 0xFF030201u);
  EXPECT_EQ(Px(d32, 1, 0), 0xFF060504u);
  TDIB s32(2, 1, 32), d24(2, 1, 24);
  Fill32(s32, 0x80402010);
  s32.CopyTo(d24, 0, 0, {0, 0, 2, 1});
  EXPECT_EQ(Px(d24, 0, 0), 0x402010u);  // no blending, alpha dropped
}

TEST(DIB, CopyClipsToTheDestinationClipAndFollowsOrigins) {
  TDIB src(4, 4, 32), dst(6, 6, 32);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) src.WritePixel(x, y, 0xFF000000u | uint32_t(y * 16 + x));
  Fill32(dst, 0);
  dst.MoveOrigin(1, 1);                  // drawing (0, 0) is pixel (1, 1)
  // The clip is given in drawing coordinates, so it has to be set after the origin has moved to
  // cover the pixels named here.
  dst.SetClipRect({0, 0, 3, 2});         // pixels (1..3, 1..2)
  // Source column 1 lands on drawing column 0, which is pixel column 1. Pixel (1, 1) therefore
  // holds source (1, 0), value 0x01, and pixel (1, 2) holds source (1, 1), value 0x11.
  src.CopyTo(dst, -1, 0, {0, 0, 4, 4});  // left column clipped away
  dst.MoveOrigin(-1, -1);
  EXPECT_EQ(Px(dst, 0, 0), 0u);
  EXPECT_EQ(Px(dst, 1, 1), 0xFF000001u);
  EXPECT_EQ(Px(dst, 3, 1), 0xFF000003u);
  EXPECT_EQ(Px(dst, 1, 2), 0xFF000011u);
  EXPECT_EQ(Px(dst, 4, 1), 0u);
  EXPECT_EQ(Px(dst, 1, 3), 0u);
}

TEST(DIB, CopyOfOtherFormatsGoesColourByColour) {
  TDIB p(2, 1, 8), d(2, 1, 32);
  uint32_t table[256] = {};
  table[3] = 0x00102030;
  p.SetColorTable(table);
  p.WritePixel(0, 0, 3);
  p.WritePixel(1, 0, 0);
  // Each index is looked up in the source's table and made opaque: 3 gives 0x102030 with alpha
  // 0xFF, and index 0 gives opaque black.
  p.CopyTo(d, 0, 0, {0, 0, 2, 1});
  EXPECT_EQ(Px(d, 0, 0), 0xFF102030u);
  EXPECT_EQ(Px(d, 1, 0), 0xFF000000u);
  // A 32-bit source onto an 8-bit destination picks the nearest table entry
  // instead of copying bytes that do not match the format.
  TDIB q(2, 1, 8);
  q.SetColorTable(table);
  // Pixel 0 matches entry 3 exactly. Pixel 1 is black, which 255 entries match equally well, so
  // its index would depend on how ties are broken.
  d.CopyTo(q, 0, 0, {0, 0, 2, 1});
  EXPECT_EQ(Px(q, 0, 0), 3u);
}

TEST(DIB, ClipAndOriginMoveTogether) {
  TDIB d(10, 8, 32);
  EXPECT_EQ(d.GetClipRect(), Rect(0, 0, 10, 8));
  d.MoveOrigin(3, 2);
  // Moving the origin by (3, 2) shifts the clip the other way, so it still covers the same pixels:
  // 0 - 3 = -3 on the left and 10 - 3 = 7 on the right.
  EXPECT_EQ(d.GetClipRect(), Rect(-3, -2, 7, 6));
  // Drawing (0, 0) is now pixel (3, 2): two rows down and 3 * 4 = 12 bytes in.
  EXPECT_EQ(d.PixelPtr(0, 0), d.Image()->Pixels + 2 * d.Stride() + 12);
  EXPECT_TRUE(d.IntersectClipRect({0, 0, 4, 4}));
  // The result tells whether any area is left. The two rectangles do not meet, so the clip stays
  // empty until it is reset.
  EXPECT_FALSE(d.IntersectClipRect({5, 5, 9, 9}));
  EXPECT_TRUE(d.ClipEmpty());
  d.ResetClipRect();
  EXPECT_EQ(d.GetClipRect(), Rect(-3, -2, 7, 6));
  TRect r{-10, 1, 2, 20};
  // The rectangle is narrowed in place on each side: left from -10 to -3, bottom from 20 to 6,
  // while top and right already lie inside.
  EXPECT_TRUE(d.ClipToClipRect(r));
  EXPECT_EQ(r, Rect(-3, 1, 2, 6));
  Fill32(d, 0);
  d.SetClipRect({0, 0, 1, 1});
  d.SetPixel(0, 0, 0xFFFFFFFF);
  // SetPixel obeys the clip, which covers drawing (0, 0) alone, so this write is dropped and pixel
  // (4, 2) stays 0.
  d.SetPixel(1, 0, 0xFFFFFFFF);
  d.MoveOrigin(-3, -2);
  EXPECT_EQ(Px(d, 3, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Px(d, 4, 2), 0u);
}

TEST(DIB, PixelWritersFollowTheModeTable) {
  struct Case {
    TPixelMode mode;
    // The channel counts bytes from the lowest one: channel 1 replaces 0x30 in 0x10203040 and
    // leaves the other three bytes alone. K is a strength in 256ths.
    int32_t channel, k;
    uint32_t dest, colour, expect;
  };
  // Copy, add and subtract treat the four bytes separately, alpha included. Add stops at 0xFF
  // (0xF0 + 0x20) and subtract at 0 (0x10 - 0x20), without carrying into the next byte. In the
  // last row D is 0x20 and C is 0x80: 128 * -96 + 255 = -12033, whose 256th is floored to -48, and
  // 32 + 48 = 80 is 0x50.
  const Case cases[] = {
      {pmCopy, 0, 256, 0x10203040, 0xA0B0C0D0, 0xA0B0C0D0},
      {pmCopy, 0, 128, 0x10203040, 0x30100050, 0x20181848},  // D + floor((C - D) * K / 256)
      {pmCopy, 0, 1, 0x10203040, 0x00000000, 0x0F1F2F3F},    // floor of a negative step
      {pmAdd, 0, 256, 0x10F02040, 0x20200101, 0x30FF2141},
      {pmAdd, 0, 128, 0x10F02040, 0x20400303, 0x20FF2141},
      {pmSubtract, 0, 256, 0x10102040, 0x20050101, 0x000B1F3F},
      {pmSubtract, 0, 64, 0x10102040, 0x40080404, 0x000E1F3F},
      {pmChannel, 1, 256, 0x10203040, 0xFFFFAAFF, 0x1020AA40},
      // byte i := D - floor((K (D - C) + 255) / 256), modulo 256
      {pmChannel, 2, 128, 0x10203040, 0x00800000, 0x10503040},
  };
  for (const Case& c : cases) {
    TDIB d(1, 1, 32);
    Fill32(d, c.dest);
    d.SetPixelMode(c.mode, c.channel);
    // Full strength has its own writer without a factor; WritePixelK is used for K below 256.
    if (c.k >= 256)
      d.WritePixel(0, 0, c.colour);
    else
      d.WritePixelK(0, 0, c.colour, c.k);
    EXPECT_EQ(Px(d, 0, 0), c.expect) << int(c.mode) << " k=" << c.k;
  }
  TDIB d24(1, 1, 24);
  std::memcpy(d24.ScanLine(0), "\x40\x30\x20", 3);
  // Half way from 0x203040 to black, each byte is halved: 0x20 to 0x10, 0x30 to 0x18 and 0x40 to
  // 0x20.
  d24.WritePixelK(0, 0, 0xFF000000, 128);  // alpha byte of the colour is ignored
  EXPECT_EQ(Px(d24, 0, 0), 0x101820u);
}

TEST(DIB, AssignSharesAndTheCanvasDetaches) {
  TDIB a(4, 4, 32, false);
  Fill32(a, 0xFF112233);
  TDIB b;
  // Assign copies no pixels; both surfaces hold one image, counted twice.
  b.Assign(&a);
  EXPECT_EQ(a.Image(), b.Image());
  EXPECT_EQ(a.Image()->RefCount(), 2);
  // Whoever holds the device context writes to the pixels without going through the surface, so
  // the split from b has to happen before the context is handed out.
  void* dc = a.CanvasDC();
  (void)dc;
  EXPECT_NE(a.Image(), b.Image());
  a.FillRect({0, 0, 4, 4}, 0xFF000000);  // stands in for drawing through the canvas
  EXPECT_EQ(Px(b, 0, 0), 0xFF112233u);
  EXPECT_EQ(Px(a, 0, 0), 0xFF000000u);
  EXPECT_EQ(b.Image()->RefCount(), 1);
}

TEST(DIB, MakeUniqueCopiesOnlyWhenNeeded) {
  TDIB a(2, 2, 32, true);
  TDIBSharedImage* img = a.Image();
  // The image has one owner and is already of the requested kind, so the same object must stay in
  // place.
  a.MakeUnique(true);
  EXPECT_EQ(a.Image(), img);
  a.MakeUnique(false);  // a memory image asked to become a section
  EXPECT_NE(a.Image(), img);
  EXPECT_FALSE(a.MemoryImage());
  a.ToMemoryImage();
  EXPECT_TRUE(a.MemoryImage());
  a.ToDIBSection();
  EXPECT_FALSE(a.MemoryImage());
}

TEST(DIB, BitDepthConversion) {
  TDIB d(3, 1, 24);
  // The three pixels are red, white and dark grey. Each conversion below starts from the result of
  // the one before, so the order of these steps matters.
  std::memcpy(d.ScanLine(0), "\x00\x00\xFF\xFF\xFF\xFF\x10\x10\x10", 9);
  d.SetBitCount(32);
  EXPECT_EQ(Px(d, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Px(d, 1, 0), 0xFFFFFFFFu);
  d.SetBitCount(8);  // uniform 3-3-2 table: red 7 << 5
  EXPECT_EQ(Px(d, 0, 0), 0xE0u);
  EXPECT_EQ(d.ColorTable()[0xE0], 0xFF0000u);
  EXPECT_EQ(Px(d, 1, 0), 0xFFu);
  // Going down to one bit, white becomes index 1 and the dark grey 0x101010 index 0.
  d.SetBitCount(1);
  EXPECT_EQ(Px(d, 1, 0), 1u);
  EXPECT_EQ(Px(d, 2, 0), 0u);
  d.SetBitCount(4);  // up from 1 bit: indices kept with the table
  EXPECT_EQ(Px(d, 1, 0), 1u);
  // Index 1 still stands for white in the table, which sets all fifteen colour bits.
  d.SetBitCount(16);
  EXPECT_EQ(Px(d, 1, 0), 0x7FFFu);  // 5-5-5 unless a file gave masks
}

TEST(DIB, AddMarginsFillsOrRepeatsEdges) {
  TDIB d(2, 2, 32);
  Fill32(d, 0xFF0000FF);
  d.WritePixel(1, 1, 0xFF00FF00);
  // The rectangle holds four margins, not corners: 1 left, 0 top, 2 right, 1 bottom. The width is
  // 1 + 2 + 2 = 5 and the height 0 + 2 + 1 = 3, and the old pixel (1, 1) moves to (2, 1).
  d.AddMargins({1, 0, 2, 1}, 0, 0xFFFFFFFF);
  ASSERT_EQ(d.Width(), 5);
  ASSERT_EQ(d.Height(), 3);
  EXPECT_EQ(Px(d, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Px(d, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(Px(d, 2, 1), 0xFF00FF00u);
  EXPECT_EQ(Px(d, 4, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Px(d, 2, 2), 0xFFFFFFFFu);
  d.AddMargins({-1, 0, -2, -1}, 0, 0);  // negative margins cut
  EXPECT_EQ(d.Width(), 2);
  EXPECT_EQ(d.Height(), 2);
  EXPECT_EQ(Px(d, 1, 1), 0xFF00FF00u);
  // Mode 1 repeats the border and does not use the fill colour. In the 4 x 4 result the green
  // pixel sits at (2, 2) and spreads to the right column and, from there, to the corner (3, 3).
  d.AddMargins({1, 1, 1, 1}, 1, 0);
  EXPECT_EQ(Px(d, 0, 0), 0xFF0000FFu);  // top row copies row 1, whose left pixel repeats (1, 1)
  EXPECT_EQ(Px(d, 3, 3), 0xFF00FF00u);
  EXPECT_EQ(Px(d, 3, 2), 0xFF00FF00u);
}

TEST(DIB, TrimEmptyBordersKeepsTheOnlyPixelAndCountsOffsets) {
  TDIB d(12, 10, 32);
  Fill32(d, 0);
  d.WritePixel(5, 7, 0x80808080);
  d.TrimEmptyBorders();
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(d.Height(), 1);
  // The offsets count the columns cut on the left and the rows cut above, so an old position is
  // the new one plus the offset: 0 + 5 and 0 + 7.
  EXPECT_EQ(d.TrimOffsetX(), 5);
  EXPECT_EQ(d.TrimOffsetY(), 7);
  EXPECT_EQ(Px(d, 0, 0), 0x80808080u);
  TDIB z(3, 3, 32);
  Fill32(z, 0);
  // With no non-zero pixel to keep, trimming leaves an empty surface rather than a 1 x 1 one.
  z.TrimEmptyBorders();
  EXPECT_TRUE(z.Empty());
}

TEST(DIBmp, CellsAndRescaleKeepTheCellCount) {
  TDIBmp m(64, 16, 32);
  // A negative value is a cell width in pixels, so 64 / 16 gives 4 cells; a positive one is the
  // number of cells itself.
  m.SetOTCount(-16);
  EXPECT_EQ(m.CellCount(), 4);
  EXPECT_EQ(m.CellWidth(), 16);
  EXPECT_EQ(m.CellRect(2), Rect(32, 0, 48, 16));
  m.Rescale(0.5, 0.5, 0);
  EXPECT_EQ(m.Width(), 32);
  EXPECT_EQ(m.Height(), 8);
  // The width stored as a negative count shrinks with the image, from 16 to 8. Left at -16, it
  // would divide the new width of 32 into only 2 cells.
  EXPECT_EQ(m.OTCount(), -8);
  EXPECT_EQ(m.CellCount(), 4);
  TDIBmp p(10, 4, 24);
  p.SetOTCount(3);  // 10 / 3 + 0.49999997 rounds up to 4
  EXPECT_EQ(p.CellWidth(), 4);
  EXPECT_EQ(p.CellRect(1).Left, 4);
  // Cell 2 starts at 7, not at 2 * 4 = 8, so left edges are not multiples of the rounded cell
  // width.
  EXPECT_EQ(p.CellRect(2).Left, 7);
  EXPECT_EQ(p.CellRect(-5).Left, 5);
}

TEST(DIBmp, RescaleOfAUniformImageStaysUniform) {
  TDIBmp m(8, 8, 32);
  Fill32(m, 0xFF336699);
  // Setting another design DPI rescales the pixels as well. In a uniform image, filter weights
  // that do not add up to one, or samples taken from beyond the border, would show as a changed
  // colour, so all 256 pixels are compared.
  m.SetDesignDPI(192, 0);
  EXPECT_EQ(m.Width(), 16);
  EXPECT_EQ(m.DesignDPI(), 192);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(Px(m, x, y), 0xFF336699u) << x << "," << y;
  m.Rescale(0.25, 0.25, 1);  // nearest neighbour
  EXPECT_EQ(m.Width(), 4);
  EXPECT_EQ(Px(m, 3, 3), 0xFF336699u);
}

TEST(ScratchPool, AReleasedSurfaceIsLentAgainWithTheNewClip) {
  FreeScratchSurfaces();
  TDIB* big = AcquireScratchSurface(100, 100, false);
  EXPECT_EQ(big->GetClipRect(), Rect(0, 0, 100, 100));
  TDIB* other = AcquireScratchSurface(5, 5, true);
  EXPECT_NE(other, big);
  ReleaseScratchSurface(big);
  // The free 100 x 100 surface serves the smaller request. Only the clip shrinks to 10 x 10, so a
  // borrower has to take its area from the clip and not from Width().
  TDIB* again = AcquireScratchSurface(10, 10, false);
  EXPECT_EQ(again, big);
  EXPECT_EQ(again->GetClipRect(), Rect(0, 0, 10, 10));
  EXPECT_EQ(again->Width(), 100);  // a large enough surface is reused as it is
  // A memory image is never lent when a section is asked for.
  ReleaseScratchSurface(other);
  // The large section is still lent and the only free surface is a memory image, so a third
  // surface has to be made.
  TDIB* section = AcquireScratchSurface(5, 5, false);
  EXPECT_NE(section, other);
  EXPECT_EQ(ScratchSurfaceCount(), 3);
  // The free memory image is of the right kind but too small, so the same object is enlarged from
  // 5 to 20.
  TDIB* mem = AcquireScratchSurface(20, 20, true);
  EXPECT_EQ(mem, other);
  EXPECT_EQ(mem->Width(), 20);
  FreeScratchSurfaces();
}

TEST(ScratchPool, AScaleChangeFreesTheFreeSurfacesAndKeepsTheLentOnes) {
  FreeScratchSurfaces();
  TDIB* lent = AcquireScratchSurface(10, 10, false);
  TDIB* large = AcquireScratchSurface(200, 200, false);
  ReleaseScratchSurface(large);
  // The free 200 x 200 surface goes and the lent one stays, since its borrower still holds the
  // pointer.
  DIBmpScaleChanged();
  EXPECT_EQ(ScratchSurfaceCount(), 1);
  lent->FillRect({0, 0, 10, 10}, 0xFF102030);  // still the caller's
  EXPECT_EQ(lent->ReadPixel(9, 9), 0xFF102030u);
  // The next paint gets a surface made at its own size, not the 200 x 200 of before.
  TDIB* next = AcquireScratchSurface(20, 20, false);
  EXPECT_NE(next, lent);
  EXPECT_EQ(next->Width(), 20);
  EXPECT_EQ(ScratchSurfaceCount(), 2);
  ReleaseScratchSurface(lent);
  ReleaseScratchSurface(next);
  // Both surfaces have been returned by now, so this call can free them and the pool ends empty.
  DIBmpScaleChanged();
  EXPECT_EQ(ScratchSurfaceCount(), 0);
}

TEST(PaletteManager, EqualTablesShareOnePalette) {
  TPaletteManager pm;
  uint32_t a[256] = {}, b[256] = {};
  a[1] = 0x102030;
  b[1] = 0x302010;  // same checksum, other colours
  void* h1 = pm.AcquirePalette(a, 16);
  void* h2 = pm.AcquirePalette(a, 16);
  void* h3 = pm.AcquirePalette(b, 16);
  // The second request for an equal table returns the same handle and raises its use count. The
  // tables a and b share a checksum, so the entries themselves must be compared before a palette
  // is shared.
  EXPECT_EQ(h1, h2);
  EXPECT_NE(h1, h3);
  EXPECT_EQ(pm.UseCount(h1), 2);
  // The handle is passed by reference and cleared, so h2 cannot be released twice. The palette
  // itself lives on through h1.
  pm.ReleasePalette(h2);
  EXPECT_EQ(h2, nullptr);
  EXPECT_EQ(pm.UseCount(h1), 1);
  // The last release removes the item, leaving the one made for b.
  pm.ReleasePalette(h1);
  EXPECT_EQ(pm.ItemCount(), 1);
  pm.ReleasePalette(h3);
  EXPECT_EQ(pm.ItemCount(), 0);
}

TEST(DIB, PaletteFollowsTheColourTable) {
  TDIB d(2, 2, 8);
  void* p1 = d.GetPalette();
  EXPECT_NE(p1, nullptr);
  EXPECT_EQ(d.GetPalette(), p1);
  uint32_t t[256] = {};
  t[0] = 0xABCDEF;
  // The new table must reach both ColorTable() and the copy behind the 40-byte header, because the
  // header is what describes the colours when the bitmap is passed on as a whole.
  d.SetColorTable(t);
  EXPECT_EQ(d.ColorTable()[0], 0xABCDEFu);
  uint32_t inHeader;
  std::memcpy(&inHeader, d.Image()->Header.get() + 40, 4);
  EXPECT_EQ(inHeader, 0xABCDEFu);
  TDIB rgb(2, 2, 24);
  EXPECT_EQ(rgb.GetPalette(), nullptr);
}

TEST(RLE, DecodesRunsLiteralsDeltasAndLineEnds) {
  // RLE8, 4 x 3, lines bottom-up.
  const uint8_t rle8[] = {3, 7, 0, 0,               // bottom line: 7 7 7 _
                          0, 3, 1, 2, 3, 0, 0, 0,   // middle: literal 1 2 3 (padded)
                          0, 2, 2, 0, 2, 9, 0, 1};  // top: skip 2, then 9 9
  // The filler 0xEE marks pixels that the data skips, since the decoder leaves those untouched.
  std::vector<uint8_t> px(4 * 3, 0xEE);
  EXPECT_TRUE(DecodeRLE(rle8, sizeof rle8, 8, px.data(), 4, 3, 4));
  // Encoded lines run from the bottom up but the output is top-down, so the first encoded line
  // fills the last four bytes. The three literal bytes are followed by a pad byte, as literals
  // take an even number of bytes.
  const uint8_t want8[] = {0xEE, 0xEE, 9, 9, 1, 2, 3, 0xEE, 7, 7, 7, 0xEE};
  EXPECT_EQ(std::vector<uint8_t>(want8, want8 + 12), px);
  // RLE4: run alternates nibbles, literal nibbles high first.
  const uint8_t rle4[] = {5, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1};
  std::vector<uint8_t> p4(4 * 2, 0);
  EXPECT_TRUE(DecodeRLE(rle4, sizeof rle4, 4, p4.data(), 5, 2, 4));
  // The run of 5 pixels alternates 1 2 1 2 1, giving bytes 0x12, 0x12 and 0x10 in the bottom row,
  // whose last low nibble is unused and stays 0.
  EXPECT_EQ(p4[4], 0x12);
  EXPECT_EQ(p4[5], 0x12);
  EXPECT_EQ(p4[6], 0x10);
  EXPECT_EQ(p4[0], 0xAB);
  EXPECT_EQ(p4[1], 0xC0);
  // Data that ends inside a literal or runs past the image does no harm.
  const uint8_t cut[] = {0, 200, 1};
  // The literal announces 200 pixels but one byte follows, which is reported as failure.
  EXPECT_FALSE(DecodeRLE(cut, sizeof cut, 8, px.data(), 4, 3, 4));
  // A run of 255 on a line of 4 is cut at the line's end. The jump by (255, 255) then leaves the
  // image, so the second run has nowhere to write.
  const uint8_t wide[] = {255, 1, 0, 2, 255, 255, 255, 1};
  DecodeRLE(wide, sizeof wide, 8, px.data(), 4, 3, 4);
  EXPECT_EQ(px[8], 1);
  EXPECT_EQ(px[11], 1);
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

TEST(DIB, WholeImageOperationsKeepTheOrigin) {
  TDIBmp d(4, 4, 32);
  d.FillRect({0, 0, 4, 4}, 0xFF0000FF);
  d.MoveOrigin(1, 2);
  d.AddMargins({1, 1, 1, 1}, 0, 0xFFFFFFFF);
  EXPECT_EQ(d.OriginX(), 1);
  EXPECT_EQ(d.OriginY(), 2);
  // The image has grown to 6 x 6 and the clip covers all of it again, seen from the kept origin: 6
  // - 1 = 5 and 6 - 2 = 4.
  EXPECT_EQ(d.GetClipRect(), Rect(-1, -2, 5, 4));
  EXPECT_EQ(d.ReadPixel(-1, -2), 0xFFFFFFFFu);  // pixel (0, 0)
  EXPECT_EQ(d.ReadPixel(0, -1), 0xFF0000FFu);   // pixel (1, 1)
  d.SetBitCount(24);
  EXPECT_EQ(d.OriginX(), 1);
  EXPECT_EQ(d.ReadPixel(0, -1), 0x0000FFu);
  // The 6 x 6 image doubles to 12, but the origin is kept in pixels and not scaled with it.
  d.Rescale(2, 2, 1);
  EXPECT_EQ(d.Width(), 12);
  EXPECT_EQ(d.OriginY(), 2);
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// Rectangles reaching outside either surface, and a clip set beyond the
// destination, copy only pixels that exist (the sanitizer build watches).
TEST(DIB, CopyNeverReadsOrWritesOutsideEitherSurface) {
  TDIB src(4, 4, 32), dst(5, 5, 32);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) src.WritePixel(x, y, 0xFF000000u | uint32_t(y * 16 + x));
  Fill32(dst, 0);
  // A clip may be wider than the surface, so copying has to limit itself to the real bounds as
  // well as to the clip.
  dst.SetClipRect({-10, -10, 100, 100});
  src.CopyTo(dst, 0, 0, {-2, -1, 3, 3});  // source pixel (0, 0) lands at (2, 1)
  EXPECT_EQ(Px(dst, 2, 1), 0xFF000000u);
  EXPECT_EQ(Px(dst, 4, 3), 0xFF000022u);
  EXPECT_EQ(Px(dst, 1, 1), 0u);
  EXPECT_EQ(Px(dst, 2, 0), 0u);
  // Only 2 x 2 pixels fit at (3, 3) in the 5 x 5 surface; the corner (4, 4) gets source (1, 1),
  // value 0x11.
  src.CopyTo(dst, 3, 3, {0, 0, 4, 4});  // runs past the destination's right and bottom
  EXPECT_EQ(Px(dst, 4, 4), 0xFF000011u);
  TDIB d24(3, 3, 24);
  // Source and destination are both cut here: the 40 x 40 area shrinks to the real 4 x 4, and the
  // offset of -1 brings source (1, 1) to pixel (0, 0).
  src.CopyTo(d24, -1, -1, {0, 0, 40, 40});
  EXPECT_EQ(Px(d24, 0, 0), 0x000011u);
}

}  // namespace
}  // namespace vb

namespace vb {
namespace {

// Fresh pixels are zero for both kinds of storage (the system zeroes its
// sections; heap images follow), so no earlier memory shows through.
TEST(DIB, NewPixelsStartTransparent) {
  for (int round = 0; round < 2; ++round)
    for (bool memory : {true, false}) {
      {
        // The inner block destroys this surface before the next one of equal size is made, so the
        // allocator may well hand the same memory out again, still full of 0xBE unless it is
        // cleared.
        TDIB junk(64, 64, 32, memory);
        junk.FillRect(junk.BoundsRect(), 0xBEBEBEBE);
      }
      TDIB d(64, 64, 32, memory);
      for (uint32_t i = 0; i < d.ImageSize(); ++i) ASSERT_EQ(d.Image()->Pixels[i], 0) << i;
    }
}

}  // namespace
}  // namespace vb
