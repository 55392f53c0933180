#pragma once
// Counts the calls a loaded module makes through its import table.
//
// Every function the module imports from another library (memory allocation,
// locks, waits, any system call) is redirected through a small counting stub
// that then jumps to the real function, so the validator can tell which system
// functions RenderEffect reached. Data imports are left alone. Functions the
// module finds by name at run time, or code linked into it, are not seen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vb {

struct TImportCount {
  std::string Name;  // "KERNEL32.dll!HeapAlloc"
  uint64_t Calls = 0;
};

class TImportWatch {
 public:
  // Patches module's import table; the destructor restores it (before the
  // module is unloaded).
  explicit TImportWatch(void* module);
  ~TImportWatch();
  TImportWatch(const TImportWatch&) = delete;
  TImportWatch& operator=(const TImportWatch&) = delete;

  [[nodiscard]] size_t Watched() const noexcept;
  void Reset() noexcept;
  // The imports called since the last Reset, most called first.
  [[nodiscard]] std::vector<TImportCount> Called() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vb
