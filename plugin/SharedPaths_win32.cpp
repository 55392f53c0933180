// The path rules' system side on Windows: process, registry, files.

#include <windows.h>

#include <vector>

#include "plugin/SharedPaths.h"
#include "util/OsHelpers_win32.h"

namespace vb {
namespace {

std::wstring Wide(const std::string& s) { return Utf8ToWide(s); }
std::string Utf8(const wchar_t* w, size_t len) { return WideToUtf8(std::wstring(w, len)); }

class TWinPathSystem final : public IPathSystem {
 public:
  bool HostExecutable(std::string& path) override {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
      // A null module means the process's executable, not this DLL. A result that fills the whole
      // buffer was cut off, so the size doubles from 260 through 520 up to 33280 before giving up.
      const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
      if (n == 0) return false;
      if (n < buf.size()) {
        path = Utf8(buf.data(), n);
        return true;
      }
      if (buf.size() >= 32768) return false;
      buf.resize(buf.size() * 2);
    }
  }

  bool ReadString(bool localMachine, const std::string& key, const std::string& value, bool view32,
                  std::string& out) override {
    HKEY k;
    const REGSAM access = KEY_READ | (view32 ? KEY_WOW64_32KEY : 0);
    if (RegOpenKeyExW(localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, Wide(key).c_str(), 0, access,
                      &k) != ERROR_SUCCESS)
      return false;
    const std::wstring name = Wide(value);
    DWORD type = 0, bytes = 0;
    // Asks for type and size only; a value that is not text counts as missing. A REG_EXPAND_SZ
    // value is handed on with its variables unexpanded.
    bool ok = RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    if (ok) {
      // The spare character keeps the buffer non-empty for a zero-byte value. The second query is
      // offered only the size the first one reported, so a value that has grown since fails
      // instead of being cut.
      std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 1, L'\0');
      ok = RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &bytes) ==
           ERROR_SUCCESS;
      if (ok) {
        // A four-character path stored with its terminator has 10 bytes: len starts at 5 and drops
        // to 4.
        size_t len = bytes / sizeof(wchar_t);
        while (len > 0 && buf[len - 1] == L'\0') --len;  // stored with or without its terminator
        out = Utf8(buf.data(), len);
      }
    }
    // Failed queries arrive here too, so the opened key is closed either way.
    RegCloseKey(k);
    return ok;
  }

  bool FileExists(const std::string& path) override { return FileExistsQuiet(path); }
};

}  // namespace

IPathSystem& PlatformPathSystem() {
  static TWinPathSystem system;
  return system;
}

}  // namespace vb
