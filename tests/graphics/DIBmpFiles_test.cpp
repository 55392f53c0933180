/*
 * Checks how a TDIB surface reads and writes BMP, TGA and PNG data, raw DIB blocks and clipboard
 * data. Small helpers build each input byte by byte, so a test can spoil a single field and knows
 * every expected pixel. Tests load those bytes from a memory stream, then compare raw pixels, the
 * layout or the saved bytes. Refusal tests load bad input over an existing picture and require
 * that the picture survives. The last two tests go through real files, and the first of them also
 * registers and unregisters the picture classes, so its order of calls matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/DIBmp.h"
#include "graphics/DIBmpPlatform.h"
#include "graphics/PngCodec.h"
#include "tests/support/TempFolder.h"
#include "toolkit/GlobalMemory.h"
#include "toolkit/Pictures.h"

namespace vb {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits, low byte first, as BMP, TGA and deflate block lengths need; higher bits
// are dropped.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Little-endian through two Put16 calls, so 0x07E0 becomes E0 07 00 00.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// PNG lengths, sizes and checksums, and the Adler sum ending a zlib stream, are big-endian, hence
// the walk from the top byte down.
void PutBE32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// Only the signature is set. The file size and pixel offset stay 0, and files built on this header
// still load, so the reader finds the pixels from the info header and table that come before them.
Bytes FileHeader() { return {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

// Builds the 40-byte header. A negative h passes through uint32_t as two's complement, which is
// how a BMP marks its rows as top-down. The 1 after the height is the plane count.
Bytes InfoHeader(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0, uint32_t imageSize = 0,
                 uint32_t colorsUsed = 0) {
  Bytes b;
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  Put32(b, imageSize);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, colorsUsed);
  Put32(b, 0);
  return b;
}

// Joins the parts in order with no padding between them; callers pad their own rows to 4 bytes.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Gives the stored value, not a colour: a palette index at 8 bits, a packed word at 16 bits, and
// the alpha byte on top at 32 bits.
uint32_t Px(const TDIB& d, int32_t x, int32_t y) { return d.ReadPixel(x, y); }

// A surface with a picture of its own, to check that refused files leave it.
struct OldPicture {
  TDIB dib{3, 2, 32};
  // Taken after the fill and used only for comparison. A load that swaps in a new image, even one
  // with equal pixels, is caught by the changed pointer.
  TDIBSharedImage* image;
  OldPicture() {
    dib.FillRect({0, 0, 3, 2}, 0xFF123456);
    image = dib.Image();
  }
  // Pixel (2, 1) is the last of the 3 x 2 picture, so a load that overwrote the rows in place
  // would show there too.
  void ExpectKept() const {
    EXPECT_EQ(dib.Image(), image);
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(Px(dib, 2, 1), 0xFF123456u);
  }
};

// Each pixel is a grey of its own, so a swapped row or column changes the bytes: (2, 1) gets 0x10
// + 2 + 1 = 0x13, stored as 0x131313.
TEST(BmpFile, SavingWritesATopDownFileThatLoadsBack) {
  TDIB d(3, 2, 24);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) d.WritePixel(x, y, uint32_t(0x10 * y + x + 1) * 0x010101);
  TMemoryStream s;
  d.SaveToStream(s);
  const Bytes& b = s.Bytes();
  // Three pixels of 3 bytes make 9, padded to 12 per row, so the file has 14 + 40 + 24 = 78 bytes.
  ASSERT_EQ(b.size(), 14u + 40 + 12 * 2);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(b[2] | (b[3] << 8), int(b.size()));
  // The pixel offset is 14 + 40 = 54, since 24-bit files carry no colour table.
  EXPECT_EQ(b[10], 54);
  // The height lies 8 bytes into the info header, after its size and width. It is copied out
  // because the byte buffer promises no alignment for an int32_t.
  int32_t height;
  std::memcpy(&height, b.data() + 14 + 8, 4);
  EXPECT_EQ(height, -2);
  TDIB e;
  // Saving leaves the stream at its end, so it is wound back before the load.
  s.SetPosition(0);
  e.LoadFromStream(s);
  ASSERT_EQ(e.BitCount(), 24);
  ASSERT_EQ(e.Width(), 3);
  EXPECT_EQ(0, std::memcmp(e.Image()->Pixels, d.Image()->Pixels, d.ImageSize()));
}

TEST(BmpFile, BottomUpAndTopDownRowsGiveTheSamePicture) {
  // Two 3-byte pixels fill 6 bytes, so two zeros pad each row to 8. Bytes run blue, green, red: 1,
  // 2, 3 reads as 0x030201.
  const Bytes top = {1, 2, 3, 4, 5, 6, 0, 0}, bottom = {7, 8, 9, 10, 11, 12, 0, 0};
  TDIB a, b;
  TMemoryStream sa(Cat({FileHeader(), InfoHeader(2, 2, 24), bottom, top}));
  TMemoryStream sb(Cat({FileHeader(), InfoHeader(2, -2, 24), top, bottom}));
  a.LoadFromStream(sa);
  b.LoadFromStream(sb);
  EXPECT_EQ(Px(a, 0, 0), 0x030201u);
  EXPECT_EQ(Px(a, 1, 1), 0x0C0B0Au);
  EXPECT_EQ(0, std::memcmp(a.Image()->Pixels, b.Image()->Pixels, a.ImageSize()));
  // Even the bottom-up file ends with a negative height, so rows are turned over on loading and
  // memory holds one order.
  EXPECT_EQ(a.Image()->InfoHeader().biHeight, -2);
}

TEST(BmpFile, CoreHeaderReadsThreeByteColourEntries) {
  // The 12-byte header has 16-bit width, height, planes and bit count, and its palette entries
  // lack the fourth byte of the later formats.
  Bytes core;
  Put32(core, 12);
  Put16(core, 2);
  Put16(core, 1);
  Put16(core, 1);
  Put16(core, 8);
  Bytes table;
  // Entries are blue, green, red. Entry 5 is 5, 250, 7 and becomes 0x07FA05; reading four bytes
  // per entry would shift every colour after the first.
  for (int i = 0; i < 256; ++i) table.insert(table.end(), {uint8_t(i), uint8_t(255 - i), 7});
  TDIB d;
  TMemoryStream s(Cat({FileHeader(), core, table, {5, 255, 0, 0}}));
  d.LoadFromStream(s);
  ASSERT_EQ(d.BitCount(), 8);
  EXPECT_EQ(d.ColorTable()[5], 0x07FA05u);
  EXPECT_EQ(d.ColorTable()[255], 0x0700FFu);
  EXPECT_EQ(Px(d, 0, 0), 5u);
  EXPECT_EQ(Px(d, 1, 0), 255u);
}

TEST(BmpFile, SixteenBitMasksGiveTheirLayout) {
  // With compression 3 the three channel masks follow the 40-byte header. These give five, six and
  // five bits, so the stored words 0xF800 and 0x07E0 are pure red and pure green.
  Bytes masks;
  Put32(masks, 0xF800);
  Put32(masks, 0x07E0);
  Put32(masks, 0x001F);
  TDIB d;
  TMemoryStream s(Cat({FileHeader(), InfoHeader(2, -1, 16, 3), masks, {0x00, 0xF8, 0xE0, 0x07}}));
  d.LoadFromStream(s);
  EXPECT_EQ(d.Layout().GreenBits, 6);
  EXPECT_EQ(d.Layout().Unpack(Px(d, 0, 0)), 0xFF0000u);
  EXPECT_EQ(d.Layout().Unpack(Px(d, 1, 0)), 0x00FF00u);
  // Converting to 32 bits widens the channels and fills alpha with 0xFF, as the source has none.
  d.SetBitCount(32);
  EXPECT_EQ(Px(d, 1, 0), 0xFF00FF00u);
}

TEST(BmpFile, RunLengthDataStaysCompressedUntilUsed) {
  Bytes table(256 * 4, 0);
  table[4 * 2 + 2] = 0xFF;                                 // index 2 is red
  // The pair 2, 2 is a run of two pixels of index 2, and 0, 0 ends the row. Then 0, 3 opens three
  // literal pixels, 1 2 2, with a zero that pads them to an even length, and 0, 1 ends the
  // picture.
  const Bytes rle = {2, 2, 0, 0, 0, 3, 1, 2, 2, 0, 0, 1};  // bottom: 2 2, top: literal 1 2 2
  TDIB d;
  TMemoryStream s(Cat({FileHeader(), InfoHeader(3, 2, 8, 1, uint32_t(rle.size())), table, rle}));
  d.LoadFromStream(s);
  EXPECT_TRUE(d.Compressed());
  EXPECT_EQ(d.Image()->InfoHeader().biCompression, 1u);
  TDIB rgb(3, 2, 32);
  d.CopyTo(rgb, 0, 0, {0, 0, 3, 2});
  EXPECT_EQ(Px(rgb, 0, 1), 0xFFFF0000u);
  // The bottom run covers only two of three pixels. The third keeps index 0, which is black in
  // this table.
  EXPECT_EQ(Px(rgb, 2, 1), 0xFF000000u);
  EXPECT_EQ(Px(rgb, 2, 0), 0xFFFF0000u);
  // Passing true unpacks the run-length data into plain rows, after which pixels read as indices.
  d.MakeUnique(true);
  EXPECT_FALSE(d.Compressed());
  EXPECT_EQ(Px(d, 0, 0), 1u);
  EXPECT_EQ(Px(d, 1, 1), 2u);
}

TEST(BmpFile, DamagedFilesAreRefusedAndKeepTheOldPicture) {
  Bytes header56 = InfoHeader(2, 2, 24);
  // Changes the low byte of the header size from 40 to 56 and leaves the rest valid, so only the
  // size can be the reason for refusal.
  header56[0] = 56;
  // Sizes are chosen to sit close to a limit or far past it. The 4 x 4 picture at 32 bits needs 64
  // bytes and gets 60; 60000 x 60000 at 24 bits needs 10.8 billion, more than 32 bits can count.
  const std::pair<std::string, Bytes> cases[] = {
      {"header size 56", Cat({FileHeader(), header56, Bytes(64, 0)})},
      {"not BM", Cat({{'B', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, InfoHeader(1, 1, 24), Bytes(4, 0)})},
      {"short file header", {'B', 'M', 0, 0}},
      {"short info header", Cat({FileHeader(), Bytes(20, 40)})},
      {"three bytes of header size", Cat({FileHeader(), {40, 0, 0}})},
      {"60000 x 60000 on 100 bytes", Cat({FileHeader(), InfoHeader(60000, 60000, 24), Bytes(46, 0)})},
      {"pixels cut short", Cat({FileHeader(), InfoHeader(4, 4, 32), Bytes(60, 0)})},
      {"bit count 7", Cat({FileHeader(), InfoHeader(1, 1, 7), Bytes(16, 0)})},
      {"compression 4", Cat({FileHeader(), InfoHeader(1, 1, 24, 4), Bytes(16, 0)})},
      {"RLE8 on 24 bits", Cat({FileHeader(), InfoHeader(1, 1, 24, 1, 2), Bytes(16, 0)})},
      {"zero width", Cat({FileHeader(), InfoHeader(0, 1, 24), Bytes(16, 0)})},
      {"RLE claiming 30000 x 30000 from 4 bytes",
       Cat({FileHeader(), InfoHeader(30000, 30000, 8, 1, 4), Bytes(1024, 0), {0, 0, 0, 1}})},
      {"RLE with an image size of 0", Cat({FileHeader(), InfoHeader(30000, 30000, 8, 1, 0), Bytes(1024, 0)})},
      {"more colours than the file holds",
       Cat({FileHeader(), InfoHeader(1, 1, 8, 0, 0, 100000), Bytes(64, 0)})},
  };
  for (const auto& [name, bytes] : cases) {
    OldPicture old;
    TMemoryStream s(bytes);
    // The message is checked as well as the type, which EXPECT_THROW cannot do. An exception of
    // another type leaves the loop and fails the test.
    try {
      old.dib.LoadFromStream(s);
      ADD_FAILURE() << name << " was accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "DIB is invalid") << name;
    }
    old.ExpectKept();
  }
  OldPicture old;
  // An empty stream is no error for a BMP load: nothing is thrown and the picture stays.
  TMemoryStream empty;
  old.dib.LoadFromStream(empty);
  old.ExpectKept();
}

TEST(DIB, DataBlockRoundTripKeepsFormatTableAndPixels) {
  TDIB d(5, 3, 4);
  uint32_t table[256] = {};
  for (int i = 0; i < 16; ++i) table[i] = uint32_t(i) * 0x111111;
  d.SetColorTable(table);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) d.WritePixel(x, y, uint32_t(x + y) & 15);
  TMemoryStream s;
  // The block has no 14-byte file header. Five 4-bit pixels take 20 bits, padded to 4 bytes a row,
  // so the size is 40 + 64 + 12 = 116.
  d.WriteData(s);
  EXPECT_EQ(s.Size(), int64_t(40 + 16 * 4 + d.ImageSize()));
  s.SetPosition(0);
  TDIB e;
  e.ReadData(s);
  EXPECT_EQ(e.BitCount(), 4);
  EXPECT_EQ(e.ColorTable()[15], 0xFFFFFFu);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(Px(e, x, y), uint32_t(x + y) & 15);
}

// ---------------------------------------------------------------- TGA

Bytes TgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, uint8_t descriptor, uint8_t idLength = 0,
                uint16_t mapLength = 0, uint8_t mapBits = 0) {
  // An 18-byte header. The second byte says whether a colour map follows, so it is derived from
  // mapLength to keep the two in step.
  Bytes b = {idLength, uint8_t(mapLength ? 1 : 0), type, 0, 0};
  Put16(b, mapLength);
  b.push_back(mapBits);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, w);
  Put16(b, h);
  b.push_back(depth);
  b.push_back(descriptor);
  return b;
}

TEST(TgaFile, RowsFollowTheDescriptorAndSkipIdAndColourMap) {
  // TGA rows are not padded, so each is exactly 6 bytes, unlike the BMP rows above.
  const Bytes first = {1, 2, 3, 4, 5, 6}, second = {7, 8, 9, 10, 11, 12};
  TDIB up, down, skip;
  TMemoryStream s1(Cat({TgaHeader(2, 2, 2, 24, 0), first, second}));
  up.LoadTGAStream(s1);
  EXPECT_EQ(Px(up, 0, 1), 0x030201u);  // the first row read is the bottom row
  EXPECT_EQ(Px(up, 0, 0), 0x090807u);
  TMemoryStream s2(Cat({TgaHeader(2, 2, 2, 24, 0x20), first, second}));
  down.LoadTGAStream(s2);
  EXPECT_EQ(Px(down, 0, 0), 0x030201u);  // descriptor bit 5: top-down
  // The ID takes 3 bytes and two map entries of 24 bits take 6. The 0xEE filler would turn up in
  // the pixels if either were not skipped.
  TMemoryStream s3(
      Cat({TgaHeader(2, 2, 2, 24, 0x20, 3, 2, 24), {'a', 'b', 'c'}, Bytes(6, 0xEE), first, second}));
  skip.LoadTGAStream(s3);
  EXPECT_EQ(Px(skip, 0, 0), 0x030201u);
  EXPECT_EQ(Px(skip, 1, 1), 0x0C0B0Au);
}

TEST(TgaFile, ThirtyTwoBitsArePremultipliedAndSixteenBitsAre555) {
  TDIB d;
  // Descriptor 0x28 is top-down with 8 alpha bits. White at alpha 0x80 is scaled to 255 * 128 /
  // 255 = 128 in each channel.
  TMemoryStream s(Cat({TgaHeader(2, 1, 1, 32, 0x28), {0xFF, 0xFF, 0xFF, 0x80}}));
  d.LoadTGAStream(s);
  EXPECT_EQ(Px(d, 0, 0), 0x80808080u);
  TDIB e;
  // The word 0x7C00 is full red only with five bits per channel; read with a six-bit green it
  // would give a dimmer red and some green.
  TMemoryStream s16(Cat({TgaHeader(2, 1, 1, 16, 0), {0x00, 0x7C}}));
  e.LoadTGAStream(s16);
  EXPECT_EQ(e.BitCount(), 16);
  EXPECT_EQ(e.Layout().Unpack(Px(e, 0, 0)), 0xFF0000u);
}

TEST(TgaFile, DamagedFilesAreRefusedAndKeepTheOldPicture) {
  struct Case {
    std::string name;
    Bytes bytes;
    // True where the data ends too soon, which raises EReadError; false where the header itself is
    // unacceptable, which raises EInvalidGraphic.
    bool readError;
  };
  // The run-length case also claims far more pixels than it has, yet expects EInvalidGraphic, so
  // the type must be checked before the size.
  const Case cases[] = {
      {"60000 x 60000 on 100 bytes", Cat({TgaHeader(2, 60000, 60000, 24, 0), Bytes(82, 0)}), true},
      {"rows cut short", Cat({TgaHeader(2, 4, 4, 32, 0), Bytes(40, 0)}), true},
      {"colour map longer than the file", Cat({TgaHeader(2, 1, 1, 24, 0, 0, 60000, 32), Bytes(10, 0)}), true},
      {"short header", Bytes(10, 0), true},
      {"depth 7", Cat({TgaHeader(2, 1, 1, 7, 0), Bytes(4, 0)}), false},
      {"zero width", Cat({TgaHeader(2, 0, 60000, 24, 0), Bytes(4, 0)}), false},
      {"zero height", Cat({TgaHeader(2, 60000, 0, 24, 0), Bytes(4, 0)}), false},
      {"run-length type", Cat({TgaHeader(10, 60000, 60000, 24, 0), Bytes(82, 0)}), false},
  };
  for (const Case& c : cases) {
    OldPicture old;
    TMemoryStream s(c.bytes);
    if (c.readError)
      EXPECT_THROW(old.dib.LoadTGAStream(s), EReadError) << c.name;
    else
      EXPECT_THROW(old.dib.LoadTGAStream(s), EInvalidGraphic) << c.name;
    old.ExpectKept();
  }
}

// ---------------------------------------------------------------- PNG

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // Handles one bit at a time: 0u - (c & 1) is all ones when the low bit is set and 0 otherwise,
    // so the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  PutBE32(png, uint32_t(data.size()));
  // The checksum covers the type and the data but not the length, so its start is noted after the
  // length is written.
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBE32(png, Crc32(png.data() + start, png.size() - start));
}

// A PNG made by hand with stored (uncompressed) deflate blocks, so that both
// codecs are checked against the same bytes.
Bytes MakePng(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, const Bytes& raw, uint32_t ppm = 0,
              const Bytes& palette = {}) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBE32(ihdr, w);
  PutBE32(ihdr, h);
  // The three zeros are the compression, filter and interlace methods. With them the IHDR data is
  // 13 bytes, and signature plus chunk end at offset 33, which later tests rely on.
  ihdr.insert(ihdr.end(), {depth, type, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  if (ppm) {
    Bytes phys;
    PutBE32(phys, ppm);
    PutBE32(phys, ppm);
    // Unit 1 means that the two values are pixels per metre.
    phys.push_back(1);
    Chunk(png, "pHYs", phys);
  }
  if (!palette.empty()) Chunk(png, "PLTE", palette);
  Bytes z = {0x78, 0x01};
  size_t pos = 0;
  // A stored block holds at most 65535 bytes, as its length has 16 bits. Each starts with a
  // last-block flag, the length and its complement. Running the body before the test gives empty
  // data its one final block.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    Put16(z, uint32_t(n));
    Put16(z, uint32_t(~n & 0xFFFF));
    z.insert(z.end(), raw.begin() + ptrdiff_t(pos), raw.begin() + ptrdiff_t(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes, with both sums kept below 65521; it closes the zlib
  // stream.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  PutBE32(z, (b << 16) | a);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

TEST(PngFile, AlphaLoadsPremultipliedAndSavesWithoutAlpha) {
  // Filter byte 0, then RGBA: half-transparent white, opaque blue.
  const Bytes raw = {0, 255, 255, 255, 128, 0, 0, 255, 255};
  TDIB d;
  TMemoryStream in(MakePng(2, 1, 8, 6, raw, 3780));
  d.LoadPNG(in);
  ASSERT_EQ(d.BitCount(), 32);
  EXPECT_TRUE(d.MemoryImage());
  EXPECT_EQ(Px(d, 0, 0), 0x80808080u);
  EXPECT_EQ(Px(d, 1, 0), 0xFF0000FFu);
  // 3780 per metre times 0.0254 is 96.01, rounded to 96.
  EXPECT_EQ(d.DesignDPI(), 96);
  TMemoryStream out;
  d.SavePNG(out, 0);
  const Bytes& b = out.Bytes();
  ASSERT_GT(b.size(), 33u);
  // IHDR data starts at offset 16, after the signature, length and type. Width and height take 8
  // bytes, so depth is at 24 and colour type at 25.
  EXPECT_EQ(b[24], 8);  // bit depth
  EXPECT_EQ(b[25], 2);  // truecolour without alpha
  TDIB e;
  out.SetPosition(0);
  e.LoadPNG(out);
  EXPECT_EQ(e.BitCount(), 24);
  // The premultiplied colour is written as it stands, not divided by alpha, so half-transparent
  // white comes back as mid grey.
  EXPECT_EQ(Px(e, 0, 0), 0x808080u);
  EXPECT_EQ(Px(e, 1, 0), 0x0000FFu);
}

TEST(PngFile, StraightAlphaStaysWhenThePremultipliedFlagIsClear) {
  TDIB d;
  // Has to precede the load, which then leaves the channels unscaled: white stays 0xFFFFFF under
  // alpha 0x80.
  d.SetPremultiplied(false);
  TMemoryStream in(MakePng(1, 1, 8, 6, {0, 255, 255, 255, 128}));
  d.LoadPNG(in);
  EXPECT_EQ(Px(d, 0, 0), 0x80FFFFFFu);
}

TEST(PngFile, RoundTripsThroughTheCodecExactly) {
  // Seventeen pixels take 51 bytes, so rows carry a padding byte that must not reach the PNG. The
  // largest channel values, 240, 224 and 24, all fit a byte.
  TDIB d(17, 9, 24);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 17; ++x)
      d.WritePixel(x, y, uint32_t(x * 15) | uint32_t(y * 28) << 8 | uint32_t(x ^ y) << 16);
  for (uint32_t flags : {0u, 1u}) {
    TMemoryStream s;
    d.SavePNG(s, flags);
    s.SetPosition(0);
    TDIB e;
    e.LoadPNG(s);
    ASSERT_EQ(e.Width(), 17);
    ASSERT_EQ(e.Height(), 9);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 17; ++x)
        ASSERT_EQ(Px(e, x, y), Px(d, x, y)) << x << "," << y << " flags " << flags;
  }
}

TEST(PngFile, PhysicalResolutionSetsTheDesignDPI) {
  struct Case {
    uint32_t ppm;
    int32_t dpi;
  };
  // A ppm of 0 writes no pHYs chunk and gives 96. 1000 per metre would be about 25 dpi, and that
  // also yields 96, while 5669 gives 143.99, rounded to 144.
  for (const Case c : {Case{3780, 96}, Case{7559, 192}, Case{0, 96}, Case{1000, 96}, Case{5669, 144}}) {
    TDIB d;
    TMemoryStream s(MakePng(1, 1, 8, 2, {0, 1, 2, 3}, c.ppm));
    d.LoadPNG(s);
    EXPECT_EQ(d.DesignDPI(), c.dpi) << c.ppm;
  }
  TDIBmp m;
  TMemoryStream s(MakePng(1, 1, 8, 2, {0, 1, 2, 3}, 7559));
  m.LoadPNG(s);
  TMemoryStream out;
  m.SavePNG(out, 0);
  // pHYs follows IHDR in what we write: round(192 * 39.37) = 7559 per metre.
  const Bytes& b = out.Bytes();
  const auto at = std::search(b.begin(), b.end(), std::begin("pHYs"), std::begin("pHYs") + 4);
  ASSERT_NE(at, b.end());
  const uint8_t* p = &*(at + 4);
  EXPECT_EQ(uint32_t(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]), 7559u);
}

TEST(PngFile, OtherFormatsLoadAsTwentyFourBits) {
  TDIB pal;
  // The row is filter byte 0, then indices 1 and 0 into a palette of red and green, so green comes
  // first.
  TMemoryStream s(MakePng(2, 1, 8, 3, {0, 1, 0}, 0, {255, 0, 0, 0, 255, 0}));
  pal.LoadPNG(s);
  EXPECT_EQ(pal.BitCount(), 24);
  EXPECT_EQ(Px(pal, 0, 0), 0x00FF00u);
  EXPECT_EQ(Px(pal, 1, 0), 0xFF0000u);
  TDIB gray16;
  // The 16-bit sample 0x8000 is big-endian and is reduced to 0x80.
  TMemoryStream g(MakePng(1, 1, 16, 0, {0, 0x80, 0x00}));
  gray16.LoadPNG(g);
  EXPECT_EQ(gray16.BitCount(), 24);
  EXPECT_EQ(Px(gray16, 0, 0), 0x808080u);
  TDIB ga;  // grey with alpha: transparency dropped
  TMemoryStream a(MakePng(1, 1, 8, 4, {0, 0x40, 0x00}));
  ga.LoadPNG(a);
  EXPECT_EQ(ga.BitCount(), 24);
  EXPECT_EQ(Px(ga, 0, 0), 0x404040u);
}

TEST(PngFile, DamagedFilesAreRefusedAndKeepTheOldPicture) {
  Bytes good = MakePng(2, 2, 8, 2, Bytes(2 * 7, 9));
  Bytes badCrc = good;
  badCrc[40] ^= 0xFF;  // inside IDAT
  // The first 33 bytes are the signature and IHDR; 12 more reach four bytes into the IDAT data, so
  // the file ends inside a chunk.
  Bytes cut(good.begin(), good.begin() + 45);
  Bytes huge = MakePng(60000, 60000, 8, 2, Bytes(10, 0));
  Bytes notPng = good;
  notPng[1] = 'X';
  // Unlike the BMP load, an empty stream is refused here.
  for (const Bytes& b : {badCrc, cut, huge, notPng, Bytes{}}) {
    OldPicture old;
    TMemoryStream s(b);
    EXPECT_THROW(old.dib.LoadPNG(s), EInvalidGraphic);
    old.ExpectKept();
  }
}

// A PNG whose header no image data follows: signature, IHDR with every field given, IEND.
Bytes HeaderOnlyPng(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, uint8_t compression = 0,
                    uint8_t filter = 0, uint8_t interlace = 0) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBE32(ihdr, w);
  PutBE32(ihdr, h);
  ihdr.insert(ihdr.end(), {depth, type, compression, filter, interlace});
  Chunk(png, "IHDR", ihdr);
  // Chunk writes correct checksums, so these files can be refused only for their field values or
  // for lacking image data.
  Chunk(png, "IEND", {});
  return png;
}

Bytes ReadFixture(const std::string& name) {
  TFileStream f(std::string(VB_TEST_DATA) + "/" + name, TFileMode::fmOpenRead);
  // Remaining is taken before anything is read, so it is the whole file. VB_TEST_DATA has to be
  // set to the data folder by the build.
  Bytes b(size_t(f.Remaining()));
  f.ReadBuffer(b.data(), int64_t(b.size()));
  return b;
}

// Every size the reader checks is a product with the bit depth and the image data's
// length, so a header the format does not allow, or image data too short for the
// claimed size, is refused from the header (by the reader's own message, before the
// codec allocates the picture) and leaves the old picture.
TEST(PngFile, HeadersNoImageDataCouldBackAreRefusedBeforeDecoding) {
  // 8000 x 8000 grey needs 64 MB of filtered rows: 100 KB of text in the file is no
  // excuse for 10 bytes of image data.
  Bytes padded = MakePng(8000, 8000, 8, 0, Bytes(10, 0));
  Bytes text;
  Chunk(text, "tEXt", Bytes(100000, 'a'));
  // Offset 33 lies between IHDR and IDAT. Deflate grows data at most about 1032 times, so a bound
  // taken from the whole file's length would let 64 MB pass; one taken from the IDAT length does
  // not.
  padded.insert(padded.begin() + 33, text.begin(), text.end());
  struct Case {
    std::string name;
    Bytes bytes;
    std::string message;
  };
  const Case cases[] = {
      {"fixture: 45 bytes, 32768 x 16383 at bit depth 0", ReadFixture("png-depth0-32768x16383.png"),
       "bad bit depth"},
      {"depth 0 grey", HeaderOnlyPng(4, 4, 0, 0), "bad bit depth"},
      {"depth 3 grey", HeaderOnlyPng(4, 4, 3, 0), "bad bit depth"},
      {"depth 4 truecolour", HeaderOnlyPng(4, 4, 4, 2), "bad bit depth"},
      {"depth 16 palette", HeaderOnlyPng(4, 4, 16, 3), "bad bit depth"},
      {"depth 1 grey with alpha", HeaderOnlyPng(4, 4, 1, 4), "bad bit depth"},
      {"depth 2 truecolour with alpha", HeaderOnlyPng(4, 4, 2, 6), "bad bit depth"},
      {"depth 32", HeaderOnlyPng(4, 4, 32, 6), "bad bit depth"},
      {"depth 255", HeaderOnlyPng(4, 4, 255, 0), "bad bit depth"},
      {"colour type 5", HeaderOnlyPng(4, 4, 8, 5), "bad colour type"},
      {"compression method 1", HeaderOnlyPng(4, 4, 8, 2, 1), "unknown compression"},
      {"filter method 1", HeaderOnlyPng(4, 4, 8, 2, 0, 1), "unknown compression"},
      {"interlace method 2", HeaderOnlyPng(4, 4, 8, 2, 0, 0, 2), "unknown compression"},
      {"32768 x 16383 at depth 1 without image data", HeaderOnlyPng(32768, 16383, 1, 0),
       "larger than its data"},
      {"64 MB of rows behind 10 bytes of image data", padded, "larger than its data"},
  };
  for (const Case& c : cases) {
    OldPicture old;
    TMemoryStream s(c.bytes);
    try {
      old.dib.LoadPNG(s);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const EInvalidGraphic& e) {
      // Matching part of the message shows which check refused the file, so a case cannot pass for
      // another reason.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    old.ExpectKept();
  }
  // Every depth the colour types allow still passes the header.
  const std::pair<uint8_t, std::vector<uint8_t>> allowed[] = {
      {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  for (const auto& [type, depths] : allowed)
    for (uint8_t depth : depths) {
      const Bytes b = HeaderOnlyPng(1, 1, depth, type);
      // ReadInfo is called directly because LoadPNG would need pixels. It accepts a 1 x 1 header
      // without image data, which leaves type and depth as what is tested.
      EXPECT_NO_THROW(png::ReadInfo(b.data(), b.size())) << int(type) << "/" << int(depth);
    }
}

TEST(ImageFiles, DibFilesAndClipboardFormat8BelongToTheSurfaceWhileItsUnitRuns) {
  const test::TTempFolder folder("vb_dib_files");
  const std::string name = (folder.Path() / "picture.Dib").string();
  {
    TDIB d(4, 3, 32);
    d.FillRect({0, 0, 4, 3}, 0xFF204060);
    d.SetPixel(3, 2, 0xFF010203);
    d.SaveToFile(name);  // any name but .png is a BMP file
  }
  InitializeDIBmp();
  // Lookup ignores case and takes the extension with its dot here and without it further down.
  const TPictureFileFormat* dib = PictureFormats().FindExtension(".DIB");
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->Description, "Device Independent Bitmap");
  ASSERT_NE(PictureFormats().FindClipboardFormat(8), nullptr);
  // The lookup returns a factory; calling it makes a new graphic that the caller owns.
  EXPECT_NE(dynamic_cast<TDIBmp*>(PictureFormats().FindClipboardFormat(8)().get()), nullptr);
  {
    TDIB t;
    t.LoadFromFile(name);  // through the toolkit's picture loader
    EXPECT_TRUE(t.MemoryImage());
    EXPECT_EQ(t.BitCount(), 32);
    EXPECT_EQ(t.Width(), 4);
    EXPECT_EQ(Px(t, 0, 0), 0xFF204060u);
    EXPECT_EQ(Px(t, 3, 2), 0xFF010203u);
    // The clipboard's way: the class registered for format 8, given the data block.
    uint16_t format = 0;
    void *data = nullptr, *palette = nullptr;
    // Fills in all three variables. The data block belongs to the caller, and loading from it does
    // not take it over, so the test frees it once the paste has been checked.
    t.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, 8);
    const std::unique_ptr<TGraphic> pasted = PictureFormats().FindClipboardFormat(format)();
    pasted->LoadFromClipboardFormat(format, data, palette);
    EXPECT_EQ(Px(dynamic_cast<TDIB&>(*pasted), 3, 2), 0xFF010203u);
    GlobalMemoryFree(data);
  }
  // Removes both registrations. The file that loaded a moment ago is now refused, which shows that
  // LoadFromFile depends on the registry.
  FinalizeDIBmp();
  EXPECT_EQ(PictureFormats().FindExtension("dib"), nullptr);
  EXPECT_EQ(PictureFormats().FindClipboardFormat(8), nullptr);
  {
    OldPicture old;
    EXPECT_THROW(old.dib.LoadFromFile(name), EInvalidGraphic);
    old.ExpectKept();
  }
  InitializeDIBmp();  // a second start, as a second load of the library makes
  EXPECT_NE(PictureFormats().FindExtension("dib"), nullptr);
}

TEST(ImageFiles, ExtensionPicksTheFormat) {
  const test::TTempFolder folder("vb_dibmp_files");
  const std::string base = (folder.Path() / "picture").string();
  TDIB d(4, 3, 32);
  d.FillRect({0, 0, 4, 3}, 0xFF204060);
  d.SaveToFile(base + ".Png");
  d.SaveToFile(base + ".bmp");
  TDIB p, b;
  p.LoadFromFile(base + ".Png");
  b.LoadFromFile(base + ".bmp");
  // The fill is opaque, so premultiplying changes nothing and only the alpha byte is lost.
  EXPECT_EQ(p.BitCount(), 24);  // PNG is written without alpha
  EXPECT_EQ(Px(p, 3, 2), 0x204060u);
  EXPECT_EQ(b.BitCount(), 32);
  EXPECT_EQ(Px(b, 3, 2), 0xFF204060u);
  {
    // The inner scope closes the file before it is loaded by name.
    TFileStream t(base + ".tga", TFileMode::fmCreate);
    const Bytes tga = Cat({TgaHeader(2, 1, 1, 24, 0), {1, 2, 3}});
    t.WriteBuffer(tga.data(), int64_t(tga.size()));
  }
  TDIB t;
  t.LoadFromFile(base + ".tga");
  EXPECT_EQ(Px(t, 0, 0), 0x030201u);
  // No such file was written, yet the error is EInvalidGraphic and not EFOpenError: an unknown
  // extension is refused before the file is opened.
  EXPECT_THROW(t.LoadFromFile(base + ".gif"), EInvalidGraphic);
  EXPECT_THROW(t.LoadFromFile(base + "-missing.bmp"), EFOpenError);
}

}  // namespace
}  // namespace vb
