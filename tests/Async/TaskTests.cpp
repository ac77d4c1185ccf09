/*
 * Steps a test application frame by frame to pin down when coroutines and tweens move on. Waiting
 * tasks resume inside Step, at the frame point, and not inside the call that cancels them or sets
 * their result. Forget starts a task nobody awaits, so its effects are seen through captured
 * locals or the log. The step length given to the application turns delays into exact frame
 * counts.
 */
#include "Platform/Async/Scheduler.h"
#include "Platform/Async/Tween.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Async;

namespace {

Task<int> AddLater(int a, int b) {
  co_await NextFrame();
  co_return a + b;
}

Task<void> Record(std::vector<uint64_t>& frames, int delayMs) {
  co_await Delay(delayMs);
  frames.push_back(Engine::Time::FrameCount());
}

Task<void> Fails() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}

}  // namespace

TEST(TaskTest, AwaitedTasksReturnValuesAndResumeAtTheFramePoint) {
  Testing::TestApp app;
  int result = 0;
  // A coroutine lambda's captures live in the closure, not in the coroutine frame. The closure is
  // therefore a named local that outlives the task; a temporary would leave the resumed body with
  // dangling references.
  auto outer = [&]() -> Task<void> { result = co_await AddLater(2, 3); };
  outer().Forget();
  EXPECT_EQ(result, 0) << "nothing resumes before the next frame point";
  app.Step();
  // One step is enough for both levels: when the inner task finishes, the outer one continues in
  // the same frame.
  EXPECT_EQ(result, 5);
}

TEST(TaskTest, DelaysFollowScaledGameTime) {
  Testing::TestApp app(0.01);
  std::vector<uint64_t> frames;
  Record(frames, 200).Forget();
  // At 0.01 s a frame, 200 ms is due on frame 20, so 19 steps must leave the list empty.
  app.Step(19);
  EXPECT_TRUE(frames.empty());
  app.Step(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], 20u);

  // At half speed the same delay takes twice as many frames.
  Engine::Time::SetTimeScale(0.5f);
  frames.clear();
  Record(frames, 100).Forget();
  // Each frame now advances game time by 5 ms, so 100 ms takes 20 frames instead of 10.
  app.Step(19);
  EXPECT_TRUE(frames.empty());
  app.Step(1);
  EXPECT_EQ(frames.size(), 1u);
  // With time stopped nothing is due.
  Engine::Time::SetTimeScale(0);
  frames.clear();
  Record(frames, 10).Forget();
  app.Step(50);
  EXPECT_TRUE(frames.empty());
}

TEST(TaskTest, UnobservedExceptionsReachTheHookAndAwaitedOnesTheCaller) {
  Testing::TestApp app;
  Testing::LogCapture log;
  Fails().Forget();
  app.Step();
  // Nobody awaits this task, so its exception can surface only as a log entry, and exactly once.
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("boom"));

  std::string caught;
  auto awaiting = [&]() -> Task<void> {
    try {
      // The same failure is rethrown out of co_await here, so the handler around it receives it.
      co_await Fails();
    } catch (const std::exception& e) {
      caught = e.what();
    }
  };
  awaiting().Forget();
  app.Step();
  EXPECT_EQ(caught, "boom");
}

TEST(TaskTest, CancellationResumesWithCancelledErrorAndTiesToObjectLife) {
  Testing::TestApp app;
  bool cancelled = false, finished = false;
  CancellationTokenSource source;
  auto waiter = [&](CancellationToken token) -> Task<void> {
    try {
      co_await DelaySeconds(10.0f, token);
      finished = true;
    } catch (const OperationCanceledError&) {
      cancelled = true;
    }
  };
  waiter(source.Token()).Forget();
  app.Step(2);
  source.Cancel();
  EXPECT_FALSE(cancelled) << "cancellation resumes at the frame point, not inside Cancel";
  app.Step();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(finished);

  cancelled = false;
  Engine::SceneObject& owner = Engine::SceneObject::Create("owner");
  // The token is tied to the object, so destroying the object ends the 10 s wait without a source
  // to cancel by hand.
  waiter(CancelOnDestroy(owner)).Forget();
  app.World().Destroy(owner);
  app.Step(2);
  EXPECT_TRUE(cancelled);
}

