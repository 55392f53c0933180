// The picture registry: file extensions and clipboard formats to graphic classes, and the
// picture loader that reads a file through the class registered for its extension.
#include "toolkit/Pictures.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempFolder.h"

namespace vb {
namespace {

// A graphic whose whole picture is the bytes it was loaded from.
class TBytesGraphic : public TGraphic {
 public:
  std::string Bytes;
  [[nodiscard]] bool Empty() const override { return Bytes.empty(); }
  [[nodiscard]] int32_t Width() const override { return int32_t(Bytes.size()); }
  [[nodiscard]] int32_t Height() const override { return 1; }
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  void LoadFromStream(TStream& s) override {
    Bytes.resize(size_t(s.Remaining()));
    s.ReadBuffer(Bytes.data(), int64_t(Bytes.size()));
  }
  void SaveToStream(TStream& s) const override { s.WriteBuffer(Bytes.data(), int64_t(Bytes.size())); }
};
class TOtherGraphic : public TBytesGraphic {};

std::unique_ptr<TGraphic> NewBytes() { return std::make_unique<TBytesGraphic>(); }
std::unique_ptr<TGraphic> NewOther() { return std::make_unique<TOtherGraphic>(); }

TEST(PictureFormats, ExtensionsAndClipboardFormatsFindTheirClassUntilItIsTakenBack) {
  TPictureFormats f;
  f.RegisterFileFormat(".Raw", "Raw bytes", &NewBytes);
  f.RegisterFileFormat("oth", "Other", &NewOther);
  f.RegisterClipboardFormat(0xC001, &NewBytes);
  for (const char* ext : {"raw", ".raw", "RAW", ".rAw"}) {
    const TPictureFileFormat* raw = f.FindExtension(ext);
    ASSERT_NE(raw, nullptr) << ext;
    EXPECT_EQ(raw->Extension, "raw");
    EXPECT_EQ(raw->Description, "Raw bytes");
    EXPECT_EQ(raw->Factory, &NewBytes);
  }
  EXPECT_EQ(f.FindExtension("ra"), nullptr);
  EXPECT_EQ(f.FindExtension(""), nullptr);
  EXPECT_EQ(f.FindClipboardFormat(0xC001), &NewBytes);
  EXPECT_EQ(f.FindClipboardFormat(8), nullptr);
  // A second registration replaces the first.
  f.RegisterFileFormat("RAW", "Raw bytes, newer", &NewOther);
  EXPECT_EQ(f.FindExtension("raw")->Factory, &NewOther);
  EXPECT_EQ(f.FileFormats().size(), 2u);
  // Taking a class back removes all it registered, and nothing else.
  f.RegisterFileFormat("raw", "Raw bytes", &NewBytes);
  f.UnregisterGraphicClass(&NewBytes);
  EXPECT_EQ(f.FindExtension("raw"), nullptr);
  EXPECT_EQ(f.FindClipboardFormat(0xC001), nullptr);
  ASSERT_NE(f.FindExtension("oth"), nullptr);
  EXPECT_EQ(f.FindExtension("oth")->Factory, &NewOther);
}

TEST(PictureFormats, TheLoaderReadsAFileThroughTheRegisteredClass) {
  const test::TTempFolder folder("vb_pictures");
  const std::string name = (folder.Path() / "picture.Raw").string();
  std::ofstream(name, std::ios::binary) << "four";
  EXPECT_THROW((void)LoadPicture(name), EInvalidGraphic);  // nothing registered yet
  PictureFormats().RegisterFileFormat("raw", "Raw bytes", &NewBytes);
  const std::unique_ptr<TGraphic> g = LoadPicture(name);
  auto* bytes = dynamic_cast<TBytesGraphic*>(g.get());
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes->Bytes, "four");
  EXPECT_THROW((void)LoadPicture((folder.Path() / "missing.raw").string()), EFOpenError);
  EXPECT_THROW((void)LoadPicture((folder.Path() / "no-extension").string()), EInvalidGraphic);
  PictureFormats().UnregisterGraphicClass(&NewBytes);
  EXPECT_THROW((void)LoadPicture(name), EInvalidGraphic);
  // A graphic without clipboard support refuses clipboard data.
  TBytesGraphic plain;
  uint16_t format = 0;
  void *data = nullptr, *palette = nullptr;
  EXPECT_THROW(plain.SaveToClipboardFormat(format, data, palette), EInvalidGraphic);
  EXPECT_THROW(plain.LoadFromClipboardFormat(8, nullptr, nullptr), EInvalidGraphic);
}

}  // namespace
}  // namespace vb
