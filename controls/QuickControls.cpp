/*
 * Paints trees of quick controls through a paint root and keeps them invalidated, scrolled, scaled
 * and faded. A window's paint message reaches PaintWindowAsRoot, which paints from the root's
 * paint list, bottom entry first, or plainly, the window and then its windowless children. The
 * list records what a control still shows once the opaque ones above it are taken away. Changes of
 * bounds, parent, order or visibility mark it stale, and a later use rebuilds it. Invalidation
 * reads the same list to leave hidden parts out. The captured and the right-clicked control are
 * shared state, cleared when such a control is destroyed.
 */
#include "controls/QuickControls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "forms/AnimationClock.h"
#include "forms/TouchTools.h"
#include "toolkit/Forms.h"

namespace vb {

namespace {

TControl* GCaptured = nullptr;      // the framework's captured control
// Written by NoteRightPress and compared by SuppressContextMenu. Both pointers are borrowed, so
// the destructors call Forget before the control goes.
TControl* GRightClicked = nullptr;  // where the last right button press went

TWindowSystem& WS() { return WindowSystem(); }

bool Destroying(const TComponent& c) { return (c.ComponentState() & csDestroying) != 0; }
bool Loading(const TComponent& c) { return (c.ComponentState() & csLoading) != 0; }

uint32_t FlagsOf(const TControl* c) {
  const TQuickControlCanvasEx* q = QuickCanvasOf(c);
  return q ? q->PaintFlags() : 0;
}

bool IsRoot(const TControl* c) { return (FlagsOf(c) & qfPaintRoot) != 0; }

TShiftState WheelShift(uintptr_t wp) {
  // The key word of a wheel message has no bit for Alt, so that one comes from the keyboard state;
  // the others are taken from the message.
  TShiftState s = WS().KeyboardShiftState() & ssAlt;
  if (wp & MK_SHIFT) s |= ssShift;
  if (wp & MK_CONTROL) s |= ssCtrl;
  if (wp & MK_LBUTTON) s |= ssLeft;
  if (wp & MK_RBUTTON) s |= ssRight;
  if (wp & MK_MBUTTON) s |= ssMiddle;
  return s;
}

// A scratch surface for one paint, given back whatever leaves the scope.
class TScratch {
 public:
  TScratch(int32_t w, int32_t h) : FSurface(AcquireScratchSurface(w, h, false)) {}
  ~TScratch() { ReleaseScratchSurface(FSurface); }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  [[nodiscard]] TDIB& Surface() const noexcept { return *FSurface; }

 private:
  TDIB* FSurface;
};

// The origin and clip of a surface, put back at the end of the scope.
class TSurfaceState {
 public:
  explicit TSurfaceState(TDIB& s) noexcept
      : FSurface(s), FX(s.OriginX()), FY(s.OriginY()), FClip(s.GetClipRect()) {}
  ~TSurfaceState() {
    // The saved clip is in the coordinates of the saved origin, so the origin has to be back
    // before the clip is set.
    FSurface.MoveOrigin(FX - FSurface.OriginX(), FY - FSurface.OriginY(), 1);
    FSurface.SetClipRect(FClip, 1);
  }
  TSurfaceState(const TSurfaceState&) = delete;
  TSurfaceState& operator=(const TSurfaceState&) = delete;

 private:
  TDIB& FSurface;
  int32_t FX, FY;
  TRect FClip;
};

// A device context's state, put back at the end of the scope.
class TDCState {
 public:
  explicit TDCState(void* dc) : FDC(dc), FSaved(WS().SaveDC(dc)) {}
  ~TDCState() { WS().RestoreDC(FDC, FSaved); }
  TDCState(const TDCState&) = delete;
  TDCState& operator=(const TDCState&) = delete;

 private:
  void* FDC;
  int32_t FSaved;
};

// Puts a surface into a canvas for one paint and, unless the control draws
// only through the surface (qfKeepHandle), binds the canvas to the surface's
// device context set up for the same coordinates and clip.
class TSurfaceBinding {
 public:
  // The canvas's old surface and handle are kept so that bindings can nest, as when a paint
  // already under way makes the same canvas paint again.
  TSurfaceBinding(TQuickControlCanvasEx& canvas, TDIB& surface)
      : FCanvas(canvas), FOldSurface(canvas.Surface()), FOldHandle(canvas.Handle()) {
    canvas.SetSurface(&surface);
    if (canvas.PaintFlags() & qfKeepHandle) return;
    FDC = WS().UsesSystemDCs() ? surface.CanvasDC() : nullptr;
    if (FDC) {
      FSaved = WS().SaveDC(FDC);
      WS().MoveOrigin(FDC, surface.OriginX(), surface.OriginY());
      WS().IntersectClip(FDC, surface.GetClipRect());
    }
    canvas.SetHandle(FDC);
  }
  ~TSurfaceBinding() {
    // The surface may hand out the same context again, so its origin and clip are undone before
    // the canvas lets go of it.
    if (FDC) WS().RestoreDC(FDC, FSaved);
    FCanvas.SetHandle(FOldHandle);
    FCanvas.SetSurface(FOldSurface);
  }
  TSurfaceBinding(const TSurfaceBinding&) = delete;
  TSurfaceBinding& operator=(const TSurfaceBinding&) = delete;

 private:
  TQuickControlCanvasEx& FCanvas;
  TDIB* FOldSurface;
  void* FOldHandle;
  void* FDC = nullptr;
  int32_t FSaved = 0;
};

// Raises the canvas's front-pass flag while a control paints its front entry (qfFrontEntry), so
// that Paint can tell this pass from the normal one. The flag drops to false at the end, not to an
// earlier value, so passes on one canvas cannot nest.
class TFrontPass {
 public:
  explicit TFrontPass(TQuickControlCanvasEx& c) noexcept : FCanvas(c) { c.SetFrontPass(true); }
  ~TFrontPass() { FCanvas.SetFrontPass(false); }
  TFrontPass(const TFrontPass&) = delete;
  TFrontPass& operator=(const TFrontPass&) = delete;

 private:
  TQuickControlCanvasEx& FCanvas;
};

// Holds a paint list locked for a scope; null is allowed and does nothing. While the lock is held
// UsableList gives null and PaintWindowAsRoot does not rebuild, so a half-changed tree is not
// recorded.
class TListLock {
 public:
  explicit TListLock(TQuickPaintList* list) noexcept : FList(list) {
    if (FList) FList->Lock();
  }
  ~TListLock() {
    if (FList) FList->Unlock();
  }
  TListLock(const TListLock&) = delete;
  TListLock& operator=(const TListLock&) = delete;

