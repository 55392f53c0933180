/*
 * Moves bytes between callers and a growable vector, a borrowed block or a C file. Reads and
 * writes advance the position by what they transferred, and a count of zero or less transfers
 * nothing.
 */
#include "toolkit/Streams.h"

#include <algorithm>
#include <cstring>

namespace vb {

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // The position may lie past the end; the clamp then gives 0. With 10 bytes, position 8 and count
  // 5, it gives 2.
  const int64_t n = std::clamp<int64_t>(Size() - FPos, 0, count < 0 ? 0 : count);
  if (n > 0) std::memcpy(buffer, FBytes.data() + FPos, static_cast<size_t>(n));
  FPos += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto end = static_cast<size_t>(FPos + count);
  // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte stream make
  // it 12 long.
  if (end > FBytes.size()) FBytes.resize(end);
  std::memcpy(FBytes.data() + FPos, buffer, static_cast<size_t>(count));
  FPos += count;
  return count;
}

int64_t TBytesStream::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(FSize - FPos, 0, count < 0 ? 0 : count);
  if (n > 0) std::memcpy(buffer, FData + FPos, static_cast<size_t>(n));
  FPos += n;
  return n;
}

TFileStream::TFileStream(const std::string& name, TFileMode mode) {
  // fmCreate empties an existing file and also allows reading back; the other mode needs the file
  // to exist.
  FFile = std::fopen(name.c_str(), mode == TFileMode::fmCreate ? "w+b" : "rb");
  if (!FFile) throw EFOpenError("Cannot open file \"" + name + "\"");
}

TFileStream::~TFileStream() { std::fclose(FFile); }

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), FFile));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), FFile));
}

// Measures by seeking to the end, then restores the caller's position.
int64_t TFileStream::Size() const {
  const long pos = std::ftell(FFile);
  std::fseek(FFile, 0, SEEK_END);
  const long size = std::ftell(FFile);
  std::fseek(FFile, pos, SEEK_SET);
  return size;
}

int64_t TFileStream::Position() const { return std::ftell(FFile); }
void TFileStream::SetPosition(int64_t pos) { std::fseek(FFile, static_cast<long>(pos), SEEK_SET); }

}  // namespace vb
