#pragma once
// RIFF/WAVE audio files: reading and writing.
//
// Glossary: a RIFF file is a 12-byte header ("RIFF", size, "WAVE") followed by
// chunks (4-byte id, 32-bit little-endian size, data, one pad byte when the
// size is odd). "fmt " describes the samples, "data" holds them interleaved.
// WAVE_FORMAT_EXTENSIBLE (0xFFFE) moves the real format into a sub-format GUID.
//
// Accepted: integer PCM of 16, 24 and 32 bits and IEEE float of 32 bits, plain
// or extensible, any channel count from 1 to 64. Everything else (8-bit, 64-bit
// float, compressed formats, RF64) is refused with a message naming it.
//
// Trust: the reader is written for untrusted files. Every size is checked
// against what is actually present before it is used; a damaged or truncated
// file throws EWavError and never reads out of bounds (fuzz target fuzz_wav).

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vb {

class EWavError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSampleFormat { Int16, Int24, Int32, Float32 };

[[nodiscard]] const char* SampleFormatName(TSampleFormat f) noexcept;
// "s16", "s24", "s32", "f32"; throws EWavError for anything else.
[[nodiscard]] TSampleFormat ParseSampleFormat(const std::string& text);

struct TAudioData {
  uint32_t SampleRate = 44100;
  uint16_t Channels = 2;
  TSampleFormat Format = TSampleFormat::Float32;  // as read, or to be written
  bool Extensible = false;                        // the file used WAVE_FORMAT_EXTENSIBLE
  std::vector<float> Samples;                     // interleaved, full scale = 1.0

  [[nodiscard]] size_t Frames() const noexcept { return Channels ? Samples.size() / Channels : 0; }
};

// Parses a whole file held in memory.
[[nodiscard]] TAudioData ReadWav(std::span<const uint8_t> bytes);
// Reads a file by path (UTF-8); errors name the file.
[[nodiscard]] TAudioData ReadWavFile(const std::string& path);

struct TWavWriteResult {
  std::vector<uint8_t> Bytes;
  size_t ClippedSamples = 0;  // integer formats: samples beyond full scale, clamped
  size_t NonFinite = 0;       // NaN or infinity, written as 0 in integer formats
};
// Encodes data in data.Format. Up to two channels, 16-bit PCM uses the plain
// PCM tag and float the plain float tag (with its "fact" chunk); 24 and 32-bit
// PCM and more than two channels use WAVE_FORMAT_EXTENSIBLE, as the format's
// guidelines ask.
[[nodiscard]] TWavWriteResult EncodeWav(const TAudioData& data);

}  // namespace vb
