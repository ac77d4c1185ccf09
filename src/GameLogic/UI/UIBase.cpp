/*
 * Implements what windows and widgets share: parking of torn-down elements, child lookup, the
 * event manager and the per-frame update walk. A parent owns its children through shared pointers
 * and caches those that want updates; marking an element dirty clears that cache up the whole
 * parent chain, so the next walk asks all of a dirty parent's children again.
 */
#include "GameLogic/UI/UIBase.h"

#include "GameLogic/UI/UIModule.h"
#include "GameLogic/UI/UIWidget.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"

#include <algorithm>

namespace GameLogic {

namespace {
// The elements torn down during a frame; freed after the frame's deferred destruction.
class UIParking {
 public:
  UIParking() {
    Engine::Application::Current().AddHook(Engine::FramePhase::EndOfFrame, [this] { Flush(); });
  }
  void Park(std::shared_ptr<UIBase> element) { _parked.push_back(std::move(element)); }

 private:
  void Flush() { _parked.clear(); }
  std::vector<std::shared_ptr<UIBase>> _parked;
};
}  // namespace

void UIBase::ReleaseAtEndOfFrame(std::shared_ptr<UIBase> element) {
  if (!element) return;
  if (auto* app = Engine::Application::TryCurrent()) app->Service<UIParking>().Park(std::move(element));
}

void UIBase::NoteMissingControl(const std::string& path, const std::string& typeName) const {
  const std::string missing = "no " + typeName + " at \"" + path + "\"";
  if (_missingControl.empty()) _missingControl = missing;
  Core::Log::Warning("{}: {}", Describe(), missing);
}

std::shared_ptr<IUIResourceLoader> CurrentUIResourceLoader() { return UIModule::Resource; }

UIBase::~UIBase() { RemoveAllUIEvent(); }

void UIBase::SetUpdateDirty() {
  for (UIBase* e = this; e; e = e->_parent) e->_updateListValid = false;
}

Engine::Transform* UIBase::FindChildImp(Engine::Transform* transform, const std::string& path) {
  return transform ? transform->Find(path) : nullptr;
}

Framework::GameEventMgr& UIBase::EventMgr() {
  // Taken from the pool on first use, so an element without listeners never holds one;
  // RemoveAllUIEvent gives it back.
  if (!_eventMgr) _eventMgr = Framework::MemoryPool::Acquire<Framework::GameEventMgr>();
  return *_eventMgr;
}

void UIBase::RemoveAllUIEvent() {
  if (_eventMgr) Framework::MemoryPool::Release(std::move(_eventMgr));
}

void UIBase::AddChild(std::shared_ptr<UIWidget> child) { _listChild.push_back(std::move(child)); }

void UIBase::RemoveChild(UIWidget* child) {
  auto it = std::find_if(_listChild.begin(), _listChild.end(), [&](auto& c) { return c.get() == child; });
  if (it != _listChild.end()) _listChild.erase(it);
}

// Answers whether the parent should keep calling this element. One wanting child is enough for
// true; otherwise OnUpdate itself decides through the flag.
bool UIBase::UpdateWalk() {
  if (!_listChild.empty()) {
    if (!_updateListValid) {
      _listUpdateChild.clear();
      // Copy: a child's update may add or remove widgets.
      auto children = _listChild;
      for (auto& c : children) {
        if (c && c->InternalUpdate()) _listUpdateChild.push_back(c);
      }
      _updateListValid = true;
    } else {
      // The copy's shared pointers keep each child alive while its own update runs.
      auto wanted = _listUpdateChild;
      for (auto& c : wanted)
        if (c) c->InternalUpdate();
    }
    if (!_listUpdateChild.empty()) {
      OnUpdate();
      return true;
    }
  }
  // Only the base OnUpdate clears this, so an override that also calls the base answers false and
  // drops out of its parent's cached list.
  _hasOverrideUpdate = true;
  OnUpdate();
  return _hasOverrideUpdate;
}

}  // namespace GameLogic
