/*
 * Keeps one listener list per event id, created by the first add.
 */
#include "Platform/Framework/EventDispatcher.h"

namespace Framework {

bool EventDispatcher::Add(int32_t eventId, Core::CallbackId id, Listener listener) {
  if (!_events[eventId].Add(id, std::move(listener))) {
    Core::Log::Warning("Event {}: this listener is already added", eventId);
    return false;
  }
  return true;
}

bool EventDispatcher::Remove(int32_t eventId, Core::CallbackId id) {
  auto it = _events.find(eventId);
  if (it == _events.end() || !it->second.Remove(id)) return false;
  // An emptied list is erased only outside a dispatch; during one, Send is still working inside
  // it, so the entry stays in the map.
  if (!it->second.Dispatching() && it->second.Empty()) _events.erase(it);
  return true;
}

size_t EventDispatcher::ListenerCount(int32_t eventId) const {
  auto it = _events.find(eventId);
  return it == _events.end() ? 0 : it->second.Count();
}

}  // namespace Framework