 private:
  TQuickPaintList* FList;
};

// Hands a control its paint with the device context in WParam and the composing surface, or null,
// in LParam. PaintWindowAsRoot and PaintWindowless read the same two slots back, so the three must
// agree.
void SendPaint(TControl& c, void* dc, TDIB* surface) {
  c.Perform(WM_PAINT, reinterpret_cast<uintptr_t>(dc), reinterpret_cast<intptr_t>(surface));
}

// The list of a root, rebuilt first when stale; null when it cannot be used
// (no list, or locked).
TQuickPaintList* UsableList(TControl& root) {
  TQuickControlCanvasEx* q = QuickCanvasOf(&root);
  TQuickPaintList* list = q ? q->PaintListIfAny() : nullptr;
  if (!list || list->Locked()) return nullptr;
  if (!list->Built()) BuildPaintList(root);
  return list;
}

// The parent paints its window into surface (parent coordinates), under a
// transparent child.
void PaintParentInto(TWinControl& parent, TDIB& surface) {
  TQuickControlCanvasEx* q = QuickCanvasOf(&parent);
  // A parent without a quick canvas cannot be pointed at a surface, so its background colour
  // stands in for its painting.
  if (!q) {
    surface.FillRect(surface.GetClipRect(), BackColorBehind(parent));
    return;
  }
  const TSurfaceBinding binding(*q, surface);
  parent.PaintWindow(q->Handle());
}

// Painting a windowless control (the paint message with a device context and
// perhaps the surface the caller composes into).
void PaintWindowless(TControl& c, TQuickControlCanvasEx& canvas, void* dc, TDIB* passed) {
  if (!dc || Destroying(c)) return;
  const uint32_t flags = canvas.PaintFlags();
  if (!(flags & qfNoFlicker)) {
    const TCanvasBinding binding(canvas, dc);
    c.Paint();
    return;
  }
  const TRect full{0, 0, c.Width(), c.Height()};
  std::unique_ptr<TScratch> scratch;
  TDIB* surface = passed;
  TRect clip;
  if (passed) {
    // With a passed surface the caller has already painted what lies below and shows the result
    // later, so no scratch and no copy are needed.
    clip = passed->GetClipRect().Intersect(full);
  } else {
    clip = WS().ClipBox(dc).Intersect(full);
    if (clip.IsEmpty()) return;
    // The scratch covers just the part to be painted. For a clip of {30, 20, 80, 60} it is 50 by
    // 40, and moving the origin by (-30, -20) puts control point (30, 20) on its first pixel.
    scratch = std::make_unique<TScratch>(clip.Width(), clip.Height());
    surface = &scratch->Surface();
    surface->MoveOrigin(-clip.Left, -clip.Top);
    if ((flags & qfTransparent) && c.Parent()) {
      const TSurfaceState keep(*surface);
      // The parent paints in its own coordinates. For a child at (10, 5) the origin moves by (-10,
      // -5), so the parent's point (10, 5) falls on the child's corner; keep puts the origin back
      // afterwards.
      surface->MoveOrigin(-c.Left(), -c.Top());
      PaintParentInto(*c.Parent(), *surface);
    } else {
      surface->FillRect(clip, BackColorBehind(c));
    }
  }
  {
    const TSurfaceState keep(*surface);
    surface->SetClipRect(surface->GetClipRect().Intersect(clip), 1);
    if (!surface->ClipEmpty()) {
      const TSurfaceBinding binding(canvas, *surface);
      const TRect inside = surface->GetClipRect();
      TRegion visible;
      if (flags & qfRegionPaint) {
        visible = WS().ClipRegion(dc);
        visible.Intersect(inside);
      }
      // Without qfRegionPaint the region stays empty and one Paint covers the whole clip. With it
      // Paint runs once per visible rectangle, so it must give the same picture however the clip
      // is cut up.
      if (visible.IsEmpty()) {
        c.Paint();
      } else {
        for (const TRect& r : visible.Rects()) {
          surface->SetClipRect(inside.Intersect(r), 1);
          if (!surface->ClipEmpty()) c.Paint();
        }
      }
    }
  }
  if (scratch) {
    surface->MoveOrigin(clip.Left, clip.Top);
    if (WS().UsesSystemDCs()) surface->DrawToDC(dc, clip.Left, clip.Top, {0, 0, clip.Width(), clip.Height()});
  }
}

// One entry of the list, into surface (control coordinates, clipped to what the entry repaints).
void PaintEntry(const TQuickPaintList::TEntry& e, void* dc, TDIB& surface) {
  TControl& c = *e.Control;
  const auto paintInto = [&](TDIB& s) {
    TQuickControlCanvasEx* q = QuickCanvasOf(&c);
    // A windowed control, or one without a quick canvas, gets a paint message and runs its own
    // painting path. Others have Paint called directly, because PaintFromList has already set
    // their origin, clip and visible parts.
    if ((e.Kind & pkWindowed) || !q) {
      SendPaint(c, dc, &s);
      return;
    }
    const TSurfaceBinding binding(*q, s);
    if (e.Kind & pkFront) {
      const TFrontPass front(*q);
      c.Paint();
    } else {
      c.Paint();
    }
  };
  const int32_t alpha = c.PaintAlpha();
  // The root's own entries carry pkDirect and ignore PaintAlpha; the others take this short way at
  // 256, which is full opacity.
  if (alpha >= 256 || (e.Kind & pkDirect)) {
    paintInto(surface);
    return;
  }
  if (alpha <= 0) return;
  // Below full opacity: painted over a copy of what lies under it, the copy
  // then cross-faded back.
  const TRect clip = surface.GetClipRect();
  const TScratch scratch(clip.Width(), clip.Height());
  TDIB& copy = scratch.Surface();
  copy.MoveOrigin(-clip.Left, -clip.Top);
  surface.CopyTo(copy, clip.Left, clip.Top, clip);
  paintInto(copy);
  copy.BlendTo(surface, clip.Left, clip.Top, clip, -alpha);
}

// Painting step with a paint list: the entries from the lowest to the topmost.
void PaintFromList(TQuickPaintList& list, void* dc, TDIB& surface, const TRect& area) {
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    const TQuickPaintList::TEntry& e = list.Entries(i);
    // A missing Region means that the visible part is the whole Rect, so the rectangle test is
    // enough.
    if (e.Region ? !e.Region->Meets(area) : e.Rect.Intersect(area).IsEmpty()) continue;
    const TDCState dcState(dc);
    // The context and the surface both move to the control's corner, while Rect and Region are in
    // root coordinates and have to be shifted back. For an offset of (40, 10) a Rect of {40, 10,
    // 90, 30} becomes {0, 0, 50, 20}.
    WS().MoveOrigin(dc, e.OffsetX, e.OffsetY);
    if (e.Region) {
      TRegion own = *e.Region;
      own.Offset(-e.OffsetX, -e.OffsetY);
      WS().IntersectClipRegion(dc, own);
    } else {
      WS().IntersectClip(dc, e.Rect.Offset(-e.OffsetX, -e.OffsetY));
    }
    if (WS().ClipBox(dc).IsEmpty()) continue;
    const TSurfaceState keep(surface);
    surface.MoveOrigin(e.OffsetX, e.OffsetY, 1);
    const TRect entryClip = surface.GetClipRect().Intersect(e.Rect.Offset(-e.OffsetX, -e.OffsetY));
    surface.SetClipRect(entryClip, 1);
    if (surface.ClipEmpty()) continue;
    if ((FlagsOf(e.Control) & qfRegionPaint) && !(e.Kind & pkWindowed)) {
      TRegion visible = WS().ClipRegion(dc);
      visible.Intersect(entryClip);
      for (const TRect& r : visible.Rects()) {
        surface.SetClipRect(entryClip.Intersect(r), 1);
        if (!surface.ClipEmpty()) PaintEntry(e, dc, surface);
      }
    } else {
      PaintEntry(e, dc, surface);
    }
  }
}

// Painting step without a paint list: the window, then its windowless children.
void PaintPlain(TWinControl& w, TQuickControlCanvasEx& canvas, void* dc, TDIB* surface, const TRect& area) {
  std::vector<TControl*> kids;
  for (int32_t i = 0; i < w.ControlCount(); ++i) {
    TControl* c = w.Controls(i);
    if (!c->IsWindowed() && c->Visible() && !c->BoundsRect().Intersect(area).IsEmpty()) kids.push_back(c);
  }
  {
    // Opaque children cover their place, so the window need not paint there. Without a surface the
    // transparent ones are cut out too, as PaintWindowless can fetch their background from the
    // parent. The saved state ends with this block, so the cuts do not reach the children's own
    // painting.
    const TDCState dcState(dc);
    for (TControl* c : kids)
      if ((c->ControlStyle() & csOpaque) || (!surface && (c->ControlStyle() & csQuickTransparent)))
        WS().ExcludeClip(dc, c->BoundsRect());
    if (!WS().ClipBox(dc).IsEmpty()) {
      if (surface) {
        const TSurfaceBinding binding(canvas, *surface);
        w.PaintWindow(dc);
      } else {
        w.PaintWindow(dc);
      }
    }
  }
  for (TControl* c : kids) {
    const TRect b = c->BoundsRect();
    const TDCState dcState(dc);
    WS().MoveOrigin(dc, b.Left, b.Top);
    WS().IntersectClip(dc, {0, 0, b.Width(), b.Height()});
    if (WS().ClipBox(dc).IsEmpty()) continue;
    if (surface) {
      const TSurfaceState keep(*surface);
      surface->MoveOrigin(b.Left, b.Top, 1);
      SendPaint(*c, dc, surface);
    } else {
      SendPaint(*c, dc, nullptr);
    }
  }
}

// A hidden root shows nothing of its subtree, so the lists of paint roots nested in it, at any
// depth, are emptied too.
void ClearDescendantLists(TWinControl& w) {
  for (int32_t i = 0; i < w.ControlCount(); ++i) {
    TControl* c = w.Controls(i);
    if (!c->IsWindowed()) continue;
    if (TQuickControlCanvasEx* q = QuickCanvasOf(c))
      if (q->PaintListIfAny() && (q->PaintFlags() & qfPaintRoot)) q->PaintListIfAny()->Clear();
    ClearDescendantLists(*static_cast<TWinControl*>(c));
  }
}

// Steps 6 and 7 of building a list: the children of parent (at offset in the
// root), windowed ones first, each group from the topmost down.
void AddChildren(TQuickPaintList& list, TRegion* baseClip, TWinControl& parent, TPoint offset,
                 const TRect& clip, TRegion& remaining) {
  // The part of the root not yet covered by something opaque higher up is in remaining. Going from
  // the last child down lets a child take its share before the siblings below it are looked at.
  for (int32_t i = parent.ControlCount() - 1; i >= 0; --i) {
    TControl* c = parent.Controls(i);
    if (!c->IsWindowed() || !c->Visible()) continue;
    auto* w = static_cast<TWinControl*>(c);
    const TPoint at{offset.X + w->Left(), offset.Y + w->Top()};
    const TRect r = w->GetRect_Outside().Offset(at.X, at.Y).Intersect(clip);
    TQuickControlCanvasEx* q = QuickCanvasOf(w);
    if (q && !(q->PaintFlags() & qfPaintRoot)) {
      if (!w->HandleAllocated()) continue;
      list.AddEntry(w, at, r, remaining, pkWindowed);
      const TRect inner = clip.Intersect(Bounds(at.X, at.Y, w->Width(), w->Height()));
      // What lies under a translucent control still shows through, so its children take their
      // opaque parts out of a copy, and remaining keeps the area for the controls below.
      if (w->PaintAlpha() < 256) {
        TRegion copy = remaining;
        AddChildren(list, baseClip, *w, at, inner, copy);
      } else {
        AddChildren(list, baseClip, *w, at, inner, remaining);
      }
    } else if (baseClip) {
      // Paints its own window: nothing of the root shows there.
      const TRect b = w->BoundsRect().Offset(offset.X, offset.Y).Intersect(clip);
      // Taken out of both: out of remaining so that no lower entry counts the area as visible, and
      // out of the base clip so that the root's final copy does not paint over that window.
      remaining.Subtract(b);
      baseClip->Subtract(b);
    }
  }
  // Windowless children lie below their windowed siblings, so they come second and get what those
  // left.
  for (int32_t i = parent.ControlCount() - 1; i >= 0; --i) {
    TControl* c = parent.Controls(i);
    if (c->IsWindowed() || !c->Visible() || (FlagsOf(c) & qfUnlisted)) continue;
    const TPoint at{offset.X + c->Left(), offset.Y + c->Top()};
    list.AddEntry(c, at, c->GetRect_Outside().Offset(at.X, at.Y).Intersect(clip), remaining, 0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TQuickPaintList

TQuickPaintList::TQuickPaintList() : FItems(int32_t(sizeof(TEntry)), true) {}

TQuickPaintList::~TQuickPaintList() { Clear(); }

const TQuickPaintList::TEntry& TQuickPaintList::Entries(int32_t index) const {
  return *static_cast<const TEntry*>(FItems.Item(index));
}

// Gives the first entry, which is the topmost. A root with qfFrontEntry can have two, and then the
// front one comes back, added while nothing had been subtracted yet.
const TQuickPaintList::TEntry* TQuickPaintList::Find(const TControl* control) const noexcept {
  for (int32_t i = 0; i < FItems.Count(); ++i) {
    const auto* e = static_cast<const TEntry*>(FItems.Item(i));
    if (e->Control == control) return e;
  }
  return nullptr;
}

void TQuickPaintList::Clear() {
  for (int32_t i = 0; i < FItems.Count(); ++i) {
    auto* e = static_cast<TEntry*>(FItems.Item(i));
    // An entry owns its Region and sits in raw storage that runs no destructor, so dropping the
    // count alone would leak it.
    delete e->Region;
    e->Region = nullptr;
  }
  FItems.SetCount(0);
  FBaseClip.reset();
}

// Adds control with the part of rect that is still uncovered and tells whether anything was left.
// Calls have to come from the topmost control down, because an opaque one takes its area out of
// remaining for those that follow.
bool TQuickPaintList::AddEntry(TControl* control, TPoint offset, const TRect& rect, TRegion& remaining,
                               uint8_t kind) {
  if (rect.IsEmpty() || !remaining.Meets(rect)) return false;
  TRegion part = remaining;
  part.Intersect(rect);
  if (part.IsEmpty()) return false;
  const TRect bounds = part.Bounds();
  std::unique_ptr<TRegion> region;
  // A region is stored just when the visible part is no plain rectangle. If a 100 by 100 control
  // loses its right half, Rect {0, 0, 50, 100} says it all; if it loses one corner, Rect stays the
  // full square and Region holds the shape.
  if (!part.EqualsRect(bounds)) region = std::make_unique<TRegion>(std::move(part));
  new (FItems.Add()) TEntry{control, offset.X, offset.Y, bounds, region.release(), kind};
  // Windowed and see-through entries cover nothing here. For the others the opaque rectangle is
  // cut to rect, so a part beyond the parent's edge cannot hide what lies outside it.
  if (!(kind & (pkWindowed | pkSeeThrough)))
    remaining.Subtract(control->GetRect_Opacity().Offset(offset.X, offset.Y).Intersect(rect));
  return true;
}

// Fills the root's list from the top down: the front entry if asked for, the children, then the
// root itself. A control without a quick canvas or in destruction is left alone.
void BuildPaintList(TControl& root) {
  TQuickControlCanvasEx* q = QuickCanvasOf(&root);
  if (!q || Destroying(root)) return;
  TQuickPaintList& list = q->PaintList();
  list.Clear();
  // Set before the visibility test, so an invisible root is left with an empty but valid list.
  list.FValid = 1;
  auto* w = root.IsWindowed() ? static_cast<TWinControl*>(&root) : nullptr;
  if (!root.Visible()) {
    if (w) ClearDescendantLists(*w);
    return;
  }
  const TRect given{0, 0, root.Width(), root.Height()};
  TRegion remaining(given);
  const uint32_t flags = q->PaintFlags();
  if (flags & qfPaintRoot) list.FBaseClip = std::make_unique<TRegion>(root.GetRgn_BaseClip());
  const TRect outside = root.GetRect_Outside().Intersect(given);
  // With pkSeeThrough this entry takes nothing out of remaining; otherwise it could hide the whole
  // tree below it.
  if (flags & qfFrontEntry) list.AddEntry(&root, {}, outside, remaining, pkDirect | pkFront | pkSeeThrough);
  if (w) AddChildren(list, list.FBaseClip.get(), *w, {}, given, remaining);
  if (!(flags & qfUnlisted)) list.AddEntry(&root, {}, outside, remaining, pkDirect);
  if (list.FBaseClip && list.FBaseClip->EqualsRect(given)) list.FBaseClip.reset();
}

// ---------------------------------------------------------------------------
// TQuickControlCanvasEx

TQuickControlCanvasEx::TQuickControlCanvasEx(TControl* control)
    : TControlCanvas(control), FDispMetrics(DefaultDispMetrics()) {}

TQuickControlCanvasEx::~TQuickControlCanvasEx() = default;

// Makes the list on first use. Having one changes how the control paints, since PaintWindowAsRoot
// goes by it, so code that merely looks for a list uses PaintListIfAny.
TQuickPaintList& TQuickControlCanvasEx::PaintList() {
  if (!FPaintList) FPaintList = std::make_unique<TQuickPaintList>();
  return *FPaintList;
}

TQuickControlCanvasEx* QuickCanvasOf(const TControl* control) noexcept {
  return control ? dynamic_cast<TQuickControlCanvasEx*>(control->Canvas()) : nullptr;
}

TDispMetrics* DefaultDispMetrics() noexcept {
  static TDispMetrics fallback;
  TDisplaySettings* s = DisplaySettings();
  return s ? &s->DefaultMetrics : &fallback;
}

TDispMetrics* CurrentDispMetrics() noexcept {
  TDisplaySettings* s = DisplaySettings();
  return s ? &s->MainMetrics : DefaultDispMetrics();
}

// ---------------------------------------------------------------------------
// The paint root

TControl* FindPaintRoot(TControl* control, TPoint& offset) {
  // Climbs to the nearest paint root and adds up the positions on the way. A control at (5, 6) in
  // a panel at (10, 20) in the root adds (15, 26). When no root is found, control itself comes
  // back and offset stays as passed in, so callers that need a real root test IsRoot.
  TPoint sum = offset;
  for (TControl* c = control; c; c = c->Parent()) {
    if (IsRoot(c)) {
      offset = sum;
      return c;
    }
    sum.X += c->Left();
    sum.Y += c->Top();
  }
  return control;
}

// Marks the list of the control's root for rebuilding; a root without a list is not given one. The
// walk stops at the nearest root, so a change that also matters to an outer root needs a second
// call with the parent.
void InvalidatePaintList(TControl* control) {
  if (!control) return;
  TPoint offset;
  TControl* root = FindPaintRoot(control, offset);
  if (TQuickControlCanvasEx* q = QuickCanvasOf(root))
    if (TQuickPaintList* list = q->PaintListIfAny()) list->MarkStale();
}

namespace {

// Invalidates r (control coordinates) of control in its root's window, or, when
// there is no root with a window above it, in the window that shows it.
void InvalidateThroughRoot(TControl& control, const TRect& r) {
  if (r.IsEmpty()) return;
  TPoint offset;
  TControl* root = FindPaintRoot(&control, offset);
  if (!IsRoot(root) || !root->IsWindowed()) {
    // No paint root: the toolkit's own way, into the nearest window.
    TPoint at;
    TControl* c = &control;
    while (c && !c->IsWindowed()) {
      at.X += c->Left();
      at.Y += c->Top();
      c = c->Parent();
    }
    // A windowed control ends the walk at itself and gets nothing here; InvalidateRect sends it to
    // its own site instead.
    if (c && c != &control && control.Visible())
      if (TWindowSite* site = static_cast<TWinControl*>(c)->Site()) {
        const TRect moved = r.Offset(at.X, at.Y);
        site->Invalidate(&moved);
      }
    return;
  }
  auto* w = static_cast<TWinControl*>(root);
  TWindowSite* site = w->Site();
  if (!site || !w->Visible()) return;
  const TRect moved = r.Offset(offset.X, offset.Y);
  // With csPaintCopy the root is painted by PaintPlain and not from the list, so the list must not
  // narrow the area.
  if (!(root->ControlState() & csPaintCopy))
    if (TQuickPaintList* list = UsableList(*root)) {
      const TQuickPaintList::TEntry* e = list->Find(&control);
      if (!e) return;  // fully hidden
      if (e->Region) {
        TRegion part = *e->Region;
        part.Intersect(moved);
        if (!part.IsEmpty()) site->InvalidateRegion(part);
        return;
      }
      // Both are in root coordinates: a visible {10, 10, 60, 40} and a request for {0, 0, 20, 20}
      // leave {10, 10, 20, 20}.
      const TRect part = moved.Intersect(e->Rect);
      if (!part.IsEmpty()) site->InvalidateRegion(TRegion(part));
      return;
    }
  site->InvalidateRegion(TRegion(moved));
}

}  // namespace

void PaintControlTo(TControl& control, TDIB& surface, int32_t x, int32_t y) {
  TPoint offset;
  TControl* root = FindPaintRoot(&control, offset);
  const TRect clip = surface.GetClipRect();
  if (clip.IsEmpty()) return;
  // Surface and device context in root coordinates, the control's corner at (x, y).
  const TSurfaceState keep(surface);
  // For a control at (30, 40) in the root and a target of (5, 5) the origin moves by (-25, -35),
  // which puts root point (30, 40) at (5, 5).
  const int32_t dx = x - offset.X, dy = y - offset.Y;
  surface.MoveOrigin(dx, dy, 1);
  const TRect area =
      surface.GetClipRect().Intersect(Bounds(offset.X, offset.Y, control.Width(), control.Height())
                                          .Intersect({0, 0, root->Width(), root->Height()}));
  if (area.IsEmpty()) return;
  surface.SetClipRect(area, 1);
  // The context starts at the root's (0, 0) and reaches the area's far corner, so root coordinates
  // fit it unshifted; the clip then leaves just the area open.
  void* dc = WS().CreateMemoryDC({0, 0, area.Right, area.Bottom});
  if (!dc) return;
  try {
    WS().IntersectClip(dc, area);
    SendPaint(*root, dc, &surface);
  } catch (...) {
    WS().DeleteMemoryDC(dc);
    throw;
  }
  WS().DeleteMemoryDC(dc);
}

void ScrollInRoot(TWinControl& control, TRect rect, int32_t dx, int32_t dy, uint32_t flags) {
  if (!control.HandleAllocated() || (dx == 0 && dy == 0) || !control.Visible() || !control.Showing()) return;
  TPoint offset;
  TControl* root = FindPaintRoot(&control, offset);
  if (!(flags & srNoClip) && control.Parent() && root != &control)
    if (TQuickPaintList* list = UsableList(*root)) {
      const TQuickPaintList::TEntry* e = list->Find(&control);
      // No entry means that the control is fully hidden, and the empty rectangle ends the call
      // below. Without a usable list rect stays as given.
      rect = e ? rect.Intersect(e->Rect.Offset(-offset.X, -offset.Y)) : TRect{};
    }
  if (rect.IsEmpty() || !root->IsWindowed()) return;
  auto* w = static_cast<TWinControl*>(root);
  TWindowSite* site = w->Site();
  if (!site) return;
  const TRect r = rect.Offset(offset.X, offset.Y);
  TRegion pending;
  // Areas already waiting to be painted have to move with the pixels, or the stale picture would
  // be scrolled away from its repaint. A waiting strip {0, 90, 100, 100} scrolled by dy = -10
  // inside {0, 0, 100, 100} becomes {0, 80, 100, 90}. The old places are validated, and the
  // shifted ones invalidated after the scroll.
  if ((flags & srMergeUpdate) && !(flags & srInvalidate)) {
    const TRegion update = site->UpdateRegion();
    if (update.ContainsRect(r)) return;  // all of it is going to be painted anyway
    pending = update;
    pending.Offset(dx, dy);
    pending.Intersect(r);
    site->Validate(&r);
  }
  if (flags & srInvalidate) {
    if (auto* q = dynamic_cast<TQuickWinControl*>(&control))
      q->InvalidateRect(rect);
    else
      site->InvalidateRegion(TRegion(r));
    return;
  }
  TRegion uncovered = site->Scroll(r, dx, dy, !(flags & srMergeUpdate));
  if (flags & srMergeUpdate) {
    uncovered.Unite(pending);
    site->InvalidateRegion(uncovered);
  }
}

// Moves the form's unaligned children by (dx, dy), except those with NoScroll. Positions are
// stored first and the windows placed together at the end, not one by one.
void ScrollChildren(TWinControl& form, int32_t dx, int32_t dy, uint32_t flags) {
  if (dx == 0 && dy == 0) return;
  bool moved = false;
  std::vector<TWindowSystem::TPlacement> batch;
  for (int32_t i = 0; i < form.ControlCount(); ++i) {
    TControl* c = form.Controls(i);
    if (c->Align() != alNone) continue;
    if (c->IsWindowed()) {
      auto* w = static_cast<TWinControl*>(c);
      if (auto* q = dynamic_cast<TQuickWinControl*>(w); q && q->NoScroll()) continue;
      w->ShiftPosition(dx, dy);
      moved = true;
      if (w->HandleAllocated()) {
        const bool byRoot =
            dynamic_cast<TQuickWinControl*>(w) && static_cast<TQuickWinControl*>(w)->PaintedByRoot();
        // BoundsRect is read after ShiftPosition, so it is the new place. A window that a root
        // paints gets SWP_NOREDRAW, as its picture comes from the root.
        batch.push_back({w->Handle(), w->BoundsRect(), flags | (byRoot ? SWP_NOREDRAW : 0u)});
      }
    } else {
      if (auto* q = dynamic_cast<TQuickGraphicControl*>(c); q && q->NoScroll()) continue;
      c->ShiftPosition(dx, dy);
      moved = true;
    }
  }
  if (!batch.empty()) WS().PlaceWindows(batch);
  if (!moved) return;
  form.Realign();
  InvalidatePaintList(&form);
}

void RouteMouseWheel(TWinControl& form, TMessage& m, bool asNotification) {
  const TPoint screen = PointFromLParam(m.LParam);
  TControl* c = FindControlAt(screen, false);
  if (!c || c == &form) return;
  if (asNotification) {
    m.Result = c->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
    return;
  }
  // The high word is a signed number: 0xFF88 has to be read as -120, and without the int16_t step
  // it would be 65416.
  const int32_t delta = int16_t(uint16_t((m.WParam >> 16) & 0xFFFF));
  if (c->DoMouseWheel(WheelShift(m.WParam & 0xFFFF), delta, screen)) m.Result = 1;
}

namespace {

void GiveMetrics(TControl* c, TDispMetrics* metrics) {
  if (TQuickControlCanvasEx* q = QuickCanvasOf(c)) q->SetDispMetrics(metrics);
  if (!c->IsWindowed()) return;
  auto* w = static_cast<TWinControl*>(c);
  for (int32_t i = 0; i < w->ControlCount(); ++i) GiveMetrics(w->Controls(i), metrics);
}

}  // namespace

void ApplyDispMetrics(TControl* control) {
  if (!control) return;
  TDispMetrics* metrics = CurrentDispMetrics();
  // A control that already has the current metrics is left alone, so a repeated call does not
  // scale it twice.
  if (const TQuickControlCanvasEx* q = QuickCanvasOf(control); q && q->DispMetrics() == metrics) return;
  GiveMetrics(control, metrics);
  if (metrics->PPI() == 96) return;
  TPoint offset;
  TQuickControlCanvasEx* rootCanvas = QuickCanvasOf(FindPaintRoot(control, offset));
  const TListLock lock(rootCanvas ? rootCanvas->PaintListIfAny() : nullptr);
  auto* w = control->IsWindowed() ? static_cast<TWinControl*>(control) : nullptr;
  // Alignment stays off while scaling, or the new size of one child could move its neighbours
  // before they are scaled themselves. EnableAlign has to follow on both ways out.
  if (w) w->DisableAlign();
  try {
    control->ScaleBy(metrics->PPI(), 96);
  } catch (...) {
    if (w) w->EnableAlign();
    throw;
  }
  if (w) w->EnableAlign();
}

TShiftState TouchShiftState() { return WS().KeyboardShiftState() | ssLeft | ssTouch | ssCommand; }

void SetBoundsAligning(TControl& control, int32_t left, int32_t top, int32_t width, int32_t height) {
  const uint32_t was = control.ControlState();
  control.SetControlState(was | csAligning);
  try {
    control.SetBounds(left, top, width, height);
  } catch (...) {
    control.SetControlState(control.ControlState() & ~csAligning);
    throw;
  }
  // A caller that had csAligning set keeps it. The state is read again because SetBounds may have
  // changed other bits.
  if (!(was & csAligning)) control.SetControlState(control.ControlState() & ~csAligning);
}

// Remembers the control before asking for the capture, so a window that loses it finds itself no
// longer remembered in WMCaptureChanged and ends its press. Null clears the record and leaves the
// system's capture as it is.
void SetCaptureControl(TControl* control) {
  GCaptured = control;
  if (control) control->SetMouseCapture(true);
}

void ReleaseCaptureControl(TControl* control) {
  if (!control || control != GCaptured) return;
  // Released while still remembered: the loss of capture is no surprise to it.
  control->SetMouseCapture(false);
  GCaptured = nullptr;
}

TControl* CapturedControl() noexcept { return GCaptured; }
TControl* RightClickedControl() noexcept { return GRightClicked; }

namespace {

void Forget(TControl* c) noexcept {
  if (GCaptured == c) GCaptured = nullptr;
  if (GRightClicked == c) GRightClicked = nullptr;
}

void NoteRightPress(TControl& c, const TMessage& m) {
  if (m.Msg != WM_RBUTTONDOWN && m.Msg != WM_RBUTTONDBLCLK) return;
  if ((c.ControlStyle() & csTouch) && quicksys::MessageFromTouch()) return;
  GRightClicked = &c;
}

// The context-menu rule: only the control that got the right button press shows a menu.
bool SuppressContextMenu(const TControl& target) { return GRightClicked != &target; }

// Shows the control's cursor at once if the pointer is over it and no one else holds the capture.
// With crDefault the present cursor is left as it is.
void SetCursorIfFree(TControl& c) {
  TApplication& app = Application();
  if (app.MouseControl() != &c) return;
  if (WS().CaptureWindow() && app.CaptureControl() != &c) return;
  if (c.Cursor() != crDefault) WS().SetCursor(Screen().Cursors(c.Cursor()));
}

// One frame of a fade: a level of 0 or more approaches 1 (99 % in 600 ms), a
// negative one decays to 0 (99 % in 300 ms); true when it arrived (the level snaps).
bool AdvanceFade(float& level) {
  // One step of FadeAlpha is 1/156 of a level, so a level nearer than that to its goal snaps to
  // it; by decay alone it would come ever closer without arriving.
  constexpr float kNear = 1.0f / 156.0f;
  if (level >= 0) {
    level = float((double(level) - 1.0) * Decay(600) + 1.0);
    if (level < 1.0f - kNear) return false;
    level = 1.0f;
    return true;
  }
  level = float(double(level) * Decay(300));
  if (level < -kNear) return false;
  level = 0.0f;
  return true;
}

// A fully faded control is drawn at alpha 100.
int32_t FadeAlpha(float level) { return int32_t(std::lround(256.0 - std::fabs(double(level)) * 156.0)); }

// Heights come out positive and within 1 to 1000: -12 at 144/96 becomes 18. An unchanged height is
// not set again.
void ScaleFontHeight(TQuickFont& font, int32_t m, int32_t d) {
  const double h = std::clamp(std::fabs(double(font.Height()) * m / d), 1.0, 1000.0);
  if (float(h) != font.Height()) font.SetHeight(h);
}

bool ParentHasQuickFont(const TControl& c, TQuickWinControl*& parent) {
  parent = dynamic_cast<TQuickWinControl*>(c.Parent());
  return parent && parent->HasQuickFont();
}

}  // namespace

// ---------------------------------------------------------------------------
// TQuickFontSlot

TQuickFont* TQuickFontSlot::Font() {
  if (!FFont) {
    FFont = std::make_unique<TQuickFont>(&FOwner);
    FFont->OnChange = {this, &TQuickFontSlot::Changed};
  }
  return FFont.get();
}

// Runs when the font changes. Outside loading a change makes the font the control's own, so
// FParentFont is cleared, and code that copies the parent's font sets it again afterwards.
// CM_FONTCHANGED then lets a windowed owner tell its children.
void TQuickFontSlot::Changed(void* self, TQuickFont*) {
  auto* slot = static_cast<TQuickFontSlot*>(self);
  if (!Loading(slot->FOwner)) slot->FParentFont = false;
  slot->FOwner.Perform(CM_FONTCHANGED);
  slot->FOwner.Invalidate();
}

void TQuickFontSlot::Assign(const TQuickFont* font) {
  Font()->Assign(font);
  FOwner.Invalidate();
}

void TQuickFontSlot::SetParentFont(bool on) {
  if (on == FParentFont) return;
  FParentFont = on;
  if (on && !Loading(FOwner)) FOwner.Perform(CM_PARENTFONTCHANGED);
}

bool TQuickFontSlot::Stored() const {
  TQuickWinControl* parent = nullptr;
  return !(FParentFont && ParentHasQuickFont(FOwner, parent));
}

void TQuickFontSlot::ParentFontChanged() {
  TQuickWinControl* parent = nullptr;
  if (!FParentFont || Loading(FOwner) || !FFont || !ParentHasQuickFont(FOwner, parent)) return;
  FFont->Assign(parent->QuickFont());
  // Assign can run Changed, which clears the flag.
  FParentFont = true;
}

void TQuickFontSlot::Loaded() {
  if (!FFont) return;
  TQuickWinControl* parent = nullptr;
  if (FParentFont && ParentHasQuickFont(FOwner, parent)) {
    FFont->Assign(parent->QuickFont());
    FParentFont = true;
  } else {
    FFont->CompleteFromToolkitFont(nullptr);  // the toolkit here has no font of its own
  }
}

void TQuickFontSlot::Scale(int32_t m, int32_t d) {
  // A font that follows the parent is left alone: it is copied again when the parent's own font
  // reports its change.
  if (FFont && !FParentFont) ScaleFontHeight(*FFont, m, d);
}

// ---------------------------------------------------------------------------
// TQuickGraphicControl

TQuickGraphicControl::TQuickGraphicControl(TComponent* owner) : TControl(owner) {
  SetCanvas(std::make_unique<TQuickControlCanvasEx>(this));
  SetPaintFlags(FPaintFlags);
  UpdateHotRect();
}

TQuickGraphicControl::~TQuickGraphicControl() {
  // No fade step, capture or menu test may reach a control in destruction, so these ties are cut
  // first.
  StopAnimationsOf(this);
  Forget(this);
  FQuickFont.Reset();
  // The canvas goes before the toolkit's destructor runs.
  SetCanvas(nullptr);
}

TQuickControlCanvasEx* TQuickGraphicControl::QuickCanvas() const noexcept {
  return static_cast<TQuickControlCanvasEx*>(Canvas());
}

void TQuickGraphicControl::SetPaintFlags(uint32_t flags) {
  FPaintFlags = flags;
  if (TQuickControlCanvasEx* q = QuickCanvas()) q->SetPaintFlags(flags);
  const uint32_t style = ControlStyle() & ~(csOpaque | csQuickTransparent);
  // Just one of the two bits is set: csQuickTransparent with qfTransparent, csOpaque without. It
  // decides what is painted under the control, so a change makes the root's list stale.
  const uint32_t next = style | ((flags & qfTransparent) ? csQuickTransparent : csOpaque);
  if (next != ControlStyle()) {
    SetControlStyle(next);
    InvalidatePaintList(this);
  }
  if (FPaintFlags & qfHotMargins) UpdateHotRect();
}

bool TQuickGraphicControl::FadeHidden() const {
  const TWinControl* p = Parent();
  return Loading(*this) || !p || !Visible() || !p->HandleAllocated() || !p->Visible();
}

void TQuickGraphicControl::ApplyFadeAlpha() { SetPaintAlpha(FadeAlpha(FFadeLevel)); }

void TQuickGraphicControl::SetShowDisabled(bool on) {
  if (on == (FFadeLevel > 0)) return;
  const TAnimCallback step = TAnimCallback::Bind<TQuickGraphicControl, &TQuickGraphicControl::StepFade>(this);
  if (FadeHidden()) {
    FFadeLevel = on ? 1.0f : 0.0f;
    ApplyFadeAlpha();
    StopAnimation(step);
    return;
  }
  // Turning round keeps the size and flips the sign. A fade stopped at 0.4 goes on from -0.4,
  // which has the same alpha of 194, so nothing jumps.
  FFadeLevel = on ? std::fabs(FFadeLevel) : -std::fabs(FFadeLevel);
  StartAnimation(step, true);
}

void TQuickGraphicControl::StepFade() {
  const bool done = AdvanceFade(FFadeLevel);
  ApplyFadeAlpha();
  if (done) StopAnimation(TAnimCallback::Bind<TQuickGraphicControl, &TQuickGraphicControl::StepFade>(this));
}

void TQuickGraphicControl::UpdateHotRect() {
  if (FPaintFlags & qfHotMargins) {
    const TMargins& m = Margins();
    // The margins widen the hot area beyond the bounds: 100 by 30 with margins of 3 gives {-3, -3,
    // 103, 33}.
    FHotRect = {-m.Left, -m.Top, Width() + m.Right, Height() + m.Bottom};
  } else {
    FHotRect = {0, 0, Width(), Height()};
  }
}

void TQuickGraphicControl::SetQuickFont(const TQuickFont* font) { FQuickFont.Assign(font); }

void TQuickGraphicControl::CMParentFontChanged(TMessage&) { FQuickFont.ParentFontChanged(); }

void TQuickGraphicControl::Loaded() {
  TControl::Loaded();
  FQuickFont.Loaded();
}

void TQuickGraphicControl::SetParent(TWinControl* value) {
  if (value == Parent()) return;
  // The old root is marked while the control still hangs in it; afterwards the walk from the
  // control leads to the new one.
  InvalidatePaintList(this);
  // The new root learns of the control before it is first invalidated there.
  if (value) InvalidatePaintList(value);
  TControl::SetParent(value);
  InvalidatePaintList(this);
}

void TQuickGraphicControl::SetZOrder(bool topMost) {
  InvalidatePaintList(this);
  TControl::SetZOrder(topMost);
}

void TQuickGraphicControl::InvalidateInRoot(const TRect& r) { InvalidateThroughRoot(*this, r); }

void TQuickGraphicControl::Invalidate() { InvalidateInRoot(GetRect_Outside()); }

void TQuickGraphicControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  const bool resized = width != Width() || height != Height();
  // The order matters. This call invalidates the old place while bounds and list still describe
  // it. After StoreBounds the list is marked stale, so the second Invalidate has it rebuilt and
  // reaches the new place.
  if (Visible()) Invalidate();
  StoreBounds(left, top, width, height);
  UpdateHotRect();
  Perform(WM_WINDOWPOSCHANGED);
  if (Parent() && Align() != alNone) Parent()->Realign();
  InvalidatePaintList(this);
  if (Visible()) Invalidate();
  if (resized && !Loading(*this)) Resize();
}

void TQuickGraphicControl::SetPaintAlpha(int32_t value) {
  const int32_t old = PaintAlpha();
  if (value == old) return;
  // Crossing 0 or 256 changes what hides what: 255 to 256 or 0 to 1 counts, 100 to 200 does not.
  const bool flips = (old < 256) != (value < 256) || (old <= 0) != (value <= 0);
  if (flips && (ControlStyle() & (csOpaque | csAcceptsControls))) InvalidatePaintList(this);
  TControl::SetPaintAlpha(value);
}

void TQuickGraphicControl::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  if (m == d || d == 0) return;
  FQuickFont.Scale(m, d);
  const TRect hot = FHotRect;
  const int32_t oldW = Width(), oldH = Height();
  TControl::ChangeScale(m, d, scalePosition);
  FHotRect.Left = MulDiv(hot.Left, m, d);
  FHotRect.Top = MulDiv(hot.Top, m, d);
  // The overhang is scaled, not the edge: 104 on a width of 100 sticks out by 4, so at 144/96 a
  // new width of 150 gives 150 + 6 = 156.
  FHotRect.Right = Width() + MulDiv(hot.Right - oldW, m, d);
  FHotRect.Bottom = Height() + MulDiv(hot.Bottom - oldH, m, d);
}

void TQuickGraphicControl::WndProc(TMessage& m) {
  NoteRightPress(*this, m);
  TControl::WndProc(m);
}

const TMessageMap& TQuickGraphicControl::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TQuickGraphicControl::WMPaint>(WM_PAINT),
      On<&TQuickGraphicControl::CMHitTest>(CM_HITTEST),
      On<&TQuickGraphicControl::CMDesignHitTest>(CM_DESIGNHITTEST),
      On<&TQuickGraphicControl::CMCursorChanged>(CM_CURSORCHANGED),
      On<&TQuickGraphicControl::CMVisibleChanged>(CM_VISIBLECHANGED),
      On<&TQuickGraphicControl::CMParentFontChanged>(CM_PARENTFONTCHANGED),
      On<&TQuickGraphicControl::WMContextMenu>(WM_CONTEXTMENU),
  };
  static const TMessageMap map{&TControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TQuickGraphicControl::WMPaint(TMessage& m) {
  PaintWindowless(*this, *QuickCanvas(), reinterpret_cast<void*>(m.WParam),
                  reinterpret_cast<TDIB*>(m.LParam));
}

void TQuickGraphicControl::CMHitTest(TMessage& m) {
  m.Result = (FPaintFlags & qfSolid) ? HTCLIENT : HTNOWHERE;
}

void TQuickGraphicControl::CMDesignHitTest(TMessage& m) {
  if (!(FPaintFlags & qfDesignHitLower)) {
    Inherited(ClassMessages(), m);
    return;
  }
  // The upper quarter answers no: with a height of 40, rows 0 to 9 give 0 and rows from 10 on give
  // 1.
  m.Result = PointFromLParam(m.LParam).Y >= Height() / 4 ? 1 : 0;
}

void TQuickGraphicControl::CMCursorChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  SetCursorIfFree(*this);
}

void TQuickGraphicControl::CMVisibleChanged(TMessage& m) {
  InvalidatePaintList(this);
  Inherited(ClassMessages(), m);
}

void TQuickGraphicControl::WMContextMenu(TMessage& m) {
  if (SuppressContextMenu(*this)) {
    m.Result = 1;
    return;
  }
  if (Parent()) m.Result = Parent()->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
}

// ---------------------------------------------------------------------------
// TQuickWinControl

TQuickWinControl::TQuickWinControl(TComponent* owner) : TWinControl(owner) {}

TQuickWinControl::~TQuickWinControl() {
  StopAnimationsOf(this);
  Forget(this);
  FQuickFont.Reset();
}

bool TQuickWinControl::PaintedByRoot() const {
  TPoint offset;
  // FindPaintRoot gives the control itself when it is a root and also when there is none; in both
  // cases it paints its own window.
  return FindPaintRoot(const_cast<TQuickWinControl*>(this), offset) != this;
}

void TQuickWinControl::SetPaintFlags(uint32_t flags) {
  FPaintFlags = flags;
  if (TQuickControlCanvasEx* q = QuickCanvasOf(this)) q->SetPaintFlags(flags);
  UpdateWindowStyle();
}

void TQuickWinControl::SetPaintRoot(bool on) {
  const uint32_t next = on ? FPaintFlags | qfPaintRoot | qfNoFlicker : FPaintFlags & ~qfPaintRoot;
  if (next == FPaintFlags) return;
  // Marks the root responsible before the switch; the calls below mark the one after it. The
  // parent is marked apart, since the walk from a new root stops at itself and the outer list
  // would keep its old entries for this subtree.
  InvalidatePaintList(this);
  SetPaintFlags(next);
  if (on)
    if (TQuickControlCanvasEx* q = QuickCanvasOf(this)) q->PaintList().MarkStale();
  InvalidatePaintList(this);
  if (Parent()) InvalidatePaintList(Parent());
}

void TQuickWinControl::UpdateWindowStyle() {
  TWindowSite* site = Site();
  if (!site) return;
  if (FPaintFlags & qfPaintRoot)
    site->ChangeStyle(0, WS_CLIPCHILDREN);  // it paints its children itself
  else
    site->ChangeStyle(WS_CLIPCHILDREN, 0);
  if ((ControlStyle() & csAcceptsControls) || (FPaintFlags & qfTouchHitTest))
    quicksys::RegisterTouchHitTesting(site->Handle());
}

void TQuickWinControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // No background brush: the classes the toolkit registers have none.
  if (FPaintFlags & qfPaintRoot) params.Style &= ~WS_CLIPCHILDREN;
}

void TQuickWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateWindowStyle();
}

void TQuickWinControl::SetQuickFont(const TQuickFont* font) { FQuickFont.Assign(font); }

void TQuickWinControl::CMFontChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  // Children that follow this font copy it in ParentFontChanged, and windowed ones tell their own
  // children in turn, so a change runs down the tree.
  for (int32_t i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTFONTCHANGED);
}

void TQuickWinControl::CMParentFontChanged(TMessage&) { FQuickFont.ParentFontChanged(); }

void TQuickWinControl::Loaded() {
  TWinControl::Loaded();
  FQuickFont.Loaded();
}

void TQuickWinControl::SetParent(TWinControl* value) {
  if (value == Parent()) return;
  InvalidatePaintList(this);
  if (value) InvalidatePaintList(value);
  TWinControl::SetParent(value);
  InvalidatePaintList(this);
}

void TQuickWinControl::SetZOrder(bool topMost) {
  InvalidatePaintList(this);
  TWinControl::SetZOrder(topMost);
  Invalidate();
}

// Takes control coordinates. Under a root the area goes through that root's list; otherwise it is
// cut to the client area. Without a window nothing happens.
void TQuickWinControl::InvalidateRect(const TRect& r) {
  if (PaintedByRoot())
    InvalidateThroughRoot(*this, r);
  else if (TWindowSite* site = Site())
    site->InvalidateRegion(TRegion(r.Intersect(GetClientRect())));
}

