/*
 * Keeps the modules of one application: a frame hook drives their updates, and a quit listener or
 * the destructor shuts them down. Ownership follows creation order, while a second list of raw
 * pointers follows priority.
 */
#include "Platform/Framework/Module.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Time.h"

#include <algorithm>

namespace Framework {

ModuleSystem::ModuleSystem() {
  auto& app = Engine::Application::Current();
  _hook = app.AddHook(Engine::FramePhase::Framework,
                      [this] { Update(Engine::Time::DeltaTime(), Engine::Time::UnscaledDeltaTime()); });
  // Modules shut down after the application-exit listeners ran.
  app.AddQuitListener([this] { ShutdownAll(); });
}

ModuleSystem::~ModuleSystem() {
  ShutdownAll();
  if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
}

ModuleSystem& ModuleSystem::Current() { return Engine::Application::Current().Service<ModuleSystem>(); }

ModuleSystem* ModuleSystem::TryCurrent() {
  auto* app = Engine::Application::TryCurrent();
  return app ? &app->Service<ModuleSystem>() : nullptr;
}

void ModuleSystem::Add(std::type_index type, std::unique_ptr<Module> module) {
  Module* raw = module.get();
  _byType[type] = raw;
  _modules.push_back(std::move(module));
  // Keeps the list in descending priority. upper_bound places a newcomer after its equals, so with
  // 10, 0 present another 0 goes last and ties run in creation order.
  auto pos = std::upper_bound(_updateOrder.begin(), _updateOrder.end(), raw,
                              [](Module* a, Module* b) { return a->Priority() > b->Priority(); });
  _updateOrder.insert(pos, raw);
}

void ModuleSystem::Update(float elapseSeconds, float realElapseSeconds) {
  // Index loop: an update may create a module.
  for (size_t i = 0; i < _updateOrder.size(); ++i) {
    // Caught per module, so one that throws does not keep the rest from updating this frame.
    try {
      _updateOrder[i]->Update(elapseSeconds, realElapseSeconds);
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "module update");
    }
  }
}

void ModuleSystem::ShutdownAll() {
  if (_shutDown) return;
  // Set before the loop, so a nested call, or the destructor after the quit listener, does
  // nothing. Modules are only told to shut down here; the objects live until _modules is
  // destroyed.
  _shutDown = true;
  for (auto it = _modules.rbegin(); it != _modules.rend(); ++it) {
    try {
      (*it)->Shutdown();
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "module shutdown");
    }
  }
}

}  // namespace Framework
