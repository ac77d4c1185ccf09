// Task<T>: a lazy, move-only coroutine.
//
//   Task<int> Load() { co_await Async::NextFrame(); co_return 5; }
//   int v = co_await Load();          // awaited: exceptions reach the awaiting task
//   Load().Forget();                  // fire and forget: exceptions go to the
//                                     // unobserved-exception hook (logged at Error)
//
// A task does nothing until it is awaited or forgotten. Continuations run on the main
// loop (see Scheduler.h). Note for g++ 12: do not put a braced list or a temporary
// lambda with captures inside a co_await expression; name it first and move it in.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace Async {

// Called with every exception that ends a forgotten task (cancellations excepted).
// The default logs it at Error level.
using UnobservedExceptionHandler = std::function<void(std::exception_ptr)>;
void SetUnobservedExceptionHandler(UnobservedExceptionHandler handler);
void ReportUnobserved(std::exception_ptr error);

namespace Detail {
// Detached frames are tracked so that they can be freed when the scheduler shuts down.
void RegisterDetached(std::coroutine_handle<> h);
void UnregisterDetached(std::coroutine_handle<> h);

struct PromiseBase {
  std::coroutine_handle<> Continuation;
  std::exception_ptr Error;
  bool Detached = false;

  std::suspend_always initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { Error = std::current_exception(); }
};

void FinishDetached(std::coroutine_handle<> h, std::exception_ptr error) noexcept;

template <class Promise>
struct FinalAwaiter {
  FinalAwaiter() noexcept {}
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept {
    PromiseBase& p = h.promise();
    if (p.Detached) {
      FinishDetached(h, p.Error);  // frees the frame
      return std::noop_coroutine();
    }
    if (p.Continuation) return p.Continuation;
    return std::noop_coroutine();
  }
  void await_resume() const noexcept {}
};
}  // namespace Detail

template <class T = void>
class [[nodiscard]] Task;

namespace Detail {
// What every task shares: it owns its coroutine frame, can be awaited, and can be
// started without an awaiter. `Promise` is the task's promise type.
template <class Promise>
class TaskOwner {
 public:
  using Handle = std::coroutine_handle<Promise>;

  TaskOwner() = default;
  explicit TaskOwner(Handle h) : _h(h) {}
  TaskOwner(TaskOwner&& o) noexcept : _h(std::exchange(o._h, {})) {}
  TaskOwner& operator=(TaskOwner&& o) noexcept {
    if (this != &o) {
      Reset();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  TaskOwner(const TaskOwner&) = delete;
  TaskOwner& operator=(const TaskOwner&) = delete;
  ~TaskOwner() { Reset(); }

  bool IsValid() const { return static_cast<bool>(_h); }
  bool IsCompleted() const { return _h && _h.done(); }

  bool await_ready() const noexcept { return !_h || _h.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    _h.promise().Continuation = awaiting;
    return _h;
  }

  // Starts the task without anyone awaiting it.
  void Forget() && {
    Handle h = std::exchange(_h, {});
    if (!h) return;
    h.promise().Detached = true;
    RegisterDetached(h);
    h.resume();
  }

 protected:
  void RethrowIfFailed() const {
    if (_h && _h.promise().Error) std::rethrow_exception(_h.promise().Error);
  }
  Handle _h;

 private:
  void Reset() {
    if (_h) _h.destroy();
    _h = {};
  }
};

template <class T>
struct ValuePromise : PromiseBase {
  std::optional<T> Value;
  Task<T> get_return_object();
  FinalAwaiter<ValuePromise> final_suspend() noexcept { return {}; }
  template <class U>
  void return_value(U&& value) {
    Value.emplace(std::forward<U>(value));
  }
};

struct VoidPromise : PromiseBase {
  Task<void> get_return_object();
  FinalAwaiter<VoidPromise> final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
};
}  // namespace Detail

template <class T>
class [[nodiscard]] Task : public Detail::TaskOwner<Detail::ValuePromise<T>> {
 public:
  using promise_type = Detail::ValuePromise<T>;
  using Detail::TaskOwner<promise_type>::TaskOwner;

  T await_resume() {
    this->RethrowIfFailed();
    return std::move(*this->_h.promise().Value);
  }
};

template <>
class [[nodiscard]] Task<void> : public Detail::TaskOwner<Detail::VoidPromise> {
 public:
  using promise_type = Detail::VoidPromise;
  using Detail::TaskOwner<promise_type>::TaskOwner;

  void await_resume() { RethrowIfFailed(); }
};

namespace Detail {
template <class T>
Task<T> ValuePromise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<ValuePromise<T>>::from_promise(*this));
}
inline Task<void> VoidPromise::get_return_object() {
  return Task<void>(std::coroutine_handle<VoidPromise>::from_promise(*this));
}
}  // namespace Detail

}  // namespace Async
