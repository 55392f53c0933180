/*
 * Keeps the table of picture formats and uses it to load files and to copy graphics between
 * pictures. LoadPicture takes the extension from the name, finds its factory, makes an empty
 * graphic and lets that read the stream. Registration and lookup normalise extensions alike, so
 * both sides match.
 */
#include "toolkit/Pictures.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

namespace vb {

namespace {

std::string Normalised(const std::string& extension) {
  // Drops one leading dot and lowers the case, so ".JPG" and "jpg" are the same key.
  std::string e = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
  // The unsigned char cast is required: tolower is undefined for negative char values.
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// The extension of a file name (after the last dot of its last component), or "".
std::string ExtensionOf(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "pics.old/readme" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return fileName.substr(dot);
}

}  // namespace

void TPictureFormats::RegisterFileFormat(const std::string& extension, const std::string& description,
                                         TGraphicFactory factory) {
  const std::string e = Normalised(extension);
  // The replaced entry is removed first, so the new one goes to the end of the list.
  std::erase_if(FFiles, [&](const TPictureFileFormat& f) { return f.Extension == e; });
  FFiles.push_back({e, description, factory});
}

void TPictureFormats::RegisterClipboardFormat(uint16_t format, TGraphicFactory factory) {
  std::erase_if(FClipboard, [&](const auto& c) { return c.first == format; });
  FClipboard.emplace_back(format, factory);
}

void TPictureFormats::UnregisterGraphicClass(TGraphicFactory factory) {
  std::erase_if(FFiles, [&](const TPictureFileFormat& f) { return f.Factory == factory; });
  std::erase_if(FClipboard, [&](const auto& c) { return c.second == factory; });
}

// The pointer leads into the vector, so it must not be kept across a later registration or
// removal.
const TPictureFileFormat* TPictureFormats::FindExtension(const std::string& extension) const {
  const std::string e = Normalised(extension);
  for (const TPictureFileFormat& f : FFiles)
    if (f.Extension == e) return &f;
  return nullptr;
}

TGraphicFactory TPictureFormats::FindClipboardFormat(uint16_t format) const {
  for (const auto& [code, factory] : FClipboard)
    if (code == format) return factory;
  return nullptr;
}

TPictureFormats& PictureFormats() {
  static TPictureFormats formats;
  return formats;
}

std::unique_ptr<TGraphic> LoadPicture(const std::string& fileName) {
  const std::string ext = ExtensionOf(fileName);
  const TPictureFileFormat* f = PictureFormats().FindExtension(ext);
  // Thrown before the file is opened, so an unknown extension is reported even if the file does
  // not exist.
  if (!f || !f->Factory)
    throw EInvalidGraphic("Unknown picture file extension (" + (ext.empty() ? std::string(".") : ext) + ")");
  std::unique_ptr<TGraphic> g = f->Factory();
  TFileStream s(fileName, TFileMode::fmOpenRead);
  g->LoadFromStream(s);
  return g;
}

void TPicture::Assign(const TPersistent* source) {
  // Unwraps a picture to its graphic, which may be null and then clears this one.
  if (auto* p = dynamic_cast<const TPicture*>(source)) source = p->Graphic();
  if (!source) {
    FGraphic.reset();
    return;
  }
  auto* g = dynamic_cast<const TGraphic*>(source);
  if (!g) return TPersistent::Assign(source);
  // Assigning the graphic already held changes nothing.
  if (g == FGraphic.get()) return;
  std::unique_ptr<TGraphic> copy = g->NewOfSameClass();
  if (!copy) throw EInvalidGraphic(std::string("A picture cannot hold a copy of a ") + typeid(*g).name());
  // The copy is completed before it replaces FGraphic, so the old graphic survives if copying
  // throws.
  copy->Assign(g);
  FGraphic = std::move(copy);
}

void TPicture::AssignTo(TPersistent* dest) const {
  if (FGraphic && dynamic_cast<TGraphic*>(dest)) return dest->Assign(FGraphic.get());
  TPersistent::AssignTo(dest);
}

}  // namespace vb
