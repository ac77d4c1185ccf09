/*
 * Fills the launcher's text record from an optional JSON table and inserts arguments into its
 * texts, with field names and lookup generated from the same macro list as the fields.
 */
#include "Launcher/LoadText.h"

#include "Platform/Core/Log.h"

#include <nlohmann/json.hpp>

namespace Launcher {

const std::vector<std::string>& TextMode::FieldNames() {
#define TOWERSTACK_LAUNCHER_TEXT_NAME(name, text) #name,
  static const std::vector<std::string> names = {TOWERSTACK_LAUNCHER_TEXTS(TOWERSTACK_LAUNCHER_TEXT_NAME)};
#undef TOWERSTACK_LAUNCHER_TEXT_NAME
  return names;
}

std::string* TextMode::Field(const std::string& name) {
#define TOWERSTACK_LAUNCHER_TEXT_LOOKUP(field, text) \
  if (name == #field) return &field;
  TOWERSTACK_LAUNCHER_TEXTS(TOWERSTACK_LAUNCHER_TEXT_LOOKUP)
#undef TOWERSTACK_LAUNCHER_TEXT_LOOKUP
  return nullptr;
}

LoadText& LoadText::Instance() {
  static LoadText instance;
  return instance;
}

bool LoadText::InitConfigData(const std::string* assetText) {
  if (!assetText) return true;
  // With exceptions turned off a syntax error gives a discarded value, which the is_object test
  // rejects too.
  nlohmann::json j = nlohmann::json::parse(*assetText, nullptr, false);
  if (!j.is_object()) {
    Core::Log::Error("The launcher text table is not a JSON object; the texts stay as they are");
    return false;
  }
  // A new record from the table: fields it does not name keep their defaults.
  TextMode record;
  for (const std::string& name : FieldNames()) {
    auto it = j.find(name);
    if (it != j.end() && it->is_string()) *record.Field(name) = it->get<std::string>();
  }
  // A field missing from the table returns to its default, even if an earlier table had changed
  // it.
  for (const std::string& name : FieldNames()) *Field(name) = *record.Field(name);
  return true;
}

std::string FormatText(std::string text, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string key = "{" + std::to_string(i) + "}";
    // The search resumes behind the inserted text, so an argument that contains its own
    // placeholder cannot loop forever.
    for (size_t pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + args[i].size()))
      text.replace(pos, key.size(), args[i]);
  }
  return text;
}

}  // namespace Launcher
