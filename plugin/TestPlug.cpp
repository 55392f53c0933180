#include "plugin/TestPlug.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/SoundProcs.h"
#include "controls/QuickSelector.h"
#include "editor/SynthForm.h"
#include "forms/AnimationClock.h"
#include "plugin/Language.h"
#include "plugin/StreamView.h"
#include "util/Utf8.h"

namespace vb {

namespace {

constexpr TParamDef kParams[kParamCount] = {
    {-128, 128, 0, "^b^aBalance"},
    {0, 320, 256, "^b^aVolume"},
};

constexpr TPluginDescriptor kDescriptor{1, "Velkan Balance", "Balance", 0x00400000u, kParamCount, {}};

// x86-64 is little-endian, but the stored form is fixed whatever the host is.
void PutLE32(uint8_t* p, int32_t v) noexcept {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u), p[1] = static_cast<uint8_t>(u >> 8), p[2] = static_cast<uint8_t>(u >> 16),
  p[3] = static_cast<uint8_t>(u >> 24);
}
int32_t GetLE32(const uint8_t* p) noexcept {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

}  // namespace

const TParamDef& ParamDef(int32_t index) noexcept { return kParams[index]; }
const TPluginDescriptor& BalanceDescriptor() noexcept { return kDescriptor; }

TTestPlug::TTestPlug(intptr_t tag, THostObjectView* host) : TNativeVelkanPlug(tag, host) {
  // The object is zero-filled: levels, starts, steps and peaks are 0, the effect is disabled.
  for (auto& t : FGainTarget) t.store(0.0f, std::memory_order_relaxed);
  for (auto& l : FResetLevel) l.store(0.0f, std::memory_order_relaxed);
  StorePeaks(0.0f, 0.0f);
  FResetSequence.store(0, std::memory_order_relaxed);
  FResetTaken = 0;
  PlugInfo = &kDescriptor;
  FLawFactor = static_cast<float>(1.0 / (std::cos(std::numbers::pi / 4.0) * 10.0));
  FPanCompensation = FLawFactor;
  FPanPosition = 0.5f;
  // The editor form, kept for the object's whole life; its knobs' design values are the
  // parameters' first values.
  auto* form = CreateComponent<TSynthEditorForm>(nullptr, &TranslateText);
  SetEditorForm(form);
  form->SetPlugin(&FLink);
  for (int32_t i = 0; i < kParamCount; ++i) {
    const TCustomSelector* knob = Knob(i);
    FParamValue[i] = knob ? knob->Value() : kParams[i].Default;
  }
  for (int32_t i = 0; i < PlugInfo->ParamCount; ++i) {
    const int32_t v = AccessParam(i, 0, paGet);
    AccessParam(i, v, paSet | paUpdate);
  }
  HostRequest(hrConstructEnd, 0, 1);
}

void TTestPlug::ApplyParam(int32_t index) {
  const int32_t value = FParamValue[index];
  if (index == 0) {
    FPanPosition = static_cast<float>(value + 128) * (1.0f / 256.0f);
    FPanValue = static_cast<float>(value) * (1.0f / 128.0f);
    FPanCompensation = static_cast<float>(
        (1.0 - 0.5 * std::sin(std::fabs(static_cast<double>(FPanPosition) - 0.5) * std::numbers::pi)) *
        FLawFactor);
  } else {
    const int32_t max = ParamMax(1);
    FVolumeFraction = max > 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.0f;
  }
  const float x = FVolumeFraction * 1.25f;
  // G stays in double precision into the pan law: rounded to single first, the
  // default settings would give 1 + 2^-23 instead of exactly unity.
  const double g = (std::exp(static_cast<double>(x) * std::log(11.0)) - 1.0) * FPanCompensation;
  float t[4] = {0, 0, 0, 0};
  SoundRoutines().PanLaw(&t[0], &t[1], FPanValue, g);
  if (FPanPosition >= 0.5f)
    t[3] = t[1] - t[0];
  else
    t[2] = t[0] - t[1];
  for (int i = 0; i < 4; ++i) FGainTarget[i].store(t[i], std::memory_order_relaxed);
}

int32_t TTestPlug::ParamAccess(int32_t index, int32_t value, uint32_t flags) {
  return Guard("ParamAccess", value, [&] { return AccessParam(index, value, flags); });
}

int32_t TTestPlug::AccessParam(int32_t index, int32_t value, uint32_t flags) {
  if (index < 0 || index >= kParamCount || index >= PlugInfo->ParamCount) return value;
  const int32_t min = ParamMin(index), max = ParamMax(index);
  if (flags & paScaled) {
    // A fraction beyond 0 ... 2^30 would give a value outside the range.
    const double f = std::clamp(static_cast<double>(value), 0.0, static_cast<double>(kScaledOne));
    value = static_cast<int32_t>(std::nearbyint(f * 0x1p-30 * (max - min))) + min;
  }
  if (flags & paSet) {
    // Unchecked values would give infinite or absurd gains: keep them in range.
    value = std::clamp(value, min, max);
    FParamValue[index] = value;
    ApplyParam(index);
  } else if (flags & paGet) {
    value = FParamValue[index];
  }
  TCustomSelector* knob = Knob(index);
  if ((flags & paUpdate) && knob) {
    VB_THREAD_CONTRACT(OnUiThread(), "paUpdate off the user-interface thread");
    knob->SetValueEx(value, false);
    Editor()->ShowParamValue(index, value);
  }
  if (flags & paHint) {
    // The knob's value, which paUpdate has just set when both are asked.
    const int32_t shown = knob ? knob->Value() : FParamValue[index];
    const std::string text = index == 0 ? PanText(shown / 128.0, TranslateText) : VolumeText(shown);
    ShowParamHint(text, StripHintCodes(ParamName(index)) + ": ");
  }
  return value;
}

TSynthEditorForm* TTestPlug::Editor() const noexcept { return static_cast<TSynthEditorForm*>(EditorForm()); }

TCustomSelector* TTestPlug::Knob(int32_t index) const noexcept {
  TSynthEditorForm* form = Editor();
  return form ? form->ParamControl(index) : nullptr;
}

int32_t TTestPlug::ParamMin(int32_t index) const noexcept {
  const TCustomSelector* knob = Knob(index);
  return knob ? knob->Min() : kParams[index].Min;
}

int32_t TTestPlug::ParamMax(int32_t index) const noexcept {
  const TCustomSelector* knob = Knob(index);
  return knob ? knob->Max() : kParams[index].Max;
}

std::string TTestPlug::ParamName(int32_t index) const {
  const TCustomSelector* knob = Knob(index);
  return knob ? GetLongHint(knob->Hint()) : std::string(kParams[index].Name);
}

void TTestPlug::TEditorLink::UserEditedParameter(int32_t index, int32_t value) {
  THostObjectView* host = FPlug.Host();
  if (host->Operations->ParamEdited) host->Operations->ParamEdited(host, FPlug.InstanceTag, index, value);
}

bool TTestPlug::TEditorLink::HostMenuEntry(int32_t index, int32_t n, THostParamMenuEntry& entry) {
  const auto* offered = reinterpret_cast<const THostMenuEntry*>(FPlug.HostRequest(hrMenuEntry, index, n));
  if (!offered) return false;
  // The caption is the host's text: kept as valid UTF-8 whatever the host handed over.
  entry.Caption = offered->Caption ? SanitizeUtf8(offered->Caption) : std::string();
  entry.Flags = offered->Flags;
  return true;
}

void TTestPlug::TEditorLink::HostMenuEntryChosen(int32_t index, int32_t n) {
  FPlug.HostRequest(hrMenuAction, index, n);
}

TTranslateText TTestPlug::TEditorLink::Translator() const noexcept { return &TranslateText; }

namespace {
uint64_t PackPeaks(float left, float right) noexcept {
  uint32_t l, r;
  std::memcpy(&l, &left, 4);
  std::memcpy(&r, &right, 4);
  return uint64_t(l) | uint64_t(r) << 32;
}
float PeakOfPair(uint64_t pair, int i) noexcept {
  const auto bits = static_cast<uint32_t>(i == 0 ? pair : pair >> 32);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
}  // namespace

inline void TTestPlug::StorePeaks(float left, float right) noexcept {
  FPeaks.store(PackPeaks(left, right), std::memory_order_relaxed);
}

void TTestPlug::RenderEffect(const TStereoFrame* source, TStereoFrame* destination, int32_t frames) {
  Guard("RenderEffect", [&] {
    const TSingleEntry once(FRendering, "RenderEffect re-entered");
    Render(source, destination, frames);
  });
}

void TTestPlug::Render(const TStereoFrame* source, TStereoFrame* destination, int32_t frames) noexcept {
  if (frames <= 0 || !source || !destination) {
    // Nothing to write; the gains stay where they are.
    StorePeaks(0.0f, 0.0f);
    return;
  }
  const TDenormalGuard denormals;
  if (FResetSequence.load(std::memory_order_acquire) != FResetTaken) TakeReset();
  const __m128 targets = _mm_setr_ps(
      FGainTarget[0].load(std::memory_order_relaxed), FGainTarget[1].load(std::memory_order_relaxed),
      FGainTarget[2].load(std::memory_order_relaxed), FGainTarget[3].load(std::memory_order_relaxed));
  SmoothGains(FGainLevel, targets, Renderer().LargestStep(), frames, FGainRamp);
  float left = 0.0f, right = 0.0f;
  SoundRoutines().GainMatrixPeak(source, destination, static_cast<uint32_t>(frames), FGainRamp, &left,
                                 &right);
  StorePeaks(left, right);
}

// A sequence lock without fences: each reset level is stored with release order,
// so no block can see it before the odd sequence that precedes it, and read with
// acquire order, so a block that sees a level of a later reset also sees that
// reset's sequence when it reads the sequence again.
void TTestPlug::PostReset() noexcept {
  // One writer at a time: a second caller waits until the first has published.
  uint32_t sequence = FResetSequence.load(std::memory_order_relaxed);
  do sequence &= ~1u;
  while (!FResetSequence.compare_exchange_weak(sequence, sequence + 1, std::memory_order_relaxed));
  for (int i = 0; i < 4; ++i)
    FResetLevel[i].store(FGainTarget[i].load(std::memory_order_relaxed), std::memory_order_release);
  FResetSequence.store(sequence + 2, std::memory_order_release);
}

void TTestPlug::TakeReset() noexcept {
  const uint32_t sequence = FResetSequence.load(std::memory_order_acquire);
  if (sequence == FResetTaken || (sequence & 1u)) return;  // none new, or one being written
  float levels[4];
  for (int i = 0; i < 4; ++i) levels[i] = FResetLevel[i].load(std::memory_order_acquire);
  if (FResetSequence.load(std::memory_order_relaxed) != sequence) return;  // overwritten while read
  for (int i = 0; i < 4; ++i) FGainLevel[i] = levels[i];
  FResetTaken = sequence;
}

intptr_t TTestPlug::HostCommand(int32_t command, intptr_t index, intptr_t value) {
  return Guard("HostCommand", intptr_t{0}, [&]() -> intptr_t {
    if (const intptr_t answer = FrameworkCommand(command, index, value)) return answer;
    switch (command) {
      case hcReset:
        PostReset();
        break;
      case hcSampleRate:
        // Rates beyond 32 bits or of 0 and less are not rates: ignored.
        if (value > 0 && value <= INT32_MAX) Renderer().SetSampleRate(static_cast<int32_t>(value));
        break;
      case hcEnable:
        FEnabled = value != 0;
        break;
      case hcEditor:
      case hcFramePeriod:
        EditorCommand(command, value);
        break;
      default:
        break;
    }
    return 0;
  });
}

void TTestPlug::EditorCommand(int32_t command, intptr_t value) {
  TSynthEditorForm* form = Editor();
  if (!form) return;
  if (command == hcEditor) {
    if (value)
      form->SynthPanel->ShowInWindow(reinterpret_cast<void*>(value));
    else
      form->SynthPanel->ParkInForm(form);
    EditorWindow = reinterpret_cast<intptr_t>(form->SynthPanel->Handle());
    return;
  }
  // hcFramePeriod: a period of 0 or less (or none the clock takes) is no display's.
  if (value <= 0 || value > 1000 || !SetFramePeriod(static_cast<double>(value))) return;
  // The meter falls over its whole range in half a second and holds a peak for two,
  // whatever the frame period.
  TWAVVolumeter& meter = *form->PeakMeter;
  const double p = static_cast<double>(value);
  meter.SetDecaySpeed(static_cast<int32_t>(std::nearbyint(meter.Max() * 2.0 / 1000.0 * p)));
  meter.SetHoldDuration(static_cast<int32_t>(std::nearbyint(2000.0 / p)));
}

void TTestPlug::TransferState(IStream* stream, int32_t saving) {
  Guard("TransferState", [&] {
    TStreamView* s = StreamViewOf(stream);
    if (!s || !s->Operations) return;
    uint8_t bytes[8];
    PutLE32(bytes, FParamValue[0]);
    PutLE32(bytes + 4, FParamValue[1]);
    if (saving) {
      if (s->Operations->Write) s->Operations->Write(s, bytes, 8, nullptr);
      return;
    }
    if (!s->Operations->Read) return;
    // The bytes a short stream does not deliver keep the present values; a
    // failing stream changes nothing.
    uint32_t done = 0;
    uint8_t incoming[8];
    std::memcpy(incoming, bytes, 8);
    if (s->Operations->Read(s, incoming, 8, &done) < 0) return;
    std::memcpy(bytes, incoming, std::min<uint32_t>(done, 8));
    FParamValue[0] = GetLE32(bytes);
    FParamValue[1] = GetLE32(bytes + 4);
    for (int32_t i = 0; i < PlugInfo->ParamCount; ++i) {
      const int32_t v = AccessParam(i, 0, paGet);
      AccessParam(i, v, paSet | paUpdate);  // clamps a damaged value into its range
    }
  });
}

void TTestPlug::QueryName(int32_t section, int32_t index, intptr_t, char* text) {
  Guard("QueryName", [&] {
    if (section != qnParamName || index < 0 || index >= kParamCount || !text) return;
    const std::string name = SanitizeUtf8(ParamName(index));
    std::memcpy(text, name.c_str(), name.size() + 1);
  });
}

void TTestPlug::EditorTick() {
  VB_THREAD_CONTRACT(OnUiThread(), "EditorTick off the user-interface thread");
  // Disabled, the meter sees silence whatever is rendered.
  if (!FEnabled) StorePeaks(0.0f, 0.0f);
  if (TSynthEditorForm* form = Editor()) form->MeterTick();
}

float TTestPlug::Peak(int i) const noexcept { return PeakOfPair(FPeaks.load(std::memory_order_relaxed), i); }

bool TTestPlug::TakePeaks(float& left, float& right) {
  const uint64_t taken = PackPeaks(-1.0f, -1.0f);
  const uint64_t pair = FPeaks.exchange(taken, std::memory_order_relaxed);
  if (pair == taken) return false;
  left = PeakOfPair(pair, 0);
  right = PeakOfPair(pair, 1);
  return true;
}

}  // namespace vb
