// File identity on POSIX systems: device and inode of the file a path leads to.
#include <sys/stat.h>

#include "host/FileOps.h"

namespace vb {

std::optional<TFileIdentity> FileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(PathFromUtf8(path).c_str(), &st) != 0) return std::nullopt;
  return TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace vb
