// The main menu: start a run, the platform's leaderboard, settings, and quitting the game
// (for desktops: the same way out as closing the window).
#pragma once

#include "GameLogic/UI/UIWindow.h"

namespace UI {
class Button;
}

namespace GameLogic {

class MainMenuUI final : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::UI}; }

  void ScriptGenerator() override;
  void OnClickStartBtn();
  void OnClickStartOnecBtn();
  void OnClickLeaderboardBtn();
  void OnClickSettingBtn();
  void OnClickQuitBtn();

 private:
  Engine::Handle<UI::Button> _btnStart;
  Engine::Handle<UI::Button> _btnStartOnec;
  Engine::Handle<UI::Button> _btnLeaderboard;
  Engine::Handle<UI::Button> _btnSetting;
  Engine::Handle<UI::Button> _btnQuit;
};

}  // namespace GameLogic
