#pragma once
// The bitmap surface: one pixel store for every control, image and glyph.
//
// Glossary
//   drawing coordinates  relative to the movable origin; every primitive uses them
//   clip rectangle       in drawing coordinates; every primitive clips to it first
//   shared image         reference-counted pixel storage; Assign between surfaces
//                        shares it, drawing through the device context detaches it
//   memory image         pixels in plain heap memory, no device context; the only
//                        kind there is on a platform without DIB sections
//
// Pixels: rows top-down, stride ((width * bits + 31) / 32) * 4. 32-bit pixels are
// blue, green, red, alpha in memory (0xAARRGGBB read as a little-endian value)
// and hold premultiplied alpha. Colour arguments are always in that 32-bit form.
//
// What the readers trust: nothing. Every size from a file is checked against the
// bytes the stream can still deliver before anything is allocated, and a refused
// file leaves the surface's old picture in place.
//
// Threads: user-interface thread only. The empty image, the scratch pool and the
// palette manager are process-wide and unlocked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Bitmaps.h"
#include "toolkit/Graphics.h"

namespace vb {

struct TPixelLayout {
  uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0;
  int32_t RedBits = 0, GreenBits = 0, BlueBits = 0;
  int32_t RedShift = 0, GreenShift = 0, BlueShift = 0;
  int32_t RedFill = 0, GreenFill = 0, BlueFill = 0;

  // Fields contiguous, red highest, blue lowest.
  [[nodiscard]] static TPixelLayout Make(int32_t r, int32_t g, int32_t b) noexcept;
  // Each mask counts the run of set bits from its lowest set bit.
  [[nodiscard]] static TPixelLayout FromMasks(uint32_t r, uint32_t g, uint32_t b) noexcept;
  [[nodiscard]] uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue) const noexcept;
  // Answers 0x00RRGGBB with the top bits of every field replicated into the bottom bits.
  [[nodiscard]] uint32_t Unpack(uint32_t pixel) const noexcept;
  bool operator==(const TPixelLayout&) const = default;
};

inline constexpr int32_t kLayout555[3] = {5, 5, 5};

enum TPixelMode : uint8_t { pmCopy = 0, pmAdd = 1, pmSubtract = 2, pmChannel = 3 };
enum TDIBmpDrawMode : uint8_t { dmNormal, dmTransparent, dmBlend, dmAlphaBlend };

// The bitmap information header as the operating system lays it out (40 bytes).
struct TBitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);

// Operating-system handles of a DIB section; all null for memory images and on
// platforms without them.
struct TDIBHandles {
  void* DC = nullptr;
  void* Bitmap = nullptr;
  void* OldBitmap = nullptr;
};

class TDIBSharedImage {
 public:
  // Makes an image of that format. The surface does not clear the pixels (new
  // ones start zero, from the system or from the heap). Compressed images
  // get no pixel memory: the reader supplies the run-length bytes.
  // Throws EOutOfResources "DIB cannot be made" when the system refuses the section
  // and std::bad_alloc for sizes beyond what a 32-bit image size can hold.
  static TDIBSharedImage* Make(int32_t w, int32_t h, int32_t bitCount, const TPixelLayout& layout,
                               const uint32_t* colorTable, bool memoryImage, bool compressed);
  static TDIBSharedImage* Empty();  // the process-wide empty image
  static void FreeEmpty();          // at unit shutdown

  void AddRef() noexcept { ++FRefCount; }
  void Release() noexcept;
  // Holds one reference (taken by the caller) and gives it back when it goes.
  struct TReleaseRef {
    void operator()(TDIBSharedImage* image) const noexcept { image->Release(); }
  };
  using TRef = std::unique_ptr<TDIBSharedImage, TReleaseRef>;
  [[nodiscard]] int32_t RefCount() const noexcept { return FRefCount; }
  [[nodiscard]] TBitmapInfoHeader& InfoHeader() noexcept {
    return *reinterpret_cast<TBitmapInfoHeader*>(Header.get());
  }
  // Stores a 256-entry table, writes it into the header and the DIB section, and
  // marks the palette for rebuilding.
  void SetColorTable(const uint32_t* colors);
  // Hands over run-length bytes read from a file (compressed images only).
  void SetCompressedData(std::unique_ptr<uint8_t[]> data, uint32_t size);

