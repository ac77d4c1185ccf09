// The common base of windows and widgets.
//
// Screen classes override the hooks, called by the framework in this order: ScriptGenerator
// (find controls by child path, attach click handlers), BindMemberProperty, RegisterEvent
// (event-bus listeners through AddUIEvent, removed together at tear-down), OnCreate once,
// OnRefresh on every show, OnUpdate every frame while visible, OnDispose at tear-down.
//
// The per-frame walk only calls elements that want it: an element answers true when its
// class overrides OnUpdate (the base body clears a flag the walk sets just before) or a
// child wants updates; a parent caches the children that answered true and calls only
// those until a widget below it is added or torn down.
//
// Lifetime: a window or widget torn down during a frame is parked and freed only at the end
// of that frame, so a click handler or update still running on it never touches freed
// memory. An await or callback that can outlive an element keeps its Guard() and checks
// Alive() after resuming: false once the element is torn down, whether freed yet or not.
#pragma once

#include "Platform/Async/Cancellation.h"
#include "Platform/Async/Scheduler.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Core/Keyed.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/MemoryPool.h"
#include "Platform/UI/RectTransform.h"

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace GameLogic {

class UIWidget;

// The UI framework's errors carry the fixed messages the screens rely on.
class UIException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using UserDataList = std::vector<std::any>;

namespace Detail {
template <class M>
struct MemberTraits;
template <class C, class... A>
struct MemberTraits<void (C::*)(A...)> {
  using Class = C;
  using Delegate = Core::Delegate<void(A...)>;
};
}  // namespace Detail

class UIBase : public Core::Keyed {
 public:
  enum class UIType { None = 0, Window = 1, Widget = 2 };

  UIBase() = default;
  ~UIBase() override;
  UIBase(const UIBase&) = delete;
  UIBase& operator=(const UIBase&) = delete;

  UIBase* Parent() const { return _parent; }
  const UserDataList& UserDatas() const { return _userDatas; }
  // The first user data value; an empty any when there is none.
  std::any UserData() const { return _userDatas.empty() ? std::any{} : _userDatas.front(); }
  bool IsPrepare() const { return _isPrepare; }
  // True once torn down (closed, destroyed); the object itself lives until the frame ends.
  bool IsTornDown() const { return _isTornDown; }

  class LifeGuard {
   public:
    explicit LifeGuard(const UIBase& element) : _life(element.LifeToken()), _element(&element) {}
    bool Alive() const { return !_life.expired() && !_element->_isTornDown; }

   private:
    std::weak_ptr<void> _life;
    const UIBase* _element;
  };
  LifeGuard Guard() const { return LifeGuard(*this); }
  // Keeps a torn-down element until the end of the current frame (at once without a frame).
  static void ReleaseAtEndOfFrame(std::shared_ptr<UIBase> element);
  // The window's name, or the widget's class name under its window's (for messages).
  virtual std::string Describe() const = 0;
  const std::vector<std::shared_ptr<UIWidget>>& ListChild() const { return _listChild; }

  // Root accessors; windows derive them from their layout.
  virtual Engine::SceneObject* rootObject() const { return _rootObject.Get(); }
  virtual void setRootObject(Engine::SceneObject* o) { _rootObject = o; }
  virtual Engine::Transform* rootTransform() const { return _rootTransform.Get(); }
  virtual void setRootTransform(Engine::Transform* t) { _rootTransform = t; }
  virtual UI::RectTransform* rootRect() const { return _rootRect.Get(); }
  virtual void setRootRect(UI::RectTransform* r) { _rootRect = r; }
  virtual UIType Type() const { return UIType::None; }

  // Hooks.
  virtual void ScriptGenerator() {}
  virtual void BindMemberProperty() {}
  virtual void RegisterEvent() {}
  virtual void OnCreate() {}
  virtual void OnRefresh() {}
  virtual void OnUpdate() { _hasOverrideUpdate = false; }
  virtual void OnDispose() {}
  virtual void OnSortDepth(int depth) {}
  virtual void OnSetVisible(bool visible) {}

  void CallDestroy() { OnDispose(); }
  // Marks this element's and every ancestor's cached update list out of date.
  void SetUpdateDirty();

  // Child lookup by "a/b/c"; nullptr when any step is missing.
  Engine::Transform* FindChild(const std::string& path) const { return FindChildImp(rootRect(), path); }
  Engine::Transform* FindChild(Engine::Transform* parent, const std::string& path) const {
    return FindChildImp(parent, path);
  }
  static Engine::Transform* FindChildImp(Engine::Transform* transform, const std::string& path);
  // A control lookup that finds nothing logs a Warning naming this element and the path.
  template <class T>
  T* FindChildComponent(const std::string& path) const {
    return FindChildComponent<T>(rootRect(), path);
  }
  template <class T>
  T* FindChildComponent(Engine::Transform* parent, const std::string& path) const {
    T* found = FindChildComponentImp<T>(parent, path);
    if (!found) NoteMissingControl(path, Core::FullTypeName<T>());
    return found;
  }
  template <class T>
  static T* FindChildComponentImp(Engine::Transform* transform, const std::string& path) {
    Engine::Transform* t = FindChildImp(transform, path);
    return t ? t->GetSceneObject().GetComponent<T>() : nullptr;
  }

  // UI events: listeners that live exactly as long as this element.
  Framework::GameEventMgr& EventMgr();
  template <class... Args>
  void AddUIEvent(int32_t eventId, Core::Delegate<void(Args...)> handler) {
    static_assert(sizeof...(Args) <= 4, "UI events carry at most four arguments");
    EventMgr().AddEvent<Args...>(eventId, std::move(handler));
  }
  // AddUIEvent<&MyWindow::OnChangeHp>(IBuildTowerUI_Event::ChangeHp)
  template <auto Method>
  void AddUIEvent(int32_t eventId) {
    using Traits = Detail::MemberTraits<decltype(Method)>;
    auto* self = static_cast<typename Traits::Class*>(this);
    AddUIEventFrom(eventId, Traits::Delegate::template Bind<Method>(self));
  }
  void RemoveAllUIEvent();

  // Widgets made from this element (it becomes their parent element).
  template <class T>
  std::shared_ptr<T> CreateWidget(Engine::SceneObject* object, bool visible = true);
  template <class T>
  std::shared_ptr<T> CreateWidget(const std::string& path, bool visible = true) {
    return CreateWidget<T>(rootRect(), path, visible);
  }
  template <class T>
  std::shared_ptr<T> CreateWidget(Engine::Transform* parent, const std::string& path, bool visible = true) {
    Engine::Transform* t = FindChildImp(parent, path);
    return t ? CreateWidget<T>(&t->GetSceneObject(), visible) : nullptr;
  }
  template <class T>
  std::shared_ptr<T> CreateWidgetByPath(Engine::Transform* parent, const std::string& location, bool visible = true);
  template <class T>
  Async::Task<std::shared_ptr<T>> CreateWidgetByPathAsync(Engine::Transform* parent, std::string location,
                                                          bool visible = true);
  template <class T>
  std::shared_ptr<T> CreateWidgetByTemplate(Engine::SceneObject& templ, Engine::Transform* parent = nullptr,
                                            bool visible = true);
  template <class T>
  std::shared_ptr<T> CreateWidgetByType(Engine::Transform* parent, bool visible = true) {
    return CreateWidgetByPath<T>(parent, Core::ShortTypeName<T>(), visible);
  }
  template <class T>
  Async::Task<std::shared_ptr<T>> CreateWidgetByTypeAsync(Engine::Transform* parent, bool visible = true) {
    return CreateWidgetByPathAsync<T>(parent, Core::ShortTypeName<T>(), visible);
  }

  template <class T>
  using WidgetList = std::vector<std::shared_ptr<T>>;
  template <class T>
  void AdjustIconNum(WidgetList<T>* list, int number, Engine::Transform* parent, Engine::SceneObject* templ = nullptr);
  template <class T>
  void AsyncAdjustIconNum(WidgetList<T>* list, int target, Engine::Transform* parent,
                          Engine::SceneObject* templ = nullptr, std::string assetPath = "", int maxPerFrame = 5,
                          std::function<void(std::shared_ptr<T>, int)> updateCallback = {}) {
    AsyncAdjustIconNumInternal<T>(list, target, parent, maxPerFrame, std::move(updateCallback), templ,
                                  std::move(assetPath))
        .Forget();
  }
  template <class T>
  Async::Task<void> AsyncAdjustIconNumInternal(WidgetList<T>* list, int target, Engine::Transform* parent,
                                               int maxPerFrame, std::function<void(std::shared_ptr<T>, int)> update,
                                               Engine::SceneObject* templ, std::string assetPath);
  template <class T>
  void RemoveUnUseItem(WidgetList<T>& list, int target);

 protected:
  friend class UIWidget;
  friend class UIWindow;
  // The walk shared by windows and widgets (after their own preconditions).
  bool UpdateWalk();
  void NoteMissingControl(const std::string& path, const std::string& typeName) const;
  void AddChild(std::shared_ptr<UIWidget> child);
  void RemoveChild(UIWidget* child);
  template <class D>
  void AddUIEventFrom(int32_t eventId, D delegate) {
    AddUIEventDelegate(eventId, std::move(delegate));
  }
  template <class... Args>
  void AddUIEventDelegate(int32_t eventId, Core::Delegate<void(Args...)> d) {
    AddUIEvent<Args...>(eventId, std::move(d));
  }

  UIBase* _parent = nullptr;
  UserDataList _userDatas;
  Engine::Handle<Engine::SceneObject> _rootObject;
  Engine::Handle<Engine::Transform> _rootTransform;
  Engine::Handle<UI::RectTransform> _rootRect;
  bool _isPrepare = false;
  bool _isTornDown = false;
  // The first control lookup that found nothing, for the error a set-up failure then gives.
  mutable std::string _missingControl;
  std::vector<std::shared_ptr<UIWidget>> _listChild;
  std::vector<std::shared_ptr<UIWidget>> _listUpdateChild;
  bool _updateListValid = false;
  bool _hasOverrideUpdate = true;
  std::unique_ptr<Framework::GameEventMgr> _eventMgr;
};

}  // namespace GameLogic
