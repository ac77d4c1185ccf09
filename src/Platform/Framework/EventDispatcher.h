// The event bus: listeners with 0 to 4 arguments under integer event ids.
//
// A listener is keyed by its delegate identity (owner plus handler, see Core::Delegate),
// so removing with an equal delegate removes exactly that listener. Send calls every
// listener of the id synchronously, in the order they were added. Adds and removes while
// an event is being sent follow Core::ListenerList's rule: an added one is first called
// by the next Send, a removed one is not called again, a listener whose owner is gone is
// dropped.
#pragma once

#include "Platform/Core/Delegate.h"
#include "Platform/Core/ListenerList.h"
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
    const Core::CallbackId id = handler.Id();
    auto holder = std::make_shared<Core::Delegate<void(Args...)>>(std::move(handler));
    return Add(eventId, id, Listener{typeid(void(Args...)), std::move(holder), &IsLiveDelegate<Args...>});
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
    const std::type_index signature = typeid(void(Args...));
    it->second.Dispatch(
        [&](const Listener& l) {
          if (l.Signature != signature) {
            Core::Log::Error("Event {} sent with arguments that its listener does not take", eventId);
            return;
          }
          (*std::static_pointer_cast<Core::Delegate<void(Args...)>>(l.Holder))(args...);
        },
        "event listener");
  }

  size_t ListenerCount(int32_t eventId) const;
  void Clear() { _events.clear(); }

 private:
  struct Listener {
    std::type_index Signature;
    std::shared_ptr<void> Holder;
    bool (*Live)(const void*);
    bool IsLive() const { return Live(Holder.get()); }
  };
  template <class... Args>
  static bool IsLiveDelegate(const void* d) {
    return static_cast<const Core::Delegate<void(Args...)>*>(d)->IsLive();
  }

  bool Add(int32_t eventId, Core::CallbackId id, Listener listener);
  bool Remove(int32_t eventId, Core::CallbackId id);

  // Node-based: an entry stays put while other ids are added during a Send.
  std::unordered_map<int32_t, Core::ListenerList<Listener>> _events;
};

}  // namespace Framework
