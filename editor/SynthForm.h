#pragma once
// The Balance editor form: two knobs with their captions and read-outs and a two-channel
// peak meter over a dB scale, all composed by one paint-root panel (TSynthEditorForm, at
// the end). It needs no host: without a plug-in it shows its design values and its meter
// stands still, which is how the tests and the snapshot tool see it.
//
// What the form computes and draws by itself is here as value types and free functions
// over surfaces, so that each piece is testable on its own:
//   TMeterGeometry        the meter's dB geometry from its design height and the GUI scale
//   MeterValue            a peak amplitude as a meter value (linear in dB)
//   ParamValueText        the read-out text of a parameter value
//   CreateScaleFont       the font of the dB numbers
//   PaintSynthBackground  the panel's wallpaper: light, meter scale, ticks and numbers
//   PaintMeterBars        the meter's two bars and hold markers over the wallpaper's scale
//   TFadeLevel            the fade the form runs on the animation clock
//   SetUpEditorKnob       the look and handling both knobs share
//   SetUpBalanceKnob, SetUpVolumeKnob  each knob's range, pause and fill colours
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/SoundProcs.h"
#include "controls/CommonQuickControls.h"
#include "controls/VectorWheel.h"
#include "controls/WPControl.h"
#include "editor/SynthEditorLink.h"
#include "editor/WAVScope.h"
#include "forms/AnimationClock.h"
#include "graphics/DIBmp.h"
#include "graphics/QuickFont.h"

namespace vb {

// Meter values run 0 ... kMeterMax over the meter's full height.
inline constexpr int32_t kMeterMax = 65536;

// The dB geometry of the meter (step 4 of the form's creation). Lengths are design pixels
// (at 96 pixels per inch) except ZeroDBLine and MinusSixDBLine once the background has set
// them: those are the meter's own pixel rows.
struct TMeterGeometry {
  float PixelsPerDB = 0;     // (H - 1) / 42: seven 6 dB steps over the design height
  int32_t Range = 0;         // usable height R = H - 2 r(3s)
  int32_t ZeroDBHeight = 0;  // 0 dB above the meter's bottom, R - nearest(step)
  int32_t MinusSixDBLine = 0;
  int32_t ZeroDBValue = 0;  // the meter value of 0 dB, ZeroDBHeight * 65536 div R
  int32_t ZeroDBLine = 0;

  // From the meter's design height H (at least 2) and the GUI scale s.
  [[nodiscard]] static TMeterGeometry FromDesign(int32_t height, double scale) noexcept;
};

// The meter value of a channel's peak amplitude p: nearest(log10(p) k) + the 0 dB value
// with k = PixelsPerDB x 20 x 65536 / Range, so that the bar is linear in dB; 0 for p of
// 0 or less (and not a number). An infinite peak is held to a value far above the top.
[[nodiscard]] int32_t MeterValue(const TMeterGeometry& g, float peak) noexcept;

// The read-out of parameter index at value: the pan text of value / 128 for the balance
// (0), the volume text for the volume (1); nothing for other indexes.
[[nodiscard]] std::optional<std::string> ParamValueText(int32_t index, int32_t value,
                                                        TTranslateText translate);

// Where the background puts the colour boundaries of the bars, in the meter's rows.
struct TMeterLines {
  int32_t ZeroDB = 0;
  int32_t MinusSixDB = 0;
};

// What the background needs to know of the panel.
struct TSynthBackgroundLayout {
  int32_t Width = 0, Height = 0;  // the panel's pixels
  TRect Meter;                    // the meter's bounds in the panel
  int32_t Range = 0;              // the meter range R, design pixels
  double Scale = 1;               // the GUI scale s
  double CaptionFontHeight = 18;  // the knob captions' font height, pixels
};

// The font of the dB numbers: face "Arial", height 9, with the parameter flag 0x100 that
// the font-cache library reads for this scale.
[[nodiscard]] std::unique_ptr<TQuickFont> CreateScaleFont();

// Draws the whole background into wallpaper (made width x height x 32 bits first) with
// the scale font for the dB numbers; answers the 0 dB and -6 dB lines. Lines that no
// number is drawn for keep the values in lines.
TMeterLines PaintSynthBackground(TDIBmp& wallpaper, const TSynthBackgroundLayout& layout,
                                 TQuickFont& scaleFont, TMeterLines lines);

// A one-pixel row from x1 (inclusive) to x2 (exclusive) whose pixels alternate between
// colour c1 (at x1) and c2, each blended over what is there with the colour's own alpha
// byte (0xFF covers). Colours are surface colours, alpha not premultiplied.
void DrawTwoColourLine(TDIB& s, int32_t x1, int32_t x2, int32_t y, uint32_t c1, uint32_t c2);

// The state of the meter that its bars show.
struct TMeterBarsInput {
  int32_t Width = 0, Height = 0;  // the meter's pixels
  double Scale = 1;               // GUI scale
  float Displayed[2] = {0, 0};    // displayed level per channel, pixels
  float Hold[2] = {0, 0};         // hold level per channel, pixels
  TMeterLines Lines;              // the colour boundaries, meter rows
};

// Bar colours (surface colours, opaque).
inline constexpr uint32_t kMeterGreen = 0xFFB1DC4A;
inline constexpr uint32_t kMeterAmber = 0xFFF6BF46;
inline constexpr uint32_t kMeterRed = 0xFFFD7830;

// The two bars and their hold markers, in the meter's coordinates (drawing coordinates
// of target), over what target already holds.
void PaintMeterBars(TDIB& target, const TMeterBarsInput& in);
// Brings the wallpaper's pixels under the meter (meterInPanel) into target at (0, 0):
// blended at full opacity when both are 32-bit, otherwise copied; clipped to target's
// clip rectangle.
void CopyWallpaperUnder(const TDIB& wallpaper, const TRect& meterInPanel, TDIB& target);

// The fade: 0 ... 256, 20 more per frame while it runs.
class TFadeLevel {
 public:
  [[nodiscard]] float Level() const noexcept { return FLevel; }
  [[nodiscard]] bool Running() const noexcept { return FRunning; }
  void Start() noexcept {
    FLevel = 0;
    FRunning = true;
  }
  // One frame; answers whether the fade goes on.
  bool Step() noexcept;
  void Stop() noexcept { FRunning = false; }

