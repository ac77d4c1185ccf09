// The sign-in screen: one button that starts the platform login; its background drifts
// slowly in a circle.
#pragma once

#include "GameLogic/UI/UIWindow.h"

namespace UI {
class Button;
class Image;
}  // namespace UI

namespace GameLogic {

class LoginUI final : public UIWindow {
 public:
  static WindowAttribute Attribute() { return {UILayer::UI}; }

  void ScriptGenerator() override;
  void OnCreate() override;
  void OnUpdate() override;
  void OnClickLoginBtn();

 private:
  Engine::Handle<UI::Image> _imgBg;
  Engine::Handle<UI::Button> _btnLogin;
  Core::Vector3 _originalBgPos;
};

}  // namespace GameLogic
