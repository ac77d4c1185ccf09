/*
 * Forwards a press as a Drop request; BuildTowerSystem::OnDrop decides whether a room really
 * falls.
 */
#include "GameLogic/Gameplay/DropBtnPressHandler.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Framework/GameEvent.h"

namespace GameLogic {

void DropBtnPressHandler::OnPointerDown(UI::PointerEventData&) {
  if (auto* logic = Framework::GameEvent::Get<IBuildTowerLogic>()) logic->Drop();
}

}  // namespace GameLogic
