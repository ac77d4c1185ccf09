// What the gameplay controllers ask of the build run every frame: is a run loaded?
// Asking never creates the run (at exit it may already be gone).
#pragma once

#include "GameLogic/Gameplay/BuildTowerSystem.h"

namespace GameLogic {

inline bool IsRunLoaded() { return BuildTowerSystem::IsValid() && BuildTowerSystem::Instance().Steps != ESteps::None; }

// A scene object of the tower scene by name; a scene without it is broken content.
Engine::SceneObject& FindSceneObject(const std::string& name, const char* who);

}  // namespace GameLogic