 private:
  float FLevel = 256;
  bool FRunning = false;
};

// ---- the knobs -------------------------------------------------------------------------------

// The look and handling both knobs share: a full-turn flat gauge with a dented, glossy gear,
// a soft cap and a long pointer; highlighted on hover, hit on their disc only.
void SetUpEditorKnob(TVectorWheel& w);
// The balance knob: -128 ... 128, centred, pausing at 0; pink.
void SetUpBalanceKnob(TVectorWheel& w);
// The volume knob: 0 ... 320, starting at and pausing at 256; yellow.
void SetUpVolumeKnob(TVectorWheel& w);

// ---- the form -------------------------------------------------------------------------------

// Toolkit colours (0x00BBGGRR) of the design.
inline constexpr uint32_t clMedGray = 0xA4A0A0;
inline constexpr uint32_t clSilver = 0xC0C0C0;
inline constexpr uint32_t clGray = 0x808080;
inline constexpr uint32_t clWhite = 0xFFFFFF;

class TSynthEditorForm : public TPluginSupportForm {
 public:
  // translate: the language layer's translation of the form's texts (null: as designed).
  explicit TSynthEditorForm(TComponent* owner, TTranslateText translate = nullptr);
  ~TSynthEditorForm() override;

  // The controls (owned by the form, children of the panel).
  TWPControlForm* SynthPanel;
  TQuickLabel* PanWheelLabel;
  TQuickLabel* VolWheelLabel;
  TQuickLabel* PanLabel;
  TQuickLabel* VolLabel;
  TVectorWheel* PanWheel;
  TVectorWheel* VolWheel;
  TWAVVolumeter* PeakMeter;

  // Event handlers.
  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void CutoffWheelChange(TObject* sender);
  void OnFX_Timer();
  void PeakMeterPaint(TObject* sender);

  // The plug-in the form reports to and takes its peaks from; null: none (no host).
  [[nodiscard]] ISynthEditorLink* Plugin() const noexcept { return FPlugin; }
  void SetPlugin(ISynthEditorLink* plugin) noexcept { FPlugin = plugin; }

  // Sets the read-out of parameter index to value (other indexes change nothing).
  void ShowParamValue(int32_t index, int32_t value);
  // Takes the plug-in's peaks into the meter when it has new ones.
  void MeterTick();
  // What MeterTick does with a pair of peak amplitudes: both channels pushed, then the
  // decay, which repaints the meter when something shown moved.
  void PushPeaks(float left, float right);

  // Parameter control index (a knob), or null.
  [[nodiscard]] TCustomSelector* ParamControl(int32_t index) const noexcept;
  [[nodiscard]] int32_t ParamControlCount() const noexcept { return int32_t(FParamControls.size()); }
  [[nodiscard]] const TMeterGeometry& MeterGeometry() const noexcept { return FMeter; }
  [[nodiscard]] float FadeLevel() const noexcept { return FFade.Level(); }
  [[nodiscard]] bool FadeRunning() const noexcept { return FFade.Running(); }
  [[nodiscard]] TQuickFont& ScaleFont() const noexcept { return *FScaleFont; }

 private:
  [[nodiscard]] TAnimCallback FadeCallback() noexcept;
  void StartFade();
  [[nodiscard]] double GuiScale() const noexcept;
  void PaintBackground();

  TTranslateText FTranslate;
  TFadeLevel FFade;
  TMeterGeometry FMeter;
  std::unique_ptr<TQuickFont> FScaleFont;
  ISynthEditorLink* FPlugin = nullptr;
  std::vector<TCustomSelector*> FParamControls;
};

}  // namespace vb
