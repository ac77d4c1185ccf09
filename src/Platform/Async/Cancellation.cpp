#include "Platform/Async/Cancellation.h"

#include "Platform/Engine/SceneObject.h"

#include <algorithm>

namespace Async {

void Detail::CancellationState::Cancel() {
  if (Cancelled) return;
  Cancelled = true;
  auto callbacks = std::move(Callbacks);
  Callbacks.clear();
  for (auto& [id, fn] : callbacks) fn();
}

uint32_t CancellationToken::Register(std::function<void()> callback) const {
  if (!_state) return 0;
  if (_state->Cancelled) {
    callback();
    return 0;
  }
  uint32_t id = _state->NextId++;
  _state->Callbacks.emplace_back(id, std::move(callback));
  return id;
}

void CancellationToken::Unregister(uint32_t id) const {
  if (!_state || id == 0) return;
  std::erase_if(_state->Callbacks, [id](const auto& p) { return p.first == id; });
}

CancellationToken CancelOnDestroy(Engine::SceneObject& object) {
  CancellationTokenSource source;
  object.AddDestroyListener([source]() mutable { source.Cancel(); });
  return source.Token();
}

}  // namespace Async
