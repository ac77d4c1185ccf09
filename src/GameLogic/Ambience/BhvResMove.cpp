/*
 * Supplies pooled copies of one named template to the drift base class, which moves them and calls
 * back to return them to the pool.
 */
#include "GameLogic/Ambience/BhvResMove.h"

#include "GameLogic/App/GameModule.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/Render/ParticleSystem.h"
#include "Platform/Framework/ResourceModule.h"

namespace GameLogic {

void BhvResMove::Deserialize(Engine::FieldReader& f) {
  resourceName = f.String("resourceName", resourceName);
  moveRange = f.Float("moveRange", moveRange);
  spawnInterval = f.Float("spawnInterval", spawnInterval);
  moveTime = f.Float("moveTime", moveTime);
  isRightToLeft = f.Bool("isRightToLeft", isRightToLeft);
}

bool BhvResMove::Prepare() {
  GameModule::Resource()->LoadAsset<Engine::Prefab>(resourceName);
  _pool = SceneObjectPool::Create(GetSceneObject().GetWorld().TemplateObject(resourceName));
  // Prepare has no false result: a failure has to arrive as an exception, which
  // AmbientDrift::Start logs before stopping the spawner.
  return true;
}

void BhvResMove::SpawnOne() {
  Engine::Handle<Engine::SceneObject> prop = _pool->Get();
  if (!prop) return;
  prop->GetTransform().SetParent(&GetTransform(), true);
  const float x = GetTransform().Position().x;
  // With the spawner at x = 10 and a range of 25, right to left runs from 35 to -15.
  const float from = isRightToLeft ? x + moveRange : x - moveRange;
  const float to = isRightToLeft ? x - moveRange : x + moveRange;
  std::weak_ptr<SceneObjectPoolT> pool = _pool;
  BeginCrossing(*prop, from, to, [pool, prop] {
    if (auto p = pool.lock(); p && prop) p->Release(prop);
  });
  // Comes after BeginCrossing, so the prop already stands at its starting point when the particles
  // begin.
  if (Engine::Transform* tail = prop->GetTransform().Find("Tail"))
    if (auto* effect = tail->GetSceneObject().GetComponent<Engine::ParticleSystem>()) effect->Play();
}

void BhvResMove::ClearPool() {
  if (_pool) _pool->Clear();
}

}  // namespace GameLogic
