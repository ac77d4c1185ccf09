/*
 * Keeps a component's enabled state in step with its own flag and its owner's activity. SetEnabled
 * stores the flag, and RefreshEnabledState calls OnEnable or OnDisable only when the combined
 * result changes.
 */
#include "Platform/Engine/Component.h"

#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/World.h"

namespace Engine {

Transform& Component::GetTransform() const { return _owner->GetTransform(); }

Handle<SceneObject> Component::Owner() const { return Handle<SceneObject>(_owner); }

bool Component::IsActiveAndEnabled() const { return _enabled && _owner && _owner->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  RefreshEnabledState();
}

void Component::SetUpdatesPaused(bool paused) {
  if (_updatesPaused == paused) return;
  _updatesPaused = paused;
  if (_owner) _owner->GetWorld().RefreshPaused(*this);
}

const std::string& Component::TypeName() const {
  static const std::string empty;
  return _typeName ? *_typeName : empty;
}

void Component::RefreshEnabledState() {
  // No callbacks run before the component has awoken or while its owner is loading.
  if (!_owner || _owner->_loading || !_awoken) return;
  bool shouldBe = _enabled && _owner->ActiveInHierarchy() && !IsDestroying();
  if (shouldBe && !_enabledState) {
    // Recorded before the callback, so a refresh from inside OnEnable does not call it again.
    _enabledState = true;
    OnEnable();
    if (!_started) _owner->GetWorld().QueueStart(*this);
  } else if (!shouldBe && _enabledState) {
    _enabledState = false;
    OnDisable();
  }
}

}  // namespace Engine
