// Natively there is no host process, registry or shared library to load.

#include "plugin/SharedPaths.h"

namespace vb {
namespace {
class TNoPathSystem final : public IPathSystem {
 public:
  bool HostExecutable(std::string&) override { return false; }
  bool ReadString(bool, const std::string&, const std::string&, bool, std::string&) override { return false; }
  bool FileExists(const std::string&) override { return false; }
};
}  // namespace

IPathSystem& PlatformPathSystem() {
  static TNoPathSystem system;
  return system;
}

void* LoadSharedLibrary(const std::string&, bool, const std::string&) { return nullptr; }

}  // namespace vb
