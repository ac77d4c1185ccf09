/*
 * Checks how languages map to numbers, names and system locales, and when the debugger window may
 * open. Much of it is tables run through one loop, with the failing input printed in the message.
 * The two module tests build an application. The one that depends on the system language first
 * clears the locale variables and sets its own before the module is created, so the machine's
 * settings cannot decide the result.
 */
#include "Platform/Framework/DebuggerModule.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/Module.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace Framework;

namespace {
// Sets locale variables for one test and puts the old values back.
class LocaleEnv {
 public:
  LocaleEnv() {
    for (const char* n : kNames) {
      const char* v = std::getenv(n);
      // The value is copied because the pointer from getenv may become invalid once the
      // environment changes. An empty optional marks a variable that was not set, which differs
      // from one set to empty text.
      _saved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(n);
    }
  }
  ~LocaleEnv() {
    for (auto& [n, v] : _saved) {
      if (v) {
        // The last argument makes setenv overwrite what the test has set; with 0 the test's value
        // would stay.
        setenv(n, v->c_str(), 1);
      } else {
        unsetenv(n);
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};
}  // namespace

TEST(LocalizationTest, LanguagesHaveTheirFixedNumbersAndNames) {
  // Pins sample numbers, so inserting or reordering enum entries shows up here.
  const std::pair<Language, int> fixed[] = {
      {Language::Unspecified, 0},
      {Language::Afrikaans, 1},
      {Language::Catalan, 7},
      {Language::ChineseSimplified, 8},
      {Language::ChineseTraditional, 9},
      {Language::English, 14},
      {Language::Japanese, 27},
      {Language::Korean, 28},
      {Language::Vietnamese, 49},
  };
  for (auto [language, number] : fixed) EXPECT_EQ(static_cast<int>(language), number) << LanguageName(language);
  EXPECT_EQ(kLanguageCount, 50);
  for (int i = 0; i < kLanguageCount; ++i) {
    auto language = static_cast<Language>(i);
    // Stops at the first missing name, since parsing an empty text throws. The round trip over 0
    // to 49 also proves the names distinct: two languages sharing one could not both parse back to
    // themselves.
    ASSERT_FALSE(LanguageName(language).empty()) << i;
    EXPECT_EQ(ParseLanguage(LanguageName(language)), language);
  }
  EXPECT_EQ(LanguageName(static_cast<Language>(kLanguageCount)), "");
}

TEST(LocalizationTest, ParsingAnythingButAnExactNameThrows) {
  for (const char* text : {"english", "English ", "", "14", "Klingon"}) {
    EXPECT_THROW(ParseLanguage(text), LanguageParseError) << "'" << text << "'";
    // Korean is a marker no input names; finding it unchanged shows that a failed parse leaves the
    // output alone.
    Language out = Language::Korean;
    EXPECT_FALSE(TryParseLanguage(text, out));
    EXPECT_EQ(out, Language::Korean);
  }
  // The loop above already requires the throw; this block looks at the message, which must contain
  // the rejected text.
  try {
    ParseLanguage("Klingon");
  } catch (const LanguageParseError& e) {
    EXPECT_NE(std::string(e.what()).find("Klingon"), std::string::npos);
  }
}

TEST(LocalizationTest, SystemLocaleNamesTheLanguage) {
  // The region chooses between variants of a language: CN and SG give Simplified Chinese, TW and
  // HK Traditional. An encoding after the dot changes nothing, whereas the modifier in sr_RS@latin
  // selects the other script. Unknown and neutral locales give Unspecified.
  const std::pair<const char*, Language> cases[] = {
      {"zh_CN.UTF-8", Language::ChineseSimplified},
      {"zh_SG", Language::ChineseSimplified},
      {"zh_TW.UTF-8", Language::ChineseTraditional},
      {"zh_HK.Big5", Language::ChineseTraditional},
      {"en_US.UTF-8", Language::English},
      {"en", Language::English},
      {"ja_JP.eucJP", Language::Japanese},
      {"pt_BR.UTF-8", Language::PortugueseBrazil},
      {"pt_PT", Language::PortuguesePortugal},
      {"sr_RS@latin", Language::SerbianLatin},
      {"sr_RS", Language::SerbianCyrillic},
      {"nb_NO", Language::Norwegian},
      {"C", Language::Unspecified},
      {"POSIX", Language::Unspecified},
      {"", Language::Unspecified},
      {"xx_YY", Language::Unspecified},
  };
  for (auto [locale, language] : cases) EXPECT_EQ(LanguageOfLocale(locale), language) << locale;
}

TEST(LocalizationTest, ModuleStartsWithTheSystemLanguageAndCanChangeIt) {
  // Declared before the application, so the old variables come back only after it has shut down.
  // LC_ALL stays cleared; by POSIX rules it would outrank both variables set below.
  LocaleEnv env;
  setenv("LANG", "en_GB.UTF-8", 1);
  setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);  // the more specific variable wins
  Testing::TestApp app;
  auto& loc = ModuleSystem::Get<LocalizationModule>();
  EXPECT_EQ(loc.SystemLanguage(), Language::ChineseTraditional);
  EXPECT_EQ(loc.CurrentLanguage(), Language::ChineseTraditional);
  EXPECT_EQ(loc.EditorLanguage(), Language::Unspecified);
  loc.SetLanguage(Language::English);
  // Looks the module up again to show that the change is kept in the shared instance.
  EXPECT_EQ(ModuleSystem::Get<LocalizationModule>().CurrentLanguage(), Language::English);
}

TEST(DebuggerTest, ActivationSettingDecidesWhetherTheWindowMayOpen) {
  Testing::TestApp app;
  auto& debugger = ModuleSystem::Get<DebuggerModule>();
  EXPECT_EQ(debugger.ActiveWindowType(), DebuggerActiveWindowType::OnlyOpenWhenDevelopment);
  EXPECT_EQ(debugger.IsDevelopmentBuild(), DebuggerModule::IsDevelopmentBuildCompiled());
  EXPECT_FALSE(DebuggerModule::IsEditor());
  struct Case {
    DebuggerActiveWindowType Type;
    bool Development;
    bool Open;
  };
  // The third and second rows differ only in the development flag, which decides for that setting
  // alone. OnlyOpenInEditor stays closed even with the flag on, because IsEditor is false here.
  const Case cases[] = {
      {DebuggerActiveWindowType::AlwaysOpen, false, true},
      {DebuggerActiveWindowType::OnlyOpenWhenDevelopment, true, true},
      {DebuggerActiveWindowType::OnlyOpenWhenDevelopment, false, false},
      {DebuggerActiveWindowType::OnlyOpenInEditor, true, false},
      {DebuggerActiveWindowType::AlwaysClose, true, false},
  };
  for (const Case& c : cases) {
    debugger.SetActiveWindowType(c.Type);
    debugger.SetDevelopmentBuild(c.Development);
    EXPECT_EQ(debugger.ActiveWindow(), c.Open) << static_cast<int>(c.Type) << " dev " << c.Development;
  }
}
