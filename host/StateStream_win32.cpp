/*
 * Implements the state stream as a COM IStream over a byte vector, with counters and injected
 * faults. The plug-in works through the IStream side, where Read, Write, Seek and CopyTo share one
 * position; the host inspects the result through the TStateStream side. The unique_ptr from Create
 * decides the lifetime, not the reference count, so a plug-in's pointer is dead once the host
 * drops the stream. The reference count is atomic, while the bytes and the position have no lock.
 */
#include <objidl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "host/StateStream.h"

namespace vb {
namespace {

// A COM stream over a byte vector. The host keeps one reference; a plug-in
// that AddRefs without a matching Release shows up as ExtraReferences.
class TMemoryStream final : public IStream, public TStateStream {
 public:
  TMemoryStream(std::vector<uint8_t> initial, TStreamFaults faults)
      : FBytes(std::move(initial)), FFaults(faults) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream) ||
        IsEqualIID(riid, IID_IStream)) {
      *out = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++FRefs); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The host owns the object through its unique_ptr; a plug-in releasing
    // more than it added cannot free it, only drive the count below one.
    const long n = --FRefs;
    // A negative count is answered as 0; cast to ULONG, -1 would read as 4294967295.
    return static_cast<ULONG>(n < 0 ? 0 : n);
  }

  // ISequentialStream
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* done) override {
    // Counted before the faults, so refused reads show up in ReadCalls too.
    ++FReads;
    if (done) *done = 0;
    if (FFaults.FailReads) return STG_E_READFAULT;
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    // Seek and SetSize can leave the position beyond the end; the test keeps the unsigned
    // subtraction from wrapping.
    const size_t avail = FPos < FBytes.size() ? FBytes.size() - FPos : 0;
    // The limit covers the reads together: with ReadLimit 10 and 8 bytes delivered, a read of 4
    // gets at most 2 and answers S_FALSE.
    const size_t budget = FFaults.ReadLimit > FDelivered ? FFaults.ReadLimit - FDelivered : 0;
    const size_t n = std::min<size_t>({size, avail, budget});
    if (n) std::memcpy(buffer, FBytes.data() + FPos, n);
    // Taken before the position moves: a read of 4 at position 8 of 10 bytes sets asked to 12 and
    // read to 10.
    FFurthestAsked = std::max(FFurthestAsked, FPos + size);
    FPos += n;
    FFurthestRead = std::max(FFurthestRead, FPos);
    FDelivered += n;
    if (done) *done = static_cast<ULONG>(n);
    return n == size ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG size, ULONG* done) override {
    ++FWrites;
    if (done) *done = 0;
    if (FFaults.FailWrites) return STG_E_MEDIUMFULL;
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    // Writing beyond the end grows the vector and zero-fills a gap; writing inside it overwrites
    // without cutting the tail.
    if (FPos + size > FBytes.size()) FBytes.resize(FPos + size);
    if (size) std::memcpy(FBytes.data() + FPos, buffer, size);
    FPos += size;
    if (done) *done = size;
    return S_OK;
  }

  // IStream
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
    int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET:
        base = 0;
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<int64_t>(FPos);
        break;
      case STREAM_SEEK_END:
        base = static_cast<int64_t>(FBytes.size());
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    // Signed, so that a target before the start is refused instead of becoming a huge size_t. A
    // target beyond the end is allowed.
    const int64_t to = base + move.QuadPart;
    if (to < 0) return STG_E_INVALIDFUNCTION;
    FPos = static_cast<size_t>(to);
    if (newPos) newPos->QuadPart = FPos;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    // 1 GiB is the largest size accepted. The position stays where it was.
    if (size.QuadPart > (1u << 30)) return STG_E_MEDIUMFULL;
    FBytes.resize(static_cast<size_t>(size.QuadPart));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    if (!to) return STG_E_INVALIDPOINTER;
    const size_t avail = FPos < FBytes.size() ? FBytes.size() - FPos : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size.QuadPart, avail));
    ULONG w = 0;
    const HRESULT hr = n ? to->Write(FBytes.data() + FPos, static_cast<ULONG>(n), &w) : S_OK;
    FPos += n;
    if (read) read->QuadPart = n;
    if (written) written->QuadPart = w;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    // The name pointer stays null, so the caller has nothing to free.
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = FBytes.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  // TStateStream
  IStream* Stream() noexcept override { return this; }
  std::vector<uint8_t> Bytes() const override { return FBytes; }
  // Bytes and call counts stay; the read budget starts afresh.
  void Rewind() noexcept override {
    FPos = 0;
    FDelivered = 0;
    FFurthestRead = FFurthestAsked = 0;
  }
  // Negative when the plug-in released more than it added.
  long ExtraReferences() const noexcept override { return FRefs - 1; }
  size_t ReadCalls() const noexcept override { return FReads; }
  size_t WriteCalls() const noexcept override { return FWrites; }
  size_t FurthestRead() const noexcept override { return FFurthestRead; }
  size_t FurthestAsked() const noexcept override { return FFurthestAsked; }

 private:
  std::vector<uint8_t> FBytes;
  TStreamFaults FFaults;
  size_t FPos = 0;
  size_t FDelivered = 0;
  size_t FFurthestRead = 0;
  size_t FFurthestAsked = 0;
  std::atomic<long> FRefs{1};
  size_t FReads = 0;
  size_t FWrites = 0;
};

}  // namespace

std::unique_ptr<TStateStream> TStateStream::Create(std::vector<uint8_t> initial, TStreamFaults faults) {
  return std::make_unique<TMemoryStream>(std::move(initial), faults);
}

}  // namespace vb
