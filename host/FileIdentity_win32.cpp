// File identity on Windows: the volume's serial number and the file index,
// which every path, hard link and symbolic link to one file share.
#include <windows.h>

#include "host/FileOps.h"

namespace vb {

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
  // No access asked for: the file may be open elsewhere or unreadable to us;
  // a directory opens only with backup semantics. Symbolic links are followed.
  const HANDLE h =
      CreateFileW(PathFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return TFileIdentity{info.dwVolumeSerialNumber,
                       (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace vb