  int32_t BitCount = 0;
  std::unique_ptr<uint8_t[]> Header;
  uint32_t HeaderSize = 0;
  uint32_t ColorTable[256] = {};
  uint32_t HeaderPartSize = 40;
  TDIBHandles Handles;
  void* Palette = nullptr;
  int32_t ColorCount = 0;
  uint8_t* Pixels = nullptr;
  TPixelLayout Layout;
  uint32_t ImageSize = 0;
  int32_t Stride = 0;
  int32_t Width = 0, Height = 0;
  bool PaletteDirty = true;
  bool Compressed = false;
  bool MemoryImage = true;

 private:
  TDIBSharedImage() = default;
  ~TDIBSharedImage();
  int32_t FRefCount = 0;
  struct TDestroy {  // for Make, which may fail half-way through
    void operator()(TDIBSharedImage* image) const noexcept { delete image; }
  };
  struct TFree {
    void operator()(uint8_t* p) const noexcept;
  };
  std::unique_ptr<uint8_t[]> FHeap;         // compressed data
  std::unique_ptr<uint8_t, TFree> FMemory;  // pixels of a memory image, zeroed as a section's are
};

// The vector renderer attaches here (created on first use, owned by the surface).
class TDIBRenderer {
 public:
  virtual ~TDIBRenderer() = default;
  virtual void AttachBuffer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride) = 0;
  virtual void SetClipBox(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void ResetTranslation(int32_t originX, int32_t originY) = 0;
};
class TDIB;
using TDIBRendererFactory = std::unique_ptr<TDIBRenderer> (*)(TDIB& surface);

class TDIB : public TGraphic {
 public:
  TDIB();
  TDIB(int32_t width, int32_t height, int32_t bitCount, bool memoryImage = true);
  TDIB(const TDIB& source, bool copyPixels);
  ~TDIB() override;

  // --- format -------------------------------------------------------------
  void SetFormat(int32_t width, int32_t height, int32_t bitCount);
  void Clear();
  [[nodiscard]] bool Empty() const override { return FImage->ImageSize == 0; }
  [[nodiscard]] int32_t Width() const override { return FWidth; }
  [[nodiscard]] int32_t Height() const override { return FHeight; }
  void SetWidth(int32_t value) override;
  void SetHeight(int32_t value) override;
  [[nodiscard]] int32_t BitCount() const noexcept { return FBitCount; }
  void SetBitCount(int32_t value);
  [[nodiscard]] int32_t BytesPerPixel() const noexcept { return FBytesPerPixel; }
  [[nodiscard]] int32_t Stride() const noexcept { return FStride; }
  [[nodiscard]] uint32_t ImageSize() const noexcept { return FImage->ImageSize; }
  [[nodiscard]] int32_t ColorCount() const noexcept { return FImage->ColorCount; }
  [[nodiscard]] int32_t DesignDPI() const noexcept { return FDesignDPI; }
  [[nodiscard]] bool Premultiplied() const noexcept { return FPremultiplied; }
  void SetPremultiplied(bool v) noexcept { FPremultiplied = v; }
  [[nodiscard]] const TPixelLayout& Layout() const noexcept { return FImage->Layout; }
  // The layout a later SetFormat or depth conversion uses for 16 bits.
  void SetPendingLayout(const TPixelLayout& l) noexcept { FLayout = l; }
  [[nodiscard]] TDIBSharedImage* Image() const noexcept { return FImage; }
  [[nodiscard]] bool MemoryImage() const noexcept { return FImage->MemoryImage; }
  [[nodiscard]] bool Compressed() const noexcept { return FImage->Compressed; }
  [[nodiscard]] const uint32_t* ColorTable() const noexcept { return FImage->ColorTable; }
  [[nodiscard]] TRect BoundsRect() const noexcept { return {0, 0, FWidth, FHeight}; }

