/*
 * Implements the cancelling side: one shared flag flips once, callbacks run inside the Cancel()
 * call, and id 0 means nothing to unregister.
 */
#include "Platform/Async/Cancellation.h"

#include "Platform/Engine/SceneObject.h"

#include <algorithm>

namespace Async {

void Detail::CancellationState::Cancel() {
  if (Cancelled) return;
  // Set before dispatch, so a callback that cancels again returns at once.
  Cancelled = true;
  // Once: a callback registered from here on runs at once (see Register).
  Callbacks.Dispatch([](const std::function<void()>& fn) { fn(); });
  Callbacks.Clear();
}

uint32_t CancellationToken::Register(std::function<void()> callback) const {
  if (!_state) return 0;
  if (_state->Cancelled) {
    callback();
    return 0;
  }
  return _state->Callbacks.AddNumbered(std::move(callback));
}

void CancellationToken::Unregister(uint32_t id) const {
  if (!_state || id == 0) return;
  _state->Callbacks.RemoveNumbered(id);
}

CancellationToken CancelOnDestroy(Engine::SceneObject& object) {
  CancellationTokenSource source;
  // The listener's own copy of source keeps the shared state alive.
  object.AddDestroyListener([source]() mutable { source.Cancel(); });
  return source.Token();
}

}  // namespace Async
