#include "Platform/Framework/SceneModule.h"

#include "Platform/Async/Scheduler.h"
#include "Platform/Engine/AssetSource.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/SceneLoader.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/ResourceModule.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace Framework {

namespace {

// The pictures a scene's file names: every string in it that is the address of a picture
// in the source, in the order they appear.
std::vector<std::string> ScenePictures(const std::string& location) {
  Engine::AssetSource& source = Engine::World::Current().GetAssetSource();
  std::vector<std::string> out;
  std::shared_ptr<nlohmann::json> doc;
  try {
    auto text = source.Read(location);
    if (!text) return out;
    doc = Engine::SceneLoader::Parse(*text, source.Describe(location));
  } catch (const std::exception&) {
    return out;  // the load itself reports a broken scene
  }
  std::set<std::string> seen;
  std::vector<const nlohmann::json*> stack{doc.get()};
  while (!stack.empty()) {
    const nlohmann::json* node = stack.back();
    stack.pop_back();
    if (node->is_string()) {
      const std::string& value = node->get_ref<const std::string&>();
      if (seen.insert(value).second && source.Contains(value)) {
        std::string ext = source.Extension(value);
        if (ext == "png" || ext == "jpg") out.push_back(value);
      }
    } else if (node->is_structured()) {
      // Reversed onto the stack, so they come off in file order.
      std::vector<const nlohmann::json*> children;
      for (const auto& child : *node) children.push_back(&child);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
  }
  return out;
}

}  // namespace

void SceneModule::PreloadPictures(const std::string& location) {
  for (const auto& p : _preloads)
    if (p->Scene == location && !p->Dropped) return;
  auto preload = std::make_shared<Preload>();
  preload->Scene = location;
  _preloads.push_back(preload);
  RunPreload(preload).Forget();
}

size_t SceneModule::PreloadedCount(const std::string& location) const {
  for (const auto& p : _preloads)
    if (p->Scene == location && !p->Dropped) return p->Held.size();
  return 0;
}

Async::Task<void> SceneModule::RunPreload(std::shared_ptr<Preload> preload) {
  auto first = Async::NextFrame();
  co_await first;
  if (preload->Dropped) co_return;
  Engine::Assets& assets = Engine::World::Current().GetAssets();
  if (!assets.HasLoader<Engine::Texture>()) co_return;
  double frameStart = Engine::Time::RealtimeSinceStartup();
  for (const std::string& address : ScenePictures(preload->Scene)) {
    if ((Engine::Time::RealtimeSinceStartup() - frameStart) * 1000.0 >= kPreloadMsPerFrame) {
      auto next = Async::NextFrame();
      co_await next;
      if (preload->Dropped) co_return;  // the scene loaded before all of it was ready
      frameStart = Engine::Time::RealtimeSinceStartup();
    }
    try {
      preload->Held.push_back(assets.Load<Engine::Texture>(address));
    } catch (const std::exception&) {
      // Left for the load, which reports a broken picture where it is used.
    }
  }
  preload->Done = true;
}

void SceneModule::DropPreloadsAfterLoad(const std::string& loaded) {
  // The loaded scene holds its own pictures now; a finished preload of another scene was
  // for a switch that did not come.
  for (auto& p : _preloads)
    if (p->Scene == loaded || p->Done) p->Dropped = true;
  for (auto& p : _preloads)
    if (p->Dropped) p->Held.clear();
  std::erase_if(_preloads, [](const auto& p) { return p->Dropped; });
}

Async::Task<void> SceneModule::LoadScene(std::string location, LoadSceneMode mode, bool suspendLoad, int priority,
                                         bool gcCollect, std::function<void(float)> progressCallback) {
  if (mode != LoadSceneMode::Single)
    throw NotImplementedError("Scene '" + location + "': only single-mode scene loads are supported");
  if (suspendLoad) throw NotImplementedError("Scene '" + location + "': suspended scene loads are not supported");

  Async::CompletionSource<bool> done;
  ++_pending;
  if (progressCallback) progressCallback(0.0f);
  Engine::World::Current().RequestSceneLoad(location,
                                            [this, done, gcCollect, location](Engine::Scene*, std::exception_ptr error) mutable {
                                              --_pending;
                                              if (!error) DropPreloadsAfterLoad(location);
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
