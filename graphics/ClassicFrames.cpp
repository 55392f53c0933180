#include "graphics/ClassicFrames.h"

#include <algorithm>
#include <cmath>

#include "forms/QuickDispMetrics.h"
#include "graphics/DIBmpPlatform.h"
#include "toolkit/Canvas.h"
#include "toolkit/Controls.h"
#include "util/ColorOps.h"

namespace vb {

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

constexpr uint32_t OpaqueColor(uint32_t c) noexcept { return SwapRedBlue(c) | 0xFF000000u; }
// What the system writes into a 32-bit section for a toolkit colour: no alpha.
constexpr uint32_t SystemPixel(uint32_t c) noexcept { return SwapRedBlue(c) & 0x00FFFFFFu; }

int Nearest(double v) noexcept { return static_cast<int>(std::nearbyint(v)); }

constexpr TRect Inset(const TRect& r, int32_t d) noexcept {
  return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
}

int DefaultLineWidth() noexcept {
  const TDisplaySettings* s = DisplaySettings();
  return s ? s->DefaultMetrics.LineWidth() : 1;
}

// --- the device-context building blocks ---------------------------------------------
// Everything the classic device-context recipes draw is one-pixel wide and axis
// aligned, so it all comes down to solid fills of rectangles in toolkit colours.

class TRectSink {
 public:
  virtual ~TRectSink() = default;
  virtual void Fill(const TRect& r, uint32_t color) = 0;
};

// A canvas's device context.
class TCanvasSink final : public TRectSink {
 public:
  explicit TCanvasSink(TCanvas& canvas) noexcept : FCanvas(canvas) {}
  void Fill(const TRect& r, uint32_t color) override { FCanvas.FillRect(r, color & 0xFFFFFF); }

 private:
  TCanvas& FCanvas;
};

// A surface's own device context, set up so that its drawing coordinates, origin and
// clip rectangle are those of the surface; the system's queued drawing is completed
// when the sink goes.
class TSurfaceDCSink final : public TRectSink {
 public:
  TSurfaceDCSink(const TDIB& surface, void* dc) : FDC(dc), FSaved(WindowSystem().SaveDC(dc)) {
    TWindowSystem& ws = WindowSystem();
    ws.MoveOrigin(dc, surface.OriginX(), surface.OriginY());
    ws.IntersectClip(dc, surface.GetClipRect());
    FCanvas.SetHandle(dc);
  }
  ~TSurfaceDCSink() override {
    FCanvas.SetHandle(nullptr);
    WindowSystem().RestoreDC(FDC, FSaved);
    dibsys::Flush();
  }
  TSurfaceDCSink(const TSurfaceDCSink&) = delete;
  TSurfaceDCSink& operator=(const TSurfaceDCSink&) = delete;
  void Fill(const TRect& r, uint32_t color) override { FCanvas.FillRect(r, color & 0xFFFFFF); }

 private:
  void* FDC;
  int32_t FSaved;
  TCanvas FCanvas;
};

// Where there is no system device context: the pixels the system would write (the
// colour without alpha, whatever the surface's pixel mode), clip and origin obeyed.
class TSystemPixelSink final : public TRectSink {
 public:
  explicit TSystemPixelSink(TDIB& surface)
      : FSurface(surface), FMode(surface.PixelMode()), FChannel(surface.ChannelIndex()) {
    FSurface.SetPixelMode(pmCopy);
  }
  ~TSystemPixelSink() override { FSurface.SetPixelMode(FMode, FChannel); }
  TSystemPixelSink(const TSystemPixelSink&) = delete;
  TSystemPixelSink& operator=(const TSystemPixelSink&) = delete;
  void Fill(const TRect& r, uint32_t color) override { FSurface.FillRect(r, SystemPixel(color), 256); }

 private:
  TDIB& FSurface;
  TPixelMode FMode;
  int32_t FChannel;
};

// Keeps a recipe inside the rectangle it was given, however small that is.
class TBoundedSink final : public TRectSink {
 public:
  TBoundedSink(TRectSink& inner, const TRect& bounds) noexcept : FInner(inner), FBounds(bounds) {}
  void Fill(const TRect& r, uint32_t color) override {
    const TRect part = r.Intersect(FBounds);
    if (!part.IsEmpty()) FInner.Fill(part, color);
  }

