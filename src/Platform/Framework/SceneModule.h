// The scene module: scene loads as awaitable tasks.
//
//   co_await Framework::ModuleSystem::Get<Framework::SceneModule>().LoadScene("MainUI");
//   // the scene is loaded and active here; its objects exist and have woken up
//
// A load is requested when the task is first awaited (or forgotten) and applies at the
// end of that frame, where the world loads scenes (see Engine/Application.h); the task
// resumes at the next frame's task point. A failed load (missing or malformed scene)
// throws to the awaiting caller and leaves the loaded scenes as they were.
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Framework/Module.h"

#include <functional>
#include <string>

namespace Framework {

// Single replaces every loaded scene except the persistent one; Additive is not supported.
enum class LoadSceneMode { Single, Additive };

class SceneModule final : public Module {
 public:
  // `suspendLoad` true (load without activating) and the Additive mode are not supported
  // and fail the task. `priority` is accepted for callers that pass one. With `gcCollect`
  // the resource module drops unused assets right after the load. `progressCallback`
  // hears 0 when the load is requested and 1 when it has applied.
  Async::Task<void> LoadScene(std::string location, LoadSceneMode mode = LoadSceneMode::Single,
                              bool suspendLoad = false, int priority = 100, bool gcCollect = true,
                              std::function<void(float)> progressCallback = {});

  // Name of the active scene.
  const std::string& ActiveSceneName() const;
  // Loads requested and not yet applied.
  int PendingLoads() const { return _pending; }

 private:
  int _pending = 0;
};

}  // namespace Framework
