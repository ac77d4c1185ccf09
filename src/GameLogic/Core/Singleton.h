// Bases of the game's singletons.
//
//   class SceneSwitch : public Singleton<SceneSwitch> { ... };
//   SceneSwitch::Instance().MainUI(nullptr);
//
// Singleton<T>: made on first Instance() (OnInit runs, then it is registered with
// SingletonSystem); Release() runs OnRelease, unregisters and frees it, so the next
// Instance() makes a fresh one.
// SingletonBehaviour<T>: a scene component found by its object name ("/" + short class
// name), or created on such an object, kept across scene loads. A duplicate placed in a
// scene destroys its own object and never runs OnLoad.
#pragma once

#include "GameLogic/Core/SingletonSystem.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/World.h"

#include <memory>

namespace GameLogic {

template <class T>
class Singleton : public ISingleton, public Core::Keyed {
 public:
  static T& Instance() {
    if (!_instance) {
      _instance.reset(new T());
      T& made = *_instance;
      made.OnInit();
      // OnInit may have failed into a release; only register what is still there.
      if (_instance.get() == &made) SingletonSystem::Retain(&made);
    }
    return *_instance;
  }
  static bool IsValid() { return static_cast<bool>(_instance); }

  void Active() override {}
  // Frees this object; nothing may touch it afterwards.
  void Release() override {
    OnRelease();
    if (_instance) {
      SingletonSystem::Release(_instance.get());
      std::unique_ptr<T> dying = std::move(_instance);
    }
  }

 protected:
  Singleton() = default;
  virtual void OnInit() {}
  virtual void OnRelease() {}

 private:
  static inline std::unique_ptr<T> _instance;
};

template <class T>
class SingletonBehaviour : public Engine::Component {
 public:
  static T* Instance() {
    if (T* live = _instance.Get()) return live;
    if (_resolving) return nullptr;
    _resolving = true;
    const std::string name = Core::ShortTypeName<T>();
    Engine::SceneObject* go = SingletonSystem::GetSceneObject(name);
    if (!go) go = Engine::World::Current().Find("/" + name);
    if (!go) go = &Engine::SceneObject::Create(name);
    T* component = go->GetComponent<T>();
    if (!component) component = &go->AddComponent<T>();
    _instance = Engine::Handle<T>(component);
    _resolving = false;
    if (!_instance) {
      Core::Log::Fatal("Can't create SingletonBehaviour<{}>", Core::FullTypeName<T>());
      return nullptr;
    }
    SingletonSystem::Retain(*go, _instance.Get());
    SingletonBehaviour* instance = _instance.Get();
    if (instance->_pendingLoad) {
      instance->_pendingLoad = false;
      instance->OnLoad();
    }
    return _instance.Get();
  }
  static bool IsValid() { return _instance.IsAlive(); }
  static T* Active() { return Instance(); }
  static void Release() {
    if (T* live = _instance.Get()) {
      _instance.Reset();
      SingletonSystem::Release(live->GetSceneObject(), live);
    }
  }

  bool CheckInstance() {
    if (Instance() == this) return true;
    Engine::World::Current().Destroy(GetSceneObject());
    return false;
  }

  void Awake() override {
    // Made by Instance() itself: it is the instance; OnLoad runs once it is registered.
    if (_resolving) {
      _pendingLoad = true;
      return;
    }
    if (CheckInstance()) OnLoad();
  }
  void OnDestroy() override {
    if (_instance.Get() == this) Release();
  }

 protected:
  virtual void OnLoad() {}

 private:
  bool _pendingLoad = false;
  static inline Engine::Handle<T> _instance;
  static inline bool _resolving = false;
};

}  // namespace GameLogic
