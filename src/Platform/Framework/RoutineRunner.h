// Frame-driven routines: coroutines that the routine runner resumes at most once per
// frame, at the framework step, until they end.
//
//   Framework::Routine Check(Operation& op) {
//     Framework::Until done{[&] { return op.IsDone(); }};  // named first (g++ 12, see Task.h)
//     co_await std::move(done);                             // re-checked once per frame
//     co_yield Framework::NextFrame;                           // one frame
//   }
//   auto id = Framework::ModuleSystem::Get<Framework::RoutineRunner>().StartRoutine(Check(op));
//
// StartRoutine runs the routine at once up to its first wait. An exception ends the
// routine and is logged. StopRoutine ends one (its frame is freed; locals destroyed).
// Async tasks can be watched from a routine with Framework::RunOperation.
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Framework/Module.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Framework {

struct Until {
  std::function<bool()> Done;
};
struct NextFrameTag {};
inline constexpr NextFrameTag NextFrame{};

class Routine {
 public:
  struct promise_type {
    std::function<bool()> WaitFor;
    std::exception_ptr Error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { Error = std::current_exception(); }
    std::suspend_always yield_value(NextFrameTag) {
      WaitFor = nullptr;
      return {};
    }
    std::suspend_always await_transform(Until until) {
      WaitFor = std::move(until.Done);
      return {};
    }
  };

  Routine(Routine&& other) noexcept : _h(std::exchange(other._h, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  ~Routine();
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  bool Done() const { return !_h || _h.done(); }
  // Resumes once if its wait is over; false once it has ended.
  bool Step();

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : _h(h) {}
  std::coroutine_handle<promise_type> _h;
};

class RoutineRunner final : public Module {
 public:
  using RoutineId = uint64_t;
  int Priority() const override { return 5; }
  void Update(float elapseSeconds, float realElapseSeconds) override;
  void Shutdown() override;

  RoutineId StartRoutine(Routine routine);
  // False when it had already ended.
  bool StopRoutine(RoutineId id);
  bool IsRunning(RoutineId id) const;
  size_t Count() const;

 private:
  struct Entry {
    RoutineId Id;
    std::unique_ptr<Routine> Body;
    bool Stopped = false;
  };
  std::vector<Entry> _routines;
  RoutineId _nextId = 1;
  int _depth = 0;
};

// An async task started now whose result a routine can poll.
template <class T>
struct Operation {
  bool Done = false;
  std::optional<T> Value;
  std::exception_ptr Error;
};

namespace Detail {
template <class T>
Async::Task<void> Watch(Async::Task<T> task, std::shared_ptr<Operation<T>> op) {
  try {
    op->Value.emplace(co_await task);
  } catch (...) {
    op->Error = std::current_exception();
  }
  op->Done = true;
}
}  // namespace Detail

template <class T>
std::shared_ptr<Operation<T>> RunOperation(Async::Task<T> task) {
  auto op = std::make_shared<Operation<T>>();
  Detail::Watch<T>(std::move(task), op).Forget();
  return op;
}

}  // namespace Framework
