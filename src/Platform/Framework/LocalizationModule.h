// The localisation module: the framework's languages and the current one.
//
// Languages are numbered from Unspecified 0 in a fixed order that stored settings and
// logs rely on (ChineseSimplified 8, ChineseTraditional 9, English 14); a new language
// goes at the end. Names are the enumerator names ("English", "ChineseSimplified").
//
// The current language starts as the system's (LC_ALL, LC_MESSAGES, then LANG, so
// "zh_CN.UTF-8" is ChineseSimplified and "zh_TW" ChineseTraditional); a locale that
// names no language of the list ("C", "POSIX", unset) is Unspecified.
//
// Player-facing texts are written in Simplified Chinese and translated through string
// tables keyed by that source text (ChineseTraditional and English have one). While the
// module exists every UI text is drawn through Translate, so layouts need no change and a
// new language shows at once; texts without an entry are shown as written.
#pragma once

#include "Platform/Framework/Module.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

enum class Language : int32_t {
  Unspecified = 0,
  Afrikaans,
  Albanian,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  ChineseSimplified,  // 8
  ChineseTraditional,
  Croatian,
  Czech,
  Danish,
  Dutch,
  English,  // 14
  Estonian,
  Faroese,
  Finnish,
  French,
  Georgian,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Macedonian,
  Malayalam,
  Norwegian,
  Persian,
  Polish,
  PortugueseBrazil,
  PortuguesePortugal,
  Romanian,
  Russian,
  SerbianCyrillic,
  SerbianLatin,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};
inline constexpr int kLanguageCount = static_cast<int>(Language::Vietnamese) + 1;

// A text that is not a language name.
class LanguageParseError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// "English" for Language::English; "" for a value outside the list.
std::string_view LanguageName(Language language);
// The language with exactly that name (case-sensitive); throws LanguageParseError.
Language ParseLanguage(std::string_view name);
bool TryParseLanguage(std::string_view name, Language& out);
// The language of a POSIX locale name ("pt_BR.UTF-8", "sr_RS@latin"); Unspecified if none.
Language LanguageOfLocale(std::string_view locale);
// The language of the running process's locale environment.
Language SystemLanguage();

// The languages with a string table, and Simplified Chinese (the source texts), in the
// order a language choice offers them.
const std::vector<Language>& TranslatedLanguages();
// A language's own name for itself ("简体中文", "繁體中文", "English").
std::string_view LanguageDisplayName(Language language);
// `source` in `language`: the table's entry; a leading number with a translated rest
// ("12 层"); else the source itself. Simplified Chinese and languages without a table
// give the source.
std::string Translate(std::string_view source, Language language);

class LocalizationModule final : public Module {
 public:
  LocalizationModule();
  ~LocalizationModule() override;
  // `source` in the current language.
  std::string Translate(std::string_view source) const { return Framework::Translate(source, _language); }

  Language CurrentLanguage() const { return _language; }
  void SetLanguage(Language language) { _language = language; }
  Language SystemLanguage() const { return _systemLanguage; }
  // The language configured for runs in an editor; Unspecified means "use the stored or
  // system language". There is no editor yet, so only the boot's check reads it.
  Language EditorLanguage() const { return _editorLanguage; }
  void SetEditorLanguage(Language language) { _editorLanguage = language; }

 private:
  Language _systemLanguage;
  Language _language;
  Language _editorLanguage = Language::Unspecified;
};

}  // namespace Framework
