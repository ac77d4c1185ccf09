// The game's event bus: one dispatcher plus a registry of event-interface
// implementations by full type name ("GameLogic.IBuildTowerLogic"). An application
// service: each application (and each test) starts with an empty bus.
//
//   GameEvent::AddEventListener<int>(id, Core::Delegate<void(int)>::Bind<&T::OnHp>(this));
//   GameEvent::Send(id, 3);
//   GameEvent::Get<IBuildTowerUI>()->ChangeHp(3);   // through a registered proxy
#pragma once

#include "Platform/Core/TypeName.h"
#include "Platform/Framework/EventDispatcher.h"
#include "Platform/Framework/MemoryPool.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Framework {

class EventMgr {
 public:
  EventMgr();
  static EventMgr& Current();

  EventDispatcher& Dispatcher() { return _dispatcher; }

  // A later registration under the same name replaces the earlier one.
  void RegisterEventInterfaceImp(const std::string& fullName, std::shared_ptr<void> implementation);
  void* GetInterfaceImp(const std::string& fullName) const;
  // Keeps an object alive as long as the bus (proxies that registered themselves).
  void Own(std::shared_ptr<void> object) { _owned.push_back(std::move(object)); }

 private:
  EventDispatcher _dispatcher;
  std::map<std::string, std::shared_ptr<void>> _interfaces;
  std::vector<std::shared_ptr<void>> _owned;
};

class GameEvent {
 public:
  static EventDispatcher& Dispatcher() { return EventMgr::Current().Dispatcher(); }

  template <class... Args>
  static bool AddEventListener(int32_t eventId, Core::Delegate<void(Args...)> handler) {
    return Dispatcher().AddEventListener<Args...>(eventId, std::move(handler));
  }
  template <class... Args>
  static bool RemoveEventListener(int32_t eventId, const Core::Delegate<void(Args...)>& handler) {
    return Dispatcher().RemoveEventListener<Args...>(eventId, handler);
  }
  template <class... Args>
  static void Send(int32_t eventId, Args... args) {
    Dispatcher().Send<Args...>(eventId, std::move(args)...);
  }

  template <class Interface>
  static void RegisterEventInterface(std::shared_ptr<Interface> implementation) {
    EventMgr::Current().RegisterEventInterfaceImp(Core::FullTypeName<Interface>(), std::move(implementation));
  }
  // The registered implementation (normally the dispatch proxy), or nullptr.
  template <class Interface>
  static Interface* Get() {
    return static_cast<Interface*>(EventMgr::Current().GetInterfaceImp(Core::FullTypeName<Interface>()));
  }
};

// An event subscription set: listeners added through it are removed together when it
// is released to the memory pool (or cleared). Windows and widgets hold one each.
class GameEventMgr final : public IMemory {
 public:
  template <class... Args>
  bool AddEvent(int32_t eventId, Core::Delegate<void(Args...)> handler) {
    Core::CallbackId id = handler.Id();
    if (!GameEvent::AddEventListener<Args...>(eventId, std::move(handler))) return false;
    _listeners.emplace_back(eventId, id);
    return true;
  }
  size_t Count() const { return _listeners.size(); }
  void Clear() override;

 private:
  std::vector<std::pair<int32_t, Core::CallbackId>> _listeners;
};

}  // namespace Framework
