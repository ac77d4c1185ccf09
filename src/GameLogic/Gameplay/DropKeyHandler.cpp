/*
 * Polls the primary action at each frame and sends the same Drop request as a touch.
 */
#include "GameLogic/Gameplay/DropKeyHandler.h"

#include "GameLogic/Events/EventInterfaces.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Framework/GameEvent.h"

namespace GameLogic {

bool DropKeyHandler::IsMenuOpen() {
  if (!UIModule::IsValid()) return false;
  // Hidden or destroyed windows may still be on the stack, so being listed is not enough to block
  // the drop.
  for (UIWindow* w : UIModule::Instance().Stack())
    if (w->WindowLayer() == static_cast<int32_t>(UILayer::Top) && !w->IsHide() && !w->IsDestroyed()) return true;
  return false;
}

void DropKeyHandler::Update() {
  if (!Engine::Input::Current().PrimaryActionDown() || IsMenuOpen()) return;
  if (auto* logic = Framework::GameEvent::Get<IBuildTowerLogic>()) logic->Drop();
}

}  // namespace GameLogic
