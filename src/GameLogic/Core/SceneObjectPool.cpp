/*
 * Puts released objects out of the way and builds pools whose callbacks copy a template, activate,
 * park and destroy.
 */
#include "GameLogic/Core/SceneObjectPool.h"

#include "Platform/Engine/Physics/Rigidbody.h"

namespace GameLogic {

void SceneObjectPool::Park(Engine::SceneObject& object, bool parkBody) {
  Engine::Transform& t = object.GetTransform();
  // Detached first: without a parent, the local scale of one set below is also the world scale.
  t.SetParent(nullptr, true);
  t.SetPosition({0, -1000, 0});
  t.SetRotation(Core::Quaternion::Identity());
  t.SetLocalScale(Core::Vector3::One());
  if (parkBody)
    if (auto* body = object.GetComponent<Engine::Rigidbody>()) body->SetIsKinematic(true);
  object.SetActive(false);
}

std::shared_ptr<SceneObjectPoolT> SceneObjectPool::Create(Engine::SceneObject& resource) {
  // The factory keeps a handle and follows it at each new copy, so the template must still be
  // loaded whenever the pool has to grow, not just during this call.
  Engine::Handle<Engine::SceneObject> templ(&resource);
  return std::make_shared<SceneObjectPoolT>(
      [templ]() { return Engine::Handle<Engine::SceneObject>(&Engine::World::Current().Instantiate(*templ)); },
      [](Engine::Handle<Engine::SceneObject>& item) { item->SetActive(true); },
      [](Engine::Handle<Engine::SceneObject>& item) { Park(*item, /*parkBody=*/true); },
      [](Engine::Handle<Engine::SceneObject>& item) {
        if (item) Engine::World::Current().Destroy(*item);
      },
      /*collectionCheck=*/false, /*defaultCapacity=*/20, /*maxSize=*/1000);
}

}  // namespace GameLogic
