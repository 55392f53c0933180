// The clipboard over its headless store: opening, handles, graphics both ways,
// and pictures.
#include "toolkit/Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"
#include "toolkit/Bitmaps.h"
#include "toolkit/GlobalMemory.h"
#include "toolkit/HeadlessClipboard.h"
#include "toolkit/Pictures.h"

namespace vb {
namespace {

// A clipboard of the test's own, with its store in reach.
struct TestClipboard {
  THeadlessClipboard* store = new THeadlessClipboard;
  TClipboard clipboard{std::unique_ptr<TClipboardSystem>(store)};
};

void* Text(const std::string& s) { return GlobalMemoryFromBytes(s.data(), s.size()); }

std::string TextOf(void* handle) {
  TGlobalMemoryStream s(handle);
  std::string out(size_t(s.Size()), '\0');
  s.ReadBuffer(out.data(), s.Size());
  return out;
}

struct TRed : TBitmap {
  explicit TRed(int32_t w) : TBitmap(w, 1, pf24bit) {
    for (int32_t x = 0; x < w; ++x) ScanLine(0)[3 * x + 2] = 0xFF;
  }
};

// A graphic that cannot go to the clipboard.
class TRefusing : public TBitmap {
 public:
  TRefusing() : TBitmap(1, 1) {}
  void SaveToClipboardFormat(uint16_t&, void*&, void*&) const override {
    throw EInvalidGraphic("Unsupported clipboard format");
  }
};

TEST(Clipboard, OpeningNestsAndTheFirstDataEmptiesIt) {
  TestClipboard t;
  t.clipboard.SetAsHandle(1, Text("old"));
  t.clipboard.Open();
  t.clipboard.Open();
  EXPECT_TRUE(t.store->IsOpen());
  t.clipboard.SetAsHandle(7, Text("seven"));  // empties what was there
  t.clipboard.SetAsHandle(9, Text("nine"));   // adds, same opening
  t.clipboard.Close();
  EXPECT_TRUE(t.store->IsOpen());
  t.clipboard.Close();
  EXPECT_FALSE(t.store->IsOpen());
  t.clipboard.Close();  // unmatched: nothing
  EXPECT_FALSE(t.clipboard.HasFormat(1));
  EXPECT_EQ(TextOf(t.clipboard.GetAsHandle(7)), "seven");
  EXPECT_EQ(TextOf(t.clipboard.GetAsHandle(9)), "nine");
  EXPECT_EQ(t.clipboard.GetAsHandle(3), nullptr);
  t.clipboard.Clear();
  EXPECT_FALSE(t.clipboard.HasFormat(7));
}

TEST(Clipboard, HeldElsewhereItCannotBeOpenedAndNothingChanges) {
  TestClipboard t;
  t.clipboard.SetAsHandle(1, Text("kept"));
  t.store->SetHeldElsewhere(true);
  void* mine = Text("mine");
  EXPECT_THROW(t.clipboard.SetAsHandle(1, mine), EClipboardError);
  GlobalMemoryFree(mine);  // refused: still the caller's
  const TRed red(2);
  EXPECT_THROW(t.clipboard.Assign(&red), EClipboardError);
  TBitmap b;
  EXPECT_THROW(b.Assign(&t.clipboard), EClipboardError);
  t.store->SetHeldElsewhere(false);
  EXPECT_EQ(TextOf(t.clipboard.GetAsHandle(1)), "kept");
  EXPECT_FALSE(t.store->IsOpen());
}

std::unique_ptr<TGraphic> NewBitmap() { return std::make_unique<TBitmap>(); }

TEST(Clipboard, GraphicsGoThroughTheirFormatAndComeBackThroughTheRegistry) {
  TestClipboard t;
  const TRed red(3);
  t.clipboard.Assign(&red);
  ASSERT_TRUE(t.clipboard.HasFormat(kClipboardDIB));
  // No class registered for format 8 here: the clipboard cannot make one.
  EXPECT_THROW((void)t.clipboard.GetGraphic(kClipboardDIB), EInvalidGraphic);
  PictureFormats().RegisterClipboardFormat(kClipboardDIB, &NewBitmap);
  const std::unique_ptr<TGraphic> g = t.clipboard.GetGraphic(kClipboardDIB);
  auto* b = dynamic_cast<TBitmap*>(g.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 3);
  EXPECT_EQ(b->ScanLine(0)[3 * 2 + 2], 0xFF);
  // A registered format the clipboard does not hold.
  PictureFormats().RegisterClipboardFormat(0xC123, &NewBitmap);
  EXPECT_THROW((void)t.clipboard.GetGraphic(0xC123), EInvalidGraphic);
  // Damaged data: the class's own error.
  t.clipboard.SetAsHandle(0xC123, Text("not a bitmap at all"));
  EXPECT_THROW((void)t.clipboard.GetGraphic(0xC123), EInvalidGraphic);
  PictureFormats().UnregisterGraphicClass(&NewBitmap);
  // A bitmap reads format 8 and nothing else.
  TBitmap fromClip;
  EXPECT_THROW(fromClip.Assign(&t.clipboard), EInvalidGraphic);
  t.clipboard.Assign(&red);
  fromClip.Assign(&t.clipboard);
  EXPECT_EQ(fromClip.Width(), 3);
}

TEST(Clipboard, WhatCannotGoLeavesTheContent) {
  TestClipboard t;
  t.clipboard.SetAsHandle(1, Text("kept"));
  const TRefusing refusing;
  const TBitmap empty;
  const TPicture nothing;
  EXPECT_THROW(t.clipboard.Assign(&refusing), EInvalidGraphic);
  EXPECT_THROW(t.clipboard.Assign(&empty), EInvalidGraphic);
  EXPECT_THROW(t.clipboard.Assign(&nothing), EInvalidGraphic);
  EXPECT_THROW(t.clipboard.Assign(nullptr), EConvertError);
  EXPECT_EQ(TextOf(t.clipboard.GetAsHandle(1)), "kept");
  // A picture goes as its graphic.
  TPicture p;
  const TRed red(4);
  p.Assign(&red);
  t.clipboard.Assign(&p);
  EXPECT_FALSE(t.clipboard.HasFormat(1));
  TBitmap back;
  back.Assign(&t.clipboard);
  EXPECT_EQ(back.Width(), 4);
}

#ifndef _WIN32  // under Wine the system's clipboard is tested by the surface's tests
TEST(Clipboard, TheProcessWideOneIsTheHeadlessStoreNatively) {
  const TRed red(2);
  Clipboard().Assign(&red);
  TBitmap back;
  back.Assign(&Clipboard());
  EXPECT_EQ(back.Width(), 2);
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasFormat(kClipboardDIB));
}
#endif

TEST(Picture, HoldsACopyOfItsGraphicsClassAndLoadsThroughTheRegistry) {
  TPicture p;
  EXPECT_EQ(p.Graphic(), nullptr);
  EXPECT_EQ(p.Width(), 0);
  TRed red(5);
  p.Assign(&red);
  ASSERT_NE(dynamic_cast<TBitmap*>(p.Graphic()), nullptr);
  EXPECT_NE(p.Graphic(), &red);
  red.SetWidth(1);  // a copy: the original goes its own way
  EXPECT_EQ(p.Width(), 5);
  TPicture q;
  q.Assign(&p);
  EXPECT_EQ(q.Width(), 5);
  EXPECT_NE(q.Graphic(), p.Graphic());
  // A bitmap takes a picture's graphic.
  TBitmap b;
  b.Assign(&q);
  EXPECT_EQ(b.Width(), 5);
  q.Assign(nullptr);
  EXPECT_EQ(q.Graphic(), nullptr);

  // Files: through the class registered for the extension; failures keep the graphic.
  const test::TTempFolder folder("vb_picture");
  const std::string name = (folder.Path() / "red.bitmap").string();
  p.SaveToFile(name);
  PictureFormats().RegisterFileFormat("bitmap", "Toolkit bitmap", &NewBitmap);
  TPicture loaded;
  loaded.LoadFromFile(name);
  EXPECT_EQ(loaded.Width(), 5);
  std::ofstream((folder.Path() / "bad.bitmap").string(), std::ios::binary) << "BMnonsense and more bytes";
  EXPECT_THROW(loaded.LoadFromFile((folder.Path() / "bad.bitmap").string()), EInvalidGraphic);
  EXPECT_THROW(loaded.LoadFromFile((folder.Path() / "red.unknown").string()), EInvalidGraphic);
  EXPECT_EQ(loaded.Width(), 5);
  PictureFormats().UnregisterGraphicClass(&NewBitmap);
}

// A graphic without a way to copy it into a picture.
class TUncopyable : public TGraphic {
 public:
  [[nodiscard]] bool Empty() const override { return false; }
  [[nodiscard]] int32_t Width() const override { return 1; }
  [[nodiscard]] int32_t Height() const override { return 1; }
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) const override {}
};

TEST(Picture, AClassThatCannotBeCopiedIsRefusedAndTheOldGraphicStays) {
  TPicture p;
  const TRed red(2);
  p.Assign(&red);
  const TUncopyable u;
  EXPECT_THROW(p.Assign(&u), EInvalidGraphic);
  EXPECT_EQ(p.Width(), 2);
  const TestClipboard t;
  const TClipboard* notAGraphic = &t.clipboard;
  EXPECT_THROW(p.Assign(notAGraphic), EConvertError);
  EXPECT_EQ(p.Width(), 2);
}

}  // namespace
}  // namespace vb
