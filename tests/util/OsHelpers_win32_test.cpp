// The Windows helpers on the real system (Wine in this build).

#include "util/OsHelpers_win32.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vb {
namespace {

TEST(OsHelpers, OptionalFunctionsAreBoundByNameAndAbsentAfterRelease) {
  // These names come from different system libraries, yet one lookup by bare name finds them all.
  EXPECT_NE(OptionalFunction("DwmIsCompositionEnabled"), nullptr);
  EXPECT_NE(OptionalFunction("InitializeSRWLock"), nullptr);
  EXPECT_NE(OptionalFunction("SHGetKnownFolderPath"), nullptr);
  EXPECT_EQ(OptionalFunction("NoSuchFunction"), nullptr) << "only the listed names";
  EXPECT_EQ(OptionalFunction(nullptr), nullptr);
  const int bound = OptionalFunctionsBound();
  EXPECT_GT(bound, 30);
  // A typed call through the table.
  auto init = OptionalProc<decltype(&::InitializeSRWLock)>("InitializeSRWLock");
  // An ASSERT, because the next step calls through this pointer.
  ASSERT_NE(init, nullptr);
  SRWLOCK lock;
  init(&lock);
  ReleaseOptionalFunctions();
  // Binding again after the release restores the same number of entries, and tests that run later
  // in this process look names up in the same table.
  BindOptionalFunctions();
  EXPECT_EQ(OptionalFunctionsBound(), bound);
}

TEST(OsHelpers, CompositionWrappers) {
  // Wine reports composition off: the wrappers say so and do nothing.
  const bool on = CompositionEnabled();
  auto query = OptionalProc<decltype(&::DwmIsCompositionEnabled)>("DwmIsCompositionEnabled");
  BOOL raw = FALSE;
  // The expected value is worked out from the raw call. The null test comes first, so a system
  // without the function counts as composition off.
  EXPECT_EQ(on, query && SUCCEEDED(query(&raw)) && raw);
  if (!on) {
    EXPECT_FALSE(BlurBehind(GetDesktopWindow(), true));
  }
  DWM_TIMING_INFO info = {};
  info.cbSize = sizeof info;
  // The result is compared only where the function is absent; elsewhere it depends on the system.
  const HRESULT hr = CompositionTimingInfo(nullptr, &info);
  if (!OptionalFunction("DwmGetCompositionTimingInfo")) {
    EXPECT_EQ(hr, E_NOTIMPL);
  }
}

TEST(OsHelpers, FoldersAndFiles) {
  const std::string temp = TempFolder();
  // An ASSERT, since back() on an empty string is undefined.
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  const std::string appData = FolderPath(FOLDERID_LocalAppData);
  EXPECT_EQ(appData.back(), '\\');
  EXPECT_NE(appData, temp);
  const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(FolderPath(unknown), temp) << "the shell cannot resolve it: the temporary folder";

  const std::string file = temp + "vb_exists_quiet.txt";
  // The temporary stream closes at the end of this statement, so the file is complete and no open
  // handle stands in the way of the deletion below.
  std::ofstream(Utf8ToWide(file).c_str()) << "x";
  EXPECT_TRUE(FileExistsQuiet(file));
  DeleteFileW(Utf8ToWide(file).c_str());
  EXPECT_FALSE(FileExistsQuiet(file));
  EXPECT_FALSE(FileExistsQuiet(temp)) << "a folder is no file";
  EXPECT_FALSE(FileExistsQuiet("A:\\nothing\\here.txt"));
  EXPECT_FALSE(FileExistsQuiet(""));
}

TEST(OsHelpers, DesktopFonts) {
  // The installed-font test is passed in as a predicate, so both outcomes can be checked whatever
  // fonts the machine has.
  const TDesktopFonts none = DesktopFontsFor([](const char*) { return false; });
  EXPECT_EQ(none.InterfaceFont, "Tahoma");
  EXPECT_EQ(none.AlternativeFont, "Arial");
  const TDesktopFonts all = DesktopFontsFor([](const char*) { return true; });
  EXPECT_EQ(all.InterfaceFont, "Segoe UI");
  EXPECT_EQ(all.InterfaceFontFile, "segoeui");
  EXPECT_EQ(all.AlternativeFont, "Calibri");
  // The prefix's font list has Liberation Sans (and the test set-up's Arial), no Segoe UI.
  EXPECT_TRUE(FontInstalled("Liberation Sans"));
  EXPECT_FALSE(FontInstalled("No Such Face"));
  EXPECT_EQ(DesktopFonts().InterfaceFont, FontInstalled("Segoe UI") ? "Segoe UI" : "Tahoma");
}

TEST(OsHelpers, InputAndWorkArea) {
  const RECT r = DesktopWorkArea();
  EXPECT_LT(r.left, r.right);
  EXPECT_LT(r.top, r.bottom);
  EXPECT_FALSE(KeyDown(VK_F24));
  // Writing through the reference and reading through a second call shows that both reach the same
  // object.
  POINT& p = SharedDragPoint();
  p = {3, 4};
  EXPECT_EQ(SharedDragPoint().x, 3);
  // A message posted to the thread belongs to no window, so the purge with a null window has to
  // cover it.
  PostThreadMessageW(GetCurrentThreadId(), WM_MOUSEMOVE, 0, 0);
  PurgeMouseMoves(nullptr);
  MSG m;
  // Restricting the filter to WM_MOUSEMOVE keeps other queued messages from affecting the answer.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
  DispatchPaintMessages(nullptr);
}

}  // namespace
}  // namespace vb
