/*
 * Reads settings from a registry key that the object holds open for its lifetime. Each read opens
 * the section's sub-key if one is named, fetches the raw bytes and type, closes the sub-key, and
 * then converts by type. Whatever cannot be fetched or converted ends as the caller's default.
 */
#include <windows.h>

#include <cctype>
#include <cstring>
#include <limits>
#include <vector>

#include "toolkit/win32/Registry.h"

namespace vb {
namespace {

std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  // The first call only measures. With an explicit length no terminator is counted; the string
  // object supplies its own.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

std::string Utf8(const wchar_t* w, size_t len) {
  if (len == 0) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, int(len), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, int(len), s.data(), n, nullptr, nullptr);
  return s;
}

// Reads a value of the section below key: its type and bytes. False when the
// section or the value is missing.
bool ReadValue(HKEY key, const std::string& section, const std::string& name, DWORD& type,
               std::vector<BYTE>& data) {
  // A file whose key did not open has a null key, so its reads all give defaults.
  if (!key) return false;
  HKEY k = key;
  if (!section.empty() && RegOpenKeyExW(key, Wide(section).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
    return false;
  const std::wstring n = Wide(name);
  DWORD bytes = 0;
  // Asks for the type and the size in bytes before fetching. Should the value grow between the two
  // calls, the second fails and it counts as missing.
  bool ok = RegQueryValueExW(k, n.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS;
  if (ok) {
    data.assign(bytes + sizeof(wchar_t), 0);  // room for a missing terminator
    ok = RegQueryValueExW(k, n.c_str(), nullptr, &type, data.data(), &bytes) == ERROR_SUCCESS;
    // Drops the spare bytes again, since ReadInteger relies on the exact size.
    data.resize(bytes);
  }
  // Only a sub-key opened here is closed; key itself belongs to the object.
  if (k != key) RegCloseKey(k);
  return ok;
}

std::string TextOf(const std::vector<BYTE>& data) {
  // Stored text may or may not end in terminators, so trailing ones are stripped; an odd last byte
  // is ignored.
  size_t len = data.size() / sizeof(wchar_t);
  const auto* w = reinterpret_cast<const wchar_t*>(data.data());
  while (len > 0 && w[len - 1] == L'\0') --len;
  return Utf8(w, len);
}

}  // namespace

// Skips leading spaces but rejects trailing characters, so " 12" is read and "12 " is not. out is
// written only on success.
bool StrToIntChecked(const std::string& s, int32_t& out) noexcept {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16, ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  // A sign or prefix without digits, such as "-" or "$", is no number.
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    // The limit is tested after each digit, so the 64-bit v cannot overflow however long the text
    // is.
    v = v * base + d;
    // Hexadecimal texts may spell the full 32-bit pattern ("$FFFFFFFF" is -1).
    if (v > (base == 16 ? int64_t{0xFFFFFFFF} : int64_t{0x80000000})) return false;
  }
  if (base == 16 && !negative) {
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  // The decimal limit above lets 2147483648 through for the sake of its negative: "-2147483648"
  // passes here, "2147483648" fails. A negative hexadecimal text gets the same range check.
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

TRegIniFile::TRegIniFile(const std::string& fileName) : FFileName(fileName) {
  HKEY k = nullptr;
  const std::wstring path = Wide(fileName);
  // If both attempts fail, FKey stays null and IsOpen answers false.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS ||
      RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS)
    FKey = k;
}

TRegIniFile::~TRegIniFile() {
  if (FKey) RegCloseKey(static_cast<HKEY>(FKey));
}

int32_t TRegIniFile::ReadInteger(const std::string& section, const std::string& name, int32_t def) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!ReadValue(static_cast<HKEY>(FKey), section, name, type, data)) return def;
  if (type == REG_DWORD && data.size() == 4) {
    int32_t v;
    std::memcpy(&v, data.data(), 4);
    return v;
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    int32_t v;
    return StrToIntChecked(TextOf(data), v) ? v : def;
  }
  return def;
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& name,
                                    const std::string& def) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!ReadValue(static_cast<HKEY>(FKey), section, name, type, data)) return def;
  // Expandable text comes back as stored, with names like %TEMP% not replaced. An integer value
  // gives def.
  if (type == REG_SZ || type == REG_EXPAND_SZ) return TextOf(data);
  return def;
}

bool TRegIniFile::ReadBool(const std::string& section, const std::string& name, bool def) const {
  // Text must be numeric: "2" is true, while "true" is no number and gives def.
  return ReadInteger(section, name, def ? 1 : 0) != 0;
}

}  // namespace vb
