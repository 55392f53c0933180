// The settings file on the real registry of the test prefix.

#include "toolkit/win32/Registry.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vb {
namespace {

// The tests pass this same path as a narrow literal to TQuickRegIniFile, so the two must change
// together.
const wchar_t kRoot[] = L"Software\\VelkanBalanceTests\\Settings";

// Gives each test a freshly built General key holding numbers, texts and value types that
// ReadInteger must refuse. The tree is deleted before as well as after a test, so values left by
// an interrupted run cannot leak in.
class RegIniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelkanBalanceTests");
    HKEY k;
    // Creates the missing parent keys too. On failure the assertion leaves SetUp before k is used.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kRoot) + L"\\General").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    SetDword(k, L"Dpi", 144);
    // Stored as 0xFFFFFFF9, which must read back as -7.
    SetDword(k, L"Negative", static_cast<DWORD>(-7));
    SetText(k, L"Text", L"42");
    SetText(k, L"Hex", L"$1F");
    SetText(k, L"HexAll", L"0xFFFFFFFF");
    SetText(k, L"Minus", L"-5");
    SetText(k, L"Bad", L"12abc");
    SetText(k, L"Empty", L"");
    SetText(k, L"TooBig", L"99999999999");
    // These bytes would be 1 as a little-endian DWORD; the default is still expected, because the
    // value's type decides and not its size.
    const BYTE bin[4] = {1, 0, 0, 0};
    RegSetValueExW(k, L"Binary", 0, REG_BINARY, bin, sizeof bin);
    const uint64_t q = 5;
    RegSetValueExW(k, L"Quad", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&q), sizeof q);
    RegCloseKey(k);
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelkanBalanceTests"); }
  static void SetDword(HKEY k, const wchar_t* n, DWORD v) {
    RegSetValueExW(k, n, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  static void SetText(HKEY k, const wchar_t* n, const wchar_t* v) {
    // The size is in bytes and includes the terminator: "42" takes (2 + 1) * 2 = 6.
    RegSetValueExW(k, n, 0, REG_SZ, reinterpret_cast<const BYTE*>(v),
                   DWORD((wcslen(v) + 1) * sizeof(wchar_t)));
  }
};

TEST_F(RegIniFile, ReadIntegerBySectionAndName) {
  TQuickRegIniFile ini("Software\\VelkanBalanceTests\\Settings");
  ASSERT_TRUE(ini.IsOpen());
  struct Case {
    const char* section;
    const char* name;
    int32_t want;
  };
  // No stored value is -99, so that result proves the default was used. "$1F" is 16 + 15 = 31,
  // "0xFFFFFFFF" wraps to -1, and "12abc" is refused as a whole instead of giving 12.
  const Case cases[] = {
      {"General", "Dpi", 144},    {"General", "Negative", -7},
      {"General", "Text", 42},    {"General", "Hex", 31},
      {"General", "HexAll", -1},  {"General", "Minus", -5},
      {"General", "Bad", -99},    {"General", "Empty", -99},
      {"General", "TooBig", -99}, {"General", "Binary", -99},
      {"General", "Quad", -99},   {"General", "Missing", -99},
      {"NoSection", "Dpi", -99},  {"", "Dpi", -99},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.ReadInteger(c.section, c.name, -99), c.want) << c.section << "/" << c.name;
  EXPECT_EQ(ini.ReadString("General", "Text", "d"), "42");
  // A DWORD is not turned into text, so the string default comes back.
  EXPECT_EQ(ini.ReadString("General", "Dpi", "d"), "d");
  EXPECT_TRUE(ini.ReadBool("General", "Dpi", false));
  EXPECT_TRUE(ini.ReadBool("General", "Missing", true));
}

TEST_F(RegIniFile, AMissingKeyGivesDefaultsAndIsNotCreated) {
  {
    // The inner block destroys the object before the key is looked for, so its destructor is
    // covered as well.
    TQuickRegIniFile ini("Software\\VelkanBalanceTests\\Nowhere");
    EXPECT_FALSE(ini.IsOpen());
    EXPECT_EQ(ini.ReadInteger("General", "Dpi", 96), 96);
  }
  HKEY k;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VelkanBalanceTests\\Nowhere", 0, KEY_READ, &k),
            ERROR_SUCCESS);
}

TEST(StrToInt, Texts) {
  int32_t v = 0;
  EXPECT_TRUE(StrToIntChecked("2147483647", v));
  EXPECT_EQ(v, 2147483647);
  EXPECT_TRUE(StrToIntChecked("-2147483648", v));
  // Written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(v, -2147483647 - 1);
  EXPECT_FALSE(StrToIntChecked("2147483648", v));
  // A prefix or sign without a digit after it is no number.
  EXPECT_FALSE(StrToIntChecked("$", v));
  EXPECT_FALSE(StrToIntChecked("-", v));
  EXPECT_TRUE(StrToIntChecked(" +12", v));
  EXPECT_EQ(v, 12);
}

}  // namespace
}  // namespace vb
