// The main menu: start a run, the platform's leaderboard, settings.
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

 private:
  Engine::Handle<UI::Button> _btnStart;
  Engine::Handle<UI::Button> _btnStartOnec;
  Engine::Handle<UI::Button> _btnLeaderboard;
  Engine::Handle<UI::Button> _btnSetting;
};

}  // namespace GameLogic
