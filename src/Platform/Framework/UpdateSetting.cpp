/*
 * Reads the update setting from JSON text and keeps one mutable copy per application. The first
 * call to Current builds the holder, which loads the built-in text and passes it to FromJson. That
 * sends the style and notice through ApplyOverride, so the file and later overrides accept the
 * same spellings. A failed read is logged and leaves the defaults in place.
 */
#include "Platform/Framework/UpdateSetting.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Framework/ResourceModule.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Framework {

namespace {
// An absent key gives an empty list; a value that is not an array, or an element that is not a
// string, throws.
std::vector<std::string> Names(const nlohmann::json& j, const char* key) {
  std::vector<std::string> out;
  if (!j.contains(key)) return out;
  if (!j[key].is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not an array");
  for (const auto& v : j[key]) out.push_back(v.get<std::string>());
  return out;
}

// Loaded from the built-in resources on first use; defaults (and an Error) without them.
struct CurrentHolder {
  UpdateSetting Value;
  CurrentHolder() {
    try {
      auto text = ModuleSystem::Get<ResourceModule>().LoadBuiltInAsset<TextAsset>(UpdateSetting::kBuiltInLocation);
      // Assigned only once the whole text has parsed, so an error midway leaves no half-filled
      // setting.
      Value = UpdateSetting::FromJson(text->Bytes);
    } catch (const std::exception& e) {
      Core::Log::Error("The update setting could not be read: {}", e.what());
    }
  }
};
}  // namespace

// Both name functions return spellings that ApplyOverride takes back.
const char* UpdateStyleName(UpdateStyle style) { return style == UpdateStyle::Optional ? "optional" : "forced"; }
const char* UpdateNoticeName(UpdateNotice notice) { return notice == UpdateNotice::NoNotice ? "none" : "notice"; }

UpdateSetting UpdateSetting::FromJson(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text);
  if (!j.is_object()) throw std::runtime_error("the update setting is not a JSON object");
  UpdateSetting s;
  for (const char* key : {"updateStyle", "updateNotice"}) {
    if (!j.contains(key)) continue;
    std::string error;
    // Integers become text first: 2 turns into "2", which ApplyOverride reads as Optional for the
    // style. A value that is neither integer nor string throws.
    std::string value = j[key].is_number_integer() ? std::to_string(j[key].get<int>()) : j[key].get<std::string>();
    if (!s.ApplyOverride(key, value, &error)) throw std::runtime_error(error);
  }
  // From here on an absent key takes the default given, while one of the wrong type throws.
  s.EnableCodeDownload = j.value("enableCodeDownload", false);
  s.HotUpdateAssemblies = Names(j, "hotUpdateAssemblies");
  s.AotMetaAssemblies = Names(j, "aotMetaAssemblies");
  s.LogicMainDllName = j.value("logicMainDllName", std::string());
  s.AssemblyTextAssetPath = j.value("assemblyTextAssetPath", std::string());
  s.AssemblyTextAssetExtension = j.value("assemblyTextAssetExtension", std::string(".bytes"));
  return s;
}

// A bad value or an unknown key leaves the setting unchanged.
bool UpdateSetting::ApplyOverride(const std::string& key, const std::string& value, std::string* error) {
  if (key == "updateStyle") {
    if (value == "1" || value == "forced")
      Style = UpdateStyle::Force;
    else if (value == "2" || value == "optional")
      Style = UpdateStyle::Optional;
    else {
      if (error) *error = "\"updateStyle\" must be 1 (forced) or 2 (optional), not '" + value + "'";
      return false;
    }
    return true;
  }
  if (key == "updateNotice") {
    if (value == "1" || value == "notice")
      Notice = UpdateNotice::Notice;
    else if (value == "2" || value == "none")
      Notice = UpdateNotice::NoNotice;
    else {
      if (error) *error = "\"updateNotice\" must be 1 (notice) or 2 (none), not '" + value + "'";
      return false;
    }
    return true;
  }
  if (error) *error = "unknown update setting '" + key + "'";
  return false;
}

UpdateSetting& UpdateSetting::Current() {
  // One per application, so a test's new application starts from the defaults.
  if (auto* app = Engine::Application::TryCurrent()) return app->Service<CurrentHolder>().Value;
  // Without an application, callers share this process-wide copy, which starts from the defaults
  // and not from the built-in file.
  static UpdateSetting fallback;
  return fallback;
}

}  // namespace Framework
