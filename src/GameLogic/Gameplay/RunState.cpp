/*
 * Finds a scene object by name in the current world, or throws an error naming both the object and
 * the caller that needs it.
 */
#include "GameLogic/Gameplay/RunState.h"

#include "Platform/Engine/World.h"

#include <stdexcept>

namespace GameLogic {

Engine::SceneObject& FindSceneObject(const std::string& name, const char* who) {
  Engine::SceneObject* found = Engine::World::Current().Find(name);
  if (!found) throw std::runtime_error(std::string(who) + " needs the scene object \"" + name + "\"");
  return *found;
}

}  // namespace GameLogic
