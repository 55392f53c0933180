#pragma once
// The commands of plughost, behind a small platform interface so that the
// command logic does not see the window system.
//
// Exit codes: 0 success; 1 a comparison or validation failed; 2 an error
// (bad command line, unreadable file, a plug-in that cannot be loaded); 3 the
// plug-in crashed or hung during validation.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vb {

class THost;
class TPlugInstance;

class TPlugHostPlatform {
 public:
  virtual ~TPlugHostPlatform() = default;
  [[nodiscard]] virtual bool StderrIsTerminal() = 0;
  // Shows the editor of p in a window of the host's until the user closes it
  // or, when seconds > 0, until that time has passed.
  virtual void ShowEditor(THost& host, TPlugInstance& p, double seconds, bool& shown) = 0;
  // Asks the editor for a picture: 24-bit rows, bottom row first; false when it gives none.
  virtual bool SnapshotEditor(THost& host, TPlugInstance& p, std::vector<uint8_t>& pixels, int& width,
                              int& height) = 0;
  // A PNG file of such a picture; empty when it cannot be made.
  [[nodiscard]] virtual std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bottomUp, int width,
                                                       int height) = 0;
};

// The Windows implementation (window frame, snapshots, PNG through the imaging component).
[[nodiscard]] std::unique_ptr<TPlugHostPlatform> CreateWin32Platform();

int RunPlugHost(const std::vector<std::string>& args, TPlugHostPlatform& platform);

[[nodiscard]] std::string PlugHostUsage();

}  // namespace vb
