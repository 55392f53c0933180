#pragma once
// TQuickFont: the font description every caption uses, its presets, the font folders,
// the system font table and name resolution, and the text jobs it runs through the
// font-cache library (or the same code linked in).
// [user-interface thread] Everything here; the process-wide lists are unlocked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/fonts/TextJob.h"
#include "toolkit/Classes.h"

namespace vb {

enum TQFFilter : uint16_t {
  QFF_None,
  QFF_Default,
  QFF_Sharper,
  QFF_Smoother,
  QFF_Greyscale,
  QFF_Blur,
  QFF_LightShadow,
  QFF_StrongShadow,
  QFF_Glow,
  QFF_OutGlow
};
enum TQFHinting : uint16_t { QFH_None, QFH_Default, QFH_Light, QFH_Internal, QFH_LCD };

#pragma pack(push, 1)
struct TQFParams {
  int32_t Reserved = 0;
  float Height = 16, Aspect = 1, Weight = 0, WeightAspect = 0, Italic = 0, Sharpness = 1;
  uint16_t Filter = QFF_Default, Hinting = QFH_Default;
  uint32_t Flags = 0;
};
#pragma pack(pop)
static_assert(sizeof(TQFParams) == 36);

class TQuickFont;

// OnChange: a method reference (object and code), comparable, called with the font.
struct TFontChangeEvent {
  void* Data = nullptr;
  void (*Code)(void* data, TQuickFont* sender) = nullptr;
  explicit operator bool() const noexcept { return Code != nullptr; }
  bool operator==(const TFontChangeEvent&) const = default;
};

// What AssignFromToolkitFont needs of a toolkit font.
struct TToolkitFont {
  std::string Name;  // face name
  double Size = 8;   // points
  int Height = 11;   // pixels
  bool Bold = false, Italic = false;
  uint32_t Color = 0;  // toolkit colour 0x00BBGGRR
};

class TQuickFont : public TPersistent {
 public:
  TQuickFont();                         // defaults, Name "arial"
  explicit TQuickFont(TObject* Owner);  // defaults, Name empty
  ~TQuickFont() override;

  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  void SetName(const std::string& v);
  [[nodiscard]] const std::u16string& FontPath() const noexcept { return FFontPath; }
  [[nodiscard]] float Height() const noexcept { return FParams.Height; }
  void SetHeight(double v);
  [[nodiscard]] double Size() const noexcept { return FParams.Height * 0.75; }
  void SetSize(double v);
  [[nodiscard]] float Aspect() const noexcept { return FParams.Aspect; }
  void SetAspect(float v) { SetParam(FParams.Aspect, v); }
  [[nodiscard]] float Weight() const noexcept { return FParams.Weight; }
  void SetWeight(float v) { SetParam(FParams.Weight, v); }
  [[nodiscard]] float WeightAspect() const noexcept { return FParams.WeightAspect; }
  void SetWeightAspect(float v) { SetParam(FParams.WeightAspect, v < 0 ? 0.0f : v); }
  [[nodiscard]] float Italic() const noexcept { return FParams.Italic; }
  void SetItalic(float v) { SetParam(FParams.Italic, v); }
  [[nodiscard]] float Sharpness() const noexcept { return FParams.Sharpness; }
  void SetSharpness(float v) { SetParam(FParams.Sharpness, v); }
  [[nodiscard]] TQFFilter Filter() const noexcept { return static_cast<TQFFilter>(FParams.Filter); }
  void SetFilter(TQFFilter v) { SetParam(FParams.Filter, static_cast<uint16_t>(v)); }
  [[nodiscard]] TQFHinting Hinting() const noexcept { return static_cast<TQFHinting>(FParams.Hinting); }
  void SetHinting(TQFHinting v) { SetParam(FParams.Hinting, static_cast<uint16_t>(v)); }
  [[nodiscard]] uint32_t Flags() const noexcept { return FParams.Flags; }
  void SetFlags(uint32_t v) { SetParam(FParams.Flags, v); }
  [[nodiscard]] double XSpacing() const noexcept { return FXSpacing; }
  void SetXSpacing(double v) { SetParam(FXSpacing, v); }
  [[nodiscard]] double YSpacing() const noexcept { return FYSpacing; }
  void SetYSpacing(double v) { SetParam(FYSpacing, v); }
  [[nodiscard]] double MaxXSpacing() const noexcept { return FMaxXSpacing; }
  void SetMaxXSpacing(double v) { SetParam(FMaxXSpacing, v); }
  [[nodiscard]] double YOffset() const noexcept { return FYOffset; }
  void SetYOffset(double v) { SetParam(FYOffset, v); }
  [[nodiscard]] int32_t Color() const noexcept { return FColor; }
  void SetColor(int32_t v);
  TFontChangeEvent OnChange;

  [[nodiscard]] const TQFParams& Params() const noexcept { return FParams; }
  // Whether a form stores Height and the other rendering parameters: only when Name is
  // not a preset (a preset is stored by name, so that changing it changes every user).
  [[nodiscard]] bool ParametersStored() const;
  [[nodiscard]] bool Dirty() const noexcept { return FDirty; }

