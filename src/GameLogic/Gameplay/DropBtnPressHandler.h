// On the HUD's drop control ("m_btnTouch"): a pointer going down on it drops the room
// (IBuildTowerLogic.Drop), on touch-down rather than on release.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/UI/EventSystem.h"

namespace GameLogic {

class DropBtnPressHandler final : public Engine::Component, public UI::IPointerDownHandler {
 public:
  void OnPointerDown(UI::PointerEventData& data) override;
};

}  // namespace GameLogic