void TQuickWinControl::Invalidate() { InvalidateRect(GetClientRect().Intersect(GetRect_Outside())); }

void TQuickWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  TWindowSite* site = Site();
  if (!site) {
    TWinControl::SetBounds(left, top, width, height);
    InvalidatePaintList(this);
    return;
  }
  Invalidate();
  uint32_t flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // Copied pixels of a transparent control would carry the background of the old place along.
  if (FPaintFlags & qfTransparent) flags |= SWP_NOCOPYBITS;
  if (width == Width() && height == Height()) flags |= SWP_NOSIZE;
  site->PlaceWindow(Bounds(left, top, width, height), flags);
  // The toolkit's setter records the bounds, realigns and resizes (the window is there already).
  TWinControl::SetBounds(left, top, width, height);
  InvalidatePaintList(this);
  const bool opaqueWhole = (ControlStyle() & csOpaque) && GetRect_Outside() == GetClientRect();
  if (!opaqueWhole) Invalidate();
}

void TQuickWinControl::Update() {
  TPoint offset;
  TControl* root = FindPaintRoot(this, offset);
  if (root != this && root->IsWindowed())
    static_cast<TWinControl*>(root)->Update();
  else
    TWinControl::Update();
}

void TQuickWinControl::SetPaintAlpha(int32_t value) {
  const int32_t old = PaintAlpha();
  if (value == old) return;
  const bool flips = (old < 256) != (value < 256) || (old <= 0) != (value <= 0);
  if (flips && (ControlStyle() & (csOpaque | csAcceptsControls))) InvalidatePaintList(this);
  TWinControl::SetPaintAlpha(value);
}

