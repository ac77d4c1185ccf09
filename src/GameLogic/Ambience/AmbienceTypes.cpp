/*
 * Enters the ambience components in the component registry, each under a string equal to its class
 * name.
 */
#include "GameLogic/Ambience/AmbienceTypes.h"

#include "GameLogic/Ambience/BhvBackgroundScroller.h"
#include "GameLogic/Ambience/BhvCloud.h"
#include "GameLogic/Ambience/BhvResMove.h"
#include "GameLogic/Ambience/BhvRotators.h"
#include "GameLogic/Ambience/CarMover.h"
#include "GameLogic/Ambience/CarSpawner.h"
#include "Platform/Engine/ComponentRegistry.h"

namespace GameLogic {

void RegisterAmbienceTypes() {
  // Scene data refers to these strings, not to the C++ names, so a class can be renamed freely but
  // changing its string breaks the scenes that use it.
  Engine::ComponentRegistry::Register<BhvBackgroundScroller>("BhvBackgroundScroller");
  Engine::ComponentRegistry::Register<BhvCloud>("BhvCloud");
  Engine::ComponentRegistry::Register<BhvResMove>("BhvResMove");
  Engine::ComponentRegistry::Register<BhvRandomRot>("BhvRandomRot");
  Engine::ComponentRegistry::Register<BhvRot>("BhvRot");
  Engine::ComponentRegistry::Register<CarSpawner>("CarSpawner");
  Engine::ComponentRegistry::Register<CarMover>("CarMover");
}

}  // namespace GameLogic
