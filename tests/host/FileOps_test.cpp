// File identity, read-only targets and writing through links.
#include "host/FileOps.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempFolder.h"

namespace vb {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOld = {'o', 'l', 'd'}, kNew = {'n', 'e', 'w'};

// The MinGW run time makes no symbolic links (and Wine's own call claims to
// but makes none): there the links are checked by the plughost_cli test,
// which makes them on the Unix side.
bool MakeSymlink(const fs::path& to, const fs::path& link) {
  // With an error_code the call reports failure instead of throwing, so a caller can leave out its
  // link checks.
  std::error_code ec;
  fs::create_symlink(to, link, ec);
  return !ec;
}

TEST(FileOps, OneFileIsKnownByIdentityWhateverPathLeadsToIt) {
  const test::TTempFolder folder("vb_fileops_identity");
  const fs::path& dir = folder.Path();
  fs::create_directories(dir / "sub");
  const std::string in = (dir / "in.wav").string();
  WriteFileAtomic(in, kOld);
  WriteFileAtomic((dir / "other.wav").string(), kOld);  // same bytes, another file
  fs::create_hard_link(in, dir / "hard.wav");
  // The relative target is resolved from the link's own folder: ../in.wav seen from sub is in.wav
  // in dir. If either link cannot be made, both link cases are skipped.
  const bool links =
      MakeSymlink(in, dir / "soft.wav") && MakeSymlink("../in.wav", dir / "sub" / "relative.wav");
  struct Case {
    std::string Path;
    bool Same;
    // Set for the cases that need a symbolic link to exist.
    bool Link = false;
  };
  const Case cases[] = {
      {in, true},
      {(dir / "." / "in.wav").string(), true},
      {(dir / "sub" / ".." / "in.wav").string(), true},
      {(dir / "hard.wav").string(), true},
      {(dir / "soft.wav").string(), true, true},
      {(dir / "sub" / "relative.wav").string(), true, true},
      {(dir / "other.wav").string(), false},
      {(dir / "missing.wav").string(), false},
      {dir.string(), false},
  };
  for (const auto& c : cases) {
    if (c.Link && !links) continue;
    SCOPED_TRACE(c.Path);
    // Asked in both orders, since the answer must not depend on which path comes first.
    EXPECT_EQ(SameFile(c.Path, in), c.Same);
    EXPECT_EQ(SameFile(in, c.Path), c.Same);
  }
  // A missing file has no identity, so it does not even match itself.
  EXPECT_FALSE(SameFile((dir / "missing.wav").string(), (dir / "missing.wav").string()));
  EXPECT_FALSE(FileIdentity((dir / "missing.wav").string()));
}

TEST(FileOps, AReadOnlyFileIsReplacedOnlyWhenAskedAndStaysReadOnly) {
  const test::TTempFolder folder("vb_fileops_readonly");
  const fs::path& dir = folder.Path();
  const std::string out = (dir / "out.wav").string();
  WriteFileAtomic(out, kOld);
  EXPECT_FALSE(IsReadOnlyFile(out));
  // Leaves out every write permission; on Windows this sets the read-only attribute.
  fs::permissions(out, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(IsReadOnlyFile(out));
  // Without the third argument a read-only target is refused, and the old bytes must survive the
  // attempt.
  EXPECT_THROW(WriteFileAtomic(out, kNew), EReadOnlyFile);
  EXPECT_EQ(ReadFileBytes(out), kOld);
  // Passing true lets the write go ahead, yet the new file must end up read-only like the one it
  // replaced.
  WriteFileAtomic(out, kNew, true);
  EXPECT_EQ(ReadFileBytes(out), kNew);
  EXPECT_TRUE(IsReadOnlyFile(out));
#ifndef _WIN32  // Windows keeps only the read-only attribute
  EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read | fs::perms::group_read);
#endif
  // After one refused and one forced write, out.wav must be the only entry in the folder.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
  // A missing path and a directory both count as not read-only, rather than raising an error.
  EXPECT_FALSE(IsReadOnlyFile((dir / "missing").string()));
  EXPECT_FALSE(IsReadOnlyFile(dir.string()));
}

TEST(FileOps, WritingThroughALinkReplacesTheFileItNamesAndKeepsItsMode) {
  const test::TTempFolder folder("vb_fileops_link");
  const fs::path& dir = folder.Path();
  fs::create_directories(dir / "real");
  const std::string target = (dir / "real" / "out.wav").string();
  WriteFileAtomic(target, kOld);
  // Owner-only access differs from what a new file gets under a common umask, so a mode that was
  // not carried over would show at the end.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  if (!MakeSymlink(target, dir / "link.wav")) GTEST_SKIP() << "no symbolic links here";
  WriteFileAtomic((dir / "link.wav").string(), kNew);
  // Renaming a new file over the link's own path would turn the link into a plain file and leave
  // the target with its old bytes; this check and the next rule out both.
  EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
  EXPECT_EQ(ReadFileBytes(target), kNew);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace vb
