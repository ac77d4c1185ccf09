/*
 * Turns the JSON style configuration into a map and applies one style of it to the buttons of a
 * message box. ParseStyleConfig builds the map, SetSharedConfig stores it with the application,
 * and each box picks it up in Awake. SetStyle then looks up the style and SetButtonStyle writes
 * labels, visibility and sibling order. Sibling order matters because UILoadTip::LayoutButtons
 * places the visible buttons by it, so the layout has to run after the style.
 */
#include "Launcher/LoadStyle.h"

#include "Launcher/LauncherUI.h"
#include "Launcher/LoadText.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Launcher {

namespace {
// The position in each of these tables is cast to the matching enum, so the order must follow the
// enum values. A new style also needs the bound in StyleName raised.
constexpr const char* kStyleNames[] = {
    "Style_Default",     "Style_QuitApp", "Style_RestartApp", "Style_Retry", "Style_StartUpdate_Notice",
    "Style_DownLoadApk", "Style_Clear",   "Style_DownZip"};
constexpr const char* kButtonNames[] = {"BtnOK", "BtnIgnore", "BtnOther"};
constexpr const char* kAlignNames[] = {"Left", "Middle", "Right"};

// Tries the names first, then a key made only of digits. Among the eight styles "Style_Retry" and
// "3" both give 3, while "8", "-1" and an empty key throw.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& key, const char* what) {
  for (size_t i = 0; i < N; ++i)
    if (key == names[i]) return static_cast<int>(i);
  if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos) {
    int n = std::stoi(key);
    if (n >= 0 && n < static_cast<int>(N)) return n;
  }
  throw std::runtime_error(std::string("unknown ") + what + " '" + key + "'");
}

struct SharedStyle {
  std::shared_ptr<const StyleConfig> Config;
};
SharedStyle& Shared() { return Engine::Application::Current().Service<SharedStyle>(); }
}  // namespace

const char* StyleName(StyleEnum style) {
  int i = static_cast<int>(style);
  return i >= 0 && i < 8 ? kStyleNames[i] : "Unknown";
}

StyleConfig ParseStyleConfig(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text);
  if (!j.is_object()) throw std::runtime_error("the style configuration is not a JSON object");
  StyleConfig config;
  for (auto& [styleKey, buttons] : j.items()) {
    auto style = static_cast<StyleEnum>(IndexOf(kStyleNames, styleKey, "style"));
    if (!buttons.is_object()) throw std::runtime_error(styleKey + " is not an object");
    // A style given both by name and by number lands in the same entry, where a button read later
    // replaces an earlier one. An empty object still creates an entry, which SetStyle treats like
    // a missing style.
    auto& entry = config[style];
    for (auto& [buttonKey, item] : buttons.items()) {
      auto button = static_cast<BtnEnum>(IndexOf(kButtonNames, buttonKey, "button"));
      if (!item.is_object()) throw std::runtime_error(styleKey + "." + buttonKey + " is not an object");
      StyleItem s;
      // A JSON integer is stored without a range check, so 7 is kept and later moves nothing; a
      // string has to be a known name or number. "Right", "2" and 2 all give 2.
      if (item.contains("Align"))
        s.Align = item["Align"].is_number_integer()
                      ? item["Align"].get<int>()
                      : IndexOf(kAlignNames, item["Align"].get<std::string>(), "alignment");
      s.Show = item.value("Show", true);
      s.Desc = item.value("Desc", std::string());
      entry[button] = s;
    }
  }
  return config;
}

void LoadStyle::SetSharedConfig(std::shared_ptr<const StyleConfig> config) { Shared().Config = std::move(config); }
std::shared_ptr<const StyleConfig> LoadStyle::SharedConfig() { return Shared().Config; }

void LoadStyle::Awake() {
  Engine::Transform& t = GetTransform();
  auto button = [&](const char* path) -> UI::Button* {
    Engine::Transform* c = t.Find(path);
    return c ? c->GetSceneObject().GetComponent<UI::Button>() : nullptr;
  };
  auto label = [&](const char* path) -> UI::Text* {
    Engine::Transform* c = t.Find(path);
    return c ? c->GetSceneObject().GetComponentInChildren<UI::Text>(true) : nullptr;
  };
  _btn_update = button("Panel/Buttons/m_btnUpdate");
  _btn_ignore = button("Panel/Buttons/m_btnIgnore");
  _btn_package = button("Panel/Buttons/m_btnPackage");
  _label_update = label("Panel/Buttons/m_btnUpdate");
  _label_ignore = label("Panel/Buttons/m_btnIgnore");
  _label_package = label("Panel/Buttons/m_btnPackage");
  const LoadText& texts = LoadText::Instance();
  // Default labels, which a style overwrites for the buttons it lists.
  if (auto* l = _label_ignore.Get()) l->SetText(texts.Label_Btn_Ignore);
  if (auto* l = _label_update.Get()) l->SetText(texts.Label_Btn_Update);
  if (auto* l = _label_package.Get()) l->SetText(texts.Label_Btn_Package);
  // Shared ownership keeps this configuration alive for the box; a later SetSharedConfig reaches
  // only boxes that wake after it.
  loadConfig = SharedConfig();
}

// Style_Default, a null configuration and an unknown style all leave labels, visibility and order
// as they stand.
void LoadStyle::SetStyle(StyleEnum type) {
  if (type == StyleEnum::Style_Default) return;
  if (!loadConfig) {
    Core::Log::Error("LoadConfig is null");
    return;
  }
  auto it = loadConfig->find(type);
  if (it == loadConfig->end() || it->second.empty()) {
    Core::Log::Error("LoadConfig, Can not find type:{},please check it", StyleName(type));
    return;
  }
  SetButtonStyle(it->second);
}

// The map yields confirm, ignore, then other, and each move shifts the siblings, so the last move
// decides a clash. From the order update, ignore, package, a style with BtnOK "Right" and
// BtnIgnore "Left" first gives ignore, package, update, and the second move changes nothing:
// cancel ends up left of confirm.
void LoadStyle::SetButtonStyle(const std::map<BtnEnum, StyleItem>& list) {
  for (const auto& [kind, item] : list) {
    UI::Button* button = nullptr;
    UI::Text* label = nullptr;
    switch (kind) {
      case BtnEnum::BtnOK:
        button = _btn_update.Get();
        label = _label_update.Get();
        break;
      case BtnEnum::BtnIgnore:
        button = _btn_ignore.Get();
        label = _label_ignore.Get();
        break;
      case BtnEnum::BtnOther:
        button = _btn_package.Get();
        label = _label_package.Get();
        break;
    }
    if (label) label->SetText(item.Desc);
    if (!button) continue;
    // Overrules the visibility that UILoadTip::OnEnter chose from Showtype; a button the style
    // does not list keeps it.
    button->GetSceneObject().SetActive(item.Show);
    SetButtonPos(item.Align, button->GetTransform());
  }
  if (auto* tip = GetComponent<UILoadTip>()) tip->LayoutButtons();
}

void LoadStyle::SetButtonPos(int align, Engine::Transform& item) {
  switch (align) {
    case static_cast<int>(Alignment::Left):
      item.SetSiblingIndex(0);
      break;
    case static_cast<int>(Alignment::Middle):
      item.SetSiblingIndex(1);
      break;
    case static_cast<int>(Alignment::Right):
      item.SetSiblingIndex(2);
      break;
    default:
      break;
  }
}

}  // namespace Launcher
