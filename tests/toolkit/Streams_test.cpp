/*
 * Checks the memory, byte-array and file streams: Read reports how many bytes it got, while
 * ReadBuffer and WriteBuffer throw when they cannot do what was asked.
 */
#include "toolkit/Streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/TempFolder.h"

namespace vb {
namespace {

TEST(Streams, MemoryStreamReadsShortAtTheEndAndGrowsOnWrite) {
  TMemoryStream s;
  const char text[] = "abcdef";
  s.WriteBuffer(text, 6);
  EXPECT_EQ(s.Size(), 6);
  s.SetPosition(4);
  char buf[8] = {};
  // Only bytes 4 and 5 are left of the six. The zeroed buffer terminates the text for the next
  // check.
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf), "ef");
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
  s.SetPosition(8);  // writing past the end fills the gap
  s.WriteBuffer("x", 1);
  EXPECT_EQ(s.Size(), 9);
  // Bytes 6 and 7 are the gap between the old end and position 8.
  EXPECT_EQ(s.Bytes()[7], 0);
}

TEST(Streams, BytesStreamIsReadOnly) {
  const uint8_t data[3] = {1, 2, 3};
  TBytesStream s(data, 3);
  uint8_t b[3];
  EXPECT_EQ(s.Read(b, 3), 3);
  EXPECT_EQ(b[2], 3);
  EXPECT_THROW(s.WriteBuffer(b, 1), EWriteError);
}

TEST(Streams, FileStreamRoundTripAndMissingFile) {
  const test::TTempFolder folder("vb_stream_test");
  const std::string name = (folder.Path() / "stream.bin").string();
  {
    // The block closes the writer before the same file is opened for reading.
    TFileStream w(name, TFileMode::fmCreate);
    w.WriteBuffer("hello", 5);
  }
  TFileStream r(name, TFileMode::fmOpenRead);
  EXPECT_EQ(r.Size(), 5);
  r.SetPosition(1);
  EXPECT_EQ(r.Remaining(), 4);
  char buf[4];
  r.ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), "ello");
  std::remove(name.c_str());
  EXPECT_THROW(TFileStream(name + ".missing", TFileMode::fmOpenRead), EFOpenError);
}

}  // namespace
}  // namespace vb