 private:
  TRectSink& FInner;
  TRect FBounds;
};

// Runs a device-context recipe on the surface: through its device context where the
// window side has real ones, else into the pixels directly. Either way the surface
// first gets a private image, as drawing through its canvas always does.
template <class F>
void WithSurfaceDC(TDIB& surface, const TRect& rect, F&& recipe) {
  if (surface.Empty()) return;
  // A new private image comes with a clip rectangle of the whole surface (the vector
  // renderer's too): the caller's is put back.
  const TRect clip = surface.GetClipRect();
  const TDIBSharedImage* image = surface.Image();
  void* dc = surface.CanvasDC();
  if (surface.Image() != image) surface.SetClipRect(clip, 1);
  if (dc && WindowSystem().UsesSystemDCs()) {
    TSurfaceDCSink sink(surface, dc);
    TBoundedSink bounded(sink, rect);
    recipe(bounded);
  } else {
    TSystemPixelSink sink(surface);
    TBoundedSink bounded(sink, rect);
    recipe(bounded);
  }
}

// The painters below share their recipes between the device context and the surface
// operations; each turns toolkit colours into its own form.

// Device context: toolkit colours as they are.
struct TDCPainter {
  TRectSink& Sink;

  [[nodiscard]] static uint32_t Color(uint32_t c) noexcept { return c; }
  [[nodiscard]] static uint32_t Lightened(uint32_t c, int32_t d) noexcept { return AddToChannels(c, d); }
  void Fill(const TRect& r, uint32_t c) const { Sink.Fill(r, c); }
  // Top row and left column in c1, then bottom row and right column in c2: c2 owns the
  // top-right and bottom-left pixels.
  void Frame(const TRect& r, uint32_t c1, uint32_t c2) const {
    if (r.IsEmpty()) return;
    Sink.Fill({r.Left, r.Top, r.Right, r.Top + 1}, c1);
    Sink.Fill({r.Left, r.Top, r.Left + 1, r.Bottom}, c1);
    Sink.Fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, c2);
    Sink.Fill({r.Right - 1, r.Top, r.Right, r.Bottom}, c2);
  }
  void BlackFrame(const TRect& r) const { Frame(r, kBlack, kBlack); }
  void Pixel(int32_t x, int32_t y, uint32_t c) const { Sink.Fill({x, y, x + 1, y + 1}, c); }
};

// Surface operations; opaque colours get alpha 255, the others keep the top byte.
struct TSurfacePainter {
  TDIB& Surface;
  bool Opaque;

  [[nodiscard]] uint32_t Color(uint32_t c) const noexcept { return Opaque ? OpaqueColor(c) : SwapRedBlue(c); }
  // The lightened colour computed from the converted one (so opaque colours darkened
  // by d carry alpha 255 + d).
  [[nodiscard]] uint32_t Lightened(uint32_t c, int32_t d) const noexcept {
    return AddToChannels(Color(c), d);
  }
  void Fill(const TRect& r, uint32_t c) const { Surface.FillRect(r, c, 256); }
  void Frame(const TRect& r, uint32_t c1, uint32_t c2) const {
    if (!r.IsEmpty()) Surface.Outline3D(r, c1, c2, 256, 1);
  }
  void BlackFrame(const TRect& r) const {
    if (!r.IsEmpty()) Surface.OutlineRect(r, kOpaqueBlack, 256, 1);
  }
  void Pixel(int32_t x, int32_t y, uint32_t c) const { Surface.SetPixel(x, y, c); }
};

// Narrows the surface's clip rectangle to a recipe's rectangle for its duration.
class TClipScope {
 public:
  TClipScope(TDIB& surface, const TRect& r) : FSurface(surface), FSaved(surface.GetClipRect()) {
    FInside = FSurface.IntersectClipRect(r);
  }
  ~TClipScope() { FSurface.SetClipRect(FSaved); }
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;
  [[nodiscard]] bool Inside() const noexcept { return FInside; }

 private:
  TDIB& FSurface;
  TRect FSaved;
  bool FInside;
};

// --- recipes --------------------------------------------------------------------------