void TQuickWinControl::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  if (m == d || d == 0) return;
  FQuickFont.Scale(m, d);
  TWinControl::ChangeScale(m, d, scalePosition);
}

TRect TQuickWinControl::GetControlExtents() const {
  // Right and Bottom start at 0, so the result reaches at least there. With no child counted Left
  // and Top stay at INT32_MAX, which a caller must expect.
  TRect r{INT32_MAX, INT32_MAX, 0, 0};
  for (int32_t i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    if (!c->Visible()) continue;
    const auto* qg = dynamic_cast<const TQuickGraphicControl*>(c);
    const auto* qw = dynamic_cast<const TQuickWinControl*>(c);
    if ((qg && qg->NoScroll()) || (qw && qw->NoScroll())) continue;
    const TRect b = c->BoundsRect();
    const TMargins& mg = c->Margins();
    r.Left = std::min(r.Left, b.Left - mg.Left);
    r.Top = std::min(r.Top, b.Top - mg.Top);
    r.Right = std::max(r.Right, b.Right + mg.Right);
    r.Bottom = std::max(r.Bottom, b.Bottom + mg.Bottom);
  }
  return r;
}

void TQuickWinControl::WndProc(TMessage& m) {
  NoteRightPress(*this, m);
  TWinControl::WndProc(m);
}

