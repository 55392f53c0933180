/*
 * Turns WAV bytes into float samples and back. Reading walks the chunk list: "fmt " goes through
 * ParseFmt, which extracts the fields, and CheckFormat, which refuses what cannot be decoded. The
 * first "data" chunk after it is decoded and ends the walk, so chunks behind it are not looked at.
 * Writing builds the header in memory, quantises each sample for the integer formats and fills in
 * the RIFF size last. Both directions scale by a power of two, so -1.0 is the most negative
 * integer and +1.0 lies one step beyond the largest.
 */
#include "host/WavFile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/FileOps.h"
#include "host/MessageText.h"

namespace vb {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The sub-format GUIDs share their last 14 bytes; the first two are the plain tag.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more shifted by
// 24 would not fit in an int.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::string TagName(uint16_t tag) {
  switch (tag) {
    case 2:
      return "Microsoft ADPCM";
    case 6:
      return "A-law";
    case 7:
      return "mu-law";
    case 0x11:
      return "IMA ADPCM";
    case 0x55:
      return "MPEG layer 3";
    default: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "format tag 0x%04X", tag);
      return buf;
    }
  }
}

// The raw "fmt " fields. For an extensible file Tag holds the tag taken from the sub-format GUID,
// so CheckFormat handles both kinds alike.
struct TFormat {
  uint16_t Tag = 0;
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  uint16_t BlockAlign = 0;
  uint16_t Bits = 0;
  bool Extensible = false;
};

// Reads fixed offsets, so the caller must have checked that size bytes are present. The byte rate
// at offset 8 is skipped, and values are not judged here beyond the extensible fields.
TFormat ParseFmt(const uint8_t* p, uint32_t size) {
  if (size < 16)
    throw EWavError("damaged WAV file: the \"fmt \" chunk is too short (" + std::to_string(size) + " bytes)");
  TFormat f;
  f.Tag = Get16(p);
  f.Channels = Get16(p + 2);
  f.Rate = Get32(p + 4);
  f.BlockAlign = Get16(p + 12);
  f.Bits = Get16(p + 14);
  if (f.Tag == kTagExtensible) {
    if (size < 40) throw EWavError("damaged WAV file: WAVE_FORMAT_EXTENSIBLE needs a 40-byte \"fmt \" chunk");
    // The GUID fills bytes 24 to 39, which is why 40 bytes are demanded above.
    const uint8_t* guid = p + 24;
    if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) != 0)
      throw EWavError("unsupported WAV file: WAVE_FORMAT_EXTENSIBLE with an unknown sub-format");
    f.Tag = Get16(guid);
    f.Extensible = true;
    const uint16_t valid = Get16(p + 18);
    // Zero is taken as "all bits valid". Samples narrower than their container, such as 20 bits in
    // 24, are refused because Decode scales by the container's width.
    if (valid != 0 && valid != f.Bits)
      throw EWavError("unsupported WAV file: " + std::to_string(valid) + " valid bits in " +
                      std::to_string(f.Bits) + "-bit containers");
  }
  return f;
}

