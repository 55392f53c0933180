// The toolkit bitmap: its pixel buffer, BMP data both ways, the clipboard block.
#include "toolkit/Bitmaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolkit/GlobalMemory.h"

namespace vb {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first whatever the host's order: 0xFF00 becomes 00 FF 00 00.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A bitmap data block: 40-byte header, optional masks, pixels as given.
Bytes Block(int32_t w, int32_t h, uint16_t bits, uint32_t compression, const Bytes& tail,
            uint32_t headerSize = 40) {
  Bytes b;
  Put32(b, headerSize);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  b.push_back(1), b.push_back(0);
  b.push_back(uint8_t(bits)), b.push_back(uint8_t(bits >> 8));
  Put32(b, compression);
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  // The fields so far fill 40 bytes: 20 up to the compression, then five zero words. A larger
  // header size pads with zeros, so that the tail starts where the header says it ends.
  b.resize(headerSize);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// Fits 32-bit bitmaps only, as it steps 4 bytes a pixel. Copying avoids reading a word through a
// byte pointer; on a little-endian machine the result reads as alpha, red, green, blue.
uint32_t Px32(const TBitmap& b, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, b.ScanLine(y) + 4 * x, 4);
  return v;
}

struct TPattern32 : TBitmap {
  TPattern32() : TBitmap(3, 2, pf32bit) {
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) {
        // The row goes into red and the column plus one into green, so no two pixels are alike:
        // (2, 1) holds 0x80010311. The alpha of 0x80 shows whether a conversion keeps or replaces
        // it.
        const uint32_t v = 0x80000000u | uint32_t(y) << 16 | uint32_t(x + 1) << 8 | 0x11u;
        std::memcpy(ScanLine(y) + 4 * x, &v, 4);
      }
    SetAlphaFormat(afPremultiplied);
  }
};

TEST(Bitmap, SizeAndFormatKeepPixelsWherePossible) {
  TPattern32 b;
  EXPECT_EQ(b.Stride(), 12);
  b.SetPixelFormat(pf24bit);
  EXPECT_EQ(b.Stride(), 12);  // 3 x 3 bytes rounded up to 4
  EXPECT_EQ(b.AlphaFormat(), afIgnored);
  // Byte 7 is the green of the third pixel, x + 1 = 3.
  EXPECT_EQ(b.ScanLine(1)[2 * 3 + 1], 3);
  b.SetPixelFormat(pf32bit);
  EXPECT_EQ(Px32(b, 2, 1), 0xFF010311u);  // colour kept, alpha opaque
  b.SetSize(4, 1);                        // the top-left part stays, the new column is 0
  EXPECT_EQ(Px32(b, 0, 0), 0xFF000111u);
  EXPECT_EQ(Px32(b, 3, 0), 0u);
  // A zero width takes the height down with it, so the emptied bitmap is 0 x 0.
  b.SetWidth(0);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Height(), 0);
  EXPECT_THROW(b.SetSize(0x7FFFFFFF, 2), EOutOfResources);
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, FileAndClipboardDataComeBackAsTheyWent) {
  const TPattern32 b;
  TMemoryStream file;
  b.SaveToStream(file);
  // File header, info header and 3 x 2 pixels of 4 bytes.
  EXPECT_EQ(file.Size(), 14 + 40 + 24);
  EXPECT_EQ(file.Bytes()[0], 'B');
  int32_t height;
  std::memcpy(&height, file.Bytes().data() + 14 + 8, 4);
  EXPECT_EQ(height, -2);  // written top-down
  file.SetPosition(0);
  TBitmap read;
  read.LoadFromStream(file);
  ASSERT_EQ(read.Width(), 3);
  EXPECT_EQ(read.PixelFormat(), pf32bit);
  EXPECT_EQ(read.AlphaFormat(), afIgnored);  // the file says nothing about alpha
  EXPECT_EQ(Px32(read, 2, 1), Px32(b, 2, 1));

  uint16_t format = 0;
  void* data = nullptr;
  // Starts out non-null, so that the null below proves the call wrote it.
  void* palette = &format;
  b.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, kClipboardDIB);
  EXPECT_EQ(palette, nullptr);
  TBitmap pasted;
  pasted.LoadFromClipboardFormat(format, data, nullptr);
  EXPECT_EQ(Px32(pasted, 1, 0), Px32(b, 1, 0));
  EXPECT_THROW(pasted.LoadFromClipboardFormat(2, data, nullptr), EInvalidGraphic);
  // Neither load took the block over, so it is still the test's to free.
  GlobalMemoryFree(data);
}

