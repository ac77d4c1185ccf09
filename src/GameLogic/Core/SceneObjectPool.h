// Pools of rooms, particle effects and decorative objects, built from asset templates.
//
// Released items are parked out of sight: detached (keeping their world placement), moved
// to (0, -1000, 0) with identity rotation and unit scale, their physics body made
// kinematic (scene-object pools only), then deactivated. Getting an item only reactivates
// it: the caller places it (and makes its body dynamic again when it should fall).
#pragma once

#include "Platform/Async/Scheduler.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/ObjectPool.h"
#include "Platform/Engine/World.h"

#include <functional>
#include <memory>

namespace GameLogic {

using SceneObjectPoolT = Engine::ObjectPool<Engine::Handle<Engine::SceneObject>>;
template <class T>
using ComponentPool = Engine::ObjectPool<Engine::Handle<T>>;

class SceneObjectPool {
 public:
  // `resource` is a loaded template (World::TemplateObject). Capacity 20, at most 1000 idle.
  static std::shared_ptr<SceneObjectPoolT> Create(Engine::SceneObject& resource);

  // `resource` is a component on a loaded template. At most 50 idle.
  template <class T>
  static std::shared_ptr<ComponentPool<T>> CreateWhereComponent(T& resource, int defaultCapacity) {
    Engine::Handle<Engine::SceneObject> templ(&resource.GetSceneObject());
    return std::make_shared<ComponentPool<T>>(
        [templ]() {
          Engine::SceneObject& copy = Engine::World::Current().Instantiate(*templ);
          return Engine::Handle<T>(copy.GetComponent<T>());
        },
        [](Engine::Handle<T>& item) { item->GetSceneObject().SetActive(true); },
        [](Engine::Handle<T>& item) { Park(item->GetSceneObject(), /*parkBody=*/false); },
        [](Engine::Handle<T>& item) {
          if (item) Engine::World::Current().Destroy(item->GetSceneObject());
        },
        /*collectionCheck=*/false, defaultCapacity, /*maxSize=*/50);
  }

  // Releases `obj` to `pool` once `callback` returns true, polled once per frame.
  // Started without awaiting; an exception ends it before the release.
  template <class T>
  static void WaitAndRelease(Engine::Handle<T> obj, std::shared_ptr<Engine::ObjectPool<Engine::Handle<T>>> pool,
                             std::function<bool()> callback) {
    WaitAndReleaseTask<T>(std::move(obj), std::move(pool), std::move(callback)).Forget();
  }

  static void Park(Engine::SceneObject& object, bool parkBody);

 private:
  template <class T>
  static Async::Task<void> WaitAndReleaseTask(Engine::Handle<T> obj,
                                              std::shared_ptr<Engine::ObjectPool<Engine::Handle<T>>> pool,
                                              std::function<bool()> callback) {
    auto ready = std::move(callback);
    co_await Async::WaitUntil(ready);
    if (obj) pool->Release(obj);
  }
};

}  // namespace GameLogic
