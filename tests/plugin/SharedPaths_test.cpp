// The shared-folder rules on a scripted system, and (Windows) on the real
// registry and loader.

#include "plugin/SharedPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vb {
namespace {

class TFakeSystem final : public IPathSystem {
 public:
  std::string exe;
  // (local machine, value, 32-bit view) -> text
  std::map<std::tuple<bool, std::string, bool>, std::string> values;
  std::set<std::string> files;
  int reads = 0;

  bool HostExecutable(std::string& path) override {
    if (exe.empty()) return false;
    path = exe;
    return true;
  }
  bool ReadString(bool lm, const std::string& key, const std::string& value, bool view32,
                  std::string& out) override {
    ++reads;
    EXPECT_EQ(key, "Software\\Ovrintek\\Shared\\Paths");
    auto it = values.find({lm, value, view32});
    if (it == values.end()) return false;
    out = it->second;
    return true;
  }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
};

class SharedPaths : public ::testing::Test {
 protected:
  TFakeSystem sys;
  void SetUp() override { SetPathSystem(&sys); }
  void TearDown() override { SetPathSystem(nullptr); }
};

TEST_F(SharedPaths, FoldersFromRegistryAndHost) {
  sys.exe = "C:\\Hosts\\Ulvar\\ulvar.exe";
  sys.values[{false, "Ulvar Studio engine", false}] = "D:\\Engine\\engine64.dll";
  sys.values[{true, "Ulvar Studio engine", false}] = "E:\\Other\\engine.dll";  // current user wins
  sys.values[{true, "Shared DLLs", true}] = "F:\\Shared";                      // no trailing backslash
  InitPaths();
  EXPECT_EQ(HostFolder(), "C:\\Hosts\\Ulvar\\");
  EXPECT_EQ(EngineFolder(), "D:\\Engine\\");
  EXPECT_EQ(SharedLibrariesFolder(), "F:\\Shared\\");
  EXPECT_EQ(SharedDllFolder(), "F:\\Shared\\");
  // Computed once: later changes are not seen until the state is cleared.
  const int reads = sys.reads;
  sys.values[{true, "Shared DLLs", true}] = "G:\\New\\";
  InitPaths();
  EXPECT_EQ(SharedLibrariesFolder(), "F:\\Shared\\");
  EXPECT_EQ(sys.reads, reads);
  EXPECT_EQ(SharedDllFolder(), "G:\\New\\") << "read afresh";
}

TEST_F(SharedPaths, SharedFolderFallsBackToTheEngineFolderAndIsRetriedWhileEmpty) {
  sys.values[{true, "Ulvar Studio engine", false}] = "D:\\Engine\\engine64.dll";
  sys.values[{false, "Shared DLLs", false}] = "";  // present but empty: no local-machine look-up
  sys.values[{true, "Shared DLLs", true}] = "X:\\Never\\";
  InitPaths();
  EXPECT_EQ(HostFolder(), "");
  EXPECT_EQ(SharedLibrariesFolder(), "D:\\Engine\\");
  EXPECT_EQ(SharedDllFolder(), "") << "no fall-back to the engine folder";

  ClearPaths();
  sys.values.clear();
  InitPaths();
  EXPECT_EQ(SharedLibrariesFolder(), "");
  sys.values[{true, "Shared DLLs", true}] = "S:\\Lib";  // the 32-bit view of the local machine
  InitPaths();
  EXPECT_EQ(SharedLibrariesFolder(), "S:\\Lib\\");
}

TEST_F(SharedPaths, ResolveLibraryPath) {
  sys.exe = "C:\\Host\\h.exe";
  sys.values[{false, "Ulvar Studio engine", false}] = "D:\\Eng\\e.dll";
  sys.values[{false, "Shared DLLs", false}] = "S:\\Shared\\";
  InitPaths();
  sys.files = {"C:\\Host\\dsp_primv2_x64.dll", "D:\\Eng\\OTTools_x64.dll", "S:\\Shared\\OTTools_x64.dll",
               "D:\\Eng\\sub\\plain.dll", "C:\\Host\\GlyphCache_X64.DLL"};
  struct Case {
    const char* name;
    bool suffix;
    const char* sub;
    const char* want;
  };
  const Case cases[] = {
      {"dsp_primv2.dll", true, "", "C:\\Host\\dsp_primv2_x64.dll"},      // only in the host folder
      {"OTTools", true, "", "S:\\Shared\\OTTools_x64.dll"},              // shared folder first
      {"GlyphCache_X64.DLL", true, "", "C:\\Host\\GlyphCache_X64.DLL"},  // already suffixed: name kept
      {"plain", false, "sub", "D:\\Eng\\sub\\plain.dll"},  // ".dll" added, sub gets its backslash
      {"missing.dll", true, "", "missing_x64.dll"},        // nowhere: the bare candidate
      {"Z:\\elsewhere\\dsp_primv2.dll", true, "", "C:\\Host\\dsp_primv2_x64.dll"},  // file-name part only
      {"lib.v2", false, "", "lib.v2"},                                              // an extension is kept
      {"noext", false, "sub\\", "sub\\noext.dll"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveLibraryPath(c.name, c.suffix, c.sub), c.want) << c.name;
}

// Installed, the rules are what the loader of the lower layers sees; they read
// the folders when a library is first looked for, not when installed.
TEST_F(SharedPaths, InstalledRulesServeTheLoaderAndReadTheFoldersOnDemand) {
  sys.exe = "C:\\Host\\h.exe";
  sys.values[{false, "Shared DLLs", false}] = "S:\\Shared";
  sys.files = {"S:\\Shared\\GlyphCache_x64.dll"};
  InstallLibraryLocator();
  EXPECT_EQ(sys.reads, 0);
  EXPECT_EQ(LocateSharedLibrary("GlyphCache.dll", true, ""), "S:\\Shared\\GlyphCache_x64.dll");
  EXPECT_GT(sys.reads, 0);
  EXPECT_EQ(LocateSharedLibrary("OTTools", true, ""), "OTTools_x64.dll");
  EXPECT_EQ(LocatedLibrariesFolder(), "S:\\Shared\\");
  SetLibraryLocator(nullptr);
  EXPECT_EQ(LocatedLibrariesFolder(), "");
}

#ifdef _WIN32
// The real registry of the test prefix and the real loader.
TEST(SharedPathsWin, RegistryFolderAndLoadingBesideTheHost) {
  SetPathSystem(nullptr);
  const wchar_t* key = L"Software\\Ovrintek\\Shared\\Paths";
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const wchar_t folder[] = L"C:\\windows\\temp";
  ASSERT_EQ(
      RegSetValueExW(k, L"Shared DLLs", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder),
      ERROR_SUCCESS);
  RegCloseKey(k);
  ClearPaths();
  InitPaths();
  EXPECT_EQ(SharedLibrariesFolder(), "C:\\windows\\temp\\");
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  char exeA[MAX_PATH * 3];
  WideCharToMultiByte(CP_UTF8, 0, exe, -1, exeA, sizeof exeA, nullptr, nullptr);
  EXPECT_EQ(HostFolder(), ExtractFilePath(exeA));
  // Not in the shared folder, present beside the test executable.
  InstallLibraryLocator();
  void* m = LoadSharedLibrary("dsp_primv2.dll", true, "");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(GetProcAddress(static_cast<HMODULE>(m), "ippsCopy_32f"), nullptr);
  FreeLibrary(static_cast<HMODULE>(m));
  EXPECT_EQ(LoadSharedLibrary("no_such_library.dll", true, ""), nullptr);
  SetLibraryLocator(nullptr);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"Shared DLLs");
  ClearPaths();
}

TEST(SharedPathsWin, LocalMachineSharedFolderComesFromThe32BitView) {
  SetPathSystem(nullptr);
  const wchar_t* key = L"Software\\Ovrintek\\Shared\\Paths";
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr,
                            &k, nullptr),
            ERROR_SUCCESS);
  const wchar_t view32[] = L"C:\\Shared32";
  RegSetValueExW(k, L"Shared DLLs", 0, REG_SZ, reinterpret_cast<const BYTE*>(view32), sizeof view32);
  const wchar_t engine[] = L"C:\\Engine\\engine.dll";
  RegCloseKey(k);
  // The engine value is read from the ordinary (64-bit) view.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(k, L"Ulvar Studio engine", 0, REG_SZ, reinterpret_cast<const BYTE*>(engine), sizeof engine);
  RegCloseKey(k);
  ClearPaths();
  InitPaths();
  EXPECT_EQ(SharedLibrariesFolder(), "C:\\Shared32\\");
  EXPECT_EQ(EngineFolder(), "C:\\Engine\\");
  EXPECT_EQ(SharedDllFolder(), "C:\\Shared32\\");
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key, L"Ulvar Studio engine");
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &k) == ERROR_SUCCESS) {
    RegDeleteValueW(k, L"Shared DLLs");
    RegCloseKey(k);
  }
  ClearPaths();
}
#endif

}  // namespace
}  // namespace vb
