// Language set-up of CreatePlugInstance: catalogue folder from the host's path
// manager, language from the registry ("en" without it), texts with "." as
// decimal separator under a foreign locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "tests/plugin/TestHost.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h
#include <objbase.h>
#endif

namespace vbtest {
namespace {

#ifdef _WIN32
const wchar_t* kKey = L"Software\\Ovrintek\\Shared\\Language";
void SetLanguage(const wchar_t* code) {
  if (code)
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Program Language", REG_SZ, code,
                    static_cast<DWORD>((wcslen(code) + 1) * sizeof(wchar_t)));
  else
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"Program Language");
}
#endif

std::string HintOf(TCreatePlugInstance create, TTestPathManager& pm, int32_t index, int32_t value) {
  TTestHost host;
  host.PathManager = &pm;
  TPlug p(create(&host.View, 21));
  if (!p.P) return "no plug-in";
  p.Param(index, value, paUserEdit);
  p.Destroy();
  return host.Hints.empty() ? "no hint" : host.Hints.back();
}

TEST(PlugEntry, LanguageFromRegistryAndCatalogueFromThePathManager) {
  TCreatePlugInstance create = PlugCreateFunction();
  ASSERT_NE(create, nullptr);
  TTestPathManager pm;
  pm.Answer = VB_TEST_LOCALE_DIR;
#ifdef _WIN32
  SetLanguage(nullptr);
  EXPECT_EQ(HintOf(create, pm, 0, 0), "Balance: Centered");  // "en": no catalogue
  SetLanguage(L"de");
  EXPECT_EQ(HintOf(create, pm, 0, 0), "Balance: Mittig");
  SetLanguage(L"de_AT");  // no de_AT catalogue: the first two letters
  EXPECT_EQ(HintOf(create, pm, 0, -64), "Balance: 50% links");
  SetLanguage(nullptr);
  EXPECT_EQ(HintOf(create, pm, 0, 64), "Balance: 50% right");

  // A later instance's language serves the older instances too.
  TTestHost first;
  first.PathManager = &pm;
  TPlug older(create(&first.View, 31));
  older.Param(0, 0, paHint);
  SetLanguage(L"de");
  EXPECT_EQ(HintOf(create, pm, 0, 0), "Balance: Mittig");
  older.Param(0, 0, paHint);
  SetLanguage(nullptr);
  ASSERT_EQ(first.Hints.size(), 2u);
  EXPECT_EQ(first.Hints[0], "Balance: Centered");
  EXPECT_EQ(first.Hints[1], "Balance: Mittig");
  older.Destroy();
#else
  EXPECT_EQ(HintOf(create, pm, 0, 0), "Balance: Centered");  // no registry natively: "en"
#endif
}

TEST(PlugEntry, NumberTextsUseADotUnderAForeignLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  bool foreign = false;
  for (const char* name : {"German_Germany.1252", "German", "de_DE.UTF-8", "de_DE"})
    if (std::setlocale(LC_ALL, name)) {
      foreign = true;
      break;
    }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  TTestPathManager pm;
  EXPECT_EQ(HintOf(PlugCreateFunction(), pm, 1, 128), "Volume: -12.7dB  0.23");
  EXPECT_EQ(HintOf(PlugCreateFunction(), pm, 1, 320), "Volume: 5.6dB  1.90");
  std::setlocale(LC_ALL, saved.c_str());
#ifdef _WIN32
  EXPECT_TRUE(foreign);
  EXPECT_STREQ(probe, "1,5");  // the locale really has a decimal comma
#else
  (void)foreign;
#endif
}

#ifdef _WIN32
TEST(PlugEntry, StateThroughTheSystemsComStream) {
  TTestHost host;
  TPlug p(PlugCreateFunction()(&host.View, 42));
  ASSERT_NE(p.P, nullptr);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  p.Param(0, -100, paSet);
  p.Param(1, 3, paSet);
  p.State(stream, true);
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  stream->Seek(zero, STREAM_SEEK_CUR, &end);
  EXPECT_EQ(end.QuadPart, 8u);
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  uint8_t bytes[8] = {};
  ULONG got = 0;
  stream->Read(bytes, 8, &got);
  const uint8_t want[8] = {0x9C, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0};
  EXPECT_EQ(got, 8u);
  EXPECT_EQ(std::memcmp(bytes, want, 8), 0);
  p.Param(0, 0, paSet);
  p.Param(1, 256, paSet);
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  p.State(stream, false);
  EXPECT_EQ(p.Param(0, 0, paGet), -100);
  EXPECT_EQ(p.Param(1, 0, paGet), 3);
  p.State(stream, false);  // at the end: nothing delivered, nothing changes
  EXPECT_EQ(p.Param(0, 0, paGet), -100);
  stream->Release();
  p.Destroy();
}

// The host never writes EditorWindow; until the editor exists this test puts a
// real 227 x 148 window there to see the framework read its client area.
TEST(PlugEntry, EditorSizeReadsTheEditorWindowsClientArea) {
  TTestHost host;
  TPlug p(PlugCreateFunction()(&host.View, 41));
  ASSERT_NE(p.P, nullptr);
  RECT r{0, 0, 227, 148};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND w = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left, r.bottom - r.top,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  p.P->EditorWindow = reinterpret_cast<intptr_t>(w);
  int32_t four[4] = {}, two[2] = {};
  EXPECT_EQ(p.Command(hcEditorSize, reinterpret_cast<intptr_t>(four), reinterpret_cast<intptr_t>(two)), 0);
  EXPECT_EQ(four[0], 227);
  EXPECT_EQ(four[1], 148);
  EXPECT_EQ(four[2], 227);
  EXPECT_EQ(four[3], 148);
  EXPECT_EQ(two[0], 1);
  EXPECT_EQ(two[1], 1);
  // Null pointers from the host: nothing written, nothing broken.
  EXPECT_EQ(p.Command(hcEditorSize, 0, 0), 0);
  p.P->EditorWindow = 0;
  DestroyWindow(w);
  p.Destroy();
}
#endif

}  // namespace
}  // namespace vbtest
