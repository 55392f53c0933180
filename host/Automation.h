#pragma once
// Parameter automation files for `render --automation FILE`.
//
// One event per line: TIME PARAMETER VALUE [MODE]
//   TIME       seconds ("1.5" or "1.5s"), milliseconds ("250ms") or frames ("22050f")
//   PARAMETER  a parameter's name (without formatting codes, any case) or index
//   VALUE      whole number in the parameter's own units
//   MODE       "auto" (host automation, the default) or "edit" (as if the user
//              turned the control: the plug-in also reports a hint)
// "#" starts a comment; blank lines are ignored. Events are kept in time
// order (equal times keep the file's order). The host applies them at block
// boundaries: an event takes effect at the first block that starts at or after it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vb {

class EAutomationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TAutomationMode { Automation, UserEdit };

struct TAutomationEvent {
  uint64_t Frame = 0;
  std::string Param;  // as written; resolved against the plug-in later
  int32_t Value = 0;
  TAutomationMode Mode = TAutomationMode::Automation;
  int Line = 0;
};

// Times are converted to frames at sampleRate. Errors name the line.
[[nodiscard]] std::vector<TAutomationEvent> ParseAutomation(const std::string& text, uint32_t sampleRate);

}  // namespace vb
