// Clouds drifting across the sky: every `spawnInterval` seconds of game time (the first
// at start) a copy of "PF_CloudSprite" with one of `sprites`, picked at random, crosses
// from `moveRange` left of the spawner to `moveRange` right of it in `cloudMoveTime`
// seconds, then goes back to the pool. Without sprites it spawns nothing (one Warning).
// JSON: "sprites" (sprite addresses), "moveRange", "spawnInterval", "cloudMoveTime".
#pragma once

#include "GameLogic/Ambience/AmbientDrift.h"
#include "GameLogic/Core/SceneObjectPool.h"

#include <memory>
#include <vector>

namespace Engine {
struct Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace GameLogic {

class BhvCloud final : public AmbientDrift {
 public:
  static constexpr const char* kCloudTemplate = "PF_CloudSprite";

  std::vector<std::shared_ptr<Engine::Sprite>> sprites;
  float cloudMoveTime = 90;

  ComponentPool<Engine::SpriteRenderer>* CloudPool() const { return _cloudPool.get(); }
  void Deserialize(Engine::FieldReader& fields) override;

 protected:
  bool Prepare() override;
  void SpawnOne() override;
  void ClearPool() override;
  float CrossingTime() const override { return cloudMoveTime; }

 private:
  std::shared_ptr<ComponentPool<Engine::SpriteRenderer>> _cloudPool;
};

}  // namespace GameLogic