// The format is settled first, so past the branches Bits is 16, 24 or 32 and dividing it by 8 is
// exact.
TSampleFormat CheckFormat(const TFormat& f) {
  TSampleFormat out;
  if (f.Tag == kTagPcm) {
    switch (f.Bits) {
      case 16:
        out = TSampleFormat::Int16;
        break;
      case 24:
        out = TSampleFormat::Int24;
        break;
      case 32:
        out = TSampleFormat::Int32;
        break;
      default:
        throw EWavError("unsupported WAV file: " + std::to_string(f.Bits) +
                        "-bit PCM (use 16, 24 or 32-bit PCM or 32-bit float)");
    }
  } else if (f.Tag == kTagFloat) {
    if (f.Bits != 32)
      throw EWavError("unsupported WAV file: " + std::to_string(f.Bits) + "-bit float (use 32-bit float)");
    out = TSampleFormat::Float32;
  } else {
    throw EWavError("unsupported WAV file: " + TagName(f.Tag) +
                    " (use 16, 24 or 32-bit PCM or 32-bit float)");
  }
  if (f.Channels == 0 || f.Channels > 64)
    throw EWavError("damaged WAV file: " + std::to_string(f.Channels) + " channels");
  if (f.Rate == 0 || f.Rate > 1536000)
    throw EWavError("damaged WAV file: sample rate " + std::to_string(f.Rate) + " Hz");
  // Stereo at 24 bits must give 2 * 3 = 6. With at least one channel this also keeps BlockAlign
  // above zero, which ReadWav needs when it divides by it.
  if (f.BlockAlign != f.Channels * (f.Bits / 8))
    throw EWavError("damaged WAV file: block alignment " + std::to_string(f.BlockAlign) + " does not match " +
                    std::to_string(f.Channels) + " channels of " + std::to_string(f.Bits) + " bits");
  return out;
}

// Reads count samples, not frames, from p without a bounds check. The caller derives count from a
// chunk size it has already compared with the bytes present.
void Decode(TAudioData& out, const uint8_t* p, size_t count) {
  out.Samples.resize(count);
  float* d = out.Samples.data();
  switch (out.Format) {
    case TSampleFormat::Int16:
      for (size_t i = 0; i < count; ++i, p += 2)
        d[i] = static_cast<float>(static_cast<int16_t>(Get16(p)) / 32768.0);
      break;
    case TSampleFormat::Int24:
      for (size_t i = 0; i < count; ++i, p += 3) {
        // The three bytes go into the top of a 32-bit word, and the shift back by 8 then copies
        // the sign bit down. FF FF FF becomes 0xFFFFFF00, which is -256, and ends as -1.
        const int32_t v =
            static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                 (static_cast<uint32_t>(p[2]) << 24)) >>
            8;
        d[i] = static_cast<float>(v / 8388608.0);
      }
      break;
    case TSampleFormat::Int32:
      // A float holds 24 significant bits, so large values get rounded: 2147483647 becomes exactly
      // 1.0, and writing that back as Int32 counts as clipped.
      for (size_t i = 0; i < count; ++i, p += 4)
        d[i] = static_cast<float>(static_cast<int32_t>(Get32(p)) / 2147483648.0);
      break;
    // The bits are copied unchanged, so NaN, infinity and values beyond full scale reach the
    // caller.
    case TSampleFormat::Float32:
      for (size_t i = 0; i < count; ++i, p += 4) {
        const uint32_t bits = Get32(p);
        std::memcpy(&d[i], &bits, 4);
      }
      break;
  }
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

// Scales and rounds one sample, counting in r what it had to alter. At scale 32768, 0.5 gives
// 16384 and -1.0 gives -32768, while 1.0 gives 32768, which is clamped to 32767 and counted as
// clipped.
int32_t Quantise(float x, double scale, int32_t lo, int32_t hi, TWavWriteResult& r) {
  // This test must come first: NaN fails both range comparisons below and would reach the integer
  // cast, which is undefined for it.
  if (!std::isfinite(x)) {
    ++r.NonFinite;
    return 0;
  }
  const double v = std::nearbyint(static_cast<double>(x) * scale);
  if (v < lo) {
    ++r.ClippedSamples;
    return lo;
  }
  if (v > hi) {
    ++r.ClippedSamples;
    return hi;
  }
  return static_cast<int32_t>(v);
}

}  // namespace

const char* SampleFormatName(TSampleFormat f) noexcept {
  switch (f) {
    case TSampleFormat::Int16:
      return "s16";
    case TSampleFormat::Int24:
      return "s24";
    case TSampleFormat::Int32:
      return "s32";
    case TSampleFormat::Float32:
      return "f32";
  }
  return "?";
}

