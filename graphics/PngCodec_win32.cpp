// The PNG codec of the Windows build: the Windows Imaging Component.

#include <wincodec.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "graphics/PngCodec.h"
#include "toolkit/Graphics.h"

namespace vb::png {

namespace {

// Owns one COM reference and releases it on scope exit, including when Check throws. Operator &
// does not release a pointer already held, so each holder is filled once. Locals die in reverse
// order: the frame goes before its decoder, and the decoder before its stream.
template <class T>
struct TCom {
  T* P = nullptr;
  ~TCom() {
    if (P) P->Release();
  }
  T** operator&() { return &P; }
  T* operator->() const { return P; }
};

// The result code goes into the message as eight hex digits, so E_FAIL under the label "size"
// reads "PNG: size (0x80004005)".
[[noreturn]] void Fail(const char* what, HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
  throw EInvalidGraphic(std::string("PNG: ") + what + " (0x" + code + ")");
}

void Check(HRESULT hr, const char* what) {
  if (FAILED(hr)) Fail(what, hr);
}

// COM stays initialised for the thread once the codec has been used: the
// user-interface thread owns it for the life of the process.
IWICImagingFactory* Factory() {
  // If creation throws, the static stays uninitialised and the next call tries again. Once made,
  // the factory is never released.
  static IWICImagingFactory* factory = [] {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)init;  // S_FALSE or RPC_E_CHANGED_MODE: COM is already there
    IWICImagingFactory* f = nullptr;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(&f)),
          "imaging component not available");
    return f;
  }();
  return factory;
}

}  // namespace

std::vector<uint8_t> Decode(const uint8_t* data, size_t size, const TInfo& info, bool withAlpha) {
  IWICImagingFactory* f = Factory();
  TCom<IWICStream> stream;
  Check(f->CreateStream(&stream), "cannot make a stream");
  // The stream reads the caller's memory in place without copying it, so `data` must stay valid
  // until the decoding below is done.
  Check(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size)), "cannot read data");
  TCom<IWICBitmapDecoder> decoder;
  Check(f->CreateDecoderFromStream(stream.P, &GUID_ContainerFormatPng, WICDecodeMetadataCacheOnDemand,
                                   &decoder),
        "not a PNG image");
  TCom<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, &frame), "no image in the file");
  UINT w = 0, h = 0;
  Check(frame->GetSize(&w, &h), "no size");
  // Callers lay out the result by info, so a frame of another size must not be returned.
  if (w != info.Width || h != info.Height) throw EInvalidGraphic("PNG: size differs from the header");
  // Every source format converts to 32-bit BGRA; without alpha the alpha byte
  // is then dropped (no compositing), as the other codec does.
  TCom<IWICBitmapSource> converted;
  Check(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.P, &converted), "cannot convert pixels");
  std::vector<uint8_t> pixels(size_t(w) * 4 * h);
  Check(converted->CopyPixels(nullptr, w * 4, UINT(pixels.size()), pixels.data()), "damaged image data");
  if (!withAlpha) {
    // Packs in place from front to back: the target offset 3 * i never passes the source offset 4
    // * i, so no unread pixel is overwritten. Pixel 1 moves from bytes 4-6 to 3-5, an overlap that
    // needs memmove.
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) std::memmove(&pixels[3 * i], &pixels[4 * i], 3);
    pixels.resize(size_t(w) * 3 * h);
  }
  return pixels;
}

std::vector<uint8_t> Encode(uint32_t width, uint32_t height, const uint8_t* pixels, ptrdiff_t stride,
                            int32_t bytesPerPixel, uint32_t ppm, bool noCompression, bool withAlpha) {
  if (withAlpha && bytesPerPixel != 4) throw EInvalidGraphic("PNG: alpha needs four bytes per pixel");
  IWICImagingFactory* f = Factory();
  TCom<IStream> mem;
  // TRUE ties the memory block to the stream: releasing mem frees it. The bytes must therefore be
  // copied out before mem goes, and hg is not freed separately.
  Check(CreateStreamOnHGlobal(nullptr, TRUE, &mem), "cannot make a stream");
  TCom<IWICBitmapEncoder> encoder;
  Check(f->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), "no PNG encoder");
  Check(encoder->Initialize(mem.P, WICBitmapEncoderNoCache), "encoder");
  TCom<IWICBitmapFrameEncode> frame;
  TCom<IPropertyBag2> props;
  Check(encoder->CreateNewFrame(&frame, &props), "frame");
  if (noCompression && props.P) {
    // The component offers no compression level; unfiltered rows come closest.
    PROPBAG2 option{};
    option.pstrName = const_cast<LPOLESTR>(L"FilterOption");
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UI1;
    v.bVal = WICPngFilterNone;
    // The result is ignored on purpose of leniency: a refused option leaves the default filter.
    // The option must be written before the frame is initialised with props.
    props->Write(1, &option, &v);
  }
  Check(frame->Initialize(props.P), "frame");
  Check(frame->SetSize(width, height), "size");
  // Pixels per metre to pixels per inch, at 0.0254 m to the inch: 3780 becomes about 96.
  const double dpi = ppm * 0.0254;
  Check(frame->SetResolution(dpi, dpi), "resolution");
  // Straight (not premultiplied) BGRA: the component stores the bytes as they are.
  const WICPixelFormatGUID wanted = withAlpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  WICPixelFormatGUID format = wanted;
  // The encoder may overwrite `format` with the nearest one it supports and still report success.
  // The comparison below catches that before rows of the wrong layout are written.
  Check(frame->SetPixelFormat(&format), "pixel format");
  if (format != wanted) throw EInvalidGraphic("PNG: encoder refused the pixel format");
  const size_t n = withAlpha ? 4 : 3;
  std::vector<uint8_t> rows(size_t(width) * height * n);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* s = pixels + ptrdiff_t(y) * stride;
    uint8_t* d = rows.data() + size_t(y) * width * n;
    // The source already has the byte order of the chosen format, so n bytes are copied unswapped;
    // a fourth byte is skipped when n is 3.
    for (uint32_t x = 0; x < width; ++x, s += bytesPerPixel, d += n) std::memcpy(d, s, n);
  }
  Check(frame->WritePixels(height, width * UINT(n), UINT(rows.size()), rows.data()), "pixels");
  // The frame has to be committed before the encoder, and both before the stream holds a finished
  // file.
  Check(frame->Commit(), "commit");
  Check(encoder->Commit(), "commit");
  HGLOBAL hg = nullptr;
  Check(GetHGlobalFromStream(mem.P, &hg), "stream");
  STATSTG stat{};
  Check(mem->Stat(&stat, STATFLAG_NONAME), "stream");
  // The length comes from the stream because the memory block can be larger than what was written.
  // Allocating before GlobalLock means a failed allocation cannot leave the block locked.
  std::vector<uint8_t> out(size_t(stat.cbSize.QuadPart));
  const void* p = GlobalLock(hg);
  if (!p) throw EInvalidGraphic("PNG: stream memory");
  std::memcpy(out.data(), p, out.size());
  GlobalUnlock(hg);
  return out;
}

}  // namespace vb::png
