#pragma once
// A temporary folder of the test's own, removed with the object.
//
// ctest runs test cases in parallel processes, and other checkouts run the same
// tests at the same time, so a fixed name would be shared and removed under
// another test's feet: the name carries a random suffix.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace vb::test {

class TTempFolder {
 public:
  explicit TTempFolder(const std::string& prefix)
      : FPath(std::filesystem::temp_directory_path() /
              (prefix + "_" + std::to_string(std::random_device{}()))) {
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return FPath; }

 private:
  std::filesystem::path FPath;
};

}  // namespace vb::test
