#include "GameLogic/Screens/BhvUIRoot.h"

#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"

namespace GameLogic {

void BhvUIRoot::Awake() {
  Engine::SceneObject& self = GetSceneObject();
  Engine::World& world = self.GetWorld();
  for (Engine::Transform* root : world.PersistentScene().Roots()) {
    Engine::SceneObject& kept = root->GetSceneObject();
    if (&kept == &self || kept.Name() != self.Name() || kept.IsDestroying()) continue;
    // Inactive first, so that the copy's camera and canvas never wake up.
    self.SetActive(false);
    world.Destroy(self);
    return;
  }
}

}  // namespace GameLogic
