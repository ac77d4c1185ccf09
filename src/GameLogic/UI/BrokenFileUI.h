// The notice shown when a file the game needs is missing or broken (a scene, a room
// template, a window layout), so that the player is never left on a blank screen: it says
// what is broken and offers a way back to the main menu (where there is one) and a way out.
// Its layout is built from text in this file, not read from an asset, so it shows even when
// the assets are what is broken. Without a UI (no UI root) the fallback is a plain system
// message box and the game ends with exit code 1.
//
//   BrokenFileUI::Show("BuildTower.scene.json: at /objects/0: expected …");
#pragma once

#include "GameLogic/UI/UIWindow.h"

#include <functional>
#include <string>

namespace UI {
class Text;
class Button;
}  // namespace UI

namespace GameLogic {

class BrokenFileUI : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::System, "", true, 0}; }

  // `offerMenu` false where the main menu itself is what is broken.
  static void Show(const std::string& what, bool offerMenu = true);
  // How "back to the main menu" goes; set by the game. Without it there is no such button.
  static inline std::function<void()> BackToMenu;
  // The window BackToMenu shows (its own breakage offers no way back to it).
  static inline std::string MenuWindow;

  Engine::SceneObject* MakeLayout(Engine::Transform* parent) override;
  void ScriptGenerator() override;
  void OnRefresh() override;

  const std::string& Message() const { return _message; }

 private:
  void OnClickMenuBtn();
  void OnClickQuitBtn();

  std::string _message;
  Engine::Handle<UI::Text> _textMessage;
  Engine::Handle<UI::Button> _btnMenu;
  Engine::Handle<UI::Button> _btnQuit;
};

}  // namespace GameLogic
