// The wipe transition as the screens reach it: through its event proxy, which the game
// entry registers (GameEventHelper::Init) before any screen opens.
#pragma once

#include "GameLogic/Events/EventInterfaces.h"
#include "Platform/Framework/GameEvent.h"

#include <stdexcept>

namespace GameLogic {

inline IRectWipeTransitionUI& WipeEvents() {
  auto* proxy = Framework::GameEvent::Get<IRectWipeTransitionUI>();
  if (!proxy) throw std::logic_error("IRectWipeTransitionUI has no proxy: GameEventHelper::Init has not run");
  return *proxy;
}

}  // namespace GameLogic