const TMessageMap& TQuickWinControl::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TQuickWinControl::WMEraseBkgnd>(WM_ERASEBKGND),
      On<&TQuickWinControl::WMCaptureChanged>(WM_CAPTURECHANGED),
      On<&TQuickWinControl::WMContextMenu>(WM_CONTEXTMENU),
      On<&TQuickWinControl::WMGestureNotify>(WM_GESTURENOTIFY),
      On<&TQuickWinControl::WMTouch>(WM_TOUCH),
      On<&TQuickWinControl::CMControlListChange>(CM_CONTROLLISTCHANGE),
      On<&TQuickWinControl::CMVisibleChanged>(CM_VISIBLECHANGED),
      On<&TQuickWinControl::CMCursorChanged>(CM_CURSORCHANGED),
      On<&TQuickWinControl::CMFontChanged>(CM_FONTCHANGED),
      On<&TQuickWinControl::CMParentFontChanged>(CM_PARENTFONTCHANGED),
  };
  static const TMessageMap map{&TWinControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TQuickWinControl::WMEraseBkgnd(TMessage& m) {
  if (FPaintFlags & qfEraseBkgnd) {
    Inherited(ClassMessages(), m);
    return;
  }
  m.Result = 1;
}

void TQuickWinControl::WMCaptureChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  const bool lost = !Site() || reinterpret_cast<void*>(m.LParam) != Site()->Handle();
  // After an unexpected loss the real button-up goes elsewhere, so the control gets one at (-1,
  // -1), outside its area, to end the press. During ReleaseCaptureControl GCaptured is still this
  // control, and none is sent.
  if (lost && GCaptured != this) Perform(WM_LBUTTONUP, 0, PointToLParam({-1, -1}));
}

