/*
 * Maps languages to and from their names, works out the system language from the process's locale
 * variables, and ties the module to UI text drawing. The name table is indexed by enum value,
 * while locale codes go through a separate search. The module installs its translator when
 * constructed and takes it away when destroyed.
 */
#include "Platform/Framework/LocalizationModule.h"

#include "Platform/UI/Graphic.h"

#include <array>
#include <cstdlib>
#include <string>

namespace Framework {

namespace {
// Entry i names the enumerator of value i, so the order must match Language exactly. A missing
// entry still compiles: it shifts later names and leaves an empty one at the end.
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "Unspecified",
    "Afrikaans",
    "Albanian",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "ChineseSimplified",
    "ChineseTraditional",
    "Croatian",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "Georgian",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Macedonian",
    "Malayalam",
    "Norwegian",
    "Persian",
    "Polish",
    "PortugueseBrazil",
    "PortuguesePortugal",
    "Romanian",
    "Russian",
    "SerbianCyrillic",
    "SerbianLatin",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
};

// One locale code and its language; several codes may share one, as he and iw do for Hebrew.
struct CodeEntry {
  std::string_view Code;
  Language Lang;
};
// ISO 639-1 codes; Chinese, Portuguese and Serbian are told apart by region or script.
constexpr CodeEntry kCodes[] = {
    {"af", Language::Afrikaans},  {"sq", Language::Albanian},   {"ar", Language::Arabic},
    {"eu", Language::Basque},     {"be", Language::Belarusian}, {"bg", Language::Bulgarian},
    {"ca", Language::Catalan},    {"hr", Language::Croatian},   {"cs", Language::Czech},
    {"da", Language::Danish},     {"nl", Language::Dutch},      {"en", Language::English},
    {"et", Language::Estonian},   {"fo", Language::Faroese},    {"fi", Language::Finnish},
    {"fr", Language::French},     {"ka", Language::Georgian},   {"de", Language::German},
    {"el", Language::Greek},      {"he", Language::Hebrew},     {"iw", Language::Hebrew},
    {"hu", Language::Hungarian},  {"is", Language::Icelandic},  {"id", Language::Indonesian},
    {"it", Language::Italian},    {"ja", Language::Japanese},   {"ko", Language::Korean},
    {"lv", Language::Latvian},    {"lt", Language::Lithuanian}, {"mk", Language::Macedonian},
    {"ml", Language::Malayalam},  {"nb", Language::Norwegian},  {"nn", Language::Norwegian},
    {"no", Language::Norwegian},  {"fa", Language::Persian},    {"pl", Language::Polish},
    {"ro", Language::Romanian},   {"ru", Language::Russian},    {"sk", Language::Slovak},
    {"sl", Language::Slovenian},  {"es", Language::Spanish},    {"sv", Language::Swedish},
    {"th", Language::Thai},       {"tr", Language::Turkish},    {"uk", Language::Ukrainian},
    {"vi", Language::Vietnamese},
};
}  // namespace

std::string_view LanguageName(Language language) {
  // A Language can be cast from any stored integer, so both ends are checked: -1 and 50 give an
  // empty view, 49 gives "Vietnamese".
  int i = static_cast<int>(language);
  return i >= 0 && i < kLanguageCount ? kNames[static_cast<size_t>(i)] : std::string_view{};
}

// Leaves out untouched when no name matches. "Unspecified" is itself a valid name and succeeds
// with value 0.
bool TryParseLanguage(std::string_view name, Language& out) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      out = static_cast<Language>(i);
      return true;
    }
  }
  return false;
}

Language ParseLanguage(std::string_view name) {
  Language out;
  if (!TryParseLanguage(name, out)) throw LanguageParseError("'" + std::string(name) + "' is not a language name");
  return out;
}

Language LanguageOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  std::string_view modifier;
  // The modifier is taken off before the codeset, because cutting at the dot first would lose it.
  // For "sr_RS.UTF-8@latin" this leaves "sr_RS.UTF-8", then "sr_RS", then code "sr" and region
  // "RS"; the modifier selects SerbianLatin.
  if (size_t at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at + 1);
    locale = locale.substr(0, at);
  }
  if (size_t dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
  std::string_view code = locale, region;
  if (size_t sep = locale.find_first_of("_-"); sep != std::string_view::npos) {
    code = locale.substr(0, sep);
    region = locale.substr(sep + 1);
  }
  // These three codes are missing from kCodes and must be settled before the search. Without a
  // region, "zh" gives Simplified, "pt" Portugal's Portuguese and "sr" Cyrillic.
  if (code == "zh") {
    bool traditional = region == "TW" || region == "HK" || region == "MO" || region == "Hant";
    return traditional ? Language::ChineseTraditional : Language::ChineseSimplified;
  }
  if (code == "pt") return region == "BR" ? Language::PortugueseBrazil : Language::PortuguesePortugal;
  if (code == "sr") return modifier == "latin" || region == "Latn" ? Language::SerbianLatin : Language::SerbianCyrillic;
  for (const CodeEntry& e : kCodes)
    if (e.Code == code) return e.Lang;
  return Language::Unspecified;
}

Language SystemLanguage() {
  // The first variable that is set decides, as for the C library's message catalogues.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset. A set one ends the search even if it names no known
    // language: LC_ALL=C with LANG=de_DE.UTF-8 gives Unspecified, not German.
    if (value && *value) return LanguageOfLocale(value);
  }
  return Language::Unspecified;
}

// _systemLanguage must stay declared before _language, which is initialised from it. The
// translator reads _language at each call, so SetLanguage needs no new registration.
LocalizationModule::LocalizationModule() : _systemLanguage(Framework::SystemLanguage()), _language(_systemLanguage) {
  UI::SetTextTranslator([this](const std::string& source) { return Translate(source); });
}

// The installed translator holds this, so it must not outlive the module.
LocalizationModule::~LocalizationModule() { UI::SetTextTranslator(nullptr); }

}  // namespace Framework
