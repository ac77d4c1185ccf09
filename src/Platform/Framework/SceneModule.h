// The scene module: scene loads as awaitable tasks.
//
//   co_await Framework::ModuleSystem::Get<Framework::SceneModule>().LoadScene("MainUI");
//   // the scene is loaded and active here; its objects exist and have woken up
//
// A load is requested when the task is first awaited (or forgotten) and applies at the
// end of that frame, where the world loads scenes (see Engine/Application.h); the task
// resumes at the next frame's task point. A failed load (missing or malformed scene)
// throws to the awaiting caller and leaves the loaded scenes as they were.
//
// A load builds the whole scene in one frame, and decoding its big pictures is most of
// that. PreloadPictures, called when a switch starts (as a wipe closes), decodes them ahead,
// about one big picture per frame, and keeps them until that scene has loaded. It takes a
// window layout too (UIModule::PreloadUI), held until the next scene load.
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Framework/Module.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

  // Starts decoding the pictures the scene's (or layout's) file names, from the next frame
  // on, spread so that each frame does about kPreloadMsPerFrame of it (at least one
  // picture). Does nothing when that file is already being preloaded; a missing or
  // malformed one preloads nothing (its load reports the error). What it holds is let go
  // once that scene has loaded, or when another scene loads after it finished.
  void PreloadPictures(const std::string& location);
  // Pictures preloaded (and held) for the scene so far; 0 when none is under way.
  size_t PreloadedCount(const std::string& location) const;
  static constexpr double kPreloadMsPerFrame = 4.0;

  // Name of the active scene.
  const std::string& ActiveSceneName() const;
  // Loads requested and not yet applied.
  int PendingLoads() const { return _pending; }

 private:
  struct Preload {
    std::string Scene;
    std::vector<std::shared_ptr<void>> Held;
    bool Done = false;
    bool Dropped = false;
  };
  static Async::Task<void> RunPreload(std::shared_ptr<Preload> preload);
  void DropPreloadsAfterLoad(const std::string& loaded);

  int _pending = 0;
  std::vector<std::shared_ptr<Preload>> _preloads;
};

}  // namespace Framework
