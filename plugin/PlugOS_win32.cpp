// Windows side of PlugOS.h.
#include <windows.h>

#include "plugin/PlugOS.h"
#include "util/OsHelpers_win32.h"

namespace vb::os {

namespace {
constexpr const wchar_t* kLanguageKey = L"Software\\Ovrintek\\Shared\\Language";

std::wstring Wide(const std::string& s) {
  // The first call only counts and the second writes. Passing the length instead of -1 leaves the
  // terminator out of n, so w holds exactly the text; an empty s gives n = 0 and an empty result.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Utf8(const std::wstring& w) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}
}  // namespace

std::optional<std::string> LanguageString(const char* valueName) {
  const std::wstring name = Wide(valueName);
  DWORD bytes = 0;
  // Without a buffer this call only reports the size in bytes. RRF_RT_REG_SZ makes a value of
  // another type fail, so it counts as absent.
  if (RegGetValueW(HKEY_CURRENT_USER, kLanguageKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  // The call takes bytes as the buffer's capacity and overwrites it. A stored "de" reports 6 bytes
  // with its terminator, so the buffer has 4 characters and 8 bytes are offered.
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, kLanguageKey, name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(),
                   &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // Cuts at the first null; otherwise the terminator and the spare character would become part of
  // the text.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return Utf8(value);
}

std::optional<int32_t> LanguageInteger(const char* valueName) {
  const std::wstring name = Wide(valueName);
  DWORD v = 0, bytes = sizeof v;
  if (RegGetValueW(HKEY_CURRENT_USER, kLanguageKey, name.c_str(), RRF_RT_REG_DWORD, nullptr, &v, &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // A stored 0xFFFFFFFF comes out as -1.
  return static_cast<int32_t>(v);
}

std::string UserLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return {};
  std::string s = Utf8(name);
  // Replaces every hyphen, not just the first: zh-Hans-CN becomes zh_Hans_CN.
  for (char& c : s)
    if (c == '-') c = '_';
  return s;
}

void ShowMessage(const std::string& title, const std::string& text) {
  // With no owner window, MB_TASKMODAL is what disables the calling thread's other top-level
  // windows until the box closes.
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

void ReleaseSystemFunctions() noexcept { ReleaseOptionalFunctions(); }

bool WindowClientSize(intptr_t window, int32_t& width, int32_t& height) {
  RECT r;
  if (!IsWindow(reinterpret_cast<HWND>(window)) || !GetClientRect(reinterpret_cast<HWND>(window), &r))
    return false;
  width = r.right - r.left;
  height = r.bottom - r.top;
  return true;
}

}  // namespace vb::os
