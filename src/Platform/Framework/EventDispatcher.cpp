#include "Platform/Framework/EventDispatcher.h"

#include <algorithm>

namespace Framework {

bool EventDispatcher::Add(int32_t eventId, std::type_index signature, Core::CallbackId id, std::shared_ptr<void> holder) {
  Entry& entry = _events[eventId];
  auto same = [&](const Listener& l) { return !l.Removed && l.Id == id; };
  if (std::any_of(entry.Listeners.begin(), entry.Listeners.end(), same) ||
      std::any_of(entry.Pending.begin(), entry.Pending.end(), same)) {
    Core::Log::Warning("Event {}: this listener is already added", eventId);
    return false;
  }
  Listener l{id, signature, std::move(holder), false};
  if (entry.Depth > 0) {
    entry.Pending.push_back(std::move(l));
  } else {
    entry.Listeners.push_back(std::move(l));
  }
  return true;
}

bool EventDispatcher::Remove(int32_t eventId, Core::CallbackId id) {
  auto it = _events.find(eventId);
  if (it == _events.end()) return false;
  Entry& entry = it->second;
  bool removed = false;
  for (auto* list : {&entry.Listeners, &entry.Pending}) {
    for (auto& l : *list) {
      if (!l.Removed && l.Id == id) {
        l.Removed = true;
        removed = true;
      }
    }
  }
  if (!removed) return false;
  if (entry.Depth > 0) {
    entry.NeedsSweep = true;
  } else {
    Settle(entry);
    if (entry.Listeners.empty()) _events.erase(it);
  }
  return true;
}

void EventDispatcher::Settle(Entry& entry) {
  std::erase_if(entry.Listeners, [](const Listener& l) { return l.Removed; });
  for (auto& l : entry.Pending)
    if (!l.Removed) entry.Listeners.push_back(std::move(l));
  entry.Pending.clear();
  entry.NeedsSweep = false;
}

bool EventDispatcher::HasListener(int32_t eventId) const { return ListenerCount(eventId) > 0; }

size_t EventDispatcher::ListenerCount(int32_t eventId) const {
  auto it = _events.find(eventId);
  if (it == _events.end()) return 0;
  size_t n = 0;
  for (auto& l : it->second.Listeners) n += !l.Removed;
  for (auto& l : it->second.Pending) n += !l.Removed;
  return n;
}

}  // namespace Framework