TEST(TaskTest, WaitUntilPollsOncePerFrame) {
  Testing::TestApp app;
  int polls = 0;
  bool done = false;
  // The predicate counts its own calls and turns true on the third, so the count shows one poll
  // per step and none after the wait is over.
  auto ready = [&] { return ++polls >= 3; };
  auto waiter = [&]() -> Task<void> {
    co_await WaitUntil(ready);
    done = true;
  };
  waiter().Forget();
  app.Step(2);
  EXPECT_EQ(polls, 2);
  EXPECT_FALSE(done);
  app.Step();
  EXPECT_TRUE(done);
  app.Step(3);
  EXPECT_EQ(polls, 3);
}

TEST(TaskTest, CompletionSourceResumesAfterTheResultIsSet) {
  Testing::TestApp app;
  CompletionSource<std::string> source;
  std::string got;
  auto waiter = [&]() -> Task<void> { got = co_await source.Wait(); };
  waiter().Forget();
  app.Step(3);
  source.SetResult("answer");
  EXPECT_TRUE(got.empty());
  app.Step();
  EXPECT_EQ(got, "answer");
}

TEST(TaskTest, PendingTasksAreFreedWhenTheApplicationEnds) {
  // A task still waiting at shutdown owns a resource; ASan would report it if leaked.
  auto resource = std::make_shared<int>(7);
  // The weak pointer observes without owning. Once the resource is moved into the task, it expires
  // exactly when the coroutine frame is destroyed.
  std::weak_ptr<int> watch = resource;
  {
    Testing::TestApp app;
    // The pointer is a parameter and not a capture, so the coroutine frame itself owns it while
    // the task waits.
    auto waiter = [](std::shared_ptr<int> r) -> Task<void> { co_await DelaySeconds(100.0f); (void)r; };
    waiter(std::move(resource)).Forget();
    app.Step();
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
}

TEST(TweenTest, TweensEaseToTheEndAndKillByTarget) {
  Testing::TestApp app(0.1);
  struct Owner : Core::Keyed {
  } owner;
  float value = 0;
  bool completed = false;
  Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.4f)
      .SetEase(Ease::Linear)
      .SetTarget(owner)
      .OnComplete([&] { completed = true; });
  app.Step();
  // One 0.1 s step of a 0.4 s linear tween covers a quarter of the way; three more reach the end
  // value.
  EXPECT_NEAR(value, 0.25f, 1e-4);
  app.Step(3);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_TRUE(completed);

  completed = false;
  value = 0;
  Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetTarget(owner).OnComplete([&] {
    completed = true;
  });
  app.Step(2);
  // Kill returns how many tweens it stopped. The first tween had the same target but has finished,
  // so only one is left to count.
  EXPECT_EQ(Tween::Kill(owner, false), 1);
  float stopped = value;
  app.Step(20);
  EXPECT_FLOAT_EQ(value, stopped);
  EXPECT_FALSE(completed) << "a kill without completing drops the callback";

  // Zero length: the end value at the first step, never NaN.
  Tween::To([&] { return value; }, [&](float v) { value = v; }, 3.0f, 0.0f);
  app.Step();
  EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
  Testing::TestApp app(0.1);
  float scaled = 0, unscaled = 0;
  Tween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 0.5f);
  Tween::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 0.5f).SetUnscaled();
  Engine::Time::SetTimeScale(0);
  // Five steps of 0.1 s just cover the 0.5 s length in unscaled time, while scaled time does not
  // move.
  app.Step(5);
  EXPECT_FLOAT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(unscaled, 1.0f);
}

// Operands that g++ 12 has been seen to destroy twice: temporaries with non-trivial
// destructors inside the co_await expression. Under ASan a double destruction fails.
TEST(TaskTest, TemporariesInsideCoAwaitAreDestroyedOnce) {
  Testing::TestApp app;
  auto counter = std::make_shared<int>(0);
  bool done = false;
  auto waiter = [&]() -> Task<void> {
    auto ready = [counter] { return ++*counter >= 2; };
    co_await WaitUntil(ready);
    CancellationTokenSource source;
    co_await Delay(10, source.Token());
    co_await NextFrame();
    done = true;
  };
  waiter().Forget();
  app.Step(5);
  EXPECT_TRUE(done);
  // Each copy of the predicate holds a share of the counter. A count of 1 means that only the
  // local pointer is left: a leaked copy would keep it higher.
  EXPECT_EQ(counter.use_count(), 1) << "the predicate's copies are all gone";
}
