// SDL start-up shared by the devices, and the one event pump.
//
// Each device asks for the SDL subsystems it needs (Require(SDL_INIT_VIDEO)); SDL is shut
// down when the application ends. The event pump polls SDL once per frame at the Input
// phase and hands every event to its listeners (the window, the input system), so no
// device polls on its own.
#pragma once

#include "Platform/Core/ListenerList.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

class SdlSystem {
 public:
  SdlSystem();
  ~SdlSystem();

  static SdlSystem& Current();

  // Initialises the subsystems if needed; false when SDL refuses (with an Error logged,
  // unless the caller has a fallback and reports the failure itself).
  bool Require(uint32_t subsystems, bool logFailure = true);
  bool Has(uint32_t subsystems) const { return (SDL_WasInit(subsystems) & subsystems) == subsystems; }

  using EventListener = std::function<void(const SDL_Event&)>;
  uint32_t AddEventListener(EventListener listener);
  void RemoveEventListener(uint32_t id);
  // Delivers one event as if SDL had produced it (tests, injected input).
  void Dispatch(const SDL_Event& event);

 private:
  void Pump();

  uint32_t _initialised = 0;
  uint32_t _hook = 0;
  Core::ListenerList<EventListener> _listeners;
};

}  // namespace Engine