TSampleFormat ParseSampleFormat(const std::string& text) {
  // Matches against SampleFormatName, so the two cannot disagree. The comparison is exact, and
  // "S16" is refused.
  for (auto f : {TSampleFormat::Int16, TSampleFormat::Int24, TSampleFormat::Int32, TSampleFormat::Float32})
    if (text == SampleFormatName(f)) return f;
  throw EWavError("unknown sample format \"" + text + "\" (use s16, s24, s32 or f32)");
}

TAudioData ReadWav(std::span<const uint8_t> bytes) {
  const size_t n = bytes.size();
  const uint8_t* b = bytes.data();
  if (n < 12) throw EWavError("not a WAV file: shorter than a RIFF header");
  if (std::memcmp(b, "RF64", 4) == 0) throw EWavError("unsupported WAV file: RF64 (64-bit sizes)");
  if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    throw EWavError("not a WAV file: no RIFF/WAVE header");
  // The RIFF size limits the chunks; streaming writers leave it too large or
  // zero, so a size beyond the file is cut to the file, one of 0 ignored.
  size_t end = n;
  const uint32_t riff = Get32(b + 4);
  // The RIFF size counts from byte 8 and includes "WAVE", hence the minimum of 4. With 100 bytes
  // present, a size of 50 ends the walk at byte 58. n is at least 12 here, so n - 8 cannot wrap.
  if (riff >= 4 && riff <= n - 8) end = 8 + static_cast<size_t>(riff);

  bool haveFmt = false;
  TFormat fmt;
  TAudioData out;
  size_t pos = 12;
  // Requiring a whole chunk header keeps body at or below end, so avail cannot wrap below zero.
  while (pos + 8 <= end) {
    const uint8_t* id = b + pos;
    const uint32_t size = Get32(b + pos + 4);
    const size_t body = pos + 8;
    const size_t avail = end - body;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (size > avail) throw EWavError("truncated WAV file: the \"fmt \" chunk is cut off");
      // A repeated "fmt " chunk replaces the earlier one, and "data" is decoded with the latest.
      fmt = ParseFmt(b + body, size);
      out.Format = CheckFormat(fmt);
      out.Channels = fmt.Channels;
      out.SampleRate = fmt.Rate;
      out.Extensible = fmt.Extensible;
      haveFmt = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!haveFmt) throw EWavError("damaged WAV file: the \"data\" chunk comes before \"fmt \"");
      if (size > avail)
        throw EWavError("truncated WAV file: the \"data\" chunk announces " + std::to_string(size) +
                        " bytes but only " + std::to_string(avail) + " are present");
      if (size % fmt.BlockAlign != 0)
        throw EWavError("damaged WAV file: the \"data\" chunk holds " + std::to_string(size) +
                        " bytes, not a whole number of " + std::to_string(fmt.BlockAlign) + "-byte frames");
      // A whole number of frames is also a whole number of samples: 48 bytes of 24-bit stereo are
      // 8 frames and 16 samples.
      Decode(out, b + body, size / (fmt.Bits / 8));
      return out;
    } else if (size > avail) {
      throw EWavError("truncated WAV file: chunk \"" +
                      Printable(std::string_view(reinterpret_cast<const char*>(id), 4)) + "\" is cut off");
    }
    // Skips the pad byte after an odd size. If the file ends without that byte, pos lands one past
    // end and the loop simply stops.
    pos = body + size + (size & 1);
  }
  throw EWavError(haveFmt ? "damaged WAV file: no \"data\" chunk" : "damaged WAV file: no \"fmt \" chunk");
}

TAudioData ReadWavFile(const std::string& path) {
  // Reading stays outside the try block, since only parse errors need the path put in front.
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  try {
    return ReadWav(bytes);
  } catch (const EWavError& e) {
    throw EWavError(path + ": " + e.what());
  }
}

