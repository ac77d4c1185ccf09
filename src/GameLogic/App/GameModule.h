// GameModule: how game-logic code reaches the framework's modules and the UI module.
// Each property asks the framework once and caches the answer until Shutdown.
#pragma once

#include "Platform/Core/Log.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Framework/Module.h"

namespace Framework {
class AudioModule;
class DebuggerModule;
class LocalizationModule;
class ResourceModule;
class SceneModule;
class TimerModule;
class UpdateDriver;
class RootModule;
}  // namespace Framework

namespace GameLogic {

class UIModule;

class GameModule {
 public:
  static Framework::RootModule* Base();
  static void SetBase(Framework::RootModule* base) { _base = base; }
  static Framework::DebuggerModule* Debugger();
  static void SetDebugger(Framework::DebuggerModule* debugger) { _debugger = debugger; }
  static Framework::ResourceModule* Resource();
  static Framework::AudioModule* Audio();
  static UIModule* UI();
  static Framework::SceneModule* Scene();
  static Framework::TimerModule* Timer();
  static Framework::LocalizationModule* Localization();
  static Framework::UpdateDriver* UpdateDriver();

  // The module of type T from the framework's registry; a failed assertion
  // "{full name} is null" and nullptr when the registry has none.
  template <class T>
  static T* Get() {
    auto* modules = Framework::ModuleSystem::TryCurrent();
    T* module = modules ? &modules->GetModule<T>() : nullptr;
    if (!module) Core::Log::Assert(false, Core::FullTypeName<T>() + " is null");
    return module;
  }

  static void Shutdown();

 private:
  // Clears the cache when a new application replaced the one it was filled from.
  static void CheckApplication();
  static inline uint64_t _generation = 0;

  static inline Framework::RootModule* _base = nullptr;
  static inline Framework::DebuggerModule* _debugger = nullptr;
  static inline Framework::ResourceModule* _resource = nullptr;
  static inline Framework::AudioModule* _audio = nullptr;
  static inline UIModule* _ui = nullptr;
  static inline Framework::SceneModule* _scene = nullptr;
  static inline Framework::TimerModule* _timer = nullptr;
  static inline Framework::LocalizationModule* _localization = nullptr;
  static inline Framework::UpdateDriver* _updateDriver = nullptr;
};

}  // namespace GameLogic