// The shared body of the gol styles.
template <class P>
void GolBody(const P& p, TRect r, const TBevelColors& c, bool pressed) {
  if (r.IsEmpty()) return;
  int32_t a = Nearest((r.Bottom - r.Top - 3) * 0.5);
  if (pressed) {
    const uint32_t dark = p.Color(c.Dark);
    p.Fill({r.Left, r.Top, r.Left + 1, r.Bottom}, dark);
    p.Fill({r.Left, r.Top, r.Right, r.Top + 1}, dark);
    r.Left += 1, r.Top += 1;
    const uint32_t shade = p.Color(c.Shade(-0.72));
    p.Fill({r.Right - 1, r.Top, r.Right, r.Bottom - 1}, shade);
    p.Fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, shade);
    r.Right -= 1, r.Bottom -= 1;
    a += 1;
  } else {
    p.Frame(r, p.Color(c.Light), p.Color(c.Dark));
    p.Pixel(r.Left, r.Top, p.Color(c.Shade(1.65)));
    r = Inset(r, 1);
    if (r.Left >= r.Right) return;
    // Black on the device context; the value 0 with surface operations.
    p.Frame(r, 0, p.Color(c.Shade(0.25)));
    r = Inset(r, 1);
    p.Pixel(r.Right, r.Bottom, p.Color(c.Shade(0.55)));
    r.Left -= 1;
    if (r.Left >= r.Right) return;
    r.Top -= 1;
  }
  const int32_t upper = r.Top + a;  // first row below the light band
  p.Fill({r.Left, r.Top, r.Right, std::min(upper, r.Bottom)}, p.Lightened(c.Base, pressed ? 4 : 5));
  p.Fill({r.Left, std::max(upper, r.Top), r.Right, std::min(upper + 1, r.Bottom)}, p.Lightened(c.Base, -2));
  p.Fill({r.Left, std::max(upper + 1, r.Top), r.Right, r.Bottom}, p.Lightened(c.Base, -4));
}

// A one-pixel pen line from (x1, y1) to (x2, y2), one of them equal: the end point
// is left out.
void PenLine(TRectSink& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
  if (y1 == y2) {
    if (x2 > x1) s.Fill({x1, y1, x2, y1 + 1}, color);
    if (x2 < x1) s.Fill({x2 + 1, y1, x1 + 1, y1 + 1}, color);
  } else if (x1 == x2) {
    if (y2 > y1) s.Fill({x1, y1, x1 + 1, y2}, color);
    if (y2 < y1) s.Fill({x1, y2 + 1, x1 + 1, y1 + 1}, color);
  }
}

// One brush fill per row, the channels stepping from top to bottom.
void RowGradient(TRectSink& s, const TRect& r, uint32_t top, uint32_t bottom) {
  const int32_t n = r.Height() - 1;
  if (n <= 0 || r.Width() <= 0) return;
  for (int32_t i = 0; i <= n; ++i) {
    const int32_t t = i * 256 / n;
    uint32_t row = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int32_t a = int32_t((top >> shift) & 0xFF), b = int32_t((bottom >> shift) & 0xFF);
      row |= uint32_t(a + (((b - a) * t) >> 8)) << shift;
    }
    s.Fill({r.Left, r.Top + i, r.Right, r.Top + i + 1}, row);
  }
}

void DrawGol3D(TRectSink& s, TRect r, const TBevelColors& c, bool pressed) {
  const TDCPainter p{s};
  p.BlackFrame(r);
  if (pressed) r.Left += 1, r.Top += 1;
  r.Right -= 1, r.Bottom -= 1;
  GolBody(p, r, c, pressed);
}

void DrawGolFlatReleased(const TDCPainter& p, TRect r, const TBevelColors& c) {
  p.Frame(r, c.Light, c.Dark);
  p.Pixel(r.Left, r.Top, c.Shade(1.75));
  r = Inset(r, 1);
  p.Frame(r, c.Shade(-0.3), c.Shade(0.25));
  r = Inset(r, 1);
  p.Fill(r, c.Base);
  p.Pixel(r.Right, r.Bottom, c.Shade(0.55));
}

void DrawGolFlat(TRectSink& s, TRect r, const TBevelColors& c, bool pressed, bool old) {
  const TDCPainter p{s};
  if (!pressed) {
    DrawGolFlatReleased(p, r, c);
    return;
  }
  const uint32_t edge = old ? c.Dark : kBlack;
  p.Fill({r.Left, r.Top, r.Left + 1, r.Bottom}, edge);
  p.Fill({r.Left, r.Top, r.Right, r.Top + 1}, edge);
  r.Left += 1, r.Top += 1;
  if (old) {
    p.Fill(r, c.Base);
  } else {  // frame-and-fill
    p.Frame(r, c.Dark, c.Dark);
    if (!r.IsEmpty()) p.Fill(Inset(r, 1), c.Base);
  }
}

