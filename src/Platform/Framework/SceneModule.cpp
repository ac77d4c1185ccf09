#include "Platform/Framework/SceneModule.h"

#include "Platform/Async/Scheduler.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/ResourceModule.h"

#include <stdexcept>

namespace Framework {

Async::Task<void> SceneModule::LoadScene(std::string location, LoadSceneMode mode, bool suspendLoad, int priority,
                                         bool gcCollect, std::function<void(float)> progressCallback) {
  if (mode != LoadSceneMode::Single)
    throw NotImplementedError("Scene '" + location + "': only single-mode scene loads are supported");
  if (suspendLoad) throw NotImplementedError("Scene '" + location + "': suspended scene loads are not supported");

  Async::CompletionSource<bool> done;
  ++_pending;
  if (progressCallback) progressCallback(0.0f);
  Engine::World::Current().RequestSceneLoad(location,
                                            [this, done, gcCollect](Engine::Scene*, std::exception_ptr error) mutable {
                                              --_pending;
                                              if (error) {
                                                done.SetException(error);
                                                return;
                                              }
                                              // The old scene's assets are unused from here on.
                                              if (gcCollect)
                                                if (auto* resources = ModuleSystem::TryGet<ResourceModule>())
                                                  resources->UnloadUnusedAssets();
                                              done.SetResult(true);
                                            });
  auto wait = done.Wait();
  co_await wait;
  if (progressCallback) progressCallback(1.0f);
}

const std::string& SceneModule::ActiveSceneName() const { return Engine::World::Current().ActiveScene().Name(); }

}  // namespace Framework
