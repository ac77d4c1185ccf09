// The string tables: every Chinese text of the layouts has its two translations, counts
// keep their number, and Simplified Chinese shows the source untouched.
#include "Platform/Framework/LocalizationModule.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

using Framework::Language;
using Framework::Translate;

namespace {
// Continuation bytes lie in 0x80..0xBF and cannot match by accident. The loop variable must be
// unsigned: as a negative signed char, 0xE8, the first byte of 设, would never pass the comparison.
bool HasCjk(const std::string& s) {
  // Any byte of a three-byte UTF-8 sequence in U+4E00..U+9FFF starts with 0xE4..0xE9.
  for (unsigned char c : s)
    if (c >= 0xE4 && c <= 0xE9) return true;
  return false;
}

void CollectTexts(const nlohmann::json& node, std::set<std::string>& out) {
  if (node.is_object()) {
    // A node without the key counts as localized. Setting it to false leaves out that node's own
    // text only; its children are still visited.
    bool localized = !node.contains("localized") || node["localized"].get<bool>();
    if (node.contains("type") && node["type"] == "Text" && node.contains("text") && localized)
      out.insert(node["text"].get<std::string>());
    for (const auto& [key, value] : node.items()) CollectTexts(value, out);
  } else if (node.is_array()) {
    for (const auto& value : node) CollectTexts(value, out);
  }
}
}  // namespace

TEST(LocalizationTablesTest, EveryChineseTextOfTheLayoutsIsTranslated) {
  std::set<std::string> texts;
  // Reads the folder itself, not subfolders. A file that is not valid JSON makes parse throw and
  // fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(Testing::SourceAssetsDir() + "/UI")) {
    std::ifstream in(entry.path());
    CollectTexts(nlohmann::json::parse(in), texts);
  }
  // Without this an empty folder would let the loop below pass with nothing checked.
  ASSERT_GT(texts.size(), 10u);
  for (const std::string& text : texts) {
    if (!HasCjk(text)) continue;
    // A text without an entry comes back as it is, so Chinese characters left in the English
    // result reveal a gap. Traditional Chinese has such characters anyway, hence the weaker check
    // for empty text.
    EXPECT_FALSE(HasCjk(Translate(text, Language::English))) << "no English for \"" << text << "\"";
    EXPECT_NE(Translate(text, Language::ChineseTraditional), "") << text;
  }
}

TEST(LocalizationTablesTest, TranslationsByLanguageWithCountsAndUnknownTexts) {
  struct Case {
    const char* Source;
    Language Lang;
    const char* Expected;
  };
  // In "12 层" the number is kept and the rest translated, giving "12 floors"; a bare "12" passes
  // through. Unspecified shows the source text.
  const Case cases[] = {
      {"设置", Language::ChineseSimplified, "设置"},
      {"设置", Language::ChineseTraditional, "設定"},
      {"设置", Language::English, "Settings"},
      {"设置", Language::Unspecified, "设置"},
      {"12 层", Language::English, "12 floors"},
      {"0 层", Language::ChineseTraditional, "0 層"},
      {"x3", Language::English, "x3"},
      {"小楼", Language::English, "小楼"},  // a player's name is no entry
      {"", Language::English, ""},
      {"12", Language::English, "12"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Translate(c.Source, c.Lang), c.Expected) << c.Source << " in " << Framework::LanguageName(c.Lang);
  EXPECT_EQ(Framework::TranslatedLanguages().size(), 3u);
  for (Language l : Framework::TranslatedLanguages()) EXPECT_NE(Framework::LanguageDisplayName(l), "");
}
