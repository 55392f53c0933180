/*
 * Drives TStateStream through its raw COM interface, first as an ordinary stream, then with the
 * faults passed as Create's second argument. Each call's HRESULT and byte count are checked, and
 * the owner's Bytes, WriteCalls and ExtraReferences show what the stream really did.
 */
#include "host/StateStream.h"

#include <objidl.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace vb {
namespace {

TEST(StateStream, ReadsWritesAndSeeksLikeACOMStream) {
  auto s = TStateStream::Create();
  IStream* st = s->Stream();
  const uint8_t data[8] = {0, 0, 0, 0, 0, 1, 0, 0};
  ULONG n = 99;
  EXPECT_EQ(st->Write(data, 8, &n), S_OK);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(st->Write(data, 2, nullptr), S_OK);
  EXPECT_EQ(s->Bytes().size(), 10u);
  // The two writes left the position at 10, so without this rewind the read below would find
  // nothing.
  LARGE_INTEGER zero{};
  ULARGE_INTEGER pos{};
  EXPECT_EQ(st->Seek(zero, STREAM_SEEK_SET, &pos), S_OK);
  uint8_t back[16] = {};
  EXPECT_EQ(st->Read(back, 16, &n), S_FALSE);  // fewer bytes than asked
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(back[5], 1);
  EXPECT_EQ(st->Read(back, 4, nullptr), S_FALSE);
  LARGE_INTEGER before{};
  before.QuadPart = -1;
  EXPECT_NE(st->Seek(before, STREAM_SEEK_SET, nullptr), S_OK);
  IStream* again = nullptr;
  EXPECT_EQ(st->QueryInterface(IID_IStream, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(s->ExtraReferences(), 1);
  again->Release();
  EXPECT_EQ(s->ExtraReferences(), 0);
  STATSTG stat;
  EXPECT_EQ(st->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);
}

TEST(StateStream, InjectedFaultsShortenOrRefuse) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  auto shortS = TStateStream::Create(bytes, {3, false, false});
  uint8_t buf[8] = {};
  ULONG n = 0;
  EXPECT_EQ(shortS->Stream()->Read(buf, 8, &n), S_FALSE);
  EXPECT_EQ(n, 3u);
  // The fourth byte of the source is 4, so a 0 here shows that the read stopped at its cap of 3.
  EXPECT_EQ(buf[3], 0);
  auto failing = TStateStream::Create(bytes, {SIZE_MAX, true, false});
  EXPECT_FALSE(SUCCEEDED(failing->Stream()->Read(buf, 8, &n)));
  // n still held 3 from the short read, so the failing read must itself have set it to 0.
  EXPECT_EQ(n, 0u);
  auto full = TStateStream::Create({}, {SIZE_MAX, false, true});
  EXPECT_EQ(full->Stream()->Write(bytes.data(), 8, &n), STG_E_MEDIUMFULL);
  EXPECT_TRUE(full->Bytes().empty());
  EXPECT_EQ(full->WriteCalls(), 1u);
}

}  // namespace
}  // namespace vb
