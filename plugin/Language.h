#pragma once
// The language layer: text domains with their message catalogues, the current
// language, and the host's translator in the "Default" domain.
//
// Process-wide, used on the user-interface thread only (value texts, captions);
// never from the audio thread. Every failure falls back to the untranslated text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/MoCatalogue.h"
#include "plugin/VP_Def.h"
#include "util/Utf8.h"  // the layer's texts are UTF-8; its users repair and widen them with it

namespace vb {

class TTextDomain {
 public:
  explicit TTextDomain(std::string name) : FName(std::move(name)) {}
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  [[nodiscard]] const std::string& Folder() const noexcept { return FFolder; }
  [[nodiscard]] const std::string& Code() const noexcept { return FCode; }
  [[nodiscard]] bool SwitchedOff() const noexcept { return FOff; }
  [[nodiscard]] TTranslatorView* Translator() const noexcept { return FTranslator; }
  [[nodiscard]] size_t WorkBufferSize() const noexcept { return FWork.size(); }

  // Discards the loaded catalogue; the next lookup loads it from the new place.
  void SetPlace(const std::string& folder, const std::string& code);
  void SetTranslator(TTranslatorView* translator) noexcept { FTranslator = translator; }
  [[nodiscard]] std::string Translate(const std::string& text);
  // The catalogue file this domain reads for a language code.
  [[nodiscard]] std::string CataloguePath(const std::string& code) const;

 private:
  void LoadCatalogue();

  std::string FName, FFolder, FCode;
  TTranslatorView* FTranslator = nullptr;
  bool FLoaded = false;
  bool FOff = false;
  TMoCatalogue FCatalogue;
  std::vector<char> FWork = std::vector<char>(1024);
};

class TTranslationService {
 public:
  TTranslationService();
  // The domain of that name (matched without regard to case), created on first use.
  TTextDomain& Domain(std::string_view name);
  TTextDomain& DefaultDomain() noexcept { return *FDomains.front(); }
  void UseLanguage(const std::string& folder, std::string code);
  [[nodiscard]] const std::string& Language() const noexcept { return FLanguage; }
  // Forgets every domain but "Default" and resets it (tests, library unload).
  void Reset();

  using TMessageProc = void (*)(const std::string& title, const std::string& text);
  // Where "Localization problem" goes; the system's message box by default.
  void SetMessageProc(TMessageProc proc) noexcept { FMessage = proc; }
  void Message(const std::string& title, const std::string& text) const;

 private:
  std::vector<std::unique_ptr<TTextDomain>> FDomains;  // [0] is "Default"
  std::string FLanguage;
  std::string FFolder;
  TMessageProc FMessage = nullptr;
};

[[nodiscard]] TTranslationService& Translations();
void UseLanguage(const std::string& folder, const std::string& code);
// The translation of text in the default domain.
[[nodiscard]] std::string TranslateText(const std::string& text);
// Installs the host's translator (may be null) in the "Default" domain.
void SetHostTranslator(TTranslatorView* translator) noexcept;
// Index of the plural form for n in a language (by its first two letters).
[[nodiscard]] int32_t PluralIndex(std::string_view language, int64_t n) noexcept;

}  // namespace vb
