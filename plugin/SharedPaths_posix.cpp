// Natively there is no host process or registry to read.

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

}  // namespace vb
