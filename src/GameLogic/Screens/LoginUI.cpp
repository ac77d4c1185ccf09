/*
 * Starts the platform login on a click and moves the background around its starting position,
 * which OnCreate must store before the first update.
 */
#include "GameLogic/Screens/LoginUI.h"

#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "Platform/Engine/Time.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"

#include <cmath>

namespace GameLogic {

void LoginUI::ScriptGenerator() {
  _imgBg = FindChildComponent<UI::Image>("m_imgBg");
  _btnLogin = FindChildComponent<UI::Button>("m_btnLogin");
  _btnLogin->OnClick.AddListener(Core::Action::Bind<&LoginUI::OnClickLoginBtn>(this));
}

void LoginUI::OnCreate() { _originalBgPos = _imgBg->GetTransform().Position(); }

// The offset has length 1 and is added to the stored position, so errors never build up: (0, 1) at
// t = 0, (1, 0) at t = 2π.
void LoginUI::OnUpdate() {
  // Game time since start, not since the window opened: one turn every 8π seconds.
  const double t = Engine::Time::Now();
  const Core::Vector3 offset{static_cast<float>(std::sin(0.25 * t)), static_cast<float>(std::cos(0.25 * t)), 0};
  _imgBg->GetTransform().SetPosition(_originalBgPos + offset);
}

void LoginUI::OnClickLoginBtn() { PlatformSdkMgr::Login(); }

}  // namespace GameLogic
