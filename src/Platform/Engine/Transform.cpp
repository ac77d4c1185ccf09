/*
 * Keeps the transform tree and its cached world placement. Setters store local values and push a
 * dirty flag down through MarkDirty; reads pull the other way, with LocalToWorld cleaning the
 * ancestors before the node itself. So a clean node never has a dirty ancestor, and MarkDirty
 * relies on that to stop early.
 */
#include "Platform/Engine/Transform.h"

#include "Platform/Engine/SceneObject.h"

#include <algorithm>

namespace Engine {
namespace {
// One counter serves all transforms and its first result is 2, so a computed stamp never equals
// the initial 1 or that of another recompute.
uint64_t NextStamp() {
  static uint64_t stamp = 1;
  return ++stamp;
}
}  // namespace

void Transform::MarkDirty() {
  // Children of a dirty node are dirty already (a node is only cleaned after its parent).
  if (_dirty) return;
  _dirty = true;
  // The watcher hears only the step from clean to dirty. Several changes without a read between
  // them give one call, and a new transform, which starts dirty, gives none until it has been
  // read.
  if (_watcher) _watcher->OnTransformChanged();
  for (Transform* c : _children) c->MarkDirty();
}

void Transform::SetLocalPosition(Core::Vector3 p) {
  if (_localPosition == p) return;
  _localPosition = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Core::Quaternion q) {
  if (_localRotation == q) return;
  _localRotation = q;
  MarkDirty();
}

void Transform::SetLocalScale(Core::Vector3 s) {
  if (_localScale == s) return;
  _localScale = s;
  MarkDirty();
}

const Core::Matrix4x4& Transform::LocalToWorld() const {
  if (_dirty) {
    Core::Matrix4x4 local = Core::Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    if (_parent) {
      // Reading the parent first cleans it, which keeps the rule that MarkDirty depends on.
      _world = _parent->LocalToWorld() * local;
      _worldRotation = _parent->Rotation() * _localRotation;
    } else {
      _world = local;
      _worldRotation = _localRotation;
    }
    _dirty = false;
    _stamp = NextStamp();
  }
  return _world;
}

uint64_t Transform::ChangeStamp() const {
  // Without this refresh a dirty transform would still report the stamp from before its change.
  LocalToWorld();
  return _stamp;
}

Core::Quaternion Transform::Rotation() const {
  LocalToWorld();
  return _worldRotation;
}

void Transform::SetPosition(Core::Vector3 worldPosition) {
  SetLocalPosition(_parent ? _parent->InverseTransformPoint(worldPosition) : worldPosition);
}

void Transform::SetRotation(Core::Quaternion worldRotation) {
  // Solves world = parent * local for local: with the parent at 30° about z and a target of 90°
  // about the same axis, the local angle is 60°.
  SetLocalRotation(_parent ? Core::Quaternion::Inverse(_parent->Rotation()) * worldRotation : worldRotation);
}

// Multiplies the scales up the chain per axis and ignores rotations, so it is not cached and costs
// one step per ancestor.
Core::Vector3 Transform::LossyScale() const {
  Core::Vector3 s = _localScale;
  for (Transform* p = _parent; p; p = p->_parent) s = Core::Vector3::Scale(s, p->_localScale);
  return s;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return _children[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
  if (!_parent) {
    return _owner->SceneRootIndex();
  }
  auto& sib = _parent->_children;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!_parent) {
    _owner->SetSceneRootIndex(index);
    return;
  }
  auto& sib = _parent->_children;
  auto it = std::find(sib.begin(), sib.end(), this);
  sib.erase(it);
  // The index counts positions after the removal: in A, B, C, moving A to 2 gives B, C, A, and 9
  // is clamped to 2 as well.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return *t;
}

// A transform counts as a child of itself, which is how SetParent also refuses to make a node its
// own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty steps are skipped, so "a//b" means "a/b" and an empty path returns this transform.
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : current->_children) {
      if (c->_owner->Name() == name) {
        // The first child with the name wins and there is no backtracking: a later sibling of the
        // same name is not searched.
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// Changes only the links; the scene's root list and the dirty flag are left to the caller.
void Transform::DetachFromParent() {
  if (!_parent) return;
  auto& sib = _parent->_children;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  if (parent && parent->IsChildOf(*this)) return;
  Core::Vector3 worldPos;
  Core::Quaternion worldRot;
  Core::Vector3 worldScale;
  // The world placement has to be read before the links change, because afterwards it would be
  // computed from the new parent.
  if (worldPositionStays) {
    worldPos = Position();
    worldRot = Rotation();
    worldScale = LossyScale();
  }
  // A root that gains a parent leaves its scene's root list; an object that loses its
  // parent becomes a root of the scene it was in.
  Scene* scene = _owner->GetScene();
  bool wasRoot = _parent == nullptr;
  DetachFromParent();
  if (wasRoot) _owner->LeaveSceneRoots();
  _parent = parent;
  if (parent) {
    parent->_children.push_back(this);
  } else {
    _owner->_scene = scene;
    _owner->EnterSceneRoots();
  }
  MarkDirty();
  if (worldPositionStays) {
    if (parent) {
      _localPosition = parent->InverseTransformPoint(worldPos);
      _localRotation = Core::Quaternion::Inverse(parent->Rotation()) * worldRot;
      Core::Vector3 ps = parent->LossyScale();
      // A world scale of 6 under a parent scale of 2 gives 3 locally; an axis the parent flattens
      // to 0 gets 0 instead of a division by zero.
      _localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0};
    } else {
      _localPosition = worldPos;
      _localRotation = worldRot;
      _localScale = worldScale;
    }
    MarkDirty();
  }
  // Both notifications come last, so they see the final links and placement.
  _owner->OnHierarchyChanged();
  OnParentChanged();
}

}  // namespace Engine
