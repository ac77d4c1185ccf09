/*
 * Looks up the event bus and its registered interfaces through the running application, and lets a
 * subscription set remove what it added.
 */
#include "Platform/Framework/GameEvent.h"

#include "Platform/Engine/Application.h"

namespace Framework {

EventMgr::EventMgr() = default;

EventMgr& EventMgr::Current() { return Engine::Application::Current().Service<EventMgr>(); }

void EventMgr::RegisterEventInterfaceImp(const std::string& fullName, std::shared_ptr<void> implementation) {
  // Replacing an entry drops the bus's share of the old object, so raw pointers obtained earlier
  // may dangle.
  _interfaces[fullName] = std::move(implementation);
}

void* EventMgr::GetInterfaceImp(const std::string& fullName) const {
  auto it = _interfaces.find(fullName);
  return it == _interfaces.end() ? nullptr : it->second.get();
}

void GameEventMgr::Clear() {
  // The bus may already be gone at application exit.
  if (auto* app = Engine::Application::TryCurrent()) {
    if (auto* mgr = app->TryService<EventMgr>()) {
      for (auto& [id, cb] : _listeners) mgr->Dispatcher().RemoveEventListener(id, cb);
    }
  }
  _listeners.clear();
}

}  // namespace Framework
