/*
 * Starts SDL subsystems on demand and feeds SDL events to the listeners. The constructor hooks
 * Pump into the application's Input phase, and the destructor undoes the hook and shuts SDL down
 * if Require started anything.
 */
#include "Platform/Engine/Sdl.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"

#include <algorithm>

namespace Engine {

SdlSystem::SdlSystem() {
  _hook = Application::Current().AddHook(FramePhase::Input, [this] { Pump(); }, -100);
}

SdlSystem::~SdlSystem() {
  if (auto* app = Application::TryCurrent()) app->RemoveHook(_hook);
  if (_initialised) {
    SDL_QuitSubSystem(_initialised);
    SDL_Quit();
  }
}

SdlSystem& SdlSystem::Current() { return Application::Current().Service<SdlSystem>(); }

bool SdlSystem::Require(uint32_t subsystems, bool logFailure) {
  // Only what is not yet running is started and recorded: asking for video and audio while video
  // runs initialises audio alone.
  uint32_t missing = subsystems & ~SDL_WasInit(subsystems);
  if (!missing) return true;
  if (SDL_InitSubSystem(missing) != 0) {
    if (logFailure) Core::Log::Error("SDL could not start ({:#x}): {}", missing, SDL_GetError());
    return false;
  }
  _initialised |= missing;
  return true;
}

uint32_t SdlSystem::AddEventListener(EventListener listener) { return _listeners.AddNumbered(std::move(listener)); }

void SdlSystem::RemoveEventListener(uint32_t id) { _listeners.RemoveNumbered(id); }

void SdlSystem::Dispatch(const SDL_Event& event) {
  _listeners.Dispatch([&event](const EventListener& fn) { fn(event); });
}

void SdlSystem::Pump() {
  // Nothing can be polled until a required subsystem has brought SDL's event queue up.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Dispatch(event);
}

}  // namespace Engine
