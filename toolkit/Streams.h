#pragma once
// Byte streams of the toolkit layer: the abstract TStream, a growable memory
// stream, a read-only view over foreign bytes, and a file stream.
//
// Read answers how many bytes it delivered (short at the end); ReadBuffer and
// WriteBuffer insist on the whole count and throw EReadError / EWriteError.
// Size and Position let readers check that a stream can back what its header
// claims before they allocate for it.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace vb {

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  [[nodiscard]] virtual int64_t Size() const = 0;
  [[nodiscard]] virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t pos) = 0;

  // Bytes left between the position and the end.
  [[nodiscard]] int64_t Remaining() const {
    const int64_t r = Size() - Position();
    return r > 0 ? r : 0;
  }
  void ReadBuffer(void* buffer, int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
  }
  void WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
  }
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : FBytes(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  [[nodiscard]] int64_t Size() const override { return static_cast<int64_t>(FBytes.size()); }
  [[nodiscard]] int64_t Position() const override { return FPos; }
  void SetPosition(int64_t pos) override { FPos = pos < 0 ? 0 : pos; }
  [[nodiscard]] const std::vector<uint8_t>& Bytes() const noexcept { return FBytes; }
  void Clear() {
    FBytes.clear();
    FPos = 0;
  }

 private:
  std::vector<uint8_t> FBytes;
  int64_t FPos = 0;
};

// Reads foreign bytes without copying them; writing fails.
class TBytesStream : public TStream {
 public:
  TBytesStream(const void* data, int64_t size) : FData(static_cast<const uint8_t*>(data)), FSize(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  [[nodiscard]] int64_t Size() const override { return FSize; }
  [[nodiscard]] int64_t Position() const override { return FPos; }
  void SetPosition(int64_t pos) override { FPos = pos < 0 ? 0 : pos; }

 private:
  const uint8_t* FData;
  int64_t FSize;
  int64_t FPos = 0;
};

enum class TFileMode { fmOpenRead, fmCreate };

class TFileStream : public TStream {
 public:
  // Throws EFOpenError "Cannot open file \"name\"" when the file cannot be opened.
  TFileStream(const std::string& name, TFileMode mode);
  ~TFileStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  [[nodiscard]] int64_t Size() const override;
  [[nodiscard]] int64_t Position() const override;
  void SetPosition(int64_t pos) override;

 private:
  std::FILE* FFile = nullptr;
};

}  // namespace vb