  // --- pixel memory --------------------------------------------------------
  [[nodiscard]] void* DC() const noexcept { return FImage->Handles.DC; }
  [[nodiscard]] uint8_t* Bits();  // origin pointer, after flushing system drawing
  [[nodiscard]] uint8_t* ScanLine(int32_t y) const noexcept { return FOriginPtr + ptrdiff_t(y) * FStride; }
  [[nodiscard]] uint8_t* ScanLineFlushed(int32_t y);
  [[nodiscard]] uint8_t* PixelPtr(int32_t x, int32_t y) const noexcept {
    return FOriginPtr + ptrdiff_t(y) * FStride + ptrdiff_t(x) * FBytesPerPixel;
  }
  // The raw top-left pixel, independent of the origin (for the vector renderer).
  [[nodiscard]] uint8_t* PixelBase() const noexcept { return FImage->Pixels; }
  [[nodiscard]] int32_t OriginX() const noexcept { return FOriginX; }
  [[nodiscard]] int32_t OriginY() const noexcept { return FOriginY; }

  // --- storage -------------------------------------------------------------
  void MakeUnique(bool memoryImage);
  void ToDIBSection();
  void ToMemoryImage();
  // What every drawing through the device context goes through first: a private
  // DIB section. Answers its device context (null on platforms without one).
  void* CanvasDC();

  // --- clip and origin -----------------------------------------------------
  void SetClipRect(const TRect& r, uint32_t flags = 0);
  void ResetClipRect();
  bool IntersectClipRect(const TRect& r, uint32_t flags = 0);
  [[nodiscard]] TRect GetClipRect() const noexcept { return FClip; }
  [[nodiscard]] bool ClipEmpty() const noexcept { return FClip.IsEmpty(); }
  [[nodiscard]] bool IntersectsClip(const TRect& r) const noexcept { return !r.Intersect(FClip).IsEmpty(); }
  bool ClipToClipRect(TRect& r) const noexcept {
    r = r.Intersect(FClip);
    return !r.IsEmpty();
  }
  void MoveOrigin(int32_t dx, int32_t dy, uint32_t flags = 0);
  void SetDitherOrigin(int32_t x, int32_t y) noexcept {
    FDitherX = uint8_t(x);
    FDitherY = uint8_t(y);
  }
  void ResetDitherOrigin() noexcept { SetDitherOrigin(0, 0); }
  [[nodiscard]] int32_t DitherX() const noexcept { return FDitherX; }
  [[nodiscard]] int32_t DitherY() const noexcept { return FDitherY; }

  // --- pixel access --------------------------------------------------------
  [[nodiscard]] TPixelMode PixelMode() const noexcept { return FPixelMode; }
  [[nodiscard]] int32_t ChannelIndex() const noexcept { return FChannel; }
  void SetPixelMode(TPixelMode mode, int32_t channel = 0);
  [[nodiscard]] uint32_t ReadPixel(int32_t x, int32_t y) const { return FRead(*this, x, y); }
  // Not clipped: the primitives clip before they call these.
  void WritePixel(int32_t x, int32_t y, uint32_t c) { FWrite(*this, x, y, c); }
  void WritePixelK(int32_t x, int32_t y, uint32_t c, int32_t k) { FWriteK(*this, x, y, c, k); }
  void SetPixel(int32_t x, int32_t y, uint32_t c);

  // --- copying -------------------------------------------------------------
  void CopyTo(TDIB& dest, int32_t x, int32_t y, const TRect& src) const;
  void CopyToWH(TDIB& dest, int32_t x, int32_t y, const TRect& r) const {
    CopyTo(dest, x, y, Bounds(r.Left, r.Top, r.Right, r.Bottom));
  }
  // Output to a device context (Windows build; natively there is none).
  virtual void DrawToDC(void* dc, int32_t x, int32_t y, const TRect& src);
  // The toolkit graphic's draw onto a canvas's device context: the area
  // (0, 0, rect width, rect height) one to one into rect, with the canvas's copy
  // mode (a raster operation; the default is a plain source copy).
  void Draw(void* dc, const TRect& rect, uint32_t copyMode = 0x00CC0020);
  // Besides another surface (shared): a toolkit bitmap (copied, alpha made what
  // the premultiplied flag asks), a picture (its graphic), the clipboard (format
  // 8, else what a toolkit bitmap reads from it), another graphic (through a
  // toolkit bitmap it fills). Refused input throws and keeps the old image.
  void Assign(const TPersistent* source) override;
  [[nodiscard]] std::unique_ptr<TGraphic> NewOfSameClass() const override { return std::make_unique<TDIB>(); }
  void SetColorTable(const uint32_t* colors);
  void SetPalette(void* palette);
  [[nodiscard]] void* GetPalette();

