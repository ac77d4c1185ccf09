// The application and its main loop.
//
// One frame, in this order, on the main thread:
//   1. Input        poll input; queue pointer events                     (hooks)
//   2. time         frame time = real delta clamped to 0.1 s (or the fixed frame time)
//                   times the time scale; unscaled time kept too
//   3. fixed steps  of 0.02 s game time, at most 8 per frame; each step:
//                   PhysicsStep hooks (physics step, then the contacts recorded during
//                   it are delivered), component FixedUpdate, FixedUpdate hooks.
//                   Nothing changes the physics world inside a physics callback.
//   4. UIPointer    UI pointer dispatch to the topmost raycast target       (hooks)
//   5. components   Start of new components, then Update
//   6. Framework    the framework's update driver: timers, per-frame listeners in
//                   registration order, singleton passes, procedures        (hooks)
//   7. Tasks        task continuations (next frame, delays, waits) and tweens (hooks)
//   8. late         component LateUpdate, then LateUpdate hooks
//   9. Render       cameras by depth, world then canvases, post-render hooks, present
//  10. end          deferred destruction; scene loads apply; EndOfFrame hooks
//
// Headless runs use the same loop with a fixed frame time and no window.
#pragma once

#include "Platform/Engine/World.h"
#include "Platform/Core/ListenerList.h"

#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

enum class FramePhase { Input, PhysicsStep, FixedUpdate, UIPointer, Framework, Tasks, LateUpdate, Render, EndOfFrame, Count };

// Where the wall time of one frame went, from the start of one frame to the start of the
// next: the phases of RunFrame, then the frame-rate cap's wait. CpuMs is the main
// thread's CPU time over the same span, so work and waiting (or being descheduled) can be
// told apart.
struct FrameProfile {
  enum Section { Input, FixedSteps, UIPointer, Updates, Framework, Tasks, Late, Render, End, Pacing, Count };
  static const char* SectionName(int section);
  uint64_t Frame = 0;
  double WallMs = 0;
  double CpuMs = 0;
  double SectionMs[Count] = {};
};

struct ApplicationOptions {
  // Seconds per frame; 0 means real time.
  double FixedDeltaTime = 0;
  // Quit after this many frames; 0 means run until asked to quit.
  uint64_t MaxFrames = 0;
  // Frame-rate cap for real-time runs without vsync (headless).
  int TargetFrameRate = 60;
  std::string DataDirectory;
  // When set, gives each frame's real delta instead of the clock or FixedDeltaTime
  // (replays feed the recorded deltas); such runs are not paced.
  std::function<double()> DeltaSource;
};

class Application {
 public:
  explicit Application(ApplicationOptions options = {});
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application& Current();
  static Application* TryCurrent() { return _current; }
  // Counts applications made in this process: caches keyed to one application (tests make
  // many) compare it to notice a new one.
  static uint64_t Generation() { return _generation; }

  const ApplicationOptions& Options() const { return _options; }
  World& GetWorld() { return *_world; }

  // Hooks run at their phase in ascending `order`, then registration order; adds and
  // removes while a phase runs follow Core::ListenerList's rule.
  using HookId = uint32_t;
  HookId AddHook(FramePhase phase, std::function<void()> hook, int order = 0);
  void RemoveHook(HookId id);

  // Runs one frame; false once the application should stop.
  bool RunFrame();
  // Runs frames until Quit, a signal, or MaxFrames; then Shutdown. Returns the exit code.
  int Run();
  // The next frame starts as soon as this one ends, without the frame-rate cap's wait:
  // for frames that only carry start-up work forward (the boot's steps each take a frame)
  // and show nothing that needs the time. Asked for again each frame that needs it.
  void RunNextFrameAtOnce() { _nextFrameAtOnce = true; }
  // Asks the loop to stop after the current frame.
  void Quit(int exitCode = 0);
  bool IsQuitting() const { return _quitRequested; }
  // Exit listeners, then the world is torn down; idempotent.
  void Shutdown();
  // Listeners run once, in registration order, when the application exits.
  HookId AddQuitListener(std::function<void()> listener);
  void RemoveQuitListener(HookId id);

  // Per-application services of higher layers (task scheduler, tweens, framework
  // modules), created on first use and destroyed in reverse order at shutdown.
  template <class T>
  T& Service() {
    auto it = _serviceIndex.find(typeid(T));
    if (it != _serviceIndex.end()) return *static_cast<T*>(_services[it->second].Ptr);
    auto holder = std::make_shared<T>();
    T* raw = holder.get();
    _serviceIndex[typeid(T)] = _services.size();
    _services.push_back({std::static_pointer_cast<void>(holder), raw});
    return *raw;
  }
  template <class T>
  T* TryService() {
    auto it = _serviceIndex.find(typeid(T));
    return it == _serviceIndex.end() ? nullptr : static_cast<T*>(_services[it->second].Ptr);
  }

  // Set from a signal handler (SIGINT/SIGTERM): the loop ends cleanly at the next frame.
  static void RequestStopFromSignal();

  // The frame that ended last, its wait included (valid from the second frame's start).
  const FrameProfile& LastFrameProfile() const { return _lastProfile; }

  // Game time not yet spent on fixed steps; recorded and restored by run replays.
  double FixedAccumulator() const { return _fixedAccumulator; }
  void SetFixedAccumulator(double seconds) { _fixedAccumulator = seconds; }

 private:
  void RunHooks(FramePhase phase);
  void FixedSteps();
  void Mark(FrameProfile::Section section);
  void Pace(double frameStart, double budget);

  struct ServiceSlot {
    std::shared_ptr<void> Holder;
    void* Ptr;
  };

  static Application* _current;
  static std::atomic<bool> _signalStop;
  static inline uint64_t _generation = 0;

  ApplicationOptions _options;
  std::unique_ptr<World> _world;
  Core::ListenerList<std::function<void()>> _hooks[static_cast<int>(FramePhase::Count)];
  Core::ListenerList<std::function<void()>> _quitListeners;
  HookId _nextHookId = 1;
  std::vector<ServiceSlot> _services;
  std::map<std::type_index, size_t> _serviceIndex;
  double _fixedAccumulator = 0;
  double _lastFrameStart = -1;
  FrameProfile _profile;
  FrameProfile _lastProfile;
  double _markTime = -1;
  double _nextDeadline = -1;  // when the paced loop starts its next frame
  double _cpuAtFrameStart = -1;
  bool _quitRequested = false;
  bool _nextFrameAtOnce = false;
  bool _shutDown = false;
  int _exitCode = 0;
};

}  // namespace Engine
