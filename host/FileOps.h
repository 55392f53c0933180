#pragma once
// Whole-file reading and all-or-nothing writing (paths are UTF-8).
//
// WriteFileAtomic writes beside the target under a temporary name and renames
// it over the target only when every byte is on disk, so a failure never
// leaves a half file and never clobbers the file that was there. A target that
// is a symbolic link is written through the link; a replaced file keeps its
// permissions (on Windows: its read-only attribute).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vb {

class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The target of WriteFileAtomic is read-only and replacing it was not asked for.
class EReadOnlyFile : public EFileError {
 public:
  using EFileError::EFileError;
};

[[nodiscard]] std::filesystem::path PathFromUtf8(const std::string& path);
[[nodiscard]] std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Refuses a read-only target (EReadOnlyFile) unless replaceReadOnly; the
// replacement is read-only again.
void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, bool replaceReadOnly = false);

// What tells one file from another whatever path leads to it (hard and
// symbolic links, "." and "..", letter case where the file system ignores
// it): the volume and the file's number on it.
struct TFileIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const TFileIdentity&) const = default;
};
// nullopt when the path leads to nothing that can be opened.
[[nodiscard]] std::optional<TFileIdentity> FileIdentity(const std::string& path);
// True when both paths lead to one existing file.
[[nodiscard]] bool SameFile(const std::string& a, const std::string& b);
// The file a path leads to once every link is followed (Windows: symbolic
// links, junctions, and the Unix links Wine shows as plain files); the path
// itself when it leads to nothing.
[[nodiscard]] std::filesystem::path FinalPath(const std::string& path);
// True when the file exists and may not be written (Windows: the read-only attribute).
[[nodiscard]] bool IsReadOnlyFile(const std::string& path);

}  // namespace vb
