#pragma once
// TTestPlug: the Balance effect. Two parameters (balance -128 ... 128, volume
// 0 ... 320 with 256 = unity) give a 2 x 2 gain matrix through the volume curve
// and the constant-power pan law; the gains move towards their targets inside
// each block at most by the renderer's largest step per frame.
//
// Hand-over between threads: ParamAccess [ui-thread] writes the four gain
// targets; RenderEffect [audio-thread] writes the two peaks, which the editor
// reads and resets. Each target crosses as a whole aligned 32-bit atomic value
// without a lock; a block may see a mixture of old and new targets, and the next
// block corrects it. The two peaks cross together as one aligned 64-bit value
// (left in the low half), so that the editor never takes the left peak of one
// block with the "taken" mark (-1) or the right peak of another.
//
// hcReset copies the targets as they are when it arrives into four reset levels
// under a sequence number (odd while it writes, a sequence lock); the next block
// whose read of them is consistent makes them its levels. So the audio thread
// stays the only writer of the levels, and "reset, then set a parameter, then
// render" ramps from the reset levels to the new targets, in the order of the
// host's calls. A block never waits: one that meets a reset being written keeps
// its levels and leaves the reset to the next block. Everything else is owned by
// one thread.

#include <atomic>
#include <string>

#include "editor/SynthEditorLink.h"
#include "plugin/VP_NativePlug.h"
#include "util/ThreadContract.h"

namespace vb {

class TSynthEditorForm;
class TCustomSelector;

// The parameter definitions as designed; once the editor form exists its knobs hold them
// (range, name, value), and the effect reads them there.
struct TParamDef {
  int32_t Min;
  int32_t Max;
  int32_t Default;
  const char* Name;  // the knob's long hint, formatting codes included
};
inline constexpr int32_t kParamCount = 2;
[[nodiscard]] const TParamDef& ParamDef(int32_t index) noexcept;
[[nodiscard]] const TPluginDescriptor& BalanceDescriptor() noexcept;

class TTestPlug : public TNativeVelkanPlug {
 public:
  TTestPlug(intptr_t tag, THostObjectView* host);

  intptr_t HostCommand(int32_t command, intptr_t index, intptr_t value) override;
  void TransferState(IStream* stream, int32_t saving) override;
  void QueryName(int32_t section, int32_t index, intptr_t value, char* text) override;
  int32_t ParamAccess(int32_t index, int32_t value, uint32_t flags) override;
  void RenderEffect(const TStereoFrame* source, TStereoFrame* destination, int32_t frames) override;
  void EditorTick() override;
  // The editor form, from construction to destruction.
  [[nodiscard]] TSynthEditorForm* Editor() const noexcept;

  // [ui-thread] The peaks of the last block, then marks them taken (-1); false
  // when no block has been rendered since the last call.
  bool TakePeaks(float& left, float& right);
  [[nodiscard]] float GainTarget(int i) const noexcept {
    return FGainTarget[i].load(std::memory_order_relaxed);
  }
  [[nodiscard]] float GainLevel(int i) const noexcept { return FGainLevel[i]; }
  [[nodiscard]] float Peak(int i) const noexcept;
  [[nodiscard]] int32_t ParamValue(int i) const noexcept { return FParamValue[i]; }
  [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }

 private:
  // The bodies of the host operations, which throw on failure; the slots above run them
  // behind the barrier, and the object's own steps (construction, applying a loaded
  // state) call them directly, so that a failure there fails the whole step.
  int32_t AccessParam(int32_t index, int32_t value, uint32_t flags);
  void Render(const TStereoFrame* source, TStereoFrame* destination, int32_t frames) noexcept;
  void ApplyParam(int32_t index);
  void StorePeaks(float left, float right) noexcept;
  // [ui-thread] Publishes the present targets as the reset levels.
  void PostReset() noexcept;
  // The editor's share of the host commands (hcEditor, hcFramePeriod).
  void EditorCommand(int32_t command, intptr_t value);
  // The knob of parameter index (null without one); its Min, Max and long hint are the
  // parameter's range and name.
  [[nodiscard]] TCustomSelector* Knob(int32_t index) const noexcept;
  [[nodiscard]] int32_t ParamMin(int32_t index) const noexcept;
  [[nodiscard]] int32_t ParamMax(int32_t index) const noexcept;
  [[nodiscard]] std::string ParamName(int32_t index) const;

  // The form's view of this object.
  class TEditorLink final : public ISynthEditorLink {
   public:
    explicit TEditorLink(TTestPlug& plug) noexcept : FPlug(plug) {}
    bool TakePeaks(float& left, float& right) override { return FPlug.TakePeaks(left, right); }
    void UserEditedParameter(int32_t index, int32_t value) override;
    int32_t ParamAccess(int32_t index, int32_t value, uint32_t flags) override {
      return FPlug.ParamAccess(index, value, flags);
    }
    // The host's entries through hrMenuEntry, read at once (the host's record lives until
    // its next request); a chosen one goes to the host's dispatcher as (0, index, n).
    bool HostMenuEntry(int32_t index, int32_t n, THostParamMenuEntry& entry) override;
    void HostMenuEntryChosen(int32_t index, int32_t n) override;
    [[nodiscard]] TTranslateText Translator() const noexcept override;

   private:
    TTestPlug& FPlug;
  };
  // [audio-thread] Makes the last published reset levels the gain levels, once.
  void TakeReset() noexcept;

  float FGainLevel[4];                // audio thread
  std::atomic<float> FGainTarget[4];  // written by ParamAccess, read by RenderEffect
  float FPanPosition, FPanValue, FVolumeFraction, FPanCompensation;  // ui thread
  float FGainRamp[8];  // audio thread: gain start [4], then gain step [4], the kernel's ramp
  float FLawFactor;
  int32_t FParamValue[kParamCount];  // the saved state
  std::atomic<uint64_t> FPeaks;      // peak [2]: written by RenderEffect, read and reset by the editor
  bool FEnabled;
  std::atomic<float> FResetLevel[4];     // written by hcReset, read by RenderEffect
  std::atomic<uint32_t> FResetSequence;  // hcReset: odd while writing the reset levels, +2 per reset
  uint32_t FResetTaken;                  // audio thread: the sequence of the reset last applied
  TEntryCheck FRendering;                // debug builds: RenderEffect is never re-entered
  TEditorLink FLink{*this};
};
static_assert(std::atomic<float>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free &&
              std::atomic<uint64_t>::is_always_lock_free);

}  // namespace vb
