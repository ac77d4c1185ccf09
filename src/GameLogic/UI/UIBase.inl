// Template bodies of UIBase that need UIWidget complete; included by UIWidget.h.
#pragma once

#include "GameLogic/UI/UIResourceLoader.h"
#include "Platform/Engine/World.h"

namespace GameLogic {

std::shared_ptr<IUIResourceLoader> CurrentUIResourceLoader();

template <class T>
std::shared_ptr<T> UIBase::CreateWidget(Engine::SceneObject* object, bool visible) {
  auto widget = std::make_shared<T>();
  if (!widget->CreateImp(*this, object, visible)) return nullptr;
  return widget;
}

template <class T>
std::shared_ptr<T> UIBase::CreateWidgetByPath(Engine::Transform* parent, const std::string& location, bool visible) {
  auto loader = CurrentUIResourceLoader();
  Engine::SceneObject* object = loader ? loader->LoadSceneObject(location, parent, "") : nullptr;
  return CreateWidget<T>(object, visible);
}

template <class T>
Async::Task<std::shared_ptr<T>> UIBase::CreateWidgetByPathAsync(Engine::Transform* parent, std::string location,
                                                                bool visible) {
  auto loader = CurrentUIResourceLoader();
  if (!loader) co_return nullptr;
  const LifeGuard self = Guard();
  // Freeing this element's root object cancels the load; that happens only at the end of
  // the frame it is torn down in, so the guard below covers a load finishing before.
  Async::CancellationToken token;
  if (Engine::SceneObject* root = rootObject()) token = Async::CancelOnDestroy(*root);
  auto load = loader->LoadSceneObjectAsync(std::move(location), parent, token, "");
  Engine::Handle<Engine::SceneObject> object = co_await std::move(load);
  if (!self.Alive()) {
    if (Engine::SceneObject* late = object.Get()) Engine::World::Current().Destroy(*late);
    co_return nullptr;
  }
  co_return CreateWidget<T>(object.Get(), visible);
}

template <class T>
std::shared_ptr<T> UIBase::CreateWidgetByTemplate(Engine::SceneObject& templ, Engine::Transform* parent,
                                                  bool visible) {
  auto widget = std::make_shared<T>();
  if (!widget->CreateByTemplate(*this, templ, parent, visible)) return nullptr;
  return widget;
}

template <class T>
void UIBase::AdjustIconNum(WidgetList<T>* list, int number, Engine::Transform* parent, Engine::SceneObject* templ) {
  WidgetList<T> scratch;
  WidgetList<T>& items = list ? *list : scratch;
  while (static_cast<int>(items.size()) < number) {
    items.push_back(templ ? CreateWidgetByTemplate<T>(*templ, parent, true) : CreateWidgetByType<T>(parent, true));
  }
  if (static_cast<int>(items.size()) > number) RemoveUnUseItem<T>(items, number);
}

template <class T>
Async::Task<void> UIBase::AsyncAdjustIconNumInternal(WidgetList<T>* list, int target, Engine::Transform* parent,
                                                     int maxPerFrame, std::function<void(std::shared_ptr<T>, int)> update,
                                                     Engine::SceneObject* templ, std::string assetPath) {
  // `list` and `parent` belong to this element; after every resume they are touched only
  // while it is still alive.
  const LifeGuard self = Guard();
  WidgetList<T> scratch;
  WidgetList<T>& items = list ? *list : scratch;
  Engine::Handle<Engine::SceneObject> templHandle(templ);
  Engine::Handle<Engine::Transform> parentHandle(parent);
  int counter = 0;
  for (int i = 0; i < target; ++i) {
    std::shared_ptr<T> widget;
    if (i < static_cast<int>(items.size())) {
      widget = items[static_cast<size_t>(i)];
    } else {
      if (!templ) {
        auto load = CreateWidgetByPathAsync<T>(parentHandle.Get(), assetPath, true);
        widget = co_await std::move(load);
        if (!self.Alive()) co_return;
      } else if (Engine::SceneObject* t = templHandle.Get()) {
        widget = CreateWidgetByTemplate<T>(*t, parentHandle.Get(), true);
      }
      items.push_back(widget);
    }
    if (update) update(widget, i);
    if (++counter >= maxPerFrame) {
      counter = 0;
      co_await Async::NextFrame();
      if (!self.Alive()) co_return;
    }
  }
  if (static_cast<int>(items.size()) > target) RemoveUnUseItem<T>(items, target);
}

template <class T>
void UIBase::RemoveUnUseItem(WidgetList<T>& list, int target) {
  if (target < 0) target = 0;
  WidgetList<T> surplus(list.begin() + std::min<size_t>(list.size(), static_cast<size_t>(target)), list.end());
  for (auto& w : surplus) {
    list.erase(std::find(list.begin(), list.end(), w));
    if (!w) continue;
    w->TearDown();
    RemoveChild(w.get());
  }
}

}  // namespace GameLogic
