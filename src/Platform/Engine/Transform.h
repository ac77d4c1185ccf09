// Transforms: the placement of a scene object and its place in the hierarchy.
//
// Local position, rotation and scale are stored; the world matrix and rotation are
// cached and recomputed only when the transform or an ancestor changed. A change marks
// the subtree dirty, stopping at nodes that are already dirty, so reading the world
// position of the top of a deep chain every frame costs O(1) once it has been read
// after the last change.
#pragma once

#include "Platform/Core/Math.h"
#include "Platform/Engine/Object.h"

#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

class Transform : public Object {
 public:
  // Told each time the world placement goes stale (a change of this transform or an
  // ancestor) after it was last read, so a cache that follows many transforms (the
  // physics bodies) need not look at the unchanged ones. One watcher per transform.
  class Watcher {
   public:
    virtual void OnTransformChanged() = 0;

   protected:
    ~Watcher() = default;
  };

  explicit Transform(SceneObject& owner) : _owner(&owner) {}
  ~Transform() override = default;

  SceneObject& GetSceneObject() const { return *_owner; }

  // Local placement (relative to the parent).
  Core::Vector3 LocalPosition() const { return _localPosition; }
  void SetLocalPosition(Core::Vector3 p);
  Core::Quaternion LocalRotation() const { return _localRotation; }
  void SetLocalRotation(Core::Quaternion q);
  Core::Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Core::Vector3 deg) { SetLocalRotation(Core::Quaternion::Euler(deg)); }
  Core::Vector3 LocalScale() const { return _localScale; }
  void SetLocalScale(Core::Vector3 s);

  // World placement.
  Core::Vector3 Position() const { return LocalToWorld().GetPosition(); }
  void SetPosition(Core::Vector3 worldPosition);
  Core::Quaternion Rotation() const;
  void SetRotation(Core::Quaternion worldRotation);
  Core::Vector3 LossyScale() const;
  const Core::Matrix4x4& LocalToWorld() const;
  Core::Matrix4x4 WorldToLocal() const { return LocalToWorld().InverseAffine(); }
  Core::Vector3 TransformPoint(Core::Vector3 p) const { return LocalToWorld().MultiplyPoint3x4(p); }
  Core::Vector3 InverseTransformPoint(Core::Vector3 p) const { return WorldToLocal().MultiplyPoint3x4(p); }
  void Translate(Core::Vector3 worldDelta) { SetPosition(Position() + worldDelta); }
  // Rotates by Euler angles in local space.
  void Rotate(Core::Vector3 eulerDeg) { SetLocalRotation(_localRotation * Core::Quaternion::Euler(eulerDeg)); }

  // Hierarchy.
  Transform* Parent() const { return _parent; }
  // Reparents; with worldPositionStays the world placement is kept, otherwise the local one.
  // A parent inside this transform's own subtree is refused.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return _children; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(ChildCount() - 1); }
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;
  // Looks up "a/b/c" below this transform, by child names; nullptr when any step is missing.
  Transform* Find(std::string_view path) const;

  // Bumped on every change of this transform or an ancestor; lets caches (physics,
  // UI layout) notice movement without callbacks.
  uint64_t ChangeStamp() const;
  void SetWatcher(Watcher* watcher) { _watcher = watcher; }

 protected:
  // Hooks for derived transforms (UI rectangles lay themselves out): after a new parent,
  // and once after the loader made the subtree this transform heads.
  virtual void OnParentChanged() {}
  virtual void OnSubtreeLoaded() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class SceneLoader;
  void MarkDirty();
  void DetachFromParent();

  SceneObject* _owner;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  Core::Vector3 _localPosition;
  Core::Quaternion _localRotation;
  Core::Vector3 _localScale = Core::Vector3::One();
  mutable Core::Matrix4x4 _world;
  mutable Core::Quaternion _worldRotation;
  mutable bool _dirty = true;
  mutable uint64_t _stamp = 1;
  Watcher* _watcher = nullptr;
};

}  // namespace Engine
