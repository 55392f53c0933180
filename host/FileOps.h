#pragma once
// Whole-file reading and all-or-nothing writing (paths are UTF-8).
//
// WriteFileAtomic writes beside the target under a temporary name and renames
// it over the target only when every byte is on disk, so a failure never
// leaves a half file and never clobbers the file that was there.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vb {

class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[nodiscard]] std::filesystem::path PathFromUtf8(const std::string& path);
[[nodiscard]] std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace vb
