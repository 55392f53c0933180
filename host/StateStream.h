#pragma once
// The COM IStream through which a plug-in saves and restores its state,
// backed by memory; files are read into it and written from it whole. Faults
// can be injected to see how a plug-in copes with short or failing streams.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct IStream;

namespace vb {

struct TStreamFaults {
  size_t ReadLimit = SIZE_MAX;  // bytes that reads deliver in total before reporting the end
  bool FailReads = false;       // Read answers an error and delivers nothing
  bool FailWrites = false;      // Write answers "medium full" and stores nothing
};

class TStateStream {
 public:
  static std::unique_ptr<TStateStream> Create(std::vector<uint8_t> initial = {}, TStreamFaults faults = {});
  virtual ~TStateStream() = default;

  [[nodiscard]] virtual IStream* Stream() noexcept = 0;
  [[nodiscard]] virtual std::vector<uint8_t> Bytes() const = 0;
  virtual void Rewind() noexcept = 0;
  // References the plug-in still holds beyond the host's own one.
  [[nodiscard]] virtual long ExtraReferences() const noexcept = 0;
  [[nodiscard]] virtual size_t ReadCalls() const noexcept = 0;
  [[nodiscard]] virtual size_t WriteCalls() const noexcept = 0;
  // How far into the stream reads delivered bytes, and how far they asked
  // for (position + size of the furthest Read): the host cannot know a
  // plug-in's state size, but these show a state shorter or longer than the
  // plug-in expected.
  [[nodiscard]] virtual size_t FurthestRead() const noexcept = 0;
  [[nodiscard]] virtual size_t FurthestAsked() const noexcept = 0;
};

}  // namespace vb
