// Foundation figures: cached world transforms on a deep chain, event dispatch, and the
// per-frame cost of resuming due tasks among many pending ones.
#include "Platform/Async/Scheduler.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Time.h"
#include "Platform/Framework/EventDispatcher.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct QuietApp {
  QuietApp() {
    Core::Log::SetLevel(Core::LogLevel::Warning);
    Engine::ApplicationOptions o;
    o.FixedDeltaTime = 1.0 / 60.0;
    app = std::make_unique<Engine::Application>(o);
  }
  std::unique_ptr<Engine::Application> app;
};

// World position of the top of a chain read once per "frame" after one local change near
// the top: the change dirties only the few nodes above it, so the read is O(1) amortised.
void BM_TopOfChainAfterChangeNearTop(benchmark::State& state) {
  QuietApp q;
  const int depth = static_cast<int>(state.range(0));
  Engine::Transform* parent = nullptr;
  std::vector<Engine::Transform*> chain;
  for (int i = 0; i < depth; ++i) {
    auto& o = Engine::SceneObject::Create("n", parent);
    o.GetTransform().SetLocalPosition({0.01f, 0.8f, 0});
    chain.push_back(&o.GetTransform());
    parent = &o.GetTransform();
  }
  Engine::Transform* top = chain.back();
  Engine::Transform* nearTop = chain[static_cast<size_t>(std::max(0, depth - 3))];
  benchmark::DoNotOptimize(top->Position());
  float a = 0;
  for (auto _ : state) {
    a += 0.001f;
    nearTop->SetLocalRotation(Core::Quaternion::Euler(0, 0, a));
    benchmark::DoNotOptimize(top->Position());
  }
  state.SetLabel("ns per change+read of the top");
}
BENCHMARK(BM_TopOfChainAfterChangeNearTop)->Arg(10)->Arg(1000);

// Reads of the top when nothing changed (the common case for the tower below the sway).
void BM_TopOfChainRead(benchmark::State& state) {
  QuietApp q;
  const int depth = static_cast<int>(state.range(0));
  Engine::Transform* parent = nullptr;
  for (int i = 0; i < depth; ++i) {
    auto& o = Engine::SceneObject::Create("n", parent);
    o.GetTransform().SetLocalPosition({0.01f, 0.8f, 0});
    parent = &o.GetTransform();
  }
  for (auto _ : state) benchmark::DoNotOptimize(parent->Position());
}
BENCHMARK(BM_TopOfChainRead)->Arg(10)->Arg(1000);

class Sink : public Core::Keyed {
 public:
  int64_t Sum = 0;
  void On(int v) { Sum += v; }
};

void BM_EventDispatchOneListener(benchmark::State& state) {
  Framework::EventDispatcher d;
  Sink sink;
  d.AddEventListener<int>(1, Core::Delegate<void(int)>::Bind<&Sink::On>(&sink));
  for (auto _ : state) d.Send(1, 1);
  benchmark::DoNotOptimize(sink.Sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventDispatchOneListener);

Async::Task<void> Sleeper(double seconds, int* resumed) {
  co_await Async::DelaySeconds(seconds);
  ++*resumed;
}

// 10,000 pending delays spread over 10 s; each frame resumes the ones now due.
void BM_TenThousandDelayedTasksPerFrame(benchmark::State& state) {
  QuietApp q;
  int resumed = 0;
  for (int i = 0; i < 10000; ++i) Sleeper(0.001 * (i + 1), &resumed).Forget();
  auto& scheduler = Async::Scheduler::Current();
  for (auto _ : state) {
    state.PauseTiming();
    if (scheduler.PendingCount() == 0) {
      for (int i = 0; i < 10000; ++i) Sleeper(0.001 * (i + 1), &resumed).Forget();
    }
    Engine::Time::Advance(1.0 / 60.0);
    state.ResumeTiming();
    scheduler.Run();
  }
  state.SetLabel("time per frame of the scheduler with 10k pending");
}
BENCHMARK(BM_TenThousandDelayedTasksPerFrame)->Unit(benchmark::kMicrosecond);

// The same frame when none of the 10,000 is due yet: the cost of merely having them.
void BM_TenThousandPendingNoneDue(benchmark::State& state) {
  QuietApp q;
  int resumed = 0;
  for (int i = 0; i < 10000; ++i) Sleeper(1000.0 + i, &resumed).Forget();
  auto& scheduler = Async::Scheduler::Current();
  for (auto _ : state) {
    Engine::Time::Advance(1.0 / 60.0);
    scheduler.Run();
  }
}
BENCHMARK(BM_TenThousandPendingNoneDue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
