/*
 * Parks tasks on wait nodes, resumes them from one Run() per frame, and tracks forgotten tasks.
 * Awaiting a WaitAwaiter hands its node to Enqueue, which files it by kind; Run takes ready nodes
 * first, then next-frame waits, due delays and satisfied predicates, and await_resume turns the
 * outcome into a return or an exception. A node can sit in two lists at once, so its Finished flag
 * makes sure it resumes only once.
 */
#include "Platform/Async/Scheduler.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Time.h"

#include <algorithm>
#include <unordered_set>

namespace Async {

// ---- unobserved exceptions and detached frames ------------------------------------

namespace {
UnobservedExceptionHandler& Handler() {
  static UnobservedExceptionHandler handler;
  return handler;
}

std::unordered_set<void*>& DetachedFrames() {
  static std::unordered_set<void*> frames;
  return frames;
}

bool IsCancellation(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const OperationCanceledError&) {
    return true;
  } catch (...) {
    return false;
  }
}
}  // namespace

// An empty handler brings back the default logging.
void SetUnobservedExceptionHandler(UnobservedExceptionHandler handler) { Handler() = std::move(handler); }

void ReportUnobserved(std::exception_ptr error) {
  // A forgotten task that ended normally arrives here with a null error, which must not be
  // rethrown.
  if (!error) return;
  if (IsCancellation(error)) {
    Core::Log::Debug("A forgotten task was cancelled");
    return;
  }
  if (Handler()) {
    Handler()(error);
    return;
  }
  Core::Log::Exception(error, "Unobserved task exception");
}

void Detail::RegisterDetached(std::coroutine_handle<> h) { DetachedFrames().insert(h.address()); }
void Detail::UnregisterDetached(std::coroutine_handle<> h) { DetachedFrames().erase(h.address()); }

// The error is passed by value because destroy() frees the promise that held the original. Erasing
// first keeps DestroyAllDetached from freeing the same frame again.
void Detail::FinishDetached(std::coroutine_handle<> h, std::exception_ptr error) noexcept {
  DetachedFrames().erase(h.address());
  h.destroy();
  ReportUnobserved(error);
}

namespace {
void DestroyAllDetached() {
  // Destroying a frame may destroy child tasks but never other detached roots.
  auto frames = std::move(DetachedFrames());
  DetachedFrames().clear();
  for (void* f : frames) std::coroutine_handle<>::from_address(f).destroy();
}
}  // namespace

// ---- scheduler ---------------------------------------------------------------------

Scheduler::Scheduler() {
  _hook = Engine::Application::Current().AddHook(Engine::FramePhase::Tasks, [this] { Run(); }, 0);
}

// Nodes are marked finished before the detached frames are destroyed, so ~WaitAwaiter in those
// frames finds nothing left to undo.
Scheduler::~Scheduler() {
  *_alive = false;
  auto finish = [](const std::shared_ptr<Detail::WaitNode>& n) {
    if (!n || n->Finished) return;
    n->Finished = true;
    n->Token.Unregister(n->TokenRegistration);
  };
  for (auto& n : _incoming) finish(n);
  for (auto& n : _ready) finish(n);
  for (auto& n : _nextFrame) finish(n);
  for (auto& n : _until) finish(n);
  for (auto& heap : _delays)
    for (auto& e : heap) finish(e.Node);
  _incoming.clear();
  _ready.clear();
  _nextFrame.clear();
  _until.clear();
  _delays[0].clear();
  _delays[1].clear();
  DestroyAllDetached();
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
}

Scheduler& Scheduler::Current() { return Engine::Application::Current().Service<Scheduler>(); }

Scheduler* Scheduler::TryCurrent() {
  auto* app = Engine::Application::TryCurrent();
  return app ? &app->Service<Scheduler>() : nullptr;
}