  // --- whole image ---------------------------------------------------------
  void TrimEmptyBorders();
  [[nodiscard]] int32_t TrimOffsetX() const noexcept { return FTrimX; }
  [[nodiscard]] int32_t TrimOffsetY() const noexcept { return FTrimY; }
  void AddMargins(const TRect& margins, int32_t fillMode, uint32_t colour);

  // --- streams (DIBmp files) -----------------------------------------------
  void ReadData(TStream& stream);
  void WriteData(TStream& stream) const;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void LoadFromFile(const std::string& name) override;
  void SaveToFile(const std::string& name) const override;
  void LoadPNG(TStream& stream);
  void SavePNG(TStream& stream, uint32_t flags) const;
  void LoadTGA(const std::string& fileName);
  void LoadTGAStream(TStream& stream);
  // Clipboard format 8 (device-independent bitmap): a moveable global memory
  // block holding the WriteData bytes, no palette. Throws std::bad_alloc when
  // the block cannot be had.
  void SaveToClipboardFormat(uint16_t& format, void*& data, void*& palette) const override;
  void LoadFromClipboardFormat(uint16_t format, void* data, void* palette) override;

  // --- primitives ----------------------------------------------------------
  void FillRect(const TRect& r, uint32_t colour, int32_t alpha = 256);
  void OutlineRect(const TRect& r, uint32_t colour, int32_t alpha, int32_t width);
  void Outline3D(const TRect& r, uint32_t topLeft, uint32_t bottomRight, int32_t alpha, int32_t width);
  void OutlineAndFill(const TRect& r, uint32_t frame, uint32_t fill, int32_t alpha, int32_t width);
  void FillRoundRect(const TRect& r, int32_t radius, uint32_t colour, int32_t alpha, bool tl = true,
                     bool tr = true, bool bl = true, bool br = true);
  void FillRoundRectGradient(const TRect& r, int32_t radius, uint32_t top, uint32_t bottom, int32_t alpha,
                             bool tl = true, bool tr = true, bool bl = true, bool br = true);
  void OutlineRoundRect(const TRect& r, int32_t radius, int32_t width, uint32_t colour, int32_t alpha,
                        bool tl = true, bool tr = true, bool bl = true, bool br = true);
  void FillRectF(float left, float top, float right, float bottom, uint32_t colour, int32_t alpha,
                 int32_t gammaIndex);
  void FillGradientV(const TRect& r, uint32_t top, uint32_t bottom, int32_t alpha, uint32_t flags);
  void FillPattern(const TRect& r, uint32_t c1, uint32_t c2, uint32_t c3, int32_t type);
  void SetOpaque(const TRect& r);
  void Premultiply(const TRect& r);
  void Unpremultiply(const TRect& r);
  void ScaleColors(const TRect& r, float factor);
  void FadeRect(const TRect& r, int32_t scale);
  void ShiftColors(const TRect& r, uint32_t a, uint32_t b);
  void BoxBlur(const TRect& r, TPoint maskSize, TPoint anchor);
  void BlendTo(TDIB& dest, int32_t x, int32_t y, const TRect& src, int32_t alpha) const;
  void AlphaDrawTo(TDIB& dest, int32_t x, int32_t y, const TRect& src, int32_t alpha) const;
  void AlphaDrawToDC(void* dc, int32_t x, int32_t y, const TRect& src, int32_t alpha);
  void AlphaCompTo(const TDIB& second, int32_t secondX, int32_t secondY, TDIB& dest, int32_t x, int32_t y,
                   const TRect& src, int32_t alphaType, int32_t alpha1, int32_t alpha2) const;
  void ResampleTo(TDIB& dest, const TRect& src, const TRect& dst, double scaleX, double scaleY, double shiftX,
                  double shiftY, uint32_t interpolation) const;
  void DrawLineAA(float x1, float y1, float x2, float y2, float halfWidth, uint32_t colour, uint32_t endCuts,
                  float opacity);
  void FillDisc(float cx, float cy, float innerRadius, float radius, uint32_t colour, float opacity);
  void FillRingGradient(float cx, float cy, float innerRadius, float radius, uint32_t colour, float opacity,
                        bool steep);
  void FillHalo(float cx, float cy, float innerRadius, float radius, uint32_t colour, float opacity,
                float curve);
  void FillHaloEllipse(float cx, float cy, float radius, float aspect, uint32_t colour, float opacity,
                       float curve);
  // Ring segment between two angles (radians, clockwise from the positive x axis
  // in screen coordinates); colour blends from c1 at the start angle to c2 at the end.
  void FillArc(float cx, float cy, float innerRadius, float radius, float startAngle, float endAngle,
               uint32_t c1, uint32_t c2, float opacity);

