/*
 * Binds a widget to one scene object and ties its life to a parent element. CreateByPath and
 * CreateByTemplate only obtain the object; both end in CreateImp, which attaches the widget, runs
 * its hooks and then marks it prepared for updates. Teardown runs from a widget down through its
 * children, and one flag keeps it from running twice. Destroy differs from TearDown in that it
 * also takes the widget out of its parent's list.
 */
#include "GameLogic/UI/UIWidget.h"

#include "GameLogic/UI/UIWindow.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/UI/Canvas.h"

#include <cstdlib>

namespace GameLogic {

UIWindow* UIWidget::OwnerWindow() const {
  // Climbs through any number of nested widgets; the answer is null until CreateImp has set the
  // parent.
  for (UIBase* p = _parent; p; p = p->Parent())
    if (p->Type() == UIType::Window) return static_cast<UIWindow*>(p);
  return nullptr;
}

std::string UIWidget::Describe() const {
  UIWindow* window = OwnerWindow();
  return (window ? window->WindowName() + "/" : std::string()) + (_name.empty() ? "widget" : _name);
}

bool UIWidget::Visible() const {
  Engine::SceneObject* o = rootObject();
  return o && o->ActiveSelf();
}

void UIWidget::SetVisible(bool visible) {
  if (Engine::SceneObject* o = rootObject()) o->SetActive(visible);
  OnSetVisible(visible);
}

bool UIWidget::InternalUpdate() {
  if (!_isPrepare) return false;
  return UpdateWalk();
}

bool UIWidget::CreateBase(Engine::SceneObject* object) {
  if (!object) return false;
  // typeid on the object gives the derived class, so each widget class gets its own name.
  _name = Core::FullTypeName(typeid(*this));
  _name = std::string(Core::ShortTypeName(_name));
  setRootTransform(&object->GetTransform());
  setRootRect(dynamic_cast<UI::RectTransform*>(&object->GetTransform()));
  setRootObject(object);
  if (!rootRect()) Core::Log::Assert(false, object->Name() + " has no UI rectangle; a UI element needs one");
  return true;
}

// Moves the widget's canvases next to the parent's order, keeping only their last two digits:
// under a parent at 2100, an order of 2005 becomes 2105 and -5 becomes 2095.
void UIWidget::RestChildCanvas(UIBase& parent) {
  Engine::SceneObject* parentRoot = parent.rootObject();
  Engine::SceneObject* own = rootObject();
  if (!parentRoot || !own) return;
  UI::Canvas* parentCanvas = parentRoot->GetComponentInParent<UI::Canvas>();
  if (!parentCanvas) return;
  // C++ % keeps the sign of the dividend, like the own order's sign.
  for (UI::Canvas* c : own->GetComponentsInChildren<UI::Canvas>(true))
    c->SetSortingOrder(parentCanvas->SortingOrder() + c->SortingOrder() % 100);
}

// The widget must already be held by a shared_ptr, or shared_from_this throws. The parent is set
// before the hooks so that they can reach the owner window.
bool UIWidget::CreateImp(UIBase& parent, Engine::SceneObject* object, bool visible) {
  if (!CreateBase(object)) return false;
  RestChildCanvas(parent);
  _parent = &parent;
  parent.AddChild(shared_from_this());
  parent.SetUpdateDirty();
  ScriptGenerator();
  BindMemberProperty();
  RegisterEvent();
  OnCreate();
  OnRefresh();
  _isPrepare = true;
  if (visible) {
    if (!object->ActiveSelf()) object->SetActive(true);
  } else {
    object->SetActive(false);
  }
  return true;
}

bool UIWidget::CreateByPath(const std::string& location, UIBase& parent, Engine::Transform* parentTransform,
                            bool visible) {
  auto loader = CurrentUIResourceLoader();
  Engine::SceneObject* object = loader ? loader->LoadSceneObject(location, parentTransform, "") : nullptr;
  if (!object || !CreateImp(parent, object, visible)) return false;
  // Runs after the hooks, so a root scale or position set in OnCreate or OnRefresh is overwritten.
  object->GetTransform().SetLocalScale(Core::Vector3::One());
  object->GetTransform().SetLocalPosition(Core::Vector3::Zero());
  return true;
}

bool UIWidget::CreateByTemplate(UIBase& parent, Engine::SceneObject& templ, Engine::Transform* parentTransform,
                                bool visible) {
  Engine::Transform* under = parentTransform ? parentTransform : parent.rootRect();
  Engine::SceneObject& copy = Engine::World::Current().Instantiate(templ, under);
  return CreateImp(parent, &copy, visible);
}

void UIWidget::OnDestroyWidget() {
  if (_isTornDown) return;
  _isTornDown = true;
  ReleaseAtEndOfFrame(shared_from_this());
  if (_parent) _parent->SetUpdateDirty();
  RemoveAllUIEvent();
  // Walks a copy, since a child's teardown may change the list.
  auto children = _listChild;
  for (auto& c : children) c->TearDown();
  if (Engine::SceneObject* o = rootObject()) Engine::World::Current().Destroy(*o);
}

void UIWidget::TearDown() {
  if (_isTornDown) return;
  // Comes first so that the hook still finds the children and the scene object in place.
  OnDispose();
  OnDestroyWidget();
}

void UIWidget::Destroy() {
  if (!_parent) return;
  auto keep = shared_from_this();  // the parent's list may hold the last reference
  _parent->RemoveChild(this);
  TearDown();
}

}  // namespace GameLogic