TWavWriteResult EncodeWav(const TAudioData& data) {
  TWavWriteResult r;
  if (data.Channels == 0 || data.Channels > 64)
    throw EWavError("cannot write " + std::to_string(data.Channels) + " channels");
  const uint16_t bits = data.Format == TSampleFormat::Int16   ? 16
                        : data.Format == TSampleFormat::Int24 ? 24
                                                              : 32;
  const uint16_t tag = data.Format == TSampleFormat::Float32 ? kTagFloat : kTagPcm;
  const bool extensible =
      data.Channels > 2 || data.Format == TSampleFormat::Int24 || data.Format == TSampleFormat::Int32;
  const uint16_t align = static_cast<uint16_t>(data.Channels * bits / 8);
  // Frames rounds down, so leftover samples that do not fill a frame are not written.
  const size_t frames = data.Frames();
  const uint64_t dataBytes = static_cast<uint64_t>(frames) * align;
  // The sizes are 32-bit fields. The 100 bytes held back cover the headers and pad byte, so the
  // RIFF size fits too.
  if (dataBytes > 0xFFFFFFFFull - 100) throw EWavError("audio too long for a WAV file (4 GB limit)");

  auto& b = r.Bytes;
  // 80 is the longest header: 12 for RIFF/WAVE, 48 for "fmt ", 12 for "fact" and 8 for the "data"
  // header.
  b.reserve(static_cast<size_t>(dataBytes) + 80);
  PutId(b, "RIFF");
  Put32(b, 0);  // patched below
  PutId(b, "WAVE");
  PutId(b, "fmt ");
  // The basic fields take 16 bytes, the extension's length 2 more, and the extension itself 22:
  // valid bits 2, speaker mask 4, GUID 16.
  Put32(b, extensible ? 40 : tag == kTagFloat ? 18 : 16);
  Put16(b, extensible ? kTagExtensible : tag);
  Put16(b, data.Channels);
  Put32(b, data.SampleRate);
  Put32(b, data.SampleRate * align);
  Put16(b, align);
  Put16(b, bits);
  if (extensible) {
    Put16(b, 22);
    Put16(b, bits);
    // Speaker positions: front left and right for stereo, centre for mono, unset otherwise.
    Put32(b, data.Channels == 2 ? 3 : data.Channels == 1 ? 4 : 0);
    Put16(b, tag);
    b.insert(b.end(), kGuidTail, kGuidTail + sizeof kGuidTail);
  } else if (tag == kTagFloat) {
    Put16(b, 0);
  }
  if (tag == kTagFloat) {
    PutId(b, "fact");
    Put32(b, 4);
    Put32(b, static_cast<uint32_t>(frames));
  }
  PutId(b, "data");
  Put32(b, static_cast<uint32_t>(dataBytes));
  for (size_t i = 0; i < frames * data.Channels; ++i) {
    const float x = data.Samples[i];
    switch (data.Format) {
      case TSampleFormat::Int16:
        // The conversion to unsigned keeps the two's complement bits, so -1 is written as FF FF.
        Put16(b, static_cast<uint32_t>(Quantise(x, 32768.0, -32768, 32767, r)) & 0xFFFF);
        break;
      case TSampleFormat::Int24: {
        const uint32_t v = static_cast<uint32_t>(Quantise(x, 8388608.0, -8388608, 8388607, r));
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v >> 16));
        break;
      }
      case TSampleFormat::Int32:
        Put32(b, static_cast<uint32_t>(Quantise(x, 2147483648.0, INT32_MIN, INT32_MAX, r)));
        break;
      // Floats are stored bit for bit, without clamping, and leave both counters at zero.
      case TSampleFormat::Float32: {
        uint32_t v;
        std::memcpy(&v, &x, 4);
        Put32(b, v);
        break;
      }
    }
  }
  // Only 24-bit data can be odd, such as 3 mono frames of 9 bytes. The pad is left out of the
  // "data" size but counted in the RIFF size, so it must be added before that is computed.
  if (dataBytes & 1) b.push_back(0);
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return r;
}

}  // namespace vb
