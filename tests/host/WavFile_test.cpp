/*
 * Tests the WAV encoder and reader against each other, against hand-built byte sequences and
 * against sox, and ends with the file-writing helpers. Signal supplies audio for the round trips
 * and Step the error each format may add. Chunk, Fmt and Riff nest to build small files, which the
 * refusal tests then damage at fixed offsets and pass to ExpectRefused. The SoxFiles fixture gives
 * each test its own temporary folder and covers both directions: sox's files read here, and files
 * encoded here read by sox.
 */
#include "host/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/FileOps.h"
#include "tests/support/TempFolder.h"

namespace vb {
namespace {

namespace fs = std::filesystem;

// The sine runs over the interleaved samples, not per channel, so neighbouring channels hold
// different values and a swapped channel would show. The peak of 0.9 stays clear of full scale, so
// that no format clips.
TAudioData Signal(uint16_t channels, size_t frames, TSampleFormat format) {
  TAudioData d;
  d.Channels = channels;
  d.SampleRate = 48000;
  d.Format = format;
  for (size_t i = 0; i < frames * channels; ++i)
    d.Samples.push_back(static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 0.9));
  return d;
}

// The distance between neighbouring values of a format; callers allow half of it as rounding
// error. For Int16 that is 1/65536, about 1.5e-5. For Int32 the limit is the float that holds the
// sample, whose neighbours just below 1.0 lie about 6e-8 apart. Float32 is stored as it is and
// adds nothing.
double Step(TSampleFormat f) {
  switch (f) {
    case TSampleFormat::Int16:
      return 1.0 / 32768;
    case TSampleFormat::Int24:
      return 1.0 / 8388608;
    case TSampleFormat::Int32:
      return 1.0 / 2147483648.0 + 6e-8;  // float keeps 24 bits
    case TSampleFormat::Float32:
      return 0;
  }
  return 0;
}

TEST(WavFile, EncodesAndDecodesEveryFormatAndLayout) {
  for (auto format :
       {TSampleFormat::Int16, TSampleFormat::Int24, TSampleFormat::Int32, TSampleFormat::Float32}) {
    for (const uint16_t channels : std::initializer_list<uint16_t>{1, 2, 3, 6}) {
      SCOPED_TRACE(std::string(SampleFormatName(format)) + " x" + std::to_string(channels));
      const TAudioData in = Signal(channels, 101, format);
      const auto encoded = EncodeWav(in);
      EXPECT_EQ(encoded.ClippedSamples, 0u);
      const TAudioData out = ReadWav(encoded.Bytes);
      EXPECT_EQ(out.Channels, channels);
      EXPECT_EQ(out.SampleRate, 48000u);
      EXPECT_EQ(out.Format, format);
      // The encoder's rule for the header: mono and stereo in Int16 or Float32 get the plain form,
      // everything else the extensible one.
      EXPECT_EQ(out.Extensible,
                channels > 2 || format == TSampleFormat::Int24 || format == TSampleFormat::Int32);
      ASSERT_EQ(out.Samples.size(), in.Samples.size());
      for (size_t i = 0; i < in.Samples.size(); ++i)
        ASSERT_NEAR(out.Samples[i], in.Samples[i], Step(format) / 2 + 1e-9) << "sample " << i;
    }
  }
}

TEST(WavFile, IntegerWritingClampsAndCountsWhatItCannotHold) {
  TAudioData d;
  d.Channels = 1;
  d.Format = TSampleFormat::Int16;
  d.Samples = {1.5f, -1.5f, 1.0f, -1.0f, NAN, INFINITY, 0.25f};
  const auto r = EncodeWav(d);
  // -1.0 is not counted because it scales to exactly -32768, which 16 bits can hold. The infinity
  // counts as non-finite, not as clipped.
  EXPECT_EQ(r.ClippedSamples, 3u);  // 1.5, -1.5 and 1.0 (one step above the largest 16-bit value)
  EXPECT_EQ(r.NonFinite, 2u);
  const auto back = ReadWav(r.Bytes);
  EXPECT_FLOAT_EQ(back.Samples[0], 32767.0f / 32768);
  EXPECT_FLOAT_EQ(back.Samples[1], -1.0f);
  EXPECT_FLOAT_EQ(back.Samples[3], -1.0f);
  EXPECT_EQ(back.Samples[4], 0.0f);
  EXPECT_EQ(back.Samples[6], 0.25f);
}

// Builds one RIFF chunk: four id characters, the body size as a little-endian 32-bit number, the
// body, and a zero byte if the size is odd. The size leaves the pad byte out: a body of 3 bytes
// announces 3 but takes 8 + 3 + 1 = 12 bytes. The id must have at least four characters, hence the
// space in "fmt ".
std::vector<uint8_t> Chunk(const char* id, std::vector<uint8_t> body) {
  std::vector<uint8_t> c(id, id + 4);
  const uint32_t n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(n >> (8 * i)));
  c.insert(c.end(), body.begin(), body.end());
  if (n & 1) c.push_back(0);
  return c;
}