TEST(Bitmap, BottomUpRowsMaskedPixelsAndLongerHeadersAreRead) {
  // 1 x 2, 24 bits, bottom-up: the first row stored is the bottom one.
  const Bytes bottomUp = Block(1, 2, 24, 0, {1, 2, 3, 0, 4, 5, 6, 0});
  // 32 bits with the standard masks after a 40-byte header, and inside a 124-byte one.
  Bytes masks;
  Put32(masks, 0xFF0000), Put32(masks, 0xFF00), Put32(masks, 0xFF);
  Bytes masked = Block(1, -1, 32, 3, masks);
  masked.insert(masked.end(), {9, 8, 7, 6});
  Bytes v5 = Block(1, -1, 32, 3, {9, 8, 7, 6}, 124);
  // Here the masks lie inside the header at offset 40, so the pixel follows directly at 124 rather
  // than after 12 more bytes.
  std::memcpy(v5.data() + 40, masks.data(), 12);
  TBitmap b;
  TBytesStream s1(bottomUp.data(), int64_t(bottomUp.size()));
  b.ReadData(s1);
  // A row is 3 bytes and one of padding; the second one stored, 4 5 6, has to end up on top.
  EXPECT_EQ(b.ScanLine(0)[0], 4);
  EXPECT_EQ(b.ScanLine(1)[0], 1);
  for (const Bytes* data : {&masked, &v5}) {
    TBytesStream s(data->data(), int64_t(data->size()));
    b.ReadData(s);
    EXPECT_EQ(Px32(b, 0, 0), 0x06070809u);
  }
}

TEST(Bitmap, BadDataIsRefusedAndTheOldPictureStays) {
  Bytes otherMasks;
  // 5-6-5 masks, followed by the 4 bytes of a full pixel, so that the masks are what gets refused.
  Put32(otherMasks, 0xF800), Put32(otherMasks, 0x7E0), Put32(otherMasks, 0x1F);
  otherMasks.insert(otherMasks.end(), 4, 0);
  const Bytes whole = Block(1, 1, 24, 0, Bytes(4));
  // The sizes matter: 2 x 2 at 24 bits takes two rows of 8 bytes, so the 10 given in "pixels
  // missing" are not enough.
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"short header size", {40, 0}},
      {"header size 56", Block(1, 1, 24, 0, Bytes(4), 56)},
      {"header cut short", Bytes(whole.begin(), whole.begin() + 20)},
      {"8 bits", Block(1, 1, 8, 0, Bytes(4 + 1024))},
      {"run-length compressed", Block(1, 1, 24, 1, Bytes(4))},
      {"masks other than 8-8-8", Block(1, -1, 32, 3, otherMasks)},
      {"zero width", Block(0, 1, 24, 0, Bytes(4))},
      {"pixels missing", Block(2, 2, 24, 0, Bytes(10))},
      {"huge size", Block(0x7FFFFFF, 0x7FFFFFF, 32, 0, Bytes(16))},
  };
  for (const auto& c : cases) {
    // A fresh picture for each case, so that damage done by one cannot carry over into the next.
    TPattern32 b;
    TBytesStream s(c.data.data(), int64_t(c.data.size()));
    // Even the huge size has to fail as bad data here, not with the EOutOfResources that SetSize
    // throws.
    EXPECT_THROW(b.ReadData(s), EInvalidGraphic) << c.name;
    EXPECT_EQ(b.Width(), 3) << c.name;
    EXPECT_EQ(Px32(b, 2, 1), Px32(TPattern32(), 2, 1)) << c.name;
  }
  TPattern32 b;
  TMemoryStream empty;
  b.LoadFromStream(empty);  // nothing to read keeps the picture
  EXPECT_EQ(b.Width(), 3);
  const Bytes notBm = {'M', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  TBytesStream s(notBm.data(), int64_t(notBm.size()));
  EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic);
  // A clipboard block that is not there or holds nothing is no picture either.
  EXPECT_THROW(b.LoadFromClipboardFormat(kClipboardDIB, nullptr, nullptr), EInvalidGraphic);
  // A block made from no bytes. The refused load does not free it, so the test does.
  void* nothing = GlobalMemoryFromBytes(nullptr, 0);
  EXPECT_THROW(b.LoadFromClipboardFormat(kClipboardDIB, nothing, nullptr), EInvalidGraphic);
  GlobalMemoryFree(nothing);
  EXPECT_EQ(b.Width(), 3);
}

}  // namespace
}  // namespace vb
