// The shared part of the two drifting spawners (BhvCloud, BhvResMove): a spawn clock on
// scaled game time (the first spawn at start, then one every `spawnInterval` seconds) and
// the objects crossing, each moved linearly along world x from one end of the range to
// the other and handed back to its pool on arrival. A crossing of zero length or less
// arrives at once; a crossing spawned this frame starts moving on the next.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

#include <functional>
#include <vector>

namespace Engine {
class SceneObject;
}

namespace GameLogic {

class AmbientDrift : public Engine::Component {
 public:
  float moveRange = 25;
  float spawnInterval = 30;

  // Objects under way (tests, diagnostics).
  size_t CrossingCount() const { return _crossings.size(); }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  // Loads the template and builds the pool; false stops the spawner (it has logged why).
  virtual bool Prepare() = 0;
  virtual void SpawnOne() = 0;
  virtual void ClearPool() = 0;
  virtual float CrossingTime() const = 0;

  // Takes over `object` (already a child of the spawner): places it at world x `fromX`
  // with the spawner's y and z; `release` parks it once it reaches `toX`.
  void BeginCrossing(Engine::SceneObject& object, float fromX, float toX, std::function<void()> release);

 private:
  struct Crossing {
    Engine::Handle<Engine::SceneObject> Object;
    float FromX = 0, ToX = 0, Elapsed = 0, Duration = 0;
    std::function<void()> Release;
  };
  void Spawn();

  std::vector<Crossing> _crossings;
  std::vector<Crossing> _started;  // spawned this frame
  double _sinceSpawn = 0;
  bool _running = false;
};

}  // namespace GameLogic
