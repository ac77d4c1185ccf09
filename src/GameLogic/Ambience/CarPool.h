// The car spawner's pool: new cars are copies of one of the five car templates picked at
// random; a released car is detached, parked at (0, -1000, 0) with identity rotation and
// unit scale, and deactivated (no physics body to touch). At most 40 idle cars; more are
// destroyed. Releasing a car that is already parked is ignored.
#pragma once

#include "Platform/Engine/ObjectPool.h"
#include "Platform/Engine/World.h"

#include <vector>

namespace GameLogic {

class CarPool {
 public:
  static constexpr int kDefaultCapacity = 20;
  static constexpr int kMaxSize = 40;

  // `templates`: loaded templates (World::TemplateObject); none makes Get throw.
  explicit CarPool(std::vector<Engine::Handle<Engine::SceneObject>> templates);

  Engine::Handle<Engine::SceneObject> Get() { return _pool.Get(); }
  void Release(Engine::Handle<Engine::SceneObject> car);
  void Clear() { _pool.Clear(); }
  int CountInactive() const { return _pool.CountInactive(); }
  int CountActive() const { return _pool.CountActive(); }

 private:
  std::vector<Engine::Handle<Engine::SceneObject>> _templates;
  Engine::ObjectPool<Engine::Handle<Engine::SceneObject>> _pool;
};

}  // namespace GameLogic
