#pragma once
// The picture formats the toolkit layer knows: file extensions and clipboard formats,
// each with the graphic class that reads it. Units register their classes when they
// start and take them back when they end; the picture loader and the clipboard look
// them up. User-interface thread only, like every toolkit object.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Graphics.h"

namespace vb {

// Makes an empty graphic of one class.
using TGraphicFactory = std::unique_ptr<TGraphic> (*)();

struct TPictureFileFormat {
  std::string Extension;  // lower case, without the dot
  std::string Description;
  TGraphicFactory Factory = nullptr;
};

class TPictureFormats {
 public:
  // A second registration of the same extension or clipboard format replaces the first.
  void RegisterFileFormat(const std::string& extension, const std::string& description,
                          TGraphicFactory factory);
  void RegisterClipboardFormat(uint16_t format, TGraphicFactory factory);
  // Removes every file and clipboard format of that class.
  void UnregisterGraphicClass(TGraphicFactory factory);

  // Extensions are matched in any case, with or without the leading dot; null when unknown.
  [[nodiscard]] const TPictureFileFormat* FindExtension(const std::string& extension) const;
  [[nodiscard]] TGraphicFactory FindClipboardFormat(uint16_t format) const;
  [[nodiscard]] const std::vector<TPictureFileFormat>& FileFormats() const noexcept { return FFiles; }

 private:
  std::vector<TPictureFileFormat> FFiles;
  std::vector<std::pair<uint16_t, TGraphicFactory>> FClipboard;
};

// The process-wide registry.
[[nodiscard]] TPictureFormats& PictureFormats();

// The picture loader: a graphic of the class registered for the file's extension, read
// from the file as a stream. Throws EInvalidGraphic for an extension nobody registered;
// file and format errors propagate.
[[nodiscard]] std::unique_ptr<TGraphic> LoadPicture(const std::string& fileName);

// Holds one graphic of any class (or none).
class TPicture : public TPersistent {
 public:
  [[nodiscard]] TGraphic* Graphic() const noexcept { return FGraphic.get(); }
  // Takes the graphic (null leaves the picture without one).
  void SetGraphic(std::unique_ptr<TGraphic> graphic) noexcept { FGraphic = std::move(graphic); }
  [[nodiscard]] int32_t Width() const { return FGraphic ? FGraphic->Width() : 0; }
  [[nodiscard]] int32_t Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // Through the picture loader; when it fails the old graphic stays.
  void LoadFromFile(const std::string& fileName) { FGraphic = LoadPicture(fileName); }
  // The graphic's own file writing; a picture without a graphic writes nothing.
  void SaveToFile(const std::string& fileName) const {
    if (FGraphic) FGraphic->SaveToFile(fileName);
  }

  // Nothing or a picture without a graphic clears; another picture or a graphic
  // is copied into a new graphic of its class (EInvalidGraphic for a class that
  // cannot be copied so); anything else is refused.
  void Assign(const TPersistent* source) override;

 protected:
  // A graphic takes this picture's graphic.
  void AssignTo(TPersistent* dest) const override;

 private:
  std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace vb