void DrawGolGradient(TRectSink& s, TRect r, const TBevelColors& c, bool pressed) {
  const TDCPainter p{s};
  if (pressed) {
    p.BlackFrame(r);
    PenLine(s, r.Left + 1, r.Bottom - 2, r.Left + 1, r.Top + 1, c.Dark);
    PenLine(s, r.Left + 1, r.Top + 1, r.Right - 1, r.Top + 1, c.Dark);
    RowGradient(s, {r.Left + 2, r.Top + 2, r.Right - 1, r.Bottom - 1}, c.Shade(0.5), c.Shade(-0.5));
    return;
  }
  PenLine(s, r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1, kBlack);
  PenLine(s, r.Right - 1, r.Bottom - 1, r.Right - 1, r.Top - 1, kBlack);
  r.Right -= 1, r.Bottom -= 1;
  p.Frame(r, c.Light, c.Dark);
  r = Inset(r, 1);
  p.Frame(r, c.Shade(-0.3), c.Shade(0.25));
  r = Inset(r, 1);
  RowGradient(s, r, c.Shade(0.55), c.Shade(-0.1));
  p.Pixel(r.Right, r.Bottom, c.Shade(0.5));
}

void DrawRaised(TRectSink& s, const TRect& r, const TBevelColors& c, bool pressed) {
  const TDCPainter p{s};
  if (pressed)
    p.Frame(r, c.Dark, c.Light);
  else
    p.Frame(r, c.Light, c.Dark);
  p.Fill(Inset(r, 1), c.Base);
}

void DrawEngraved(TRectSink& s, TRect r, const TBevelColors& c, bool pressed) {
  const TDCPainter p{s};
  p.Frame(r, c.Dark, c.Light);
  r = Inset(r, 1);
  if (pressed) {
    PenLine(s, r.Left, r.Bottom - 1, r.Left, r.Top, kBlack);
    PenLine(s, r.Left, r.Top, r.Right, r.Top, kBlack);
    r.Left += 1, r.Top += 1;
  } else {
    p.Frame(r, c.Light, c.Dark);
    r = Inset(r, 1);
  }
  p.Fill(r, c.Base);
}

void DrawGlass2(TRectSink& s, TRect r, const TBevelColors& c) {
  const TDCPainter p{s};
  p.Frame(r, c.Shade(0.7), kBlack);
  p.Pixel(r.Left, r.Top, c.Shade(2));
  r = Inset(r, 1);
  p.Frame(r, kBlack, c.Shade(-0.7));
  if (!r.IsEmpty()) p.Pixel(r.Right - 1, r.Bottom - 1, c.Base);
  p.Fill(Inset(r, 1), kBlack);
}

void DrawGolFlat2(TDIB& s, const TRect& r, const TBevelColors& c, bool pressed) {
  const TClipScope clip(s, r);
  if (clip.Inside()) GolBody(TSurfacePainter{s, true}, r, c, pressed);
}

void DrawFlatBorder(TDIB& s, TRect r, const TBevelColors& c, bool pressed) {
  const TClipScope clip(s, r);
  if (!clip.Inside()) return;
  const int32_t w = DefaultLineWidth();
  s.OutlineRect(r, kOpaqueBlack, 256, w);
  r = Inset(r, w);
  if (pressed) {
    r.Left += w, r.Top += w;
    const uint32_t dark = OpaqueColor(c.Dark);
    s.FillRect(r, OpaqueColor(c.Base));
    s.FillRect({r.Left - w, r.Top - w, r.Right, r.Top}, dark);
    s.FillRect({r.Left - w, r.Top, r.Left, r.Bottom}, dark);
  } else {
    s.OutlineAndFill(r, OpaqueColor(c.Shade(1.4)), OpaqueColor(c.Base), 256, w);
  }
}

