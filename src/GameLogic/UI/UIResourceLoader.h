// The loader of window and widget layouts. The default forwards to the framework's
// resource module; tests and tools may install their own in UIModule::Resource.
#pragma once

#include "Platform/Async/Cancellation.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/SceneObject.h"

#include <string>

namespace GameLogic {

class IUIResourceLoader {
 public:
  virtual ~IUIResourceLoader() = default;
  // The instantiated layout under `parent`, or nullptr.
  virtual Engine::SceneObject* LoadSceneObject(const std::string& location, Engine::Transform* parent = nullptr,
                                               const std::string& packageName = "") = 0;
  // As above, resuming at a later frame; errors reach the awaiting caller.
  virtual Async::Task<Engine::Handle<Engine::SceneObject>> LoadSceneObjectAsync(
      std::string location, Engine::Transform* parent = nullptr, Async::CancellationToken cancellation = {},
      std::string packageName = "") = 0;
};

class UIResourceLoader final : public IUIResourceLoader {
 public:
  Engine::SceneObject* LoadSceneObject(const std::string& location, Engine::Transform* parent = nullptr,
                                       const std::string& packageName = "") override;
  Async::Task<Engine::Handle<Engine::SceneObject>> LoadSceneObjectAsync(std::string location,
                                                                        Engine::Transform* parent = nullptr,
                                                                        Async::CancellationToken cancellation = {},
                                                                        std::string packageName = "") override;
};

// Layouts shipped with the program itself ("LogUI"), loaded synchronously.
Engine::SceneObject* LoadBuiltInLayout(const std::string& location, Engine::Transform* parent);

}  // namespace GameLogic