  // Gradient ramps for the vector renderer: n entries of four int16 channels
  // (blue, green, red, alpha; 0..255 * 128).
  static void FillRamp(int16_t* ramp, int32_t n, uint32_t c1, uint32_t c2, float curve, uint32_t flags);
  static void FillRamp256(int16_t* ramp, uint32_t c1, uint32_t c2, float curve, uint32_t flags);
  static void FillRamp2(int16_t* ramp, int32_t d, uint32_t c1, uint32_t c2, uint32_t c3, float curve,
                        uint32_t flags);
  static void FillRampShade(int16_t* ramp, uint32_t c, int32_t low, int32_t high, float curve,
                            uint32_t flags);
  static void FillRampShadeFrom(int16_t* ramp, int32_t d, uint32_t c, int32_t low, int32_t high, float curve);

  // The renderer hook (Part of the vector renderer's unit sets the factory).
  static void SetRendererFactory(TDIBRendererFactory f) noexcept;
  [[nodiscard]] TDIBRenderer* Renderer();

 protected:
  void Changed() override;
  // A toolkit bitmap takes a copy: 24 bits stay 24, 32 bits keep alpha (with the
  // alpha format of the premultiplied flag), other depths become 24.
  void AssignTo(TPersistent* dest) const override;
  void AssignBitmap(const TBitmap& bitmap);
  // Puts a new image in place (the old one is given back) and refreshes every copy.
  void SetImage(TDIBSharedImage* image);
  void ImageChanged();
  void SelectAccessors();
  // Draws this surface onto dest as TDIBmp callers do (TDIBmp blends in dmAlphaBlend).
  void ConvertBitCount(int32_t b);

  TDIBSharedImage* FImage;
  uint8_t* FOriginPtr = nullptr;
  std::unique_ptr<TDIBRenderer> FRenderer;
  int32_t FOriginX = 0, FOriginY = 0;
  int32_t FBitCount = 0, FBytesPerPixel = 0, FStride = 0, FWidth = 0, FHeight = 0;
  TPixelLayout FLayout;
  int32_t FDesignDPI = 96;
  TPixelMode FPixelMode = pmCopy;
  int32_t FChannel = 0;
  bool FPremultiplied = true;
  uint8_t FDitherX = 0, FDitherY = 0;
  TRect FClip;
  int32_t FTrimX = 0, FTrimY = 0;

  using TReadFn = uint32_t (*)(const TDIB&, int32_t, int32_t);
  using TWriteFn = void (*)(TDIB&, int32_t, int32_t, uint32_t);
  using TWriteKFn = void (*)(TDIB&, int32_t, int32_t, uint32_t, int32_t);
  TReadFn FRead;
  TWriteFn FWrite;
  TWriteKFn FWriteK;

  friend class TScratchPool;
};