void TQuickWinControl::WMContextMenu(TMessage& m) {
  const TPoint screen = PointFromLParam(m.LParam);
  // The keyboard's menu request (-1, -1) follows no press.
  if (!(screen.X == -1 && screen.Y == -1)) {
    const TControl* target = ControlAtPos(ScreenToClient(screen), false);
    // A windowless child gets no request of its own from the system, so the test is made for the
    // child under the pointer, or for this control if there is none.
    if (SuppressContextMenu(target ? *target : *this)) {
      m.Result = 1;
      return;
    }
  }
  Inherited(ClassMessages(), m);
}

void TQuickWinControl::WMGestureNotify(TMessage& m) {
  if (TouchEngine() && Site()) {
    quicksys::BlockGestures(Site()->Handle());
    m.Result = 0;
    return;
  }
  Inherited(ClassMessages(), m);
}

void TQuickWinControl::WMTouch(TMessage& m) {
  if (TTouchEngine* engine = TouchEngine(); engine && engine->HandleTouch(*this, m)) {
    m.Result = 0;
    return;
  }
  Inherited(ClassMessages(), m);
}

void TQuickWinControl::CMControlListChange(TMessage& m) {
  InvalidatePaintList(this);
  Inherited(ClassMessages(), m);
}

void TQuickWinControl::CMVisibleChanged(TMessage& m) {
  InvalidatePaintList(this);
  // For a paint root the first call marks its own list; an outer root, whose list also depends on
  // this control, is reached through the parent.
  if (Parent()) InvalidatePaintList(Parent());
  Inherited(ClassMessages(), m);
}

