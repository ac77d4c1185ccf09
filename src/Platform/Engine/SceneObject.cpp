/*
 * Keeps an object's active state, component life cycle and place among its scene's roots
 * consistent. A change of activity or parent recomputes the effective active flag, wakes and
 * refreshes the components, then passes down to the children. While the loader holds the object,
 * flags change but no component is woken.
 */
#include "Platform/Engine/SceneObject.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/World.h"

#include <algorithm>

namespace Engine {

SceneObject& SceneObject::Create(const std::string& name, Transform* parent) {
  return World::Current().CreateObject(name, parent);
}

SceneObject::SceneObject(World& world, std::string name,
                         const std::function<std::unique_ptr<Transform>(SceneObject&)>& factory)
    : _world(&world), _name(std::move(name)) {
  _transform = factory ? factory(*this) : std::make_unique<Transform>(*this);
}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Core::Log::Error("Render layer {} of '{}' is outside 0-31", layer, _name);
    layer = std::clamp(layer, 0, 31);
  }
  _layer = layer;
}

Scene* SceneObject::GetScene() const {
  // Only a root's scene pointer counts, so the walk climbs to the topmost transform first.
  const Transform* t = _transform.get();
  while (t->Parent()) t = t->Parent();
  return t->GetSceneObject()._scene;
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  Transform* parent = _transform->Parent();
  // A root has no parent to switch it off, so it counts as having an active one.
  UpdateActiveInHierarchy(parent ? parent->GetSceneObject()._activeInHierarchy : true);
}

void SceneObject::AwakeComponent(Component& c) {
  if (c._awoken || c.IsDestroying()) return;
  // Set before the call, so an Awake that leads back here does not run twice, and one that throws
  // is not retried.
  c._awoken = true;
  try {
    c.Awake();
  } catch (const std::exception& e) {
    Core::Log::Exception(e, "Awake of " + c.TypeName() + " on '" + _name + "'");
  }
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && _activeSelf;
  // Descendants depend only on this flag and their own, so an unchanged value ends the walk here.
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  if (!_loading) {
    // Index loop: a callback may add components.
    for (size_t i = 0; i < _components.size(); ++i) {
      Component& c = *_components[i];
      if (now) AwakeComponent(c);
      c.RefreshEnabledState();
    }
  }
  for (size_t i = 0; i < _transform->Children().size(); ++i) {
    _transform->Children()[i]->GetSceneObject().UpdateActiveInHierarchy(now);
  }
}

void SceneObject::OnHierarchyChanged() {
  Transform* parent = _transform->Parent();
  UpdateActiveInHierarchy(parent ? parent->GetSceneObject()._activeInHierarchy : true);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component, uint8_t callbacks) {
  Component& c = *component;
  c._owner = this;
  c._callbacks = callbacks;
  _components.push_back(std::move(component));
  // Cached look-ups include misses; without this, a type searched for earlier would still appear
  // absent.
  ForgetLookups();
  _world->RegisterComponent(c);
  if (!_loading && _activeInHierarchy) {
    AwakeComponent(c);
    c.RefreshEnabledState();
  }
  return c;
}

void SceneObject::ForgetLookups() const {
  for (Lookup& l : _lookups) l = {};
}

uint32_t SceneObject::AddDestroyListener(std::function<void()> listener) {
  return _destroyListeners.AddNumbered(std::move(listener));
}

void SceneObject::RemoveDestroyListener(uint32_t id) { _destroyListeners.RemoveNumbered(id); }

void SceneObject::LeaveSceneRoots() {
  if (!_scene) return;
  auto& roots = _scene->_roots;
  roots.erase(std::remove(roots.begin(), roots.end(), _transform.get()), roots.end());
}

void SceneObject::EnterSceneRoots() {
  if (!_scene) _scene = &_world->ActiveScene();
  _scene->_roots.push_back(_transform.get());
}

int SceneObject::SceneRootIndex() const {
  if (!_scene) return 0;
  auto& roots = _scene->_roots;
  // A transform missing from the list yields the list's size.
  return static_cast<int>(std::find(roots.begin(), roots.end(), _transform.get()) - roots.begin());
}

void SceneObject::SetSceneRootIndex(int index) {
  if (!_scene) return;
  auto& roots = _scene->_roots;
  roots.erase(std::remove(roots.begin(), roots.end(), _transform.get()), roots.end());
  // The index counts the roots left after removal: moving A to 2 in A, B, C gives B, C, A, and 9
  // is clamped to the same place.
  index = std::clamp(index, 0, static_cast<int>(roots.size()));
  roots.insert(roots.begin() + index, _transform.get());
}

}  // namespace Engine