// Row-by-row shading: a soft curve darkening towards the bottom, brighter edge rows.
void DrawGlass(TDIB& s, const TRect& r, const TBevelColors& c, bool pressed) {
  const int32_t h = r.Height();
  if (h < 1 || r.Width() < 1) return;
  const TClipScope clip(s, r);
  if (!clip.Inside()) return;
  const int32_t n = h - 1;
  // A single row has no curve to follow: it is shaded as the top row.
  const double k = n > 0 ? 1.0 / (0.8 * n) : 0.0;
  const uint32_t base = SwapRedBlue(AddToChannels(c.Base, pressed ? 16 : 0));
  const int32_t g = pressed ? -6 : 0;
  for (int32_t i = 0; i < h; ++i) {
    const double d = 1.0 - 0.5 * i * k;
    const int32_t e = Nearest(14.0 * (1.0 - d * d));
    const uint32_t f = AddToChannels(base, -e - 16);
    const int32_t edge = (i == 0 || i == h - 1) ? 1 : 0;
    const int32_t nearEdge = (i == 1 || i == h - 2) ? 1 : 0;
    const int32_t y = r.Top + i;
    const uint32_t side = AddToChannels(f, g + 12 * edge + 16);
    s.SetPixel(r.Left, y, side);
    s.SetPixel(r.Right - 1, y, side);
    s.FillRect({r.Left + 1, y, r.Right - 1, y + 1},
               AddToChannels(f, g + 34 * edge + 10 * nearEdge + (i < 3 ? 2 : 0) - 18), 256);
  }
}

template <class P>
void ClassicBorder(const P& p, TQuickBorderStyle style, const TRect& r, const TBevelColors& c) {
  if (r.IsEmpty()) return;
  switch (style) {
    case bsRaised:
      p.Frame(r, p.Color(c.Light), p.Color(c.Dark));
      p.Pixel(r.Left, r.Top, p.Color(c.Shade(1.75)));
      break;
    case bsSingle:
    case bsDouble:
      p.Frame(r, p.Color(c.Dark), p.Color(c.Light));
      p.Pixel(r.Right - 1, r.Bottom - 1, p.Color(c.Shade(1.75)));
      break;
    case bsFlatSingle:
    case bsFlatDouble:
      p.Frame(r, p.Color(c.Light), p.Color(c.Light));
      break;
    case bsBlack:
      p.BlackFrame(r);
      break;
    default:
      return;
  }
  if (style == bsDouble || style == bsFlatDouble) p.BlackFrame(Inset(r, 1));
}

}  // namespace

void DrawLegacyFrame(uint8_t style, TDIB& surface, const TRect& rect, const TBevelColors& colors,
                     bool pressed) {
  if (rect.IsEmpty()) return;
  switch (style) {
    case FS_Gol3D:
    case FS_Gol3D2:
      WithSurfaceDC(surface, rect, [&](TRectSink& s) { DrawGol3D(s, rect, colors, pressed); });
      break;
    case FS_GolFlat:
    case FS_GolFlatOld:
      WithSurfaceDC(surface, rect,
                    [&](TRectSink& s) { DrawGolFlat(s, rect, colors, pressed, style == FS_GolFlatOld); });
      break;
    case FS_GolFlat2:
      DrawGolFlat2(surface, rect, colors, pressed);
      break;
    case FS_GolGradient:
      WithSurfaceDC(surface, rect, [&](TRectSink& s) { DrawGolGradient(s, rect, colors, pressed); });
      break;
    case FS_Raised:
      WithSurfaceDC(surface, rect, [&](TRectSink& s) { DrawRaised(s, rect, colors, pressed); });
      break;
    case FS_Engraved:
      WithSurfaceDC(surface, rect, [&](TRectSink& s) { DrawEngraved(s, rect, colors, pressed); });
      break;
    case FS_Plain:
      surface.FillRect(rect, OpaqueColor(colors.Base), 256);
      break;
    case FS_FlatBorder:
      DrawFlatBorder(surface, rect, colors, pressed);
      break;
    case FS_Glass:
      DrawGlass(surface, rect, colors, pressed);
      break;
    case FS_Glass2:
      WithSurfaceDC(surface, rect, [&](TRectSink& s) { DrawGlass2(s, rect, colors); });
      break;
    default:
      break;  // no classic frame
  }
}

void DrawClassicBorder(TQuickBorderStyle style, TDIB& surface, const TRect& rect,
                       const TBevelColors& colors) {
  ClassicBorder(TSurfacePainter{surface, false}, style, rect, colors);
}

void DrawClassicBorderDC(TQuickBorderStyle style, TCanvas& canvas, const TRect& rect,
                         const TBevelColors& colors) {
  if (!canvas.HandleAllocated()) return;
  TCanvasSink sink(canvas);
  ClassicBorder(TDCPainter{sink}, style, rect, colors);
}

}  // namespace vb
