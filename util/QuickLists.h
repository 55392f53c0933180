#pragma once
// Small list classes for the toolkit's hot paths.
//
// TQuickList holds pointers it does not own; removal either keeps the order or
// swaps the last entry into the hole. TBufList holds fixed-size records whose
// buffers it owns and reuses: removal and SetCount(0) keep the buffers as spares,
// so a list rebuilt again and again does not allocate per record.
//
// Growth: 16 entries at a time while the capacity is at most 64, then a quarter
// of the capacity. The capacity never shrinks except through SetCapacity.

#include <cstdint>

namespace vb {

class TCustomQuickList {
 public:
  explicit TCustomQuickList(bool ordered) noexcept : FOrdered(ordered) {}
  virtual ~TCustomQuickList() = default;
  TCustomQuickList(const TCustomQuickList&) = delete;
  TCustomQuickList& operator=(const TCustomQuickList&) = delete;

  virtual void SetCapacity(int32_t n) = 0;
  virtual void SetCount(int32_t n) = 0;

  [[nodiscard]] int32_t Count() const noexcept { return FCount; }
  [[nodiscard]] int32_t Capacity() const noexcept { return FCapacity; }
  [[nodiscard]] bool Ordered() const noexcept { return FOrdered; }

  void Grow();
  // Removes the entry at index; throws std::out_of_range for a bad index.
  virtual void Delete(int32_t index);
  [[nodiscard]] int32_t IndexOf(const void* item) const noexcept;

 protected:
  // Derived destructors call this: SetCount(0) then SetCapacity(0).
  void Clear();
  void CheckIndex(int32_t index, int32_t limit) const;

  void** FItems = nullptr;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  bool FOrdered;
};

class TQuickList final : public TCustomQuickList {
 public:
  explicit TQuickList(bool ordered = true) noexcept : TCustomQuickList(ordered) {}
  ~TQuickList() override;

  void SetCapacity(int32_t n) override;
  void SetCount(int32_t n) override;

  int32_t Add(void* item);
  [[nodiscard]] void* Item(int32_t index) const;
  void SetItem(int32_t index, void* item);
  // Removes the first occurrence of item; answers its former index or -1.
  int32_t Remove(void* item);
};

class TBufList final : public TCustomQuickList {
 public:
  TBufList(int32_t recordSize, bool ordered);
  ~TBufList() override;

  void SetCapacity(int32_t n) override;
  void SetCount(int32_t n) override;
  void Delete(int32_t index) override;

  // The record buffers are not cleared: a reused buffer still holds its last record.
  void* Add();
  void* Insert(int32_t index);
  [[nodiscard]] void* Item(int32_t index) const;
  [[nodiscard]] int32_t RecordSize() const noexcept { return FRecordSize; }

 private:
  void* NewBuffer() const;
  int32_t FRecordSize;
};

}  // namespace vb
