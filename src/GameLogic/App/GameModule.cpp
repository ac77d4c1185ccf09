/*
 * Hands out framework modules from static pointers that are filled on first use. The accessors
 * first call CheckApplication, which empties the slots when the application's generation number
 * has changed, so a pointer from a former application is not returned. Most slots are then filled
 * from the module registry, while Base searches the scenes and UI asks its singleton.
 */
#include "GameLogic/App/GameModule.h"

#include "GameLogic/UI/UIModule.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/DebuggerModule.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/RootModule.h"
#include "Platform/Framework/SceneModule.h"
#include "Platform/Framework/TimerModule.h"
#include "Platform/Framework/UpdateDriver.h"

namespace GameLogic {

// If the slots were filled at generation 3 and the application now reports 4, they are all cleared
// and the stamp becomes 4; further calls at 4 return early.
void GameModule::CheckApplication() {
  uint64_t generation = Engine::Application::Generation();
  if (generation == _generation) return;
  _base = nullptr;
  _debugger = nullptr;
  _resource = nullptr;
  _audio = nullptr;
  _ui = nullptr;
  _scene = nullptr;
  _timer = nullptr;
  _localization = nullptr;
  _updateDriver = nullptr;
  _generation = generation;
}

namespace {
// A failed lookup leaves the slot null, so the next call asks the registry again and logs the
// assertion again.
template <class T>
T* Cached(T*& slot) {
  if (!slot) slot = GameModule::Get<T>();
  return slot;
}
}  // namespace

// Takes the first RootModule found below the scene roots. When there is none it returns null and
// repeats the search at the next call.
Framework::RootModule* GameModule::Base() {
  CheckApplication();
  if (!_base) {
    if (auto* world = Engine::World::TryCurrent()) {
      for (Engine::Scene* scene : world->LoadedScenes()) {
        for (Engine::Transform* root : scene->Roots()) {
          if (auto* r = root->GetSceneObject().GetComponentInChildren<Framework::RootModule>(true)) {
            _base = r;
            break;
          }
        }
        // The break above leaves just the loop over roots; this one ends the loop over scenes.
        if (_base) break;
      }
    }
  }
  return _base;
}

Framework::DebuggerModule* GameModule::Debugger() {
  CheckApplication();
  return Cached(_debugger);
}
Framework::ResourceModule* GameModule::Resource() {
  CheckApplication();
  return Cached(_resource);
}
Framework::AudioModule* GameModule::Audio() {
  CheckApplication();
  return Cached(_audio);
}
// Instance() creates the UI module when it is missing, so a call after its release makes a new
// one.
UIModule* GameModule::UI() {
  CheckApplication();
  // The module is a singleton that a release at exit frees; never hand out a freed one.
  if (!_ui || !UIModule::IsValid()) _ui = &UIModule::Instance();
  return _ui;
}
Framework::SceneModule* GameModule::Scene() {
  CheckApplication();
  return Cached(_scene);
}
Framework::TimerModule* GameModule::Timer() {
  CheckApplication();
  return Cached(_timer);
}
Framework::LocalizationModule* GameModule::Localization() {
  CheckApplication();
  return Cached(_localization);
}
Framework::UpdateDriver* GameModule::UpdateDriver() {
  CheckApplication();
  return Cached(_updateDriver);
}

void GameModule::Shutdown() {
  Core::Log::Info("GameModule Shutdown");
  // A stamp of 0 differs from any nonzero generation, which makes CheckApplication clear the
  // slots.
  _generation = 0;
  CheckApplication();
}

}  // namespace GameLogic
