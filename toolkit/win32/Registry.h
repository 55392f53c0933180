#pragma once
// The registry-backed settings file: a key under the current user's hive
// whose sub-keys are sections and whose values are entries. Windows only.
//
// Reading never creates anything: a missing key or value gives the default.
// Threads: any, one object per thread.

#include <cstdint>
#include <string>

#include "toolkit/Classes.h"

namespace vb {

class TRegIniFile : public TObject {
 public:
  // Opens fileName (a key path such as "Software\Ovrintek\Shared\General")
  // under the current user's hive with full access, or read access where full
  // access is refused; a key that does not exist stays closed.
  explicit TRegIniFile(const std::string& fileName);
  ~TRegIniFile() override;

  [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
  [[nodiscard]] bool IsOpen() const noexcept { return FKey != nullptr; }

  // The value name under the sub-key section ("" for the key itself): a
  // 32-bit integer value as it is, a text value as a decimal or "$"/"0x"
  // hexadecimal number; default for anything else (missing, other types,
  // text that is no number).
  [[nodiscard]] int32_t ReadInteger(const std::string& section, const std::string& name, int32_t def) const;
  [[nodiscard]] std::string ReadString(const std::string& section, const std::string& name,
                                       const std::string& def) const;
  // An integer value, non-zero meaning true.
  [[nodiscard]] bool ReadBool(const std::string& section, const std::string& name, bool def) const;

 private:
  std::string FFileName;
  void* FKey = nullptr;  // HKEY
};

// The toolkit's name for the settings file; it adds nothing.
class TQuickRegIniFile : public TRegIniFile {
 public:
  using TRegIniFile::TRegIniFile;
};

// Text to integer as ReadInteger reads it; false when s is no number in range.
bool StrToIntChecked(const std::string& s, int32_t& out) noexcept;

}  // namespace vb
