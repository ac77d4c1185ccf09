// The event bus: listeners with 0 to 4 arguments under integer event ids.
//
// A listener is keyed by its delegate identity (owner plus handler, see Core::Delegate),
// so removing with an equal delegate removes exactly that listener. Send calls every
// listener of the id synchronously, in the order they were added. Listeners may be
// added or removed while an event is being sent: an added one is first called by the
// next Send, a removed one is not called again (depth counter, pending adds, removed
// flag and a sweep when the outermost Send returns).
#pragma once

#include "Platform/Core/Delegate.h"
#include "Platform/Core/Log.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Framework {

class EventDispatcher {
 public:
  template <class... Args>
  bool AddEventListener(int32_t eventId, Core::Delegate<void(Args...)> handler) {
    static_assert(sizeof...(Args) <= 4, "events carry at most four arguments");
    auto holder = std::make_shared<Core::Delegate<void(Args...)>>(std::move(handler));
    return Add(eventId, typeid(void(Args...)), holder->Id(), holder);
  }

  template <class... Args>
  bool RemoveEventListener(int32_t eventId, const Core::Delegate<void(Args...)>& handler) {
    return Remove(eventId, handler.Id());
  }
  bool RemoveEventListener(int32_t eventId, Core::CallbackId id) { return Remove(eventId, id); }

  template <class... Args>
  void Send(int32_t eventId, Args... args) {
    auto it = _events.find(eventId);
    if (it == _events.end()) return;
    Entry& entry = it->second;
    const std::type_index signature = typeid(void(Args...));
    ++entry.Depth;
    const size_t count = entry.Listeners.size();
    for (size_t i = 0; i < count; ++i) {
      Listener& l = entry.Listeners[i];
      if (l.Removed) continue;
      if (l.Signature != signature) {
        Core::Log::Error("Event {} sent with arguments that its listener does not take", eventId);
        continue;
      }
      // Hold the delegate: the listener may remove itself while running.
      auto holder = std::static_pointer_cast<Core::Delegate<void(Args...)>>(l.Holder);
      try {
        (*holder)(args...);
      } catch (const std::exception& e) {
        Core::Log::Exception(e, "event listener");
      }
    }
    if (--entry.Depth == 0) Settle(entry);
  }

  bool HasListener(int32_t eventId) const;
  size_t ListenerCount(int32_t eventId) const;
  void Clear() { _events.clear(); }

 private:
  struct Listener {
    Core::CallbackId Id;
    std::type_index Signature;
    std::shared_ptr<void> Holder;
    bool Removed = false;
  };
  struct Entry {
    std::vector<Listener> Listeners;
    std::vector<Listener> Pending;
    int Depth = 0;
    bool NeedsSweep = false;
  };

  bool Add(int32_t eventId, std::type_index signature, Core::CallbackId id, std::shared_ptr<void> holder);
  bool Remove(int32_t eventId, Core::CallbackId id);
  static void Settle(Entry& entry);

  std::unordered_map<int32_t, Entry> _events;
};

}  // namespace Framework
