/*
 * Tells the player that a needed file is missing or damaged, using a layout kept in the code so
 * that the message does not itself depend on a layout file. Show logs the fault, then opens the
 * window with the message and a menu flag as user data, or falls back to a system message box when
 * there is no UI root. In the window, OnRefresh turns that data back into text and decides whether
 * the menu button appears.
 */
#include "GameLogic/UI/BrokenFileUI.h"

#include "GameLogic/UI/UIModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

#include <SDL.h>

namespace GameLogic {

namespace {

// The title and the intro are themselves what TranslateText is given, so rewording them here also
// changes what a translation is looked up by.
constexpr const char* kTitle = "文件损坏";
constexpr const char* kIntro = "游戏需要的文件缺失或已损坏：";
constexpr const char* kMenuText = "返回主菜单";
constexpr const char* kQuitText = "退出游戏";

// The pause menu's panel style, with the game's own sprites (a missing sprite draws as a
// placeholder, it does not fail the layout).
constexpr const char* kLayout = R"({
  "name": "BrokenFileUI", "layer": 5,
  "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]},
  "components": [{"type": "Canvas"}, {"type": "Raycaster"}],
  "children": [
    {"name": "Dim", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]},
     "components": [{"type": "Image", "sprite": "ui_white", "color": "#140F24E0", "raycastTarget": true}]},
    {"name": "Panel", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [900, 1000]},
     "components": [{"type": "Image", "sprite": "ui_panel", "raycastTarget": true}],
     "children": [
       {"name": "Title", "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -8], "sizeDelta": [0, 136]},
        "components": [{"type": "Text", "text": "", "fontSize": 68, "alignment": "MiddleCenter", "color": "#FFFFFF", "raycastTarget": false}]},
       {"name": "m_textMessage", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [70, 420], "offsetMax": [-70, -190]},
        "components": [{"type": "Text", "text": "", "fontSize": 40, "alignment": "UpperLeft", "color": "#3B2C4A", "wrap": true, "richText": false, "raycastTarget": false}]},
       {"name": "m_btnMenu", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 230], "sizeDelta": [560, 150]},
        "components": [{"type": "Image", "sprite": "ui_button", "raycastTarget": true}, {"type": "Button"}],
        "children": [{"name": "Text", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 14], "offsetMax": [0, 0]},
                      "components": [{"type": "Text", "text": "", "fontSize": 56, "alignment": "MiddleCenter", "color": "#3B2C4A", "raycastTarget": false}]}]},
       {"name": "m_btnQuit", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 64], "sizeDelta": [560, 150]},
        "components": [{"type": "Image", "sprite": "ui_button", "raycastTarget": true}, {"type": "Button"}],
        "children": [{"name": "Text", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 14], "offsetMax": [0, 0]},
                      "components": [{"type": "Text", "text": "", "fontSize": 56, "alignment": "MiddleCenter", "color": "#3B2C4A", "raycastTarget": false}]}]}
     ]}
  ]})";

// Fills one of the empty Text components of the layout. A path that finds nothing is skipped, so a
// label that stays blank points to a name that differs from kLayout.
void SetLabel(UIBase& window, const std::string& path, const std::string& text) {
  if (UI::Text* label = window.FindChildComponent<UI::Text>(path)) label->SetText(text);
}

}  // namespace

void BrokenFileUI::Show(const std::string& what, bool offerMenu) {
  // Logged first, so that the fault is on record whichever way it is shown.
  Core::Log::Error("{}{}", kIntro, what);
  if (UIModule::IsValid() && UIModule::UIRoot()) {
    // The data is untyped and read by position in OnRefresh: the message as std::string at index
    // 0, the flag as bool at index 1. A change of order or type here has to be made there too,
    // because a value of another type is ignored.
    UIModule::Instance().ShowUI<BrokenFileUI>({std::string(what), offerMenu});
    return;
  }
  // No UI to show it in: the plain message of the system, then out.
  const std::string text = UI::TranslateText(kIntro) + "\n" + what;
  // The box blocks until the player dismisses it, so the quit below comes only after the message
  // was seen. This path has no way back to the menu, and offerMenu plays no part in it.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, UI::TranslateText(kTitle).c_str(), text.c_str(), nullptr);
  if (auto* app = Engine::Application::TryCurrent()) app->Quit(1);
}

// The object is built under the given parent from the embedded text. This way the window can still
// open when the broken file is a layout.
Engine::SceneObject* BrokenFileUI::MakeLayout(Engine::Transform* parent) {
  auto doc = Engine::SceneLoader::Parse(kLayout, "BrokenFileUI (built in)");
  return &Engine::World::Current().Loader().BuildObject(doc, *doc, "BrokenFileUI (built in)", "", parent, nullptr);
}

// The paths have to match the names in kLayout. Both buttons are used without a check, so renaming
// one there means changing it here as well.
void BrokenFileUI::ScriptGenerator() {
  _textMessage = FindChildComponent<UI::Text>("Panel/m_textMessage");
  _btnMenu = FindChildComponent<UI::Button>("Panel/m_btnMenu");
  _btnQuit = FindChildComponent<UI::Button>("Panel/m_btnQuit");
  SetLabel(*this, "Panel/Title", kTitle);
  SetLabel(*this, "Panel/m_btnMenu/Text", kMenuText);
  SetLabel(*this, "Panel/m_btnQuit/Text", kQuitText);
  _btnMenu->OnClick.AddListener(Core::Action::Bind<&BrokenFileUI::OnClickMenuBtn>(this));
  _btnQuit->OnClick.AddListener(Core::Action::Bind<&BrokenFileUI::OnClickQuitBtn>(this));
}

void BrokenFileUI::OnRefresh() {
  const UserDataList& data = UserDatas();
  // Missing data or another type gives an empty message where any_cast would throw; the window
  // then shows only the intro.
  _message = !data.empty() && data[0].type() == typeid(std::string) ? std::any_cast<std::string>(data[0]) : "";
  // The button needs a BackToMenu callback, and a flag that is absent or not a bool counts as yes.
  // With the callback set, a message alone or with true offers the menu, and a message with false
  // does not. Without the callback it is never offered.
  const bool offerMenu = BackToMenu && (data.size() < 2 || data[1].type() != typeid(bool) || std::any_cast<bool>(data[1]));
  // The file's name and fault are shown as they are; only the intro is the game's text.
  _textMessage->Localized = false;
  _textMessage->SetText(UI::TranslateText(kIntro) + "\n" + _message);
  // Set on each refresh in both directions, so a window shown again with other data can bring the
  // button back.
  _btnMenu->GetSceneObject().SetActive(offerMenu);
}

void BrokenFileUI::OnClickMenuBtn() {
  // The callback is copied first and called last, so the way back starts with this window already
  // closed and the call reads nothing from it.
  auto back = BackToMenu;
  UIModule::Instance().CloseUI<BrokenFileUI>();
  if (back) back();
}

// Exits with code 1, as the fallback in Show does, so that whoever started the process can tell
// this from a normal end.
void BrokenFileUI::OnClickQuitBtn() {
  if (auto* app = Engine::Application::TryCurrent()) app->Quit(1);
}

}  // namespace GameLogic
