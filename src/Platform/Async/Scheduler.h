// The frame point where tasks resume, and what they can wait for.
//
//   co_await Async::NextFrame();                 // the next frame's task point
//   co_await Async::Delay(200);                  // 200 ms of game (scaled) time
//   co_await Async::DelaySeconds(1.5f, token);   // cancellable
//   co_await Async::WaitUntil(ready);            // predicate polled once per frame
//
// Everything resumes at the Tasks phase of the main loop (Application.h, step 7). A wait
// that starts during that phase is first checked on the next frame. A cancelled token
// resumes its waiter at the next task point with OperationCanceledError. Ten thousand
// pending delays cost only the due ones per frame (a heap ordered by due time).
#pragma once

#include "Platform/Async/Cancellation.h"
#include "Platform/Async/Task.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Async {

enum class TimeKind { Scaled, Unscaled };

namespace Detail {
struct WaitNode {
  enum class Kind { NextFrame, Delay, Until, Signal };
  Kind Type = Kind::NextFrame;
  TimeKind Clock = TimeKind::Scaled;
  std::coroutine_handle<> Waiter;
  double Due = 0;
  uint64_t Frame = 0;
  std::function<bool()> Predicate;
  CancellationToken Token;
  uint32_t TokenRegistration = 0;
  bool Queued = false;
  bool Finished = false;
  bool Cancelled = false;
  bool Signalled = false;
  std::exception_ptr Error;
};
}  // namespace Detail

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // The scheduler of the current application (created on first use).
  static Scheduler& Current();
  static Scheduler* TryCurrent();

  // Resumes everything that is due. The Tasks hook calls it once per frame.
  void Run();
  // Waiters not yet resumed.
  size_t PendingCount() const;

  void Enqueue(const std::shared_ptr<Detail::WaitNode>& node);
  // A signalled node resumes at the next task point.
  void Signal(const std::shared_ptr<Detail::WaitNode>& node);

 private:
  struct HeapEntry {
    double Due;
    uint64_t Seq;
    std::shared_ptr<Detail::WaitNode> Node;
  };
  static bool Later(const HeapEntry& a, const HeapEntry& b) { return a.Due > b.Due || (a.Due == b.Due && a.Seq > b.Seq); }
  void Resume(const std::shared_ptr<Detail::WaitNode>& node);
  void Admit(const std::shared_ptr<Detail::WaitNode>& node);
  void OnCancelled(const std::shared_ptr<Detail::WaitNode>& node);

  uint32_t _hook = 0;
  bool _running = false;
  uint64_t _seq = 0;
  std::vector<std::shared_ptr<Detail::WaitNode>> _incoming;
  std::vector<std::shared_ptr<Detail::WaitNode>> _ready;  // cancelled or signalled
  std::vector<std::shared_ptr<Detail::WaitNode>> _nextFrame;
  std::vector<std::shared_ptr<Detail::WaitNode>> _until;
  std::vector<HeapEntry> _delays[2];  // scaled, unscaled
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The awaiter behind every wait. It has a constructor and owns its node, so it is safe
// as a co_await operand with g++ 12.
class WaitAwaiter {
 public:
  explicit WaitAwaiter(std::shared_ptr<Detail::WaitNode> node) : _node(std::move(node)) {}
  WaitAwaiter(WaitAwaiter&&) = default;
  ~WaitAwaiter();

  bool await_ready();
  void await_suspend(std::coroutine_handle<> h);
  void await_resume();

 private:
  std::shared_ptr<Detail::WaitNode> _node;
};

WaitAwaiter NextFrame(CancellationToken token = {});
WaitAwaiter Delay(int milliseconds, CancellationToken token = {}, TimeKind clock = TimeKind::Scaled);
WaitAwaiter DelaySeconds(double seconds, CancellationToken token = {}, TimeKind clock = TimeKind::Scaled);
WaitAwaiter WaitUntil(std::function<bool()> predicate, CancellationToken token = {});

// A result that arrives later from a callback (an SDK answer, a scene load). Awaiting it
// resumes at the task point after the result is set.
template <class T>
class CompletionSource {
 public:
  CompletionSource() : _state(std::make_shared<State>()) {}

  bool IsDone() const { return _state->Done; }
  void SetResult(T value) {
    if (_state->Done) return;
    _state->Value.emplace(std::move(value));
    Complete();
  }
  void SetException(std::exception_ptr error) {
    if (_state->Done) return;
    _state->Error = error;
    Complete();
  }
  void SetCanceled() { SetException(std::make_exception_ptr(OperationCanceledError())); }

  // The task keeps the shared state, so the source itself may go before it is awaited.
  Task<T> Wait() const { return WaitOn(_state); }

 private:
  struct State;
  static Task<T> WaitOn(std::shared_ptr<State> state) {
    if (!state->Done) {
      auto node = std::make_shared<Detail::WaitNode>();
      node->Type = Detail::WaitNode::Kind::Signal;
      state->Waiters.push_back(node);
      WaitAwaiter awaiter(std::move(node));
      co_await awaiter;
    }
    if (state->Error) std::rethrow_exception(state->Error);
    co_return *state->Value;
  }

  struct State {
    bool Done = false;
    std::optional<T> Value;
    std::exception_ptr Error;
    std::vector<std::shared_ptr<Detail::WaitNode>> Waiters;
  };
  void Complete() {
    _state->Done = true;
    auto waiters = std::move(_state->Waiters);
    _state->Waiters.clear();
    for (auto& w : waiters) {
      w->Signalled = true;
      if (w->Queued) Scheduler::Current().Signal(w);
    }
  }
  std::shared_ptr<State> _state;
};

}  // namespace Async
