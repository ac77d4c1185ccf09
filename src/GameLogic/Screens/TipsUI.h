// The first-play tips over the HUD; a tap hides them.
#pragma once

#include "GameLogic/UI/UIWindow.h"

namespace UI {
class Button;
}

namespace GameLogic {

class TipsUI final : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::UI}; }

  void ScriptGenerator() override;
  void OnClickTouchBtn();

 private:
  Engine::Handle<UI::Button> _btnTouch;
};

}  // namespace GameLogic
