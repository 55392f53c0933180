// The libpng codec. libpng reports errors by longjmp: every C++ object that must
// be destroyed lives outside the frames between setjmp and the codec, so a jump
// skips no destructor.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "graphics/PngCodec.h"
#include "toolkit/Graphics.h"

namespace vb::png {

namespace {

// Read cursor over the caller's bytes. One object serves as both libpng's io pointer and its error
// pointer, so both callbacks find it.
struct TReader {
  const uint8_t* Data;
  size_t Size, Pos;
  char Message[200];
};

void ReadFn(png_structp p, png_bytep out, png_size_t n) {
  auto* r = static_cast<TReader*>(png_get_io_ptr(p));
  // Pos never passes Size, so the subtraction cannot wrap, while Pos + n could. With Size 100 and
  // Pos 96, a request for 8 bytes fails before anything is copied.
  if (n > r->Size - r->Pos) png_error(p, "PNG data ends early");
  std::memcpy(out, r->Data + r->Pos, n);
  r->Pos += n;
}

// Must not return to libpng, hence the jump to the setjmp in DecodeInto. Copying at most 199
// characters leaves the last byte of Message at the zero Decode gave it, so the text stays
// terminated.
void ErrorFn(png_structp p, png_const_charp msg) {
  auto* r = static_cast<TReader*>(png_get_error_ptr(p));
  std::strncpy(r->Message, msg ? msg : "PNG error", sizeof r->Message - 1);
  png_longjmp(p, 1);
}
void WarnFn(png_structp, png_const_charp) {}

// Answers false with r.Message set on a codec error. `rows` must hold height
// pointers into a buffer of height * width * channels bytes.
bool DecodeInto(TReader& r, bool withAlpha, png_bytep* rows, uint32_t height) {
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, ErrorFn, WarnFn);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
  // p and info get their values before setjmp and stay unchanged until a jump, so they can still
  // be read here. A later codec error lands in this branch, which frees both.
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_read_struct(&p, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(p, &r, ReadFn);
  png_set_crc_action(p, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
  png_read_info(p, info);
  const int type = png_get_color_type(p, info);
  // rows has exactly `height` pointers, and png_read_image uses as many as the file's own height
  // says.
  if (png_get_image_height(p, info) != height) png_error(p, "PNG header changed");
  // These requests turn 16-bit, packed, palette and grey input into one byte per colour channel.
  // They take effect in png_read_update_info, so they must come before it.
  png_set_strip_16(p);
  png_set_packing(p);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(p);
    png_set_gray_to_rgb(p);
  }
  if (withAlpha) {
    if (png_get_valid(p, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(p);
    // Adds an opaque byte only where a pixel has no alpha yet; real alpha, or alpha made from
    // tRNS, is kept.
    png_set_add_alpha(p, 0xFF, PNG_FILLER_AFTER);
  } else {
    png_set_strip_alpha(p);
  }
  png_set_bgr(p);
  png_set_interlace_handling(p);
  png_read_update_info(p, info);
  const size_t expect = withAlpha ? 4 : 3;
  // Confirms that the transforms gave the expected layout: 100 pixels take 400 bytes with alpha
  // and 300 without.
  if (png_get_rowbytes(p, info) != expect * png_get_image_width(p, info))
    png_error(p, "PNG format not handled");
  png_read_image(p, rows);
  // Reads on to the end chunk, so data cut off after the pixels still fails.
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
  return true;
}

struct TWriter {
  std::vector<uint8_t>* Out;
  char Message[200];
};

void WriteFn(png_structp p, png_bytep data, png_size_t n) {
  auto* w = static_cast<TWriter*>(png_get_io_ptr(p));
  w->Out->insert(w->Out->end(), data, data + n);
}
void FlushFn(png_structp) {}
void WErrorFn(png_structp p, png_const_charp msg) {
  auto* w = static_cast<TWriter*>(png_get_error_ptr(p));
  std::strncpy(w->Message, msg ? msg : "PNG error", sizeof w->Message - 1);
  png_longjmp(p, 1);
}

bool EncodeInto(TWriter& w, uint32_t width, uint32_t height, png_bytep* rows, uint32_t ppm, bool level0,
                bool alpha) {
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, WErrorFn, WarnFn);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
  // Same scheme as in DecodeInto. Bytes already appended to Out stay there, and Encode drops them
  // when it throws.
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(p, &w, WriteFn, FlushFn);
  png_set_IHDR(p, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(p, info, ppm, ppm, PNG_RESOLUTION_METER);
  if (level0) png_set_compression_level(p, 0);
  png_write_info(p, info);
  png_write_image(p, rows);
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> Decode(const uint8_t* data, size_t size, const TInfo& info, bool withAlpha) {
  const size_t n = withAlpha ? 4 : 3;
  std::vector<uint8_t> pixels(size_t(info.Width) * info.Height * n);
  std::vector<png_bytep> rows(info.Height);
  for (uint32_t y = 0; y < info.Height; ++y) rows[y] = pixels.data() + size_t(y) * info.Width * n;
  // The empty braces zero Message, which both the termination in ErrorFn and the test for a
  // missing message below depend on.
  TReader r{data, size, 0, {}};
  if (!DecodeInto(r, withAlpha, rows.data(), info.Height))
    throw EInvalidGraphic(std::string("PNG: ") + (r.Message[0] ? r.Message : "cannot decode"));
  return pixels;
}

std::vector<uint8_t> Encode(uint32_t width, uint32_t height, const uint8_t* pixels, ptrdiff_t stride,
                            int32_t bytesPerPixel, uint32_t ppm, bool noCompression, bool withAlpha) {
  if (withAlpha && bytesPerPixel != 4) throw EInvalidGraphic("PNG: alpha needs four bytes per pixel");
  // libpng wants red, green, blue (and alpha): build tight rows in that order.
  const size_t n = withAlpha ? 4 : 3;
  std::vector<uint8_t> rgb(size_t(width) * height * n);
  for (uint32_t y = 0; y < height; ++y) {
    // The product is signed, so a negative stride walks upwards through memory from the row
    // `pixels` points at.
    const uint8_t* s = pixels + ptrdiff_t(y) * stride;
    uint8_t* d = rgb.data() + size_t(y) * width * n;
    // Source and target advance by different steps: a four-byte source written without alpha moves
    // s by 4 and d by 3.
    for (uint32_t x = 0; x < width; ++x, s += bytesPerPixel, d += n) {
      d[0] = s[2], d[1] = s[1], d[2] = s[0];
      if (withAlpha) d[3] = s[3];
    }
  }
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = rgb.data() + size_t(y) * width * n;
  std::vector<uint8_t> out;
  TWriter w{&out, {}};
  if (!EncodeInto(w, width, height, rows.data(), ppm, noCompression, withAlpha))
    throw EInvalidGraphic(std::string("PNG: ") + (w.Message[0] ? w.Message : "cannot encode"));
  return out;
}

}  // namespace vb::png
