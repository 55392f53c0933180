/*
 * Turns font names and settings into font objects of a pluggable font library, and uses those to
 * measure and draw text. A name is resolved through the presets, then the system font table, then
 * the font folders, giving a file path. Setters only mark a font dirty; the object is acquired on
 * the next measurement or drawing. Presets, folders, table and library sit in one shared unit that
 * FontUnitStartUp fills and FontUnitShutDown empties. Drawing goes from DrawText through DrawTextF
 * to RunJob, with coordinates shifted to the clip corner and back.
 */
#include "graphics/QuickFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "graphics/fonts/FontCache.h"
#include "util/Utf8.h"

namespace vb {

namespace {

// State shared by all fonts. It owns the presets; `exists` is an optional replacement for the
// built-in file test.
struct FontUnit {
  bool started = false;
  std::vector<std::string> folders;
  TFontCacheEntries lib;
  TFontArray systemFonts;
  std::vector<std::unique_ptr<TQuickFont>> presets;
  std::function<bool(const std::string&)> exists;
  char sep = '\\';
  std::string systemFolder;  // for fonts created before start-up
};
FontUnit& U() {
  static FontUnit u;
  return u;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  // Compares byte by byte. The cast is needed because tolower is undefined for negative char
  // values, which UTF-8 bytes can be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool Exists(const std::string& path) {
  if (U().exists) return U().exists(path);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

bool IsSep(char c) { return c == '\\' || c == '/' || c == ':'; }
bool HasFolder(const std::string& s) { return std::any_of(s.begin(), s.end(), IsSep); }
std::string FilePart(const std::string& s) {
  const auto it = std::find_if(s.rbegin(), s.rend(), IsSep);
  // it.base() is the position just after the last separator, or the start if there is none:
  // "C:\Fonts\arial.ttf" gives "arial.ttf".
  return std::string(it.base(), s.end());
}
// Looks at the file part alone, so a dot in a folder name does not count.
bool HasExtension(const std::string& s) { return FilePart(s).find('.') != std::string::npos; }

font::TFontObject* Obj(void* p) { return static_cast<font::TFontObject*>(p); }

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool RemoveFirst(std::string& s, const std::string& what) {
  const size_t p = s.find(what);
  if (p == std::string::npos) return false;
  s.erase(p, what.size());
  return true;
}

// Counts the two lowest style bits, bold and italic as BuildSystemFontTable sets them; the result
// is 0 to 2.
int Bits01(uint8_t s) { return (s & 1) + ((s >> 1) & 1); }

}  // namespace

// ---- TQuickFont ------------------------------------------------------------------------

TQuickFont::TQuickFont() {
  ResetToDefaults();
  FName = "arial";
  FFontPath = Utf8ToUtf16((U().folders.empty() ? U().systemFolder : U().folders.front()) + "arial.ttf");
}

// Unlike the default constructor this sets no name or path. CompleteFromToolkitFont treats an
// empty name as a font still to be filled in.
TQuickFont::TQuickFont(TObject*) { ResetToDefaults(); }

TQuickFont::~TQuickFont() { ReleaseObject(); }

void TQuickFont::ResetToDefaults() {
  FParams = TQFParams{};
  FXSpacing = 0, FYSpacing = 1, FMaxXSpacing = 8, FYOffset = 0;
  // -1 stands for "no colour chosen": CompleteFromToolkitFont replaces it with the toolkit font's
  // colour.
  FColor = -1;
  FDirty = true;
}

// dirty is false for changes, such as colour, that do not need a new font object. The handler is
// called either way.
void TQuickFont::Changed(bool dirty) {
  if (dirty) FDirty = true;
  if (OnChange) OnChange.Code(OnChange.Data, this);
}

void TQuickFont::SetHeight(double v) {
  // The sign is dropped and the range is 1 to 1000. NaN passes through clamp, and the finiteness
  // test then keeps the old height.
  const float h = static_cast<float>(std::clamp(std::fabs(v), 1.0, 1000.0));
  SetParam(FParams.Height, std::isfinite(h) ? h : FParams.Height);
}

// Points to pixels at 96 per inch: size 9 gives height 12.
void TQuickFont::SetSize(double v) { SetHeight(std::fabs(v * 4.0 / 3.0)); }

// A font that bears a preset's name gets its parameters from that preset, so they need no storing.
bool TQuickFont::ParametersStored() const { return FindPreset(FName) == nullptr; }

void TQuickFont::SetColor(int32_t v) {
  if (FColor == v) return;
  FColor = v;
  Changed(false);
}

// The colour, the change handler and the font object are not copied; marking this font dirty makes
// it acquire its own object.
void TQuickFont::Assign(const TPersistent* source) {
  const auto* f = dynamic_cast<const TQuickFont*>(source);
  if (!f) return TPersistent::Assign(source);
  FName = f->FName;
  FFontPath = f->FFontPath;
  FParams = f->FParams;
  FXSpacing = f->FXSpacing, FYSpacing = f->FYSpacing, FMaxXSpacing = f->FMaxXSpacing, FYOffset = f->FYOffset;
  Changed(true);
}

void TQuickFont::AssignWithColor(const TQuickFont* source) {
  Assign(source);
  if (source) FColor = source->FColor;
}

// A candidate with a folder is taken as it stands, without an existence check. A bare name is
// tried in the first folder, then in the list from last to first. If no file is found, the loop
// ends on the first folder, so the path is still set. With no folders yet, systemFolder is used.
void ResolveFontPath(TQuickFont& f, const std::string& candidate) {
  if (candidate.empty()) return;
  std::string c = candidate;
  if (!HasExtension(c)) c += ".ttf";
  const auto& folders = U().folders;
  std::string path = c;
  if (!HasFolder(c)) {
    path = (folders.empty() ? U().systemFolder : folders.front()) + c;
    if (!Exists(path)) {
      const std::string file = FilePart(c);
      for (size_t i = folders.size(); i-- > 0;) {
        path = folders[i] + file;
        if (Exists(path)) break;
      }
    }
  }
  const std::u16string p = Utf8ToUtf16(path);
  if (p != f.FFontPath) {
    f.FFontPath = p;
    f.Changed(true);
  }
}

void TQuickFont::SetName(const std::string& v) {
  // Presets win over files. The `preset != this` test lets a registered preset resolve its own
  // name as a file instead of copying itself.
  if (TQuickFont* preset = FindPreset(v); preset && preset != this) {
    const int32_t colour = FColor;
    Assign(preset);
    FColor = colour;
    FName = v;
    return;
  }
  std::string candidate = v;
  // Style 0 asks for the plain face. Without a table entry the name itself serves as the file
  // name, so "consola" leads to "consola.ttf".
  if (auto r = LookupSystemFont(U().systemFonts, v, 0)) candidate = r->FileName;
  ResolveFontPath(*this, candidate);
  FName = v;
}

void TQuickFont::AssignFromToolkitFont(const TToolkitFont& font) {
  ResetToDefaults();
  FName.clear();
  SetName(font.Name);
  SetSize(font.Size);
  // Set after the size, so the height decides; -11 gives 11.
  SetHeight(font.Height);
  if (font.Bold)
    SetWeight(1.0f / 3);
  else
    SetAspect(0.96f);
  if (font.Italic) SetItalic(0.5f);
  // The order of the tests matters: bold Tahoma at 9 must be caught before the general case up to
  // 10. Choosing a preset replaces all parameters set above, height and italic included, so Tahoma
  // 12 ends up with the height of P_Normal, 11.
  const float h = Height();
  const bool tahoma = EqualNoCase(font.Name, "Tahoma");
  if (tahoma && h == 9 && font.Bold)
    SetName("P_SmallBold");
  else if (tahoma && h <= 10)
    SetName("P_Small");
  else if ((tahoma && h <= 12) || EqualNoCase(font.Name, "MS Sans Serif"))
    SetName("P_Normal");
  else if (EqualNoCase(font.Name, "Arial") && h <= 12 && font.Bold)
    SetName("P_NormalBold");
  else {
    if (EqualNoCase(font.Name, "Segoe UI")) SetName("segoeui");
    if (h == 10)
      SetHeight(9);
    else if (h == 12)
      SetHeight(13);
  }
  // Comes last because the colour is the toolkit font's own whichever branch ran.
  SetColor(static_cast<int32_t>(font.Color));
}

void TQuickFont::CompleteFromToolkitFont(const TToolkitFont* font) {
  if (!font) return;
  if (FName.empty())
    AssignFromToolkitFont(*font);
  else if (FColor == -1)
    SetColor(static_cast<int32_t>(font->Color));
}

void TQuickFont::ReleaseObject() {
  // Released through the object's own table, so this still works after shutdown has emptied the
  // library entries.
  if (FObject) Obj(FObject)->Operations->Release(Obj(FObject));
  FObject = nullptr;
}

// Acquires the object on first use after a change. The pointer belongs to this font and is valid
// until the next acquisition or the font's end.
void* TQuickFont::FontObject() {
  if (FDirty) {
    ReleaseObject();
    if (U().lib.AcquireFont) {
      const std::string path = Utf16ToUtf8(FFontPath);
      FObject = U().lib.AcquireFont(path.c_str(), &FParams);
    }
    // Cleared even if nothing was acquired: a missing font is not looked for again until the next
    // change that marks the font dirty.
    FDirty = false;
  }
  return FObject;
}

bool TQuickFont::RunJob(font::TTextJob& job) {
  void* o = FontObject();
  if (!o) return false;
  Obj(o)->Operations->RunTextJob(Obj(o), &job);
  return true;
}

float TQuickFont::LineHeight() {
  void* o = FontObject();
  if (!o) return 0;
  float m[16] = {};
  Obj(o)->Operations->Metrics(Obj(o), m);
  return m[3];
}

int TQuickFont::RowHeight(double scale) {
  const double l = LineHeight();
  const int a = static_cast<int>(std::nearbyint(l));
  // The `| 1` makes the part added to the rounded line height odd. At scale 1 a line height of 12
  // gives 30 - 12 = 18, raised to 19, so 31; a height of 0 gives 1.
  return a + ((static_cast<int>(std::nearbyint(l * 2.5 * scale)) - a) | 1);
}

bool TQuickFont::RunMeasureJob(const char16_t* text, uint32_t flags, font::TTextJob& j) {
  j = font::TTextJob{};
  // A rectangle of 2^20 units each way keeps its edges from limiting the measured text.
  j.Right = j.Bottom = 1048576;
  j.Text = text;
  // Without a measuring mode the caller gets 0x100000. The next step removes the listed bits
  // whatever the caller passed.
  if ((flags & font::kTfMeasureMask) == 0) flags |= 0x100000;
  flags &= ~uint32_t(0x3 | 0x1F8 | 0x400 | 0x800 | 0x2000);
  j.Flags = flags | font::kTfMeasuring;
  j.XSpacing = FXSpacing, j.YSpacing = FYSpacing, j.MaxXSpacing = FMaxXSpacing;
  return RunJob(j);
}

void TQuickFont::MeasureF(const char16_t* text, double& w, double& h, uint32_t flags, uint32_t options) {
  font::TTextJob j;
  w = h = 0;
  if (!RunMeasureJob(text, flags, j)) return;
  // Bit 0 of options measures from the origin instead of from the left edge of the text: Left 2
  // and Right 50 give 50 with it and 48 without.
  w = (options & 1) ? j.Right : j.Right - j.Left;
  h = j.Bottom - j.Top;
}

void TQuickFont::Measure(const char16_t* text, int& w, int& h, uint32_t flags) {
  font::TTextJob j;
  w = h = 0;
  if (!RunMeasureJob(text, flags, j)) return;
  // The width is pushed upwards so that text fits, the height goes to the nearest integer: 12.2
  // becomes 13 as a width and 12 as a height.
  w = static_cast<int>(std::nearbyint(j.Right + 0.49999999999999994));
  h = static_cast<int>(std::nearbyint(j.Bottom));
}

void TQuickFont::RegisterAsPreset() {
  auto& p = U().presets;
  // Takes ownership of this object, so it must come from new and have no other owner.
  std::unique_ptr<TQuickFont> self(this);
  for (auto& e : p)
    if (e.get() != this && EqualNoCase(e->FName, FName)) {
      // Destroys the earlier preset of that name; pointers FindPreset gave out for it become
      // invalid.
      e = std::move(self);
      return;
    }
  // Already in the list: give up the second ownership, or the object would be deleted twice.
  for (auto& e : p)
    if (e.get() == this) {
      (void)self.release();
      return;
    }
  p.push_back(std::move(self));
}

// ---- System font table -------------------------------------------------------------------

TFontArray BuildSystemFontTable(const std::vector<std::pair<std::string, std::string>>& values) {
  TFontArray out;
  for (const auto& [valueName, file] : values) {
    std::string name = valueName;
    if (!RemoveFirst(name, "(TrueType)") && !RemoveFirst(name, "(OpenType)")) continue;
    // Without a dot the extension comes out empty, and the entry is skipped below.
    std::string ext = file.substr(std::min(file.size(), file.find_last_of('.')));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".ttf" && ext != ".ttc" && ext != ".otf") continue;
    size_t start = 0;
    // One file can hold several faces: "Cambria & Cambria Math" gives two records with the same
    // file.
    while (start <= name.size()) {
      const size_t amp = name.find('&', start);
      std::string face = Trim(name.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
      uint8_t style = 0;
      // The leading space keeps a face that starts with the word intact. "Arial Bold Italic"
      // becomes "Arial" with style 3.
      if (RemoveFirst(face, " Bold")) style |= 1;
      if (RemoveFirst(face, " Italic")) style |= 2;
      if (RemoveFirst(face, " Underline")) style |= 4;
      if (RemoveFirst(face, " Strikeout")) style |= 8;
      out.push_back({Trim(face), file, style});
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
  }
  return out;
}

std::optional<TFontRecord> LookupSystemFont(const TFontArray& table, const std::string& face, uint8_t style) {
  const TFontRecord* best = nullptr;
  const TFontRecord* plain = nullptr;
  int bestDist = 1 << 30;
  for (const TFontRecord& r : table) {
    if (r.Face != face) continue;
    if (r.Style == style) return r;
    // Without an exact match, the distance is the difference in the number of bold and italic
    // bits, and the first record wins a tie. Bold against italic is distance 0, so one can stand
    // in for the other.
    const int d = std::abs(Bits01(r.Style) - Bits01(style));
    if (d < bestDist) bestDist = d, best = &r;
    if (!plain && (r.Style & 3) == 0) plain = &r;
  }
  if (!best) return std::nullopt;
  // If even the nearest record differs in that number, a plain face is preferred to it.
  if (bestDist > 0 && plain) return *plain;
  return *best;
}

// ---- The font unit ----------------------------------------------------------------------------

TFontCacheEntries BuiltInFontCache() {
  TFontCacheEntries e;
  // FontObject passes the address of its FParams here, so that type must match TFontParamBlock in
  // layout.
  e.AcquireFont = [](const char* path, const void* params) -> void* {
    return font::FontCacheAcquire(path, static_cast<const font::TFontParamBlock*>(params));
  };
  e.CleanUp = [] { font::FontCacheCleanUp(); };
  e.GetStats = [](void* s) { font::FontCacheStats(static_cast<font::TFontCacheStats*>(s)); };
  return e;
}

const std::vector<std::string>& FontFolders() { return U().folders; }
const TFontArray& SystemFontTable() { return U().systemFonts; }

TQuickFont* FindPreset(const std::string& name) {
  for (auto& p : U().presets)
    if (EqualNoCase(p->Name(), name)) return p.get();
  return nullptr;
}

namespace {

void CreatePresets() {
  FontUnit& u = U();
  // Checks the first folder alone, which start-up sets to the system font folder.
  auto avail = [&](const char* file) { return Exists(u.folders.front() + file); };
  const bool segoe = avail("segoeui.ttf");
  const char* ui = segoe ? "segoeui" : "OpenSans-Regular";
  // A preset named in `from` must have been made earlier: SetName would otherwise take the name
  // for a file. release() hands the object over to RegisterAsPreset, which owns it from then on.
  auto make = [&](const char* name, const char* from, auto&& setup) {
    auto f = std::make_unique<TQuickFont>();
    if (from) f->SetName(from);
    setup(*f);
    f->RenameForPreset(name);
    f.release()->RegisterAsPreset();
  };
  make("P_SmallBold", nullptr, [&](TQuickFont& f) {
    f.SetHeight(9);
    ResolveFontPath(f, ui);
    f.SetWeight(0.65f);
    f.SetXSpacing(f.Weight());
  });
  make("P_Small", nullptr, [&](TQuickFont& f) {
    f.SetHeight(9);
    ResolveFontPath(f, ui);
    f.SetWeight(0.1f);
    f.SetXSpacing(segoe ? f.Weight() : 0.3);
  });
  make("P_Tiny", nullptr, [&](TQuickFont& f) {
    f.SetHeight(7);
    ResolveFontPath(f, segoe ? "segoeui" : "tahoma");
    f.SetSharpness(1.5f);
    f.SetAspect(0.8f);
    f.SetWeight(segoe ? 1.0f : 0.7f);
    f.SetXSpacing(segoe ? 2 : 1.7);
  });
  make("P_Tiny2", "P_Tiny", [&](TQuickFont& f) { f.SetAspect(0.9f); });
  make("P_Normal", nullptr, [&](TQuickFont& f) {
    f.SetHeight(11);
    ResolveFontPath(f, ui);
    if (!segoe) {
      f.SetWeight(-0.075f);
      f.SetAspect(0.92f);
    }
  });
  make("P_NormalLight", "P_Normal", [&](TQuickFont& f) {
    if (avail("segoeuisl.ttf")) {
      ResolveFontPath(f, "segoeuisl");
    } else {
      f.SetWeight(-0.2f);
      f.SetXSpacing(f.Weight());
    }
  });
  auto normalBold = [&](TQuickFont& f) {
    f.SetHeight(11);
    ResolveFontPath(f, ui);
    f.SetWeight(0.5f);
    f.SetXSpacing(f.Weight());
    if (!segoe) f.SetAspect(0.96f);
  };
  make("P_NormalBold", nullptr, normalBold);
  make("P_Large", "P_Normal", [&](TQuickFont& f) { f.SetHeight(13); });
  make("P_LargeBold", "P_NormalBold", [&](TQuickFont& f) { f.SetHeight(13); });
  make("P_TitleBar", nullptr, normalBold);
  make("P_LargeTitleBar", "P_TitleBar", [&](TQuickFont& f) { f.SetHeight(13); });
  make("P_DigitWheel", nullptr, [&](TQuickFont& f) {
    f.SetHeight(18);
    ResolveFontPath(f, "OpenSans-CondLight");
    f.SetWeight(0.2f);
    f.SetXSpacing(f.Weight());
  });
  make("P_Monospaced", nullptr, [&](TQuickFont& f) {
    f.SetHeight(11);
    ResolveFontPath(f, segoe ? "consola" : "lucon");
  });
  auto symbols = [&](const char* file) {
    // `file` is captured by value because the outer lambda's parameter is gone when the inner one
    // runs.
    return [&, file](TQuickFont& f) {
      f.SetHeight(16);
      ResolveFontPath(f, file);
      f.SetFlags(f.Flags() | 0x20);
      f.SetFilter(QFF_Sharper);
      f.SetHinting(QFH_Internal);
    };
  };
  make("P_OTGlyphs", nullptr, symbols("OTGlyphsEx.otfont"));
  make("P_WebSymbols", nullptr, symbols("WebSymbols-Regular.otf"));
}

}  // namespace

void FontUnitStartUp(const TFontUnitConfig& c) {
  FontUnit& u = U();
  // A second call changes nothing until FontUnitShutDown has run.
  if (u.started) return;
  u.started = true;
  u.sep = c.Separator;
  u.exists = c.FileExists;
  u.lib = c.Library;
  u.systemFonts = c.SystemFonts;
  u.systemFolder = c.SystemFontFolder;
  // File names are appended directly, so SystemFontFolder must end with a separator. CreatePresets
  // needs these folders and the fields above already set.
  u.folders = {c.SystemFontFolder, c.SharedLibFolder + "Artwork" + c.Separator + "Fonts" + c.Separator};
  CreatePresets();
}

void FontUnitShutDown() {
  FontUnit& u = U();
  // Destroying the presets releases their font objects. systemFolder is kept, so fonts created
  // later still have a folder.
  u.presets.clear();
  u.folders.clear();
  u.systemFonts.clear();
  u.lib = {};
  u.exists = nullptr;
  u.started = false;
}

// ---- Drawing into a surface ---------------------------------------------------------------------

void DrawTextF(TTextSurface& s, TQuickFont& f, const char16_t* text, double rect[4], uint32_t flags,
               uint32_t colour, int opacity) {
  const uint32_t mode = flags & font::kTfMeasureMask;
  // Fully transparent text is skipped, but a measurement does not depend on opacity and goes on.
  if (mode == 0 && opacity <= 0) return;
  const int saved[4] = {s.ClipLeft, s.ClipTop, s.ClipRight, s.ClipBottom};
  // Narrows the clip to the text rectangle for this call; both exits below restore the saved one.
  if (flags & 0x40000) {
    s.ClipLeft = std::max(s.ClipLeft, static_cast<int>(std::nearbyint(rect[0])));
    s.ClipTop = std::max(s.ClipTop, static_cast<int>(std::nearbyint(rect[1])));
    s.ClipRight = std::min(s.ClipRight, static_cast<int>(std::nearbyint(rect[2])));
    s.ClipBottom = std::min(s.ClipBottom, static_cast<int>(std::nearbyint(rect[3])));
    if (s.ClipRight <= s.ClipLeft || s.ClipBottom <= s.ClipTop) {
      s.ClipLeft = saved[0], s.ClipTop = saved[1], s.ClipRight = saved[2], s.ClipBottom = saved[3];
      if (mode) rect[0] = rect[1] = rect[2] = rect[3] = 0;
      return;
    }
  }
  font::TTextJob j{};
  const bool hasArea = s.Pixels && s.ClipRight > s.ClipLeft && s.ClipBottom > s.ClipTop;
  // Target is the pixel at the clip's top left corner, four bytes per pixel. With no area it is
  // not set and the job has size 0, so measuring still works.
  if (hasArea)
    j.Target = s.Pixels + static_cast<ptrdiff_t>(s.ClipTop + s.OriginY) * s.Stride +
               static_cast<ptrdiff_t>(s.ClipLeft + s.OriginX) * 4;
  j.Stride = s.Stride;
  j.Width = hasArea ? s.ClipRight - s.ClipLeft : 0;
  j.Height = hasArea ? s.ClipBottom - s.ClipTop : 0;
  // Combines the shift to the clip with the font's vertical offset: clip top 10, offset 2 and
  // rectangle top 30 give 30 - 8 = 22.
  const double e = s.ClipTop - f.YOffset();
  j.Left = rect[0] - s.ClipLeft, j.Top = rect[1] - e, j.Right = rect[2] - s.ClipLeft, j.Bottom = rect[3] - e;
  j.Text = text;
  j.Colour = colour;
  j.Opacity = opacity;
  j.Flags = flags;
  j.XSpacing = f.XSpacing(), j.YSpacing = f.YSpacing(), j.MaxXSpacing = f.MaxXSpacing();
  const bool ran = f.RunJob(j);
  if (mode && ran) {
    // Mode 0x200000 keeps the font's offset in the answer, the others take it out: 22 goes back to
    // 32 or to 30.
    const double back = (mode == 0x200000) ? s.ClipTop : e;
    rect[0] = j.Left + s.ClipLeft, rect[1] = j.Top + back, rect[2] = j.Right + s.ClipLeft,
    rect[3] = j.Bottom + back;
  } else if (mode) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;  // no font object: measurements give 0
  }
  s.ClipLeft = saved[0], s.ClipTop = saved[1], s.ClipRight = saved[2], s.ClipBottom = saved[3];
}

void DrawText(TTextSurface& s, TQuickFont& f, const char16_t* text, int rect[4], uint32_t flags,
              uint32_t colour, int opacity) {
  double r[4] = {double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3])};
  DrawTextF(s, f, text, r, flags, colour, opacity);
  // The caller's rectangle is written only when measuring; plain drawing leaves it as it was.
  if (flags & font::kTfMeasureMask)
    for (int i = 0; i < 4; ++i) rect[i] = static_cast<int>(std::nearbyint(r[i]));
}

}  // namespace vb
