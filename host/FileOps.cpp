/*
 * Reads whole files, tells whether two paths lead to one file, and replaces files so that a failed
 * write leaves the old contents in place. WriteFileAtomic writes a temporary file beside the
 * target and renames it over the target as the last step. Paths come in as UTF-8 and go through
 * PathFromUtf8 before they reach the file system. Failures to read or write are thrown as
 * exceptions that start with the caller's path.
 */
#include "host/FileOps.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace vb {

std::filesystem::path PathFromUtf8(const std::string& path) {
  // Going through u8string makes the library read the bytes as UTF-8; a plain char string would be
  // read in the system's code page on Windows.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) throw EFileError(path + ": cannot open for reading");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw EFileError(path + ": cannot determine the size");
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A file that shrank after it was measured ends in a read error rather than in trailing zeros.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    throw EFileError(path + ": read error");
  return bytes;
}

namespace {

constexpr auto kAnyWrite = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                           std::filesystem::perms::others_write;

// Read-only means that nobody has a write bit: mode 0444 counts, 0464 does not. A missing file is
// not a regular file and so gives false.
bool ReadOnly(const std::filesystem::file_status& st) {
  return std::filesystem::is_regular_file(st) &&
         (st.permissions() & kAnyWrite) == std::filesystem::perms::none;
}

}  // namespace

bool IsReadOnlyFile(const std::string& path) {
  std::error_code ec;
  return ReadOnly(std::filesystem::status(PathFromUtf8(path), ec));
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto x = FileIdentity(a);
  // The test of x is needed because two empty optionals compare equal, which would make two
  // missing files the same.
  return x && x == FileIdentity(b);
}

void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, bool replaceReadOnly) {
  namespace fs = std::filesystem;
  // Through a link to the file it names, as other tools write: replacing the
  // link itself would leave the file it names as it was.
  const fs::path target = FinalPath(path);
  std::error_code ec;
  const fs::file_status old = fs::status(target, ec);
  const bool existed = fs::is_regular_file(old);
  const bool readOnly = ReadOnly(old);
  if (readOnly && !replaceReadOnly) throw EReadOnlyFile(path + ": the file is read-only; it was not changed");
  // Keeps names apart when two threads of this process write within the same clock tick.
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The suffix is appended to the target's own name, so the temporary file lies in the same folder
  // and the rename need not cross volumes.
  fs::path temp = target;
  temp += ".tmp" + std::to_string(stamp % 1000000) + "-" + std::to_string(counter++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw EFileError(path + ": cannot create " + temp.filename().string());
    if (!bytes.empty())
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out now, so that a full disk shows here and not after the rename.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignore;
      fs::remove(temp, ignore);
      throw EFileError(path + ": write error (disk full?); the file was not changed");
    }
  }
  std::error_code ignore;
  // The rename brings the temporary file's permissions along, so the old ones are copied to it
  // first.
  if (existed) fs::permissions(temp, old.permissions(), ignore);
  // Windows renames nothing over a read-only file: the flag comes off just
  // before and, should the rename fail, goes back on.
  if (readOnly) fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ignore);
  fs::rename(temp, target, ec);
  if (ec) {
    // Puts back the permissions read at the start, before the write bit was added.
    if (readOnly) fs::permissions(target, old.permissions(), ignore);
    fs::remove(temp, ignore);
    throw EFileError(path + ": cannot replace the file: " + ec.message());
  }
}

}  // namespace vb