// The outer chunk's size covers "WAVE" and all inner chunks with their headers and pad bytes. The
// first inner chunk therefore starts at offset 12 of the file.
std::vector<uint8_t> Riff(std::vector<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("RIFF", body);
}

// The 16-byte body of a "fmt " chunk: tag at offset 0, channels at 2, sample rate at 4, bytes per
// second at 8, block alignment at 12, bits per sample at 14. Tests patch these offsets directly.
// Channels, alignment and bits are written as a single byte, so they must stay below 256. Two
// 16-bit channels give an alignment of 4 and 44100 * 4 = 176400 bytes per second.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint16_t bits) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  const uint32_t rate = 44100, bps = rate * align;
  return {static_cast<uint8_t>(tag),
          static_cast<uint8_t>(tag >> 8),
          static_cast<uint8_t>(channels),
          0,
          0x44,
          0xAC,
          0,
          0,
          static_cast<uint8_t>(bps),
          static_cast<uint8_t>(bps >> 8),
          static_cast<uint8_t>(bps >> 16),
          0,
          static_cast<uint8_t>(align),
          0,
          static_cast<uint8_t>(bits),
          0};
}

TEST(WavFile, SkipsUnknownChunksWithTheirPadByte) {
  // An odd-sized chunk before "fmt " and "data": the pad byte must be skipped.
  const auto file =
      Riff({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", Fmt(1, 1, 16)), Chunk("data", {0x00, 0x40, 0x00, 0xC0})});
  // 0x4000 is 16384, and 16384 / 32768 = 0.5; 0xC000 is -16384 and gives -0.5. A reader that
  // missed the pad byte would look for the next chunk name one byte too early.
  const auto d = ReadWav(file);
  ASSERT_EQ(d.Samples.size(), 2u);
  EXPECT_EQ(d.Samples[0], 0.5f);
  EXPECT_EQ(d.Samples[1], -0.5f);
}

// Passes only if ReadWav throws EWavError with the given words in its message. An exception of
// another type is not caught here and fails the calling test.
void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& words) {
  try {
    (void)ReadWav(bytes);
    ADD_FAILURE() << "accepted, expected: " << words;
  } catch (const EWavError& e) {
    EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
  }
}

TEST(WavFile, RefusesDamagedFilesWithAReason) {
  const auto fmt = Chunk("fmt ", Fmt(1, 2, 16));
  struct Case {
    std::vector<uint8_t> bytes;
    const char* words;
  };
  auto truncatedData = Riff({fmt, Chunk("data", std::vector<uint8_t>(16, 0))});
  // The header still announces 16 bytes of data, but only 11 are left.
  truncatedData.resize(truncatedData.size() - 5);
  auto badAlign = Fmt(1, 2, 16);
  // Offset 12 is the block alignment, which must be 4 for two 16-bit channels.
  badAlign[12] = 3;
  const Case cases[] = {
      {{}, "shorter than a RIFF header"},
      {{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no RIFF/WAVE header"},
      {{'R', 'F', '6', '4', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "RF64"},
      {Riff({fmt}), "no \"data\" chunk"},
      {Riff({Chunk("data", {0, 0, 0, 0})}), "comes before \"fmt \""},
      {Riff({Chunk("junk", {})}), "no \"fmt \" chunk"},
      {truncatedData, "truncated WAV file"},
      {Riff({fmt, Chunk("data", {0, 0, 0})}), "not a whole number"},
      {Riff({Chunk("fmt ", badAlign), Chunk("data", {})}), "block alignment"},
      {Riff({Chunk("fmt ", {1, 0, 2, 0}), Chunk("data", {})}), "too short"},
      {Riff({Chunk("fmt ", Fmt(1, 0, 16)), Chunk("data", {})}), "0 channels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    ExpectRefused(c.bytes, c.words);
  }
}

// Every size the reader computes is a product of header fields; a zero in
// one of them must be refused, never turn a guard into "0 <= anything".
TEST(WavFile, AZeroInAnySizeFactorIsRefusedAndHugeSizesBeforeAllocating) {
  auto rateZero = Fmt(1, 2, 16);
  std::fill(rateZero.begin() + 4, rateZero.begin() + 8, 0);
  auto alignZero = Fmt(1, 2, 16);
  alignZero[12] = 0;
  // Extends the 16-byte format body to the 40 bytes of the extensible form: a 2-byte length of 22,
  // then the 22 bytes it announces. Container bits and valid bits are separate arguments, so that
  // each can be zero on its own.
  auto extensible = [](uint16_t bits, uint16_t valid) {
    auto f = Fmt(0xFFFE, 2, bits);
    const std::vector<uint8_t> tail = {22,   0,    static_cast<uint8_t>(valid),
                                       0,    3,    0,
                                       0,    0,    1,
                                       0,    0,    0,
                                       0,    0,    0x10,
                                       0,    0x80, 0,
                                       0,    0xAA, 0,
                                       0x38, 0x9B, 0x71};
    f.insert(f.end(), tail.begin(), tail.end());
    return f;
  };
  // A data chunk announcing nearly 4 GB in a file of a few bytes, with a RIFF
  // size that is the real one, too large, or 0 (as streaming writers leave it).
  auto huge = Riff({Chunk("fmt ", Fmt(1, 2, 16)), Chunk("data", {1, 2, 3, 4})});
  // The file ends with the data size and 4 data bytes, so this range is the size field. It becomes
  // 4294967295, an odd number: adding its pad byte in 32-bit arithmetic would wrap to 0 and slip
  // past a bounds check.
  std::fill(huge.end() - 8, huge.end() - 4, 0xFF);
  auto hugeNoRiff = huge;
  std::fill(hugeNoRiff.begin() + 4, hugeNoRiff.begin() + 8, 0);
  auto hugeBigRiff = huge;
  std::fill(hugeBigRiff.begin() + 4, hugeBigRiff.begin() + 8, 0xFF);
  struct Case {
    std::vector<uint8_t> bytes;
    const char* words;
  };
  // In the last extensible case the zero valid bits are not the reason for refusal: 3 bytes do not
  // fill a 4-byte frame.
  const Case cases[] = {
      {Riff({Chunk("fmt ", Fmt(1, 2, 0)), Chunk("data", {0, 0, 0, 0})}), "0-bit PCM"},
      {Riff({Chunk("fmt ", Fmt(3, 2, 0)), Chunk("data", {0, 0, 0, 0})}), "0-bit float"},
      {Riff({Chunk("fmt ", Fmt(1, 0, 16)), Chunk("data", {0, 0, 0, 0})}), "0 channels"},
      {Riff({Chunk("fmt ", rateZero), Chunk("data", {0, 0, 0, 0})}), "sample rate 0 Hz"},
      {Riff({Chunk("fmt ", alignZero), Chunk("data", {0, 0, 0, 0})}), "block alignment 0"},
      {Riff({Chunk("fmt ", extensible(0, 0)), Chunk("data", {0, 0, 0, 0})}), "0-bit PCM"},
      {Riff({Chunk("fmt ", extensible(16, 0)), Chunk("data", {1, 2, 3})}), "not a whole number"},
      {huge, "announces 4294967295 bytes but only 4 are present"},
      {hugeNoRiff, "announces 4294967295 bytes but only 4 are present"},
      {hugeBigRiff, "announces 4294967295 bytes but only 4 are present"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    ExpectRefused(c.bytes, c.words);
  }
  // A zero that is no factor: an empty "data" chunk is a file without audio.
  EXPECT_EQ(ReadWav(Riff({Chunk("fmt ", Fmt(1, 2, 16)), Chunk("data", {})})).Frames(), 0u);
  // Zero valid bits are accepted when the container size is given: 4 bytes make one frame of two
  // 16-bit channels.
  EXPECT_EQ(ReadWav(Riff({Chunk("fmt ", extensible(16, 0)), Chunk("data", {1, 2, 3, 4})})).Frames(), 1u);
}

TEST(WavFile, AChunkNameOfControlCharactersIsQuotedEscaped) {
  // These four characters are the terminal sequence that clears the screen. The message must spell
  // out the escape character, or printing the error would act on the user's terminal.
  auto file = Riff({Chunk("\x1b[2J", {1, 2})});
  file.resize(file.size() - 1);  // cut off
  ExpectRefused(file, "chunk \"\\x1b[2J\" is cut off");
}

TEST(WavFile, EveryPrefixOfAFileIsReadOrRefusedCleanly) {
  // 40 frames of two 3-byte samples are 240 bytes, an even number, so the file ends in audio and
  // not in a pad byte. Even the longest prefix has therefore lost part of a sample.
  const auto full = EncodeWav(Signal(2, 40, TSampleFormat::Int24)).Bytes;
  for (size_t n = 0; n < full.size(); ++n) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW((void)ReadWav(cut), EWavError) << n << " bytes";
  }
  EXPECT_EQ(ReadWav(full).Frames(), 40u);
}

// Files made by sox, a tool this project did not write, read back against
// sox's own decoding of the same file to raw 32-bit floats.
class SoxFiles : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "sox runs beside the Windows tests, not inside them: host_tests reads its files";
#endif
    // A fatal failure in SetUp keeps the test body from running, so a missing sox shows up as a
    // failure and not as a silent skip.
    if (std::system("sox --version >/dev/null 2>&1") != 0) GTEST_FAIL() << "sox is missing: run ./run setup";
    FFolder = std::make_unique<test::TTempFolder>("vb_wav_sox");
    FDir = FFolder->Path();
  }
  void TearDown() override { FFolder.reset(); }

  // Has sox generate 0.05 s of sine tones and returns the path. The path goes to the shell in
  // single quotes, so neither the folder nor the name may contain one.
  std::string Make(const std::string& name, const std::string& soxFormat, int channels) {
    const std::string path = (FDir / name).string();
    const std::string cmd = "sox -n -r 44100 -c " + std::to_string(channels) + " " + soxFormat + " '" + path +
                            "' synth 0.05 sine 440 sine 1000 sine 3000 sine 50 sine 7000 sine 12000 gain -1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }
  // Has sox decode the file to headerless little-endian 32-bit floats. The bytes are copied
  // straight into floats, which relies on a little-endian machine.
  std::vector<float> SoxDecode(const std::string& path) {
    const std::string raw = path + ".raw";
    const std::string cmd = "sox '" + path + "' -t raw -e floating-point -b 32 -L '" + raw + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto bytes = ReadFileBytes(raw);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  }
  std::unique_ptr<test::TTempFolder> FFolder;
  fs::path FDir;
};

TEST_F(SoxFiles, AreReadLikeSoxReadsThem) {
  struct Case {
    const char* name;
    const char* args;
    int channels;
    TSampleFormat format;
    bool extensible;
  };
  // The last column is what sox writes, not what EncodeWav would choose: sox gives six-channel
  // float a plain header, and the reader must report the header it found.
  const Case cases[] = {
      {"s16_mono.wav", "-e signed -b 16", 1, TSampleFormat::Int16, false},
      {"s16_stereo.wav", "-e signed -b 16", 2, TSampleFormat::Int16, false},
      {"s24_stereo.wav", "-e signed -b 24", 2, TSampleFormat::Int24, true},
      {"s32_stereo.wav", "-e signed -b 32", 2, TSampleFormat::Int32, true},
      {"f32_stereo.wav", "-e floating-point -b 32", 2, TSampleFormat::Float32, false},
      {"s16_six.wav", "-e signed -b 16", 6, TSampleFormat::Int16, true},
      {"f32_six.wav", "-e floating-point -b 32", 6, TSampleFormat::Float32, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, c.args, c.channels);
    const TAudioData d = ReadWavFile(path);
    EXPECT_EQ(d.Channels, c.channels);
    EXPECT_EQ(d.SampleRate, 44100u);
    EXPECT_EQ(d.Format, c.format);
    EXPECT_EQ(d.Extensible, c.extensible);
    const auto ref = SoxDecode(path);
    ASSERT_EQ(d.Samples.size(), ref.size());
    // 0.05 s at 44100 Hz is 2205 frames; the bound catches a file that both sides read as nearly
    // empty.
    ASSERT_GT(d.Frames(), 2000u);
    float peak = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      // The tolerance is about one 24-bit step, far below a 16-bit one, so scaling by 32767 in
      // place of 32768 would be noticed.
      ASSERT_NEAR(d.Samples[i], ref[i], 1.2e-7) << "sample " << i;
      peak = std::max(peak, std::fabs(d.Samples[i]));
    }
    EXPECT_GT(peak, 0.1f);  // a real signal, not silence read as silence
  }
}

TEST_F(SoxFiles, UnsupportedEncodingsAreNamed) {
  struct Case {
    const char* name;
    const char* args;
    const char* words;
  };
  const Case cases[] = {
      {"u8.wav", "-e unsigned -b 8", "8-bit PCM"}, {"f64.wav", "-e floating-point -b 64", "64-bit float"},
      {"alaw.wav", "-e a-law", "A-law"},           {"ulaw.wav", "-e u-law", "mu-law"},
      {"adpcm.wav", "-e ms-adpcm", "ADPCM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, c.args, 2);
    try {
      (void)ReadWavFile(path);
      ADD_FAILURE() << "accepted";
    } catch (const EWavError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
      // ReadWav sees only bytes, so the path has to be added by ReadWavFile.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << "the message names the file";
    }
  }
}

// The opposite direction: a mistake shared by EncodeWav and ReadWav would cancel out in a round
// trip, but not when sox does the decoding.
TEST_F(SoxFiles, OurFilesAreReadBySox) {
  for (auto format :
       {TSampleFormat::Int16, TSampleFormat::Int24, TSampleFormat::Int32, TSampleFormat::Float32}) {
    SCOPED_TRACE(SampleFormatName(format));
    const TAudioData in = Signal(2, 500, format);
    const std::string path = (FDir / (std::string("ours_") + SampleFormatName(format) + ".wav")).string();
    WriteFileAtomic(path, EncodeWav(in).Bytes);
    const auto ref = SoxDecode(path);
    ASSERT_EQ(ref.size(), in.Samples.size());
    // Half a step allows for the encoder's rounding, and 1.2e-7 for sox's conversion to float.
    for (size_t i = 0; i < ref.size(); ++i)
      ASSERT_NEAR(ref[i], in.Samples[i], Step(format) / 2 + 1.2e-7) << i;
  }
}

TEST(FileOps, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const test::TTempFolder folder("vb_fileops_test");
  const fs::path& dir = folder.Path();
  fs::create_directories(dir / "occupied");
  const std::string target = (dir / "out.bin").string();
  const std::vector<uint8_t> first = {1, 2, 3}, second = {4, 5};
  WriteFileAtomic(target, first);
  // The second content is shorter than the first, so an old byte left behind would show in the
  // comparison.
  WriteFileAtomic(target, second);
  EXPECT_EQ(ReadFileBytes(target), second);
  // A directory in the way: the rename fails, the directory stays, no temporary is left.
  EXPECT_THROW(WriteFileAtomic((dir / "occupied").string(), first), EFileError);
  EXPECT_TRUE(fs::is_directory(dir / "occupied"));
  // The missing parent folder must not be created either, or the count below would include it.
  EXPECT_THROW(WriteFileAtomic((dir / "missing" / "x.bin").string(), first), EFileError);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  // Just "occupied" and "out.bin"; a temporary left by any of the four writes would raise the
  // count.
  EXPECT_EQ(entries, 2u);
  EXPECT_THROW((void)ReadFileBytes((dir / "nothing").string()), EFileError);
}

}  // namespace
}  // namespace vb
