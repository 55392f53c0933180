// The surface, the toolkit bitmap and the clipboard against the system's own:
// the real clipboard read back with plain system calls, and bitmaps made from
// real bitmap handles.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "graphics/DIBmp.h"
#include "toolkit/Bitmaps.h"
#include "toolkit/Clipboard.h"
#include "toolkit/GlobalMemory.h"
#include "toolkit/win32/BitmapHandles.h"

namespace vb {
namespace {

uint32_t Px(const TDIB& d, int32_t x, int32_t y) { return d.ReadPixel(x, y); }

// Puts one block on the clipboard with nothing but the system's calls.
void PutRaw(UINT format, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  if (!bytes.empty()) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    EXPECT_NE(SetClipboardData(format, h), nullptr);
  }
  CloseClipboard();
}

struct OldPicture {
  TDIB dib{3, 2, 32};
  OldPicture() { dib.FillRect({0, 0, 3, 2}, 0xFF102030); }
  void ExpectKept() const {
    ASSERT_EQ(dib.Width(), 3);
    EXPECT_EQ(Px(dib, 2, 1), 0xFF102030u);
  }
};

TEST(SystemClipboard, ASurfaceGoesThereAsADeviceIndependentBitmap) {
  TDIB d(3, 2, 32, false);
  d.FillRect({0, 0, 3, 2}, 0x80402010);
  d.SetPixel(2, 1, 0xFF010203);
  Clipboard().Assign(&d);
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));

  // Read back with the system's calls: a 40-byte header, top-down, 32 bits, the pixels.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL h = GetClipboardData(CF_DIB);
  ASSERT_NE(h, nullptr);
  const auto* bi = static_cast<const BITMAPINFOHEADER*>(GlobalLock(h));
  ASSERT_NE(bi, nullptr);
  EXPECT_EQ(bi->biSize, 40u);
  EXPECT_EQ(bi->biWidth, 3);
  EXPECT_EQ(bi->biHeight, -2);
  EXPECT_EQ(bi->biBitCount, 32);
  uint32_t last;
  std::memcpy(&last, reinterpret_cast<const uint8_t*>(bi + 1) + 12 + 8, 4);
  EXPECT_EQ(last, 0xFF010203u);
  GlobalUnlock(h);
  CloseClipboard();

  // And through the toolkit: into a surface, and into a toolkit bitmap.
  OldPicture old;
  old.dib.Assign(&Clipboard());
  EXPECT_EQ(old.dib.BitCount(), 32);
  EXPECT_EQ(Px(old.dib, 0, 0), 0x80402010u);
  EXPECT_EQ(Px(old.dib, 2, 1), 0xFF010203u);
  TBitmap b;
  b.Assign(&Clipboard());
  EXPECT_EQ(b.Width(), 3);
  InitializeDIBmp();
  const std::unique_ptr<TGraphic> g = Clipboard().GetGraphic(kClipboardDIB);
  ASSERT_NE(dynamic_cast<TDIBmp*>(g.get()), nullptr);
  EXPECT_EQ(Px(static_cast<TDIB&>(*g), 2, 1), 0xFF010203u);
  FinalizeDIBmp();
}

TEST(SystemClipboard, AnotherProgramsBottomUpBitmapIsRead) {
  // 2 x 2, 24 bits, bottom-up as most programs write it: first stored row = bottom.
  std::vector<uint8_t> block(40 + 2 * 8, 0);
  BITMAPINFOHEADER bi{};
  bi.biSize = 40;
  bi.biWidth = 2;
  bi.biHeight = 2;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  std::memcpy(block.data(), &bi, 40);
  block[40] = 0x11;      // bottom-left blue
  block[48 + 2] = 0x22;  // top-left red
  PutRaw(CF_DIB, block);
  TDIB d;
  d.Assign(&Clipboard());
  ASSERT_EQ(d.BitCount(), 24);
  EXPECT_EQ(Px(d, 0, 0), 0x220000u);
  EXPECT_EQ(Px(d, 0, 1), 0x000011u);
}