void TQuickWinControl::CMCursorChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  SetCursorIfFree(*this);
}

// ---------------------------------------------------------------------------
// TQuickCustomControl

TQuickCustomControl::TQuickCustomControl(TComponent* owner) : TQuickWinControl(owner) {
  SetCanvas(std::make_unique<TQuickControlCanvasEx>(this));
  QuickCanvas()->SetPaintFlags(FPaintFlags);
}

TQuickCustomControl::~TQuickCustomControl() {
  // Stopped here as well as in the base destructor, because StepFade belongs to this class and
  // must not run once this part is gone.
  StopAnimationsOf(this);
  // Children paint through this canvas no more once it is gone.
  if (TQuickControlCanvasEx* q = QuickCanvas())
    if (TQuickPaintList* list = q->PaintListIfAny()) list->Clear();
}

TQuickControlCanvasEx* TQuickCustomControl::QuickCanvas() const noexcept {
  return static_cast<TQuickControlCanvasEx*>(Canvas());
}

void TQuickCustomControl::SetPaintFlags(uint32_t flags) {
  TQuickWinControl::SetPaintFlags(flags);
  Invalidate();
}

void TQuickCustomControl::StepFade() {
  const bool done = AdvanceFade(FFadeLevel);
  SetPaintAlpha(FadeAlpha(FFadeLevel));
  if (done) StopAnimation(TAnimCallback::Bind<TQuickCustomControl, &TQuickCustomControl::StepFade>(this));
}

void TQuickCustomControl::PaintWindow(void* dc) {
  if (Destroying(*this)) return;
  TQuickControlCanvasEx& canvas = *QuickCanvas();
  // A surface in the canvas means that a TSurfaceBinding has set up both surface and handle;
  // binding dc over it would send the drawing past the buffer.
  if (canvas.Surface()) {
    Paint();
    return;
  }
  const TCanvasBinding binding(canvas, dc);
  Paint();
}

const TMessageMap& TQuickCustomControl::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TQuickCustomControl::WMPaint>(WM_PAINT), On<&TQuickCustomControl::WMNCHitTest>(WM_NCHITTEST),
      On<&TQuickCustomControl::WMTouchHitTesting>(0x024D),  // WM_TOUCHHITTESTING
  };
  static const TMessageMap map{&TQuickWinControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TQuickCustomControl::WMPaint(TMessage& m) { PaintWindowAsRoot(*this, m); }

void PaintWindowAsRoot(TWinControl& control, TMessage& m) {
  void* dc = reinterpret_cast<void*>(m.WParam);
  TDIB* passed = reinterpret_cast<TDIB*>(m.LParam);
  TQuickControlCanvasEx* quick = QuickCanvasOf(&control);
  if (!quick) return;
  TQuickControlCanvasEx& canvas = *quick;
  const uint32_t flags = canvas.PaintFlags();
  TWindowSite* site = nullptr;
  TRect area;
  if (!dc) {
    site = control.Site();
    if (!site) return;
    TPoint offset;
    if (FindPaintRoot(&control, offset) != &control) {
      // Validated unpainted, or the system would keep sending the paint message.
      site->Validate(nullptr);  // its root paints it
      return;
    }
    dc = site->BeginPaint(area);
    if (!dc) {
      site->EndPaint();
      return;
    }
  }
  // Declared before the saved state and the scratch surface, so it is destroyed after them and the
  // context is restored before EndPaint gives it up. For a passed context Site is null and nothing
  // is ended.
  struct TEndPaint {
    TWindowSite* Site;
    ~TEndPaint() {
      if (Site) Site->EndPaint();
    }
  } endPaint{site};
  area = passed ? passed->GetClipRect() : WS().ClipBox(dc);
  if (area.IsEmpty() || Destroying(control)) return;
  TQuickPaintList* list = canvas.PaintListIfAny();
  if (list && !list->Built() && !list->Locked()) BuildPaintList(control);
  const TDCState dcState(dc);
  // PaintFromList draws into a surface, so having a list forces buffering; that is why target is
  // not null when it is dereferenced below.
  const bool buffering = (flags & qfNoFlicker) || list;
  std::unique_ptr<TScratch> scratch;
  TDIB* target = passed;
  if (buffering && !passed) {
    if (list && list->BaseClip()) {
      // Cuts out the children that paint their own windows, so the final copy does not overwrite
      // them.
      WS().IntersectClipRegion(dc, *list->BaseClip());
      area = area.Intersect(WS().ClipBox(dc));
      if (area.IsEmpty()) return;
    }
    scratch = std::make_unique<TScratch>(area.Width(), area.Height());
    target = &scratch->Surface();
    // For an area of {100, 50, 300, 150} the scratch is 200 by 100 and window point (100, 50) is
    // its first pixel; the copy at the end goes back to (100, 50).
    target->MoveOrigin(-area.Left, -area.Top);
    // With a list the root's own entry is the lowest and paints the background; where that entry
    // is missing, the buffer needs a fill first.
    if ((flags & qfUnlisted) || !list) target->FillRect(area, BackColorBehind(control));
  }
  if (!list || (control.ControlState() & csPaintCopy))
    PaintPlain(control, canvas, dc, target, area);
  else
    PaintFromList(*list, dc, *target, area);
  if (scratch) {
    target->MoveOrigin(area.Left, area.Top);
    if (WS().UsesSystemDCs()) target->DrawToDC(dc, area.Left, area.Top, {0, 0, area.Width(), area.Height()});
  }
}

void TQuickCustomControl::WMNCHitTest(TMessage& m) {
  m.Result = (FPaintFlags & qfSolid) ? HTCLIENT : HTTRANSPARENT;
}

void TQuickCustomControl::WMTouchHitTesting(TMessage& m) {
  if ((FPaintFlags & (qfSolid | qfTouchHitTest)) == (qfSolid | qfTouchHitTest) &&
      quicksys::TouchHitTest(*this, m))
    return;
  Inherited(ClassMessages(), m);
}

// ---------------------------------------------------------------------------
// TExtraQuickCustomControl

TExtraQuickCustomControl::TExtraQuickCustomControl(TComponent* owner) : TQuickCustomControl(owner) {
  (void)FReserved;
}

void TExtraQuickCustomControl::SetOnDropFiles(const TOnDropFilesEvent& handler) {
  if (handler == FOnDropFiles) return;
  const bool had = bool(FOnDropFiles);
  FOnDropFiles = handler;
  // The window is told just when a handler appears or goes; replacing one by another changes
  // nothing for it. Without a window the registration waits for CreateWnd.
  if (TWindowSite* site = Site(); site && had != bool(handler))
    quicksys::AcceptFiles(site->Handle(), bool(handler));
}

void TExtraQuickCustomControl::CreateWnd() {
  TQuickCustomControl::CreateWnd();
  // The registration belongs to the window, so a window made anew needs it again for a handler set
  // earlier.
  if (FOnDropFiles && Site()) quicksys::AcceptFiles(Site()->Handle(), true);
}

void TExtraQuickCustomControl::FilesDropped(const std::vector<std::string>& names, TPoint at) {
  if (!names.empty() && FOnDropFiles) FOnDropFiles(this, names, at);
}

const TMessageMap& TExtraQuickCustomControl::ClassMessages() {
  static const TMessageEntry entries[] = {On<&TExtraQuickCustomControl::WMDropFiles>(WM_DROPFILES)};
  static const TMessageMap map{&TQuickCustomControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TExtraQuickCustomControl::WMDropFiles(TMessage& m) {
  std::vector<std::string> names;
  TPoint at;
  // The drop is finished in every case, also when the handler fails.
  quicksys::ReadDrop(m.WParam, names, at);
  FilesDropped(names, at);
  m.Result = 0;
}

}  // namespace vb
