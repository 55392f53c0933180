// What a path leads to on Windows: the volume's serial number and the file
// index, which every path, hard link and symbolic link to one file share, and
// the file's final path.
#include <windows.h>

#include <string>

#include "host/FileOps.h"

namespace vb {
namespace {

// No access asked for: the file may be open elsewhere or unreadable to us; a
// directory opens only with backup semantics. Links are followed.
HANDLE OpenToQuery(const std::string& path) {
  return CreateFileW(PathFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::filesystem::path FinalPath(const std::string& path) {
  const HANDLE h = OpenToQuery(path);
  if (h == INVALID_HANDLE_VALUE) return PathFromUtf8(path);
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  if (n == 0 || n >= name.size()) return PathFromUtf8(path);
  name.resize(n);
  // "\\?\C:\dir\file" -> "C:\dir\file"; other forms (UNC, volume names) stay as they are.
  if (name.size() > 6 && name.compare(0, 4, L"\\\\?\\") == 0 && name[5] == L':') name.erase(0, 4);
  return std::filesystem::path(name);
}

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
  const HANDLE h = OpenToQuery(path);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return TFileIdentity{info.dwVolumeSerialNumber,
                       (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace vb