class TDIBmp : public TDIB {
 public:
  TDIBmp() = default;
  TDIBmp(int32_t width, int32_t height, int32_t bitCount, bool memoryImage = true)
      : TDIB(width, height, bitCount, memoryImage) {}
  TDIBmp(const TDIB& source, bool copyPixels) : TDIB(source, copyPixels) {}

  [[nodiscard]] int32_t OTCount() const noexcept { return FOTCount; }
  void SetOTCount(int32_t v);
  [[nodiscard]] TDIBmpDrawMode DrawMode() const noexcept { return FDrawMode; }
  void SetDrawMode(TDIBmpDrawMode v);

  [[nodiscard]] int32_t CellCount() const noexcept;
  [[nodiscard]] int32_t CellWidth() const noexcept;
  [[nodiscard]] TRect CellRect(int32_t index) const noexcept;

  void Rescale(double scaleX, double scaleY, uint32_t flags);
  void SetDesignDPI(int32_t dpi, uint32_t flags);
  void Assign(const TPersistent* source) override;
  [[nodiscard]] std::unique_ptr<TGraphic> NewOfSameClass() const override {
    return std::make_unique<TDIBmp>();
  }
  // What callers use instead of CopyTo: blends in dmAlphaBlend with 32 bits.
  void DrawTo(TDIB& dest, int32_t x, int32_t y, const TRect& src) const;
  void DrawToDC(void* dc, int32_t x, int32_t y, const TRect& src) override;
  void Vignette(const TRect& r, float cx, float cy, float radiusX, float aspect, uint32_t colour,
                float opacity);

 private:
  int32_t FOTCount = 1;
  TDIBmpDrawMode FDrawMode = dmNormal;
  friend class TDIB;
};

// Scratch surfaces: 32-bit surfaces lent for one paint. The clip rectangle of the
// result is (0, 0, width, height); the surface may be larger than asked.
TDIB* AcquireScratchSurface(int32_t width, int32_t height, bool memoryImage);
void ReleaseScratchSurface(TDIB* surface);
void FreeScratchSurfaces();
[[nodiscard]] int32_t ScratchSurfaceCount();

// Shared logical palettes, one per distinct colour table.
class TPaletteManager {
 public:
  ~TPaletteManager();
  void* AcquirePalette(const uint32_t* colors, int32_t count);
  void ReleasePalette(void*& handle);
  [[nodiscard]] int32_t ItemCount() const noexcept { return static_cast<int32_t>(FItems.size()); }
  [[nodiscard]] int32_t UseCount(void* handle) const noexcept;

 private:
  struct TPaletteItem {
    uint32_t Checksum;
    void* Palette;
    int32_t UseCount;
    uint32_t Colors[256];
    int32_t Count;
  };
  std::vector<std::unique_ptr<TPaletteItem>> FItems;
};
TPaletteManager& PaletteManager();

// Unit start: TDIBmp becomes the toolkit's picture class for ".dib" files ("Device
// Independent Bitmap") and clipboard format 8. Safe to run again after FinalizeDIBmp.
void InitializeDIBmp();
// Unit shutdown: takes the registration back, frees the scratch pool, the empty image
// and the palettes.
void FinalizeDIBmp();
// The display metrics' scale changed (their ScaleChanged hook): the free scratch
// surfaces are freed, so that the next paints make them at the new sizes; lent ones
// stay lent until given back.
void DIBmpScaleChanged();

// Gamma tables of the fractional fills: entry j of table i = round((j/256)^e * 256).
extern const int32_t (&GammaTable)[4][257];
inline constexpr double kCornerCurve = 0.44771525016920655;  // 1 - (sqrt(2) - 1) * 4/3
inline constexpr double kSqrt2 = 1.4142135623730951;

// Run-length decoding into top-down rows (RLE data stores lines bottom-up).
// Answers false for data that ends early or points outside the image; what was
// decoded up to there stays. bitCount is 4 or 8.
bool DecodeRLE(const uint8_t* data, size_t size, int32_t bitCount, uint8_t* pixels, int32_t width,
               int32_t height, int32_t stride);

}  // namespace vb
