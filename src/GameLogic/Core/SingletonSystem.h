// The singleton registry and its update passes.
//
// Long-lived managers are singletons created on first use: plain ones derive from
// Singleton<T>, scene components from SingletonBehaviour<T>. SingletonSystem remembers
// the plain ones in creation order and the scene-object ones by object name, gives
// participants implementing IUpdate / IFixedUpdate / ILateUpdate a call per frame,
// per fixed step or late in the frame, and releases everything last-first at exit.
#pragma once

#include "Platform/Core/Keyed.h"
#include "Platform/Engine/SceneObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Framework {
class UpdateDriver;
}

namespace GameLogic {

class ISingleton {
 public:
  virtual ~ISingleton() = default;
  virtual void Active() = 0;
  virtual void Release() = 0;
  // The text form of a singleton: its class's full name ("GameLogic.UIModule").
  virtual std::string ToString() const;
};

class IUpdate {
 public:
  virtual ~IUpdate() = default;
  virtual void OnUpdate() = 0;
};

class IFixedUpdate {
 public:
  virtual ~IFixedUpdate() = default;
  virtual void OnFixedUpdate() = 0;
};

class ILateUpdate {
 public:
  virtual ~ILateUpdate() = default;
  virtual void OnLateUpdate() = 0;
};

class SingletonSystem {
 public:
  // A plain singleton, appended in creation order.
  static void Retain(ISingleton* singleton);
  // A scene-object singleton: registered under the object's name, kept across scene
  // loads; a second object with a taken name is silently refused.
  static void Retain(Engine::SceneObject& go, Engine::Component* singleton);
  static void Release(ISingleton* singleton);
  static void Release(Engine::SceneObject& go, Engine::Component* singleton);
  // Destroys the registered scene objects, releases every singleton last-first and
  // unloads unused assets. Harmless when repeated.
  static void Release();

  static Engine::SceneObject* GetSceneObject(const std::string& name);
  static bool ContainsKey(const std::string& name);
  static ISingleton* GetSingleton(const std::string& name);
  // Releases everything and reloads the first scene (FirstSceneName).
  static void Restart();
  static inline std::string FirstSceneName = "MainUI";

  // For tests and diagnostics.
  static size_t SingletonCount();
  static size_t UpdateCount();
  static size_t LateUpdateCount();

  // The three passes, called once per frame, per fixed step and late by the update driver.
  static void OnUpdate();
  static void OnFixedUpdate();
  static void OnLateUpdate();

 private:
  static void CheckInit();
  static void DeInit();
  static void BuildLifeCycle(IUpdate* u, IFixedUpdate* f, ILateUpdate* l);
  static void ReleaseLifeCycle(IUpdate* u, IFixedUpdate* f, ILateUpdate* l);

  struct State;
  static State& S();
};

}  // namespace GameLogic