// A cancelled delay stays in its heap as well as in _ready, so adding _ready would count it twice.
size_t Scheduler::PendingCount() const {
  size_t n = 0;
  auto count = [&n](const auto& list) {
    for (auto& x : list)
      if (!x->Finished) ++n;
  };
  count(_incoming);
  count(_nextFrame);
  count(_until);
  for (auto& heap : _delays)
    for (auto& e : heap)
      if (!e.Node->Finished) ++n;
  return n;
}

void Scheduler::Enqueue(const std::shared_ptr<Detail::WaitNode>& node) {
  node->Queued = true;
  if (node->Token.CanBeCanceled()) {
    // The node holds the token, whose state holds this callback; a strong capture would close a
    // cycle and leak the node. The _alive check guards `this`, since a token may outlive the
    // scheduler.
    std::weak_ptr<Detail::WaitNode> weak = node;
    std::weak_ptr<bool> alive = _alive;
    node->TokenRegistration = node->Token.Register([this, weak, alive] {
      auto n = weak.lock();
      if (!n || alive.expired()) return;
      OnCancelled(n);
    });
  }
  // The result came after the node was created but before it was queued, so Complete() did not
  // call Signal; without this the task would wait forever.
  if (node->Type == Detail::WaitNode::Kind::Signal && node->Signalled) {
    _ready.push_back(node);
    return;
  }
  // While Run walks the lists, new waits stay apart. Otherwise a task looping on a zero delay
  // would be due again at once and Run would never leave its heap loop.
  if (_running) {
    _incoming.push_back(node);
  } else {
    Admit(node);
  }
}

void Scheduler::Signal(const std::shared_ptr<Detail::WaitNode>& node) {
  if (node->Finished) return;
  _ready.push_back(node);
}

// Only queues the node, so no task code runs inside the caller's Cancel(). The entry in the
// waiting list stays behind and is skipped later as finished.
void Scheduler::OnCancelled(const std::shared_ptr<Detail::WaitNode>& node) {
  if (node->Finished || node->Cancelled) return;
  node->Cancelled = true;
  _ready.push_back(node);
}

void Scheduler::Admit(const std::shared_ptr<Detail::WaitNode>& node) {
  using Kind = Detail::WaitNode::Kind;
  switch (node->Type) {
    case Kind::NextFrame: _nextFrame.push_back(node); break;
    case Kind::Until: _until.push_back(node); break;
    case Kind::Delay: {
      auto& heap = _delays[node->Clock == TimeKind::Scaled ? 0 : 1];
      heap.push_back({node->Due, _seq++, node});
      // Later() inverts the order, so the front is the earliest due time; equal times leave in the
      // order they were admitted, thanks to _seq.
      std::push_heap(heap.begin(), heap.end(), &Later);
      break;
    }
    case Kind::Signal: break;  // waits for Signal()
  }
}

void Scheduler::Resume(const std::shared_ptr<Detail::WaitNode>& node) {
  if (node->Finished) return;
  // Marked and unregistered before resuming, because the resumed task may destroy its awaiter or
  // cancel the same token.
  node->Finished = true;
  node->Token.Unregister(node->TokenRegistration);
  node->TokenRegistration = 0;
  node->Waiter.resume();
}

