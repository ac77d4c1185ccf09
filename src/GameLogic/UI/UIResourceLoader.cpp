#include "GameLogic/UI/UIResourceLoader.h"

#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"

namespace GameLogic {

namespace {
// The current application's module, asked each time: the loader is held process-wide and
// may outlive the application it was made in.
Framework::ResourceModule& Resources() { return Framework::ModuleSystem::Get<Framework::ResourceModule>(); }
}  // namespace

Engine::SceneObject* UIResourceLoader::LoadSceneObject(const std::string& location, Engine::Transform* parent,
                                                       const std::string& packageName) {
  return Resources().LoadSceneObject(location, parent, packageName);
}

Async::Task<Engine::Handle<Engine::SceneObject>> UIResourceLoader::LoadSceneObjectAsync(
    std::string location, Engine::Transform* parent, Async::CancellationToken cancellation, std::string packageName) {
  auto load =
      Resources().LoadSceneObjectAsync(std::move(location), parent, std::move(cancellation), std::move(packageName));
  co_return co_await std::move(load);
}

Engine::SceneObject* LoadBuiltInLayout(const std::string& location, Engine::Transform* parent) {
  return Resources().LoadBuiltInSceneObject(location, parent);
}

}  // namespace GameLogic
