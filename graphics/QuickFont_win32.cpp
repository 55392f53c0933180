// The Windows side of the font unit: the system font folder and the font registry.
#include <windows.h>

#include "graphics/QuickFont.h"
#include "util/SharedLibrary.h"

namespace vb {

std::string SystemFontFolderFromSystem() {
  char dir[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "C:\\Windows\\Fonts\\";
  std::string s(dir, n);
  if (s.back() != '\\') s += '\\';
  return s + "Fonts\\";
}

TFontArray SystemFontTableFromSystem() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return {};
  std::vector<std::pair<std::string, std::string>> values;
  for (DWORD i = 0;; ++i) {
    char name[1024];
    BYTE data[2048];
    DWORD nameLen = sizeof name, dataLen = sizeof data - 1, type = 0;
    const LONG r = RegEnumValueA(key, i, name, &nameLen, nullptr, &type, data, &dataLen);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    data[dataLen] = 0;
    values.emplace_back(std::string(name, nameLen), std::string(reinterpret_cast<char*>(data)));
  }
  RegCloseKey(key);
  return BuildSystemFontTable(values);
}

namespace {
HMODULE gGlyphCache = nullptr;
}

void FontUnitStartUpFromSystem() {
  TFontUnitConfig c;
  c.SystemFontFolder = SystemFontFolderFromSystem();
  c.SharedLibFolder = LocatedLibrariesFolder();
  if (!c.SharedLibFolder.empty() && c.SharedLibFolder.back() != '\\') c.SharedLibFolder += '\\';
  c.SystemFonts = SystemFontTableFromSystem();
  // The library when it is installed; otherwise the same code linked in, so that a lone
  // plug-in still draws its text.
  c.Library = BuiltInFontCache();
  if (!gGlyphCache) gGlyphCache = static_cast<HMODULE>(LoadSharedLibrary("GlyphCache.dll", true, ""));
  if (gGlyphCache) {
    auto find = [](const char* n) { return reinterpret_cast<void*>(GetProcAddress(gGlyphCache, n)); };
    TFontCacheEntries lib;
    lib.AcquireFont = reinterpret_cast<void* (*)(const char*, const void*)>(find("FontCache_AcquireFont"));
    lib.CleanUp = reinterpret_cast<void (*)()>(find("FontCache_CleanUp"));
    lib.GetStats = reinterpret_cast<void (*)(void*)>(find("FontCache_GetStats"));
    if (lib.AcquireFont) c.Library = lib;
  }
  FontUnitStartUp(c);
}

void FontUnitShutDownFromSystem() {
  // Presets release their font objects before the code behind them goes away.
  FontUnitShutDown();
  if (gGlyphCache) FreeLibrary(gGlyphCache);
  gGlyphCache = nullptr;
}

}  // namespace vb
