// Components: behaviour and data attached to a scene object.
//
// Life cycle, driven by the world (see Application.h for the frame):
//   Awake     once, when the component exists on an object that is active in the
//             hierarchy (deferred until the object is first activated);
//   OnEnable  each time it becomes active and enabled;
//   Start     once, before its first Update, at the start-of-frame point;
//   FixedUpdate, Update, LateUpdate  while active and enabled;
//   OnDisable each time it stops being active and enabled;
//   OnDestroy once, when it is freed (only if Awake ran).
// A component that does not override Update costs nothing per frame.
#pragma once

#include "Platform/Engine/Object.h"

#include <string>

namespace Engine {

class SceneObject;
class Transform;
class FieldReader;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& GetSceneObject() const { return *_owner; }
  Transform& GetTransform() const;
  Handle<SceneObject> Owner() const;

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Paused, a component is skipped by its per-frame passes (Update, LateUpdate,
  // FixedUpdate) without being looked at, and keeps its place in them: for a behaviour
  // that has nothing to do until something tells it otherwise (many idle objects then
  // cost nothing per frame). Enabled state and the other callbacks are not affected.
  bool UpdatesPaused() const { return _updatesPaused; }
  void SetUpdatesPaused(bool paused);

  template <class T>
  T* GetComponent() const;

  // Name of the component type as JSON names it ("" for types not in the registry).
  const std::string& TypeName() const;

  // Fields from JSON (scenes, templates, layouts). Unread keys are reported as errors.
  virtual void Deserialize(FieldReader& fields) {}
  // Called after every object of the same file exists, before Awake, so references by
  // path can be resolved. Default: nothing.
  virtual void OnLoaded() {}

 public:
  // Life-cycle hooks; overrides stay public so the per-frame lists can see which
  // callbacks a class has (see CallbacksOf). The world calls them; game code does not.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Destroy() was called for this component alone (it is freed at the end of the frame,
  // and look-ups no longer find it from now on).
  virtual void OnDestroyRequested() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class SceneLoader;

  enum Callback : uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

  void RefreshEnabledState();

  SceneObject* _owner = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledState = false;  // OnEnable delivered and OnDisable not yet
  bool _updatesPaused = false;
  uint8_t _callbacks = 0;
  int32_t _listIndex[3] = {-1, -1, -1};  // positions in the world's per-frame lists
  const std::string* _typeName = nullptr;
};

// Which per-frame callbacks a component class overrides, found at compile time.
template <class T>
constexpr uint8_t CallbacksOf() {
  uint8_t flags = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) flags |= 1;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) flags |= 2;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) flags |= 4;
  return flags;
}

}  // namespace Engine
