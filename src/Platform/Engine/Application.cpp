#include "Platform/Engine/Application.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include <time.h>

namespace Engine {

namespace {
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
}  // namespace

const char* FrameProfile::SectionName(int section) {
  static const char* const kNames[Count] = {"input",     "fixed_steps", "ui_pointer", "updates", "framework",
                                            "tasks",     "late_update", "render",     "end",     "pacing"};
  return section >= 0 && section < Count ? kNames[section] : "";
}

Application* Application::_current = nullptr;
std::atomic<bool> Application::_signalStop{false};

Application::Application(ApplicationOptions options) : _options(std::move(options)) {
  if (_current) throw std::logic_error("Only one application may exist at a time");
  _current = this;
  ++_generation;
  _signalStop = false;
  Time::Reset();
  Screen::Reset();
  _world = std::make_unique<World>();
}

Application::~Application() {
  Shutdown();
  // Services go last-first, after the world, so their destructors see no live objects.
  while (!_services.empty()) _services.pop_back();
  if (_current == this) _current = nullptr;
}

Application& Application::Current() {
  if (!_current) throw std::logic_error("No application exists");
  return *_current;
}

void Application::RequestStopFromSignal() { _signalStop = true; }

Application::HookId Application::AddHook(FramePhase phase, std::function<void()> hook, int order) {
  const HookId id = _nextHookId++;
  _hooks[static_cast<int>(phase)].Add(Core::CallbackId{0, id}, std::move(hook), order);
  return id;
}

void Application::RemoveHook(HookId id) {
  for (auto& list : _hooks) list.Remove(Core::CallbackId{0, id});
}

void Application::RunHooks(FramePhase phase) {
  _hooks[static_cast<int>(phase)].Dispatch([](const std::function<void()>& fn) { fn(); }, "frame hook");
}

void Application::FixedSteps() {
  _fixedAccumulator += Time::ScaledDeltaSeconds();
  int steps = 0;
  while (_fixedAccumulator >= Time::kFixedStep - 1e-9 && steps < Time::kMaxFixedStepsPerFrame) {
    _fixedAccumulator -= Time::kFixedStep;
    ++steps;
    Time::SetFixedStepActive(true);
    RunHooks(FramePhase::PhysicsStep);
    _world->RunFixedUpdates();
    RunHooks(FramePhase::FixedUpdate);
    Time::SetFixedStepActive(false);
  }
  // A long stall is not caught up step by step.
  if (steps == Time::kMaxFixedStepsPerFrame) _fixedAccumulator = std::min(_fixedAccumulator, (double)Time::kFixedStep);
}

void Application::Mark(FrameProfile::Section section) {
  const double now = Time::RealtimeSinceStartup();
  _profile.SectionMs[section] += (now - _markTime) * 1000.0;
  _markTime = now;
}

bool Application::RunFrame() {
  if (_shutDown) return false;
  double now = Time::RealtimeSinceStartup();
  const double cpu = ThreadCpuMs();
  if (_markTime >= 0) {
    // Whatever ran between two frames (the cap's wait, a test's own code) is pacing.
    _profile.SectionMs[FrameProfile::Pacing] += (now - _markTime) * 1000.0;
    _profile.WallMs = (now - _lastFrameStart) * 1000.0;
    _profile.CpuMs = cpu - _cpuAtFrameStart;
    _lastProfile = _profile;
  }
  _profile = FrameProfile{};
  _profile.Frame = Time::FrameCount();
  _cpuAtFrameStart = cpu;
  _markTime = now;
  double realDelta;
  if (_options.DeltaSource) {
    realDelta = _options.DeltaSource();
  } else if (_options.FixedDeltaTime > 0) {
    realDelta = _options.FixedDeltaTime;
  } else {
    // Whole microseconds: a recorded run stores them exactly and compactly.
    realDelta = _lastFrameStart < 0 ? 0.0 : std::round((now - _lastFrameStart) * 1e6) / 1e6;
  }
  _lastFrameStart = now;

  RunHooks(FramePhase::Input);
  Mark(FrameProfile::Input);
  Time::Advance(realDelta);
  FixedSteps();
  Mark(FrameProfile::FixedSteps);
  RunHooks(FramePhase::UIPointer);
  Mark(FrameProfile::UIPointer);
  _world->RunStarts();
  _world->RunUpdates();
  Mark(FrameProfile::Updates);
  RunHooks(FramePhase::Framework);
  Mark(FrameProfile::Framework);
  RunHooks(FramePhase::Tasks);
  Mark(FrameProfile::Tasks);
  _world->RunLateUpdates();
  RunHooks(FramePhase::LateUpdate);
  Mark(FrameProfile::Late);
  RunHooks(FramePhase::Render);
  Mark(FrameProfile::Render);
  _world->EndOfFrame();
  RunHooks(FramePhase::EndOfFrame);
  Mark(FrameProfile::End);

  if (_signalStop) {
    Core::Log::Info("Stop requested by signal");
    _quitRequested = true;
  }
  if (_options.MaxFrames > 0 && Time::FrameCount() >= _options.MaxFrames) _quitRequested = true;
  return !_quitRequested;
}

int Application::Run() {
  const bool paced = !_options.DeltaSource && _options.FixedDeltaTime <= 0 && _options.TargetFrameRate > 0;
  const double frameBudget = paced ? 1.0 / _options.TargetFrameRate : 0;
  while (true) {
    double start = Time::RealtimeSinceStartup();
    if (!RunFrame()) break;
    if (paced) Pace(start, frameBudget);
  }
  Shutdown();
  return _exitCode;
}

void Application::Pace(double frameStart, double budget) {
  if (std::exchange(_nextFrameAtOnce, false)) {
    _nextDeadline = -1;
    return;
  }
  // Frames start on a grid of the budget: a frame that woke late is followed by a shorter
  // wait, so the rate holds. More than a frame behind, the grid starts again from here
  // instead of catching up with a burst.
  double deadline = _nextDeadline >= 0 ? _nextDeadline + budget : frameStart + budget;
  double now = Time::RealtimeSinceStartup();
  if (now > deadline + budget || deadline > now + budget) deadline = std::max(now, frameStart + budget);
  _nextDeadline = deadline;
  // A plain sleep: on a busy machine spinning or yielding through the last millisecond
  // wakes later, not sooner (the scheduler makes a spinning thread wait its turn), and
  // costs CPU in the menus.
  if (deadline > now) std::this_thread::sleep_for(std::chrono::duration<double>(deadline - now));
}

void Application::Quit(int exitCode) {
  _quitRequested = true;
  _exitCode = exitCode;
}

Application::HookId Application::AddQuitListener(std::function<void()> listener) {
  const HookId id = _nextHookId++;
  _quitListeners.Add(Core::CallbackId{0, id}, std::move(listener));
  return id;
}

void Application::RemoveQuitListener(HookId id) { _quitListeners.Remove(Core::CallbackId{0, id}); }

void Application::Shutdown() {
  if (_shutDown) return;
  _shutDown = true;
  _quitListeners.Dispatch([](const std::function<void()>& fn) { fn(); }, "application-exit listener");
  _quitListeners.Clear();
  Core::StoredSettings::Shared().Save();
  if (_world) _world->DestroyAll();
}

}  // namespace Engine
