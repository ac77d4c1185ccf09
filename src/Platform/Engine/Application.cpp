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

namespace Engine {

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

bool Application::RunFrame() {
  if (_shutDown) return false;
  double now = Time::RealtimeSinceStartup();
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
  Time::Advance(realDelta);
  FixedSteps();
  RunHooks(FramePhase::UIPointer);
  _world->RunStarts();
  _world->RunUpdates();
  RunHooks(FramePhase::Framework);
  RunHooks(FramePhase::Tasks);
  _world->RunLateUpdates();
  RunHooks(FramePhase::LateUpdate);
  RunHooks(FramePhase::Render);
  _world->EndOfFrame();
  RunHooks(FramePhase::EndOfFrame);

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
    if (paced && !std::exchange(_nextFrameAtOnce, false)) {
      double left = frameBudget - (Time::RealtimeSinceStartup() - start);
      if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
  }
  Shutdown();
  return _exitCode;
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
