#pragma once
// What the Balance editor form needs of its plug-in object. The editor sits below the
// plug-in in the layer order (docs/ARCHITECTURE.md), so the plug-in implements this
// interface and hands itself to the form; the form never sees the plug-in's classes.
//
// Threads: every operation is called on the user-interface thread. TakePeaks reads what
// the audio thread published without a lock (the plug-in's hand-over, plugin/TestPlug.h).

#include <cstdint>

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
  // The language layer's translation of user-visible texts; null shows them as they are.
  [[nodiscard]] virtual TTranslateText Translator() const noexcept { return nullptr; }
};

}  // namespace vb
