/*
 * Binds eight component classes to the string names under which the engine's component registry
 * knows them. Each name equals its class name, but the two are separate: renaming a class leaves
 * the string, and the data that uses it, untouched, while changing a string breaks that data.
 */
#include "GameLogic/Gameplay/GameplayTypes.h"

#include "GameLogic/Gameplay/BhvCamera.h"
#include "GameLogic/Gameplay/BhvHomeNode.h"
#include "GameLogic/Gameplay/CraneRig.h"
#include "GameLogic/Gameplay/DropBtnPressHandler.h"
#include "GameLogic/Gameplay/DropKeyHandler.h"
#include "Platform/Engine/ComponentRegistry.h"

namespace GameLogic {

void RegisterGameplayTypes() {
  Engine::ComponentRegistry::Register<BhvHomeNode>("BhvHomeNode");
  Engine::ComponentRegistry::Register<BhvCamera>("BhvCamera");
  Engine::ComponentRegistry::Register<DropBtnPressHandler>("DropBtnPressHandler");
  Engine::ComponentRegistry::Register<DropKeyHandler>("DropKeyHandler");
  Engine::ComponentRegistry::Register<CameraFitWidth>("CameraFitWidth");
  Engine::ComponentRegistry::Register<CraneSlings>("CraneSlings");
  Engine::ComponentRegistry::Register<CraneTrolley>("CraneTrolley");
  Engine::ComponentRegistry::Register<TowerDecor>("TowerDecor");
}

}  // namespace GameLogic
