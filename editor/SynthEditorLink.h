#pragma once
// What the Balance editor form needs of its plug-in object. The editor sits below the
// plug-in in the layer order (docs/ARCHITECTURE.md), so the plug-in implements this
// interface and hands itself to the form; the form never sees the plug-in's classes.
//
// Threads: every operation is called on the user-interface thread. TakePeaks reads what
// the audio thread published without a lock (the plug-in's hand-over, plugin/TestPlug.h).

#include <cstdint>
#include <string>

#include "audio/SoundProcs.h"

namespace vb {

// ParamAccess flag bits, as the host contract numbers them.
inline constexpr uint32_t kParamSet = 0x01;
inline constexpr uint32_t kParamHint = 0x04;
inline constexpr uint32_t kParamUpdate = 0x10;
// A user edit: set the value, show it as hint text, move the editor's control.
inline constexpr uint32_t kUserEditFlags = kParamSet | kParamHint | kParamUpdate;  // 21

// The peak value that means "nothing new since the editor last took the peaks".
inline constexpr float kNoNewPeak = -1.0f;

// One of the host's menu entries for a parameter: its UTF-8 caption and the host's flag
// bits (1 disabled, 2 checked).
struct THostParamMenuEntry {
  std::string Caption;
  uint32_t Flags = 0;
};

class ISynthEditorLink {
 public:
  virtual ~ISynthEditorLink() = default;

  // [ui-thread, lock-free] The peak amplitude of each channel in the last rendered block,
  // after which both read as kNoNewPeak; false (left and right untouched) when nothing
  // was rendered since the last call.
  virtual bool TakePeaks(float& left, float& right) = 0;
  // [ui-thread] The user moved a control: the host is told that parameter index was
  // edited to value (its parameter-edited operation, with the plug-in's host tag).
  virtual void UserEditedParameter(int32_t index, int32_t value) = 0;
  // [ui-thread] The plug-in's parameter operation.
  virtual int32_t ParamAccess(int32_t index, int32_t value, uint32_t flags) = 0;
  // [ui-thread] The host's menu entry n for parameter index (asked for n = 0, 1, 2, ... at
  // each popup of a knob's menu); false past the last one. Without a host: no entries.
  virtual bool HostMenuEntry(int32_t index, int32_t n, THostParamMenuEntry& entry) {
    (void)index, (void)n, (void)entry;
    return false;
  }
  // [ui-thread] The user chose the host's entry n of parameter index's menu: the host's
  // dispatcher is called with the plug-in's host tag, message 0, index and n.
  virtual void HostMenuEntryChosen(int32_t index, int32_t n) { (void)index, (void)n; }
  // The language layer's translation of user-visible texts; null shows them as they are.
  [[nodiscard]] virtual TTranslateText Translator() const noexcept { return nullptr; }
};

}  // namespace vb
