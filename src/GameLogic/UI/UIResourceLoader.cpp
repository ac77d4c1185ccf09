#include "GameLogic/UI/UIResourceLoader.h"

#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"

namespace GameLogic {

UIResourceLoader::UIResourceLoader() : _resourceLoaderImp(&Framework::ModuleSystem::Get<Framework::ResourceModule>()) {}

Engine::SceneObject* UIResourceLoader::LoadSceneObject(const std::string& location, Engine::Transform* parent,
                                                       const std::string& packageName) {
  return _resourceLoaderImp->LoadSceneObject(location, parent, packageName);
}

Async::Task<Engine::Handle<Engine::SceneObject>> UIResourceLoader::LoadSceneObjectAsync(
    std::string location, Engine::Transform* parent, Async::CancellationToken cancellation, std::string packageName) {
  auto load = _resourceLoaderImp->LoadSceneObjectAsync(std::move(location), parent, std::move(cancellation),
                                                      std::move(packageName));
  co_return co_await std::move(load);
}

Engine::SceneObject* LoadBuiltInLayout(const std::string& location, Engine::Transform* parent) {
  return Framework::ModuleSystem::Get<Framework::ResourceModule>().LoadBuiltInSceneObject(location, parent);
}

}  // namespace GameLogic
