// Scene objects: a named node of the scene graph with a transform, a tag, a render
// layer (0-31), an active flag and components. The world owns every scene object and
// an object owns its components; other code refers to them through handles.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Core/ListenerList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class Scene;
class World;

class SceneObject final : public Object {
 public:
  // Creates an object in the active scene, or under `parent` (local placement zero).
  static SceneObject& Create(const std::string& name, Transform* parent = nullptr);

  ~SceneObject() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  Transform& GetTransform() const { return *_transform; }
  Scene* GetScene() const;
  World& GetWorld() const { return *_world; }

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  Component& AddComponent(std::unique_ptr<Component> component, uint8_t callbacks);
  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  // This object first, then descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

  // Called once when the object is freed (also for objects destroyed with their scene).
  // Used for cancellation tied to an object's life.
  uint32_t AddDestroyListener(std::function<void()> listener);
  void RemoveDestroyListener(uint32_t id);

  // Loader bookkeeping: the JSON node an object was made from, for copies of templates.
  struct Source {
    std::shared_ptr<const void> Document;  // keeps the parsed file alive
    const void* Node = nullptr;            // nlohmann::json* inside Document
    std::string File;
    std::string Path;
  };
  const Source& GetSource() const { return _source; }

 private:
  friend class World;
  friend class Transform;
  friend class SceneLoader;
  friend class Component;

  SceneObject(World& world, std::string name, const std::function<std::unique_ptr<Transform>(SceneObject&)>& factory);

  void UpdateActiveInHierarchy(bool parentActive);
  void OnHierarchyChanged();
  void LeaveSceneRoots();
  void EnterSceneRoots();
  int SceneRootIndex() const;
  void SetSceneRootIndex(int index);
  void AwakeComponent(Component& c);

  // Recent look-ups by type. Behaviours ask for a sibling every frame, and the scan is a
  // dynamic_cast per component. Cleared whenever the component list changes; a hit whose
  // component is being destroyed is looked up again.
  struct Lookup {
    const void* Type = nullptr;
    Component* Owner = nullptr;  // the component found (nullptr: none)
    void* Found = nullptr;       // the same as the asked-for type
  };
  static constexpr size_t kLookups = 4;
  void ForgetLookups() const;
  // One per asked-for type; its address is the type's key (writable, so never merged).
  template <class T>
  static inline char LookupKey = 0;

  World* _world;
  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _loading = false;  // created by the loader; life cycle waits until the file is done
  std::unique_ptr<Transform> _transform;
  std::vector<std::unique_ptr<Component>> _components;
  Scene* _scene = nullptr;  // meaningful for roots
  size_t _worldIndex = 0;
  mutable Lookup _lookups[kLookups];
  mutable uint8_t _nextLookup = 0;
  Core::ListenerList<std::function<void()>> _destroyListeners;
  Source _source;
};

template <class T>
T* Component::GetComponent() const {
  return _owner ? _owner->GetComponent<T>() : nullptr;
}

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  AddComponent(std::move(component), CallbacksOf<T>());
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  const void* key = &LookupKey<std::remove_cv_t<T>>;
  for (const Lookup& l : _lookups)
    if (l.Type == key && (!l.Owner || !l.Owner->IsDestroying())) return static_cast<T*>(l.Found);
  Component* owner = nullptr;
  T* found = nullptr;
  for (auto& c : _components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) {
      owner = c.get();
      found = t;
      break;
    }
  Lookup* slot = nullptr;
  for (Lookup& l : _lookups)
    if (l.Type == key) slot = &l;
  if (!slot) {
    slot = &_lookups[_nextLookup];
    _nextLookup = static_cast<uint8_t>((_nextLookup + 1) % kLookups);
  }
  *slot = {key, owner, const_cast<std::remove_cv_t<T>*>(found)};
  return found;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (auto& c : _components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : _transform->Children())
    if (T* t = child->GetSceneObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<const SceneObject*> stack{this};
  // Depth-first, children in order.
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    if (!includeInactive && !o->_activeInHierarchy) continue;
    o->GetComponents(out);
    auto& kids = o->_transform->Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->GetSceneObject());
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (Transform* t = _transform.get(); t; t = t->Parent())
    if (T* c = t->GetSceneObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace Engine