  void Assign(const TPersistent* source) override;
  void AssignWithColor(const TQuickFont* source);
  void AssignFromToolkitFont(const TToolkitFont& font);
  void CompleteFromToolkitFont(const TToolkitFont* font);

  // The fourth metrics value of the font object (0 without one).
  [[nodiscard]] float LineHeight();
  // a + ((round(L × 2.5 × scale) − a) or 1), a = round(L): row minus line height is odd.
  [[nodiscard]] int RowHeight(double scale);
  void MeasureF(const char16_t* text, double& w, double& h, uint32_t flags, uint32_t options = 0);
  void Measure(const char16_t* text, int& w, int& h, uint32_t flags);
  // Runs a job through the font object, acquiring it first when dirty; false when there
  // is no font object (no library).
  bool RunJob(font::TTextJob& job);
  // A measuring job for text with the caller's flags, run; false when nothing could be measured.
  bool RunMeasureJob(const char16_t* text, uint32_t flags, font::TTextJob& job);
  // Adds this font to the preset registry (which takes ownership), replacing and
  // freeing a preset of the same name.
  void RegisterAsPreset();
  // Gives the font a name without resolving it (a preset's own name).
  void RenameForPreset(const std::string& name) { FName = name; }

 private:
  template <class T>
  void SetParam(T& field, T v) {
    if (field == v) return;
    field = v;
    Changed(true);
  }
  void Changed(bool dirty);
  void ResetToDefaults();
  void* FontObject();
  void ReleaseObject();
  friend void ResolveFontPath(TQuickFont& f, const std::string& candidate);

  void* FObject = nullptr;
  bool FDirty = true;
  std::string FName;
  std::u16string FFontPath;
  TQFParams FParams;
  double FXSpacing = 0, FYSpacing = 1, FMaxXSpacing = 8, FYOffset = 0;
  int32_t FColor = -1;
};

// Step 3 of the name rule: extension, folder, and the search through the font folders.
void ResolveFontPath(TQuickFont& f, const std::string& candidate);

// ---- System font table -----------------------------------------------------------

struct TFontRecord {
  std::string Face, FileName;
  uint8_t Style = 0;  // 1 bold, 2 italic, 4 underline, 8 strikeout
};
using TFontArray = std::vector<TFontRecord>;

// From the values of the font registry: (value name, file name) pairs.
[[nodiscard]] TFontArray BuildSystemFontTable(const std::vector<std::pair<std::string, std::string>>& values);
[[nodiscard]] std::optional<TFontRecord> LookupSystemFont(const TFontArray& table, const std::string& face,
                                                          uint8_t style);

// ---- The font unit -----------------------------------------------------------------

struct TFontCacheEntries {
  void* (*AcquireFont)(const char* path, const void* params) = nullptr;
  void (*CleanUp)() = nullptr;
  void (*GetStats)(void* stats) = nullptr;
};
// The library's exports (from the loader), or the same code linked in.
[[nodiscard]] TFontCacheEntries BuiltInFontCache();

struct TFontUnitConfig {
  std::string SystemFontFolder;  // ends in the path separator
  std::string SharedLibFolder;   // the maker's shared-libraries folder, ends in the separator
  TFontCacheEntries Library;     // AcquireFont null: no library, fonts then do nothing
  TFontArray SystemFonts;
  std::function<bool(const std::string&)> FileExists;  // defaults to trying to open the file
  char Separator = '\\';
};

// Once: folders, library, system font table and the presets. Later calls do nothing.
void FontUnitStartUp(const TFontUnitConfig& config);
void FontUnitShutDown();
[[nodiscard]] const std::vector<std::string>& FontFolders();
[[nodiscard]] const TFontArray& SystemFontTable();
// Case-insensitive lookup; null when there is none.
[[nodiscard]] TQuickFont* FindPreset(const std::string& name);

// ---- Drawing into a surface -----------------------------------------------------------

// The part of a 32-bit surface that text jobs see. The clip rectangle is in drawing
// coordinates (origin applied), right and bottom exclusive.
struct TTextSurface {
  uint8_t* Pixels = nullptr;  // first row, top-down
  int Stride = 0, Width = 0, Height = 0;
  int OriginX = 0, OriginY = 0;
  int ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;
};

// DrawTextF: rect (left, top, right, bottom) in drawing coordinates; in a measuring mode
// it receives the result. DrawText rounds the result back into an integer rectangle.
void DrawTextF(TTextSurface& s, TQuickFont& f, const char16_t* text, double rect[4], uint32_t flags,
               uint32_t colour, int opacity);
void DrawText(TTextSurface& s, TQuickFont& f, const char16_t* text, int rect[4], uint32_t flags,
              uint32_t colour, int opacity);

#if defined(_WIN32)
// The system's font folder ("<Windows>\Fonts\") and font registry (local machine).
[[nodiscard]] std::string SystemFontFolderFromSystem();
[[nodiscard]] TFontArray SystemFontTableFromSystem();
// The font unit with the system's folders and font registry, the shared-libraries folder,
// and GlyphCache_x64.dll through the shared-library loader (the linked-in code when it is
// missing).
void FontUnitStartUpFromSystem();
void FontUnitShutDownFromSystem();
#endif

}  // namespace vb