void Scheduler::Run() {
  _running = true;
  const uint64_t frame = Engine::Time::FrameCount();

  // Cancelled and signalled waiters first; resuming may add more, which wait for the
  // next frame.
  {
    auto ready = std::move(_ready);
    _ready.clear();
    for (auto& n : ready) Resume(n);
  }
  {
    std::vector<std::shared_ptr<Detail::WaitNode>> keep;
    auto list = std::move(_nextFrame);
    _nextFrame.clear();
    for (auto& n : list) {
      if (n->Finished) continue;
      // A wait begun earlier in frame 10 has Frame 10, so Run in frame 10 keeps it and Run in
      // frame 11 resumes it.
      if (n->Frame < frame) {
        Resume(n);
      } else {
        keep.push_back(n);
      }
    }
    for (auto& n : keep) _nextFrame.push_back(n);
  }
  const double now[2] = {Engine::Time::Now(), Engine::Time::UnscaledNow()};
  // Index 0 is scaled and 1 unscaled, matching Admit. With entries due at 1.0, 1.0 and 1.2 and now
  // at 1.1, the first two resume and the loop stops at the third.
  for (int k = 0; k < 2; ++k) {
    auto& heap = _delays[k];
    // A microsecond of slack absorbs rounding in the summed frame times.
    while (!heap.empty() && heap.front().Due <= now[k] + 1e-6) {
      std::pop_heap(heap.begin(), heap.end(), &Later);
      auto node = std::move(heap.back().Node);
      heap.pop_back();
      // For a delay cancelled earlier this does nothing; its heap entry merely lasted until the
      // due time.
      Resume(node);
    }
  }
  {
    auto list = std::move(_until);
    _until.clear();
    std::vector<std::shared_ptr<Detail::WaitNode>> keep;
    for (auto& n : list) {
      if (n->Finished) continue;
      bool done = false;
      try {
        done = n->Predicate();
      } catch (...) {
        // Kept for await_resume, so the exception reaches the task that is waiting instead of
        // leaving Run.
        n->Error = std::current_exception();
        done = true;
      }
      if (done) {
        Resume(n);
      } else {
        keep.push_back(n);
      }
    }
    for (auto& n : keep) _until.push_back(n);
  }

  _running = false;
  auto incoming = std::move(_incoming);
  _incoming.clear();
  for (auto& n : incoming)
    if (!n->Finished) Admit(n);
}

// ---- awaiters ----------------------------------------------------------------------

WaitAwaiter::~WaitAwaiter() {
  // The awaiting frame is being destroyed while waiting: forget the wait.
  if (_node && _node->Queued && !_node->Finished) {
    _node->Finished = true;
    _node->Token.Unregister(_node->TokenRegistration);
  }
}

bool WaitAwaiter::await_ready() {
  // An already cancelled token skips suspension, and await_resume throws immediately.
  if (_node->Token.IsCancellationRequested()) {
    _node->Cancelled = true;
    return true;
  }
  return false;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
  _node->Waiter = h;
  // Taken when the task suspends, not when the awaiter was made.
  _node->Frame = Engine::Time::FrameCount();
  Scheduler::Current().Enqueue(_node);
}

void WaitAwaiter::await_resume() {
  if (_node->Cancelled) throw OperationCanceledError();
  if (_node->Error) std::rethrow_exception(_node->Error);
}

namespace {
std::shared_ptr<Detail::WaitNode> MakeNode(Detail::WaitNode::Kind kind, CancellationToken token) {
  auto node = std::make_shared<Detail::WaitNode>();
  node->Type = kind;
  node->Token = std::move(token);
  return node;
}
}  // namespace

WaitAwaiter NextFrame(CancellationToken token) {
  return WaitAwaiter(MakeNode(Detail::WaitNode::Kind::NextFrame, std::move(token)));
}

WaitAwaiter Delay(int milliseconds, CancellationToken token, TimeKind clock) {
  // Dividing by 1000.0 keeps fractions: 250 gives 0.25, where integer division would give 0.
  return DelaySeconds(milliseconds / 1000.0, std::move(token), clock);
}

WaitAwaiter DelaySeconds(double seconds, CancellationToken token, TimeKind clock) {
  auto node = MakeNode(Detail::WaitNode::Kind::Delay, std::move(token));
  node->Clock = clock;
  double now = clock == TimeKind::Scaled ? Engine::Time::Now() : Engine::Time::UnscaledNow();
  // Time counts from this call, not from the co_await. A negative delay becomes zero but still
  // waits for a task point.
  node->Due = now + std::max(0.0, seconds);
  return WaitAwaiter(std::move(node));
}

WaitAwaiter WaitUntil(std::function<bool()> predicate, CancellationToken token) {
  auto node = MakeNode(Detail::WaitNode::Kind::Until, std::move(token));
  node->Predicate = std::move(predicate);
  return WaitAwaiter(std::move(node));
}

}  // namespace Async
