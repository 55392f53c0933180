// What a path leads to on POSIX systems: device and inode, and the path with
// its links resolved.
#include <sys/stat.h>

#include "host/FileOps.h"

namespace vb {

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(PathFromUtf8(path).c_str(), &st) != 0) return std::nullopt;
  return TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::filesystem::path FinalPath(const std::string& path) {
  const std::filesystem::path p = PathFromUtf8(path);
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::canonical(p, ec);
  return ec ? p : resolved;
}

}  // namespace vb