TEST(SystemClipboard, NothingUsableIsAnErrorAndKeepsTheImage) {
  std::vector<uint8_t> header56(64, 0);
  header56[0] = 56;
  const UINT other = RegisterClipboardFormatW(L"Velkan test format");
  const struct {
    const char* name;
    UINT format;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty clipboard", CF_DIB, {}},
      {"only another format", other, {1, 2, 3, 4}},
      {"header size 56", CF_DIB, header56},
  };
  for (const auto& c : cases) {
    PutRaw(c.format, c.data);
    OldPicture old;
    EXPECT_THROW(old.dib.Assign(&Clipboard()), EInvalidGraphic) << c.name;
    old.ExpectKept();
  }
  // Held open by another thread: the clipboard cannot be had.
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr),
         done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    if (OpenClipboard(nullptr)) {
      SetEvent(opened);
      WaitForSingleObject(done, 10000);
      CloseClipboard();
    }
    SetEvent(opened);
  });
  WaitForSingleObject(opened, 10000);
  OldPicture old;
  EXPECT_THROW(old.dib.Assign(&Clipboard()), EClipboardError);
  const TDIB d(1, 1, 24);
  EXPECT_THROW(Clipboard().Assign(&d), EClipboardError);
  SetEvent(done);
  holder.join();
  CloseHandle(opened);
  CloseHandle(done);
  old.ExpectKept();
}

TEST(BitmapHandle, ABitmapMadeFromARealHandleAssignsTheSurface) {
  // A device-dependent bitmap, painted by the system.
  HDC screen = GetDC(nullptr);
  HBITMAP ddb = CreateCompatibleBitmap(screen, 4, 3);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(ddb, nullptr);
  {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ddb);
    const RECT all{0, 0, 4, 3}, corner{3, 2, 4, 3};
    HBRUSH blue = CreateSolidBrush(RGB(0x10, 0x20, 0xF0)), red = CreateSolidBrush(RGB(0xFF, 0, 0));
    FillRect(dc, &all, blue);
    FillRect(dc, &corner, red);
    DeleteObject(blue);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  TBitmap b;
  LoadBitmapFromHandle(b, ddb);
  DeleteObject(ddb);
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 3);
  TDIB d;
  d.Assign(&b);
  EXPECT_EQ(Px(d, 0, 0) & 0xFFFFFF, 0x1020F0u);
  EXPECT_EQ(Px(d, 3, 2) & 0xFFFFFF, 0xFF0000u);
  if (d.BitCount() == 32) {
    EXPECT_EQ(Px(d, 1, 1) >> 24, 0xFFu);  // no alpha in a painted bitmap: opaque
  }

  // The other way: a section holding the surface's pixels, read by the system.
  TDIB s(2, 1, 32);
  s.WritePixel(0, 0, 0xFF123456u);
  s.WritePixel(1, 0, 0xFF654321u);
  TBitmap fromSurface;
  fromSurface.Assign(&s);
  HBITMAP section = static_cast<HBITMAP>(CreateBitmapHandle(fromSurface));
  ASSERT_NE(section, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x65, 0x43, 0x21));
  SelectObject(dc, old);
  DeleteDC(dc);
  TBitmap again;
  LoadBitmapFromHandle(again, section, afPremultiplied);
  DeleteObject(section);
  TDIB back;
  back.Assign(&again);
  EXPECT_EQ(Px(back, 0, 0), 0xFF123456u);

  // Not a bitmap: refused, the bitmap keeps its picture.
  EXPECT_THROW(LoadBitmapFromHandle(again, nullptr), EInvalidGraphic);
  HBRUSH notABitmap = CreateSolidBrush(0);
  EXPECT_THROW(LoadBitmapFromHandle(again, notABitmap), EInvalidGraphic);
  DeleteObject(notABitmap);
  EXPECT_EQ(again.Width(), 2);
}

}  // namespace
}  // namespace vb
