// The Windows side of the font unit: the system font folder and the font registry.
#include <windows.h>

#include "graphics/QuickFont.h"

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

}  // namespace vb
