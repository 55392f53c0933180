// The surface assigned from the toolkit's bitmaps, pictures and clipboard, and a
// toolkit bitmap assigned from the surface.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/DIBmp.h"
#include "toolkit/Bitmaps.h"
#include "toolkit/Clipboard.h"
#include "toolkit/GlobalMemory.h"
#include "toolkit/HeadlessClipboard.h"
#include "toolkit/Pictures.h"

namespace vb {
namespace {

uint32_t Px(const TDIB& d, int32_t x, int32_t y) { return d.ReadPixel(x, y); }

uint32_t BitmapPx(const TBitmap& b, int32_t x, int32_t y) {
  uint32_t v = 0;
  std::memcpy(&v, b.ScanLine(y) + x * (b.BitsPerPixel() / 8), size_t(b.BitsPerPixel() / 8));
  return v;
}

// One 2 x 1 bitmap: a half-transparent white pixel in straight alpha and an opaque blue one.
struct TStraight : TBitmap {
  explicit TStraight(TAlphaFormat format) : TBitmap(2, 1, pf32bit) {
    const uint32_t px[2] = {0x80FFFFFFu, 0xFF0000FFu};
    std::memcpy(ScanLine(0), px, 8);
    SetAlphaFormat(format);
  }
};

// A surface with a picture of its own, to check that refusals keep it.
struct OldPicture {
  TDIB dib{3, 2, 32};
  OldPicture() { dib.FillRect({0, 0, 3, 2}, 0xFF102030); }
  void ExpectKept() const {
    ASSERT_EQ(dib.Width(), 3);
    ASSERT_EQ(dib.BitCount(), 32);
    EXPECT_EQ(Px(dib, 2, 1), 0xFF102030u);
  }
};

TEST(SurfaceAssign, BitmapPixelsAreCopiedWithTheAlphaTheSurfaceHolds) {
  const struct {
    TAlphaFormat format;
    bool premultipliedSurface;
    uint32_t first;
  } cases[] = {
      {afIgnored, true, 0xFFFFFFFFu},        // no alpha: opaque
      {afDefined, true, 0x80808080u},        // straight alpha premultiplied (rounded as the primitives do)
      {afDefined, false, 0x80FFFFFFu},       // a surface that holds straight alpha keeps it
      {afPremultiplied, true, 0x80FFFFFFu},  // taken as it is (already premultiplied)
  };
  for (const auto& c : cases) {
    TDIB d;
    d.SetPremultiplied(c.premultipliedSurface);
    const TStraight b(c.format);
    d.Assign(&b);
    ASSERT_EQ(d.BitCount(), 32);
    ASSERT_EQ(d.Width(), 2);
    EXPECT_EQ(Px(d, 0, 0), c.first) << int(c.format) << " " << c.premultipliedSurface;
    EXPECT_EQ(Px(d, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(d.Image()->RefCount(), 1);  // its own pixels, ready to draw into
  }
  // 24 bits stay 24 bits.
  TBitmap rgb(3, 1, pf24bit);
  rgb.ScanLine(0)[6] = 0x11, rgb.ScanLine(0)[7] = 0x22, rgb.ScanLine(0)[8] = 0x33;
  TDIB d(1, 1, 8);
  d.Assign(&rgb);
  EXPECT_EQ(d.BitCount(), 24);
  EXPECT_EQ(d.Stride(), 12);
  EXPECT_EQ(Px(d, 2, 0), 0x332211u);
  const TBitmap empty;
  d.Assign(&empty);
  EXPECT_TRUE(d.Empty());
}

TEST(SurfaceAssign, ABitmapTakesTheSurfaceAtItsDepth) {
  TDIB d(2, 1, 32);
  d.WritePixel(0, 0, 0x80808080u);
  d.WritePixel(1, 0, 0xFF0000FFu);
  TBitmap b;
  b.Assign(&d);
  ASSERT_EQ(b.PixelFormat(), pf32bit);
  EXPECT_EQ(b.AlphaFormat(), afPremultiplied);
  EXPECT_EQ(BitmapPx(b, 0, 0), 0x80808080u);
  // And back: the same pixels.
  TDIB back;
  back.Assign(&b);
  EXPECT_EQ(Px(back, 0, 0), 0x80808080u);
  // Other depths arrive as 24 bits, converted through the colour table.
  TDIB indexed(2, 1, 8);
  uint32_t table[256] = {};
  table[1] = 0x00ABCDEF;
  indexed.SetColorTable(table);
  indexed.WritePixel(1, 0, 1);
  b.Assign(&indexed);
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  EXPECT_EQ(BitmapPx(b, 1, 0), 0xABCDEFu);
  EXPECT_EQ(BitmapPx(b, 0, 0), 0u);
  const TDIB empty;
  b.Assign(&empty);
  EXPECT_TRUE(b.Empty());
}

TEST(SurfaceAssign, APictureGivesItsGraphicOrClears) {
  TPicture p;
  const TStraight b(afIgnored);
  p.Assign(&b);
  OldPicture old;
  old.dib.Assign(&p);
  EXPECT_EQ(Px(old.dib, 1, 0), 0xFF0000FFu);
  TDIBmp cells(8, 2, 32);
  cells.SetOTCount(4);
  p.Assign(&cells);  // a picture holding a surface: shared again on the way out
  ASSERT_NE(dynamic_cast<TDIBmp*>(p.Graphic()), nullptr);
  TDIBmp d;
  d.Assign(&p);
  EXPECT_EQ(d.Image(), cells.Image());
  EXPECT_EQ(d.OTCount(), 4);
  p.Assign(nullptr);
  d.Assign(&p);
  EXPECT_TRUE(d.Empty());
}

// Graphics the surface does not know: one that fills toolkit bitmaps, one that cannot.
class TMute : public TGraphic {
 public:
  [[nodiscard]] bool Empty() const override { return false; }
  [[nodiscard]] int32_t Width() const override { return 2; }
  [[nodiscard]] int32_t Height() const override { return 2; }
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) const override {}
};
class TOneColour : public TMute {
 protected:
  void AssignTo(TPersistent* dest) const override {
    auto* b = dynamic_cast<TBitmap*>(dest);
    ASSERT_NE(b, nullptr);
    b->SetPixelFormat(pf24bit);
    b->SetSize(2, 2);
    for (int32_t y = 0; y < 2; ++y) std::memset(b->ScanLine(y), 0x40, 6);
  }
};

TEST(SurfaceAssign, OtherGraphicsComeThroughABitmapOrAreRefused) {
  OldPicture old;
  const TOneColour grey;
  old.dib.Assign(&grey);
  EXPECT_EQ(old.dib.BitCount(), 24);
  EXPECT_EQ(Px(old.dib, 1, 1), 0x404040u);
  OldPicture kept;
  const TMute mute;
  EXPECT_THROW(kept.dib.Assign(&mute), EConvertError);
  kept.ExpectKept();
}

struct TestClipboard {
  THeadlessClipboard* store = new THeadlessClipboard;
  TClipboard clipboard{std::unique_ptr<TClipboardSystem>(store)};
};

TEST(SurfaceAssign, TheClipboardGivesFormatEight) {
  TestClipboard t;
  TDIB d(3, 2, 32);
  d.FillRect({0, 0, 3, 2}, 0x80402010);
  d.SetPixel(2, 1, 0xFF010203);
  t.clipboard.Assign(&d);
  ASSERT_TRUE(t.clipboard.HasFormat(kClipboardDIB));
  OldPicture old;
  old.dib.Assign(&t.clipboard);
  EXPECT_EQ(old.dib.BitCount(), 32);
  EXPECT_EQ(Px(old.dib, 0, 0), 0x80402010u);
  EXPECT_EQ(Px(old.dib, 2, 1), 0xFF010203u);
  EXPECT_FALSE(t.store->IsOpen());
  // A toolkit bitmap put there reads back the same way.
  const TStraight b(afIgnored);
  t.clipboard.Assign(&b);
  old.dib.Assign(&t.clipboard);
  EXPECT_EQ(old.dib.Width(), 2);
  EXPECT_EQ(Px(old.dib, 1, 0), 0xFF0000FFu);
  // The registry's class for format 8 is the surface while its unit runs.
  InitializeDIBmp();
  const std::unique_ptr<TGraphic> g = t.clipboard.GetGraphic(kClipboardDIB);
  ASSERT_NE(dynamic_cast<TDIBmp*>(g.get()), nullptr);
  EXPECT_EQ(Px(static_cast<TDIB&>(*g), 1, 0), 0xFF0000FFu);
  FinalizeDIBmp();
}

TEST(SurfaceAssign, NothingUsableOnTheClipboardIsAnErrorAndKeepsTheImage) {
  std::vector<uint8_t> header56(60, 0);
  header56[0] = 56;
  std::vector<uint8_t> cut;  // a valid 4 x 4 block with most of its pixels missing
  {
    TDIB d(4, 4, 32);
    TMemoryStream s;
    d.WriteData(s);
    cut.assign(s.Bytes().begin(), s.Bytes().begin() + 40 + 20);
  }
  const struct {
    const char* name;
    uint16_t format;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty clipboard", 0, {}},
      {"only another format", 0xC123, {1, 2, 3, 4}},
      {"header size 56", kClipboardDIB, header56},
      {"pixels cut short", kClipboardDIB, cut},
      {"empty block", kClipboardDIB, {}},
  };
  for (const auto& c : cases) {
    TestClipboard t;
    if (c.format) t.clipboard.SetAsHandle(c.format, GlobalMemoryFromBytes(c.data.data(), c.data.size()));
    OldPicture old;
    EXPECT_THROW(old.dib.Assign(&t.clipboard), EInvalidGraphic) << c.name;
    old.ExpectKept();
    EXPECT_FALSE(t.store->IsOpen()) << c.name;
  }
  TestClipboard held;
  held.store->SetHeldElsewhere(true);
  OldPicture old;
  EXPECT_THROW(old.dib.Assign(&held.clipboard), EClipboardError);
  old.ExpectKept();
  // A surface's clipboard reading takes format 8 only.
  void* block = nullptr;
  uint16_t format = 0;
  void* palette = nullptr;
  old.dib.SaveToClipboardFormat(format, block, palette);
  TDIB other;
  EXPECT_THROW(other.LoadFromClipboardFormat(2, block, nullptr), EInvalidGraphic);
  EXPECT_THROW(other.LoadFromClipboardFormat(kClipboardDIB, nullptr, nullptr), EInvalidGraphic);
  EXPECT_TRUE(other.Empty());
  GlobalMemoryFree(block);
}

}  // namespace
}  // namespace vb
