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

// Audio that runs through the plug-in while its editor is shown, so that the editor
// sees it (the meter): interleaved stereo frames at the file's rate, rendered in blocks
// in step with the time since the editor was shown.
struct TEditorAudio {
  std::vector<float> Samples;  // interleaved stereo; empty: no audio
  uint32_t SampleRate = 44100;
  bool Loop = false;  // start again at the end (show)
  bool Play = false;  // to the default audio device (show)
  [[nodiscard]] size_t Frames() const noexcept { return Samples.size() / 2; }
};

struct TShowOptions {
  double Seconds = 0;  // > 0: close the window after that time
  TEditorAudio Audio;
};

struct TSnapshotOptions {
  int32_t MaxWidth = 0, MaxHeight = 0;  // the record's largest size; 0: the editor's own
  TEditorAudio Audio;
  double At = 0;  // with audio: the picture is taken after this many seconds of it
  // The pointer rests here (editor coordinates) while the picture is taken.
  bool Hover = false;
  int32_t HoverX = 0, HoverY = 0;
  // Or over the control whose hint names this parameter (its name without codes).
  std::string HoverParam;
};

// A shared setting of the maker's programs changed for one run; the destructor puts
// back what was there before (a value that was absent is removed again).
class TSettingOverride {
 public:
  virtual ~TSettingOverride() = default;
};

class TPlugHostPlatform {
 public:
  virtual ~TPlugHostPlatform() = default;
  [[nodiscard]] virtual bool StderrIsTerminal() = 0;
  // Shows the editor of p in a window of the host's until the user closes it
  // or, when seconds > 0, until that time has passed.
  virtual void ShowEditor(THost& host, TPlugInstance& p, const TShowOptions& options, bool& shown) = 0;
  // Asks the editor for a picture: 24-bit rows, bottom row first; false when it gives none.
  virtual bool SnapshotEditor(THost& host, TPlugInstance& p, const TSnapshotOptions& options,
                              std::vector<uint8_t>& pixels, int& width, int& height) = 0;
  // Sets the integer value name under the shared display settings
  // (HKCU "Software\Ovrintek\Shared\General") until the answer is destroyed.
  [[nodiscard]] virtual std::unique_ptr<TSettingOverride> OverrideSharedSetting(const std::string& name,
                                                                                int32_t value) = 0;
  // A PNG file of such a picture; empty when it cannot be made.
  [[nodiscard]] virtual std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bottomUp, int width,
                                                       int height) = 0;
};

// The Windows implementation (window frame, snapshots, PNG through the imaging component).
[[nodiscard]] std::unique_ptr<TPlugHostPlatform> CreateWin32Platform();

int RunPlugHost(const std::vector<std::string>& args, TPlugHostPlatform& platform);

[[nodiscard]] std::string PlugHostUsage();

}  // namespace vb
