// Any byte string is either read as audio or refused with EWavError; a file
// that is read encodes back to one that reads the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vb::TAudioData audio;
  try {
    audio = vb::ReadWav({data, size});
  } catch (const vb::EWavError&) {
    return 0;
  }
  if (audio.Channels == 0 || audio.Samples.size() % audio.Channels != 0) std::abort();
  if (audio.Samples.size() > (1u << 20)) return 0;
  const auto again = vb::ReadWav(vb::EncodeWav(audio).Bytes);
  if (again.Samples.size() != audio.Samples.size() || again.Channels != audio.Channels) std::abort();
  // Bit for bit (NaN payloads included); an empty vector may hold no buffer
  // at all, and memcmp must not see a null pointer even for 0 bytes.
  if (audio.Format == vb::TSampleFormat::Float32 && !audio.Samples.empty() &&
      std::memcmp(again.Samples.data(), audio.Samples.data(), audio.Samples.size() * 4) != 0)
    std::abort();
  return 0;
}
