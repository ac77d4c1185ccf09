// Cancellation: a source cancels, tokens observe. An awaiting task whose token is
// cancelled resumes at the next frame point with OperationCanceledError. A token tied
// to a scene object is cancelled when the object is freed.
#pragma once

#include "Platform/Core/ListenerList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Engine {
class SceneObject;
}

namespace Async {

class OperationCanceledError : public std::runtime_error {
 public:
  OperationCanceledError() : std::runtime_error("The operation was canceled.") {}
};

namespace Detail {
struct CancellationState {
  bool Cancelled = false;
  Core::ListenerList<std::function<void()>> Callbacks;
  void Cancel();
};
}  // namespace Detail

class CancellationToken {
 public:
  CancellationToken() = default;
  static CancellationToken None() { return {}; }

  bool CanBeCanceled() const { return static_cast<bool>(_state); }
  bool IsCancellationRequested() const { return _state && _state->Cancelled; }
  void ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledError();
  }
  // `callback` runs on cancellation (at once if already cancelled); returns 0 then.
  uint32_t Register(std::function<void()> callback) const;
  void Unregister(uint32_t id) const;

 private:
  friend class CancellationTokenSource;
  explicit CancellationToken(std::shared_ptr<Detail::CancellationState> s) : _state(std::move(s)) {}
  std::shared_ptr<Detail::CancellationState> _state;
};

class CancellationTokenSource {
 public:
  CancellationTokenSource() : _state(std::make_shared<Detail::CancellationState>()) {}
  CancellationToken Token() const { return CancellationToken(_state); }
  void Cancel() { _state->Cancel(); }
  bool IsCancellationRequested() const { return _state->Cancelled; }

 private:
  std::shared_ptr<Detail::CancellationState> _state;
};

// Cancelled when `object` is freed (deferred destruction included).
CancellationToken CancelOnDestroy(Engine::SceneObject& object);

}  // namespace Async
