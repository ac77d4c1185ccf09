/*
 * Supplies the clouds for the drift base class. Deserialize loads the sprites, Prepare builds a
 * pool from the cloud template's sprite renderer, and SpawnOne takes a cloud from it, dresses it
 * and starts its crossing, whose release callback returns it.
 */
#include "GameLogic/Ambience/BhvCloud.h"

#include "GameLogic/App/GameModule.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Random.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/Render/SpriteRenderer.h"
#include "Platform/Framework/ResourceModule.h"

namespace GameLogic {

void BhvCloud::Deserialize(Engine::FieldReader& f) {
  if (f.Has("sprites")) {
    sprites.clear();
    for (const std::string& address : f.StringArray("sprites")) {
      // Checked inside the loop, so an empty list loads even without an asset cache.
      if (!f.AssetCache()) f.Fail("sprites", "sprite addresses (no asset cache while loading)");
      try {
        sprites.push_back(f.AssetCache()->Load<Engine::Sprite>(address));
      } catch (const std::exception& e) {
        f.Fail("sprites", std::string("loadable sprites: ") + e.what());
      }
    }
  }
  moveRange = f.Float("moveRange", moveRange);
  spawnInterval = f.Float("spawnInterval", spawnInterval);
  cloudMoveTime = f.Float("cloudMoveTime", cloudMoveTime);
}

bool BhvCloud::Prepare() {
  if (sprites.empty()) {
    Core::Log::Warning("Cloud spawner '{}' has no sprites; it spawns no clouds", GetSceneObject().Name());
    return false;
  }
  GameModule::Resource()->LoadAsset<Engine::Prefab>(kCloudTemplate);
  auto* renderer = GetSceneObject().GetWorld().TemplateObject(kCloudTemplate).GetComponent<Engine::SpriteRenderer>();
  // AmbientDrift::Start catches this, logs it and leaves the spawner stopped.
  if (!renderer) throw std::runtime_error(std::string("template \"") + kCloudTemplate + "\" has no SpriteRenderer");
  _cloudPool = SceneObjectPool::CreateWhereComponent<Engine::SpriteRenderer>(*renderer, 10);
  return true;
}

void BhvCloud::SpawnOne() {
  Engine::Handle<Engine::SpriteRenderer> cloud = _cloudPool->Get();
  if (!cloud) return;
  Engine::SceneObject& object = cloud->GetSceneObject();
  object.GetTransform().SetParent(&GetTransform(), true);
  // Spawning starts only after Prepare has seen at least one sprite. A reused cloud gets a new
  // pick each time.
  const int pick = Core::Random::Shared().Range(0, static_cast<int>(sprites.size()));
  cloud->SetSprite(sprites[static_cast<size_t>(pick)]);
  const float x = GetTransform().Position().x;
  // The callback is kept with the crossing, so it holds the pool weakly and doesn't prolong its
  // life; if the pool or the cloud is gone, it does nothing.
  std::weak_ptr<ComponentPool<Engine::SpriteRenderer>> pool = _cloudPool;
  BeginCrossing(object, x - moveRange, x + moveRange, [pool, cloud] {
    if (auto p = pool.lock(); p && cloud) p->Release(cloud);
  });
}

void BhvCloud::ClearPool() {
  // Null when Prepare stopped before creating the pool, for example without sprites.
  if (_cloudPool) _cloudPool->Clear();
}

}  // namespace GameLogic
