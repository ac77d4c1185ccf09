// Widgets: sub-elements bound to one scene object inside a window's layout (or inside
// another widget's), with their own hooks and children. Visibility is the object's own
// active flag. A widget is torn down by Destroy (which also detaches it from its parent
// element), by RemoveUnUseItem, or with its window or parent widget.
#pragma once

#include "GameLogic/UI/UIBase.h"

namespace GameLogic {

class UIWindow;

class UIWidget : public UIBase, public std::enable_shared_from_this<UIWidget> {
 public:
  const std::string& name() const { return _name; }
  UIType Type() const override { return UIType::Widget; }
  std::string Describe() const override;

  UIWindow* OwnerWindow() const;
  bool Visible() const;
  void SetVisible(bool visible);

  bool InternalUpdate();

  bool Create(UIBase& parent, Engine::SceneObject* object, bool visible = true) {
    return CreateImp(parent, object, visible);
  }
  bool CreateByPath(const std::string& location, UIBase& parent, Engine::Transform* parentTransform = nullptr,
                    bool visible = true);
  bool CreateByTemplate(UIBase& parent, Engine::SceneObject& templ, Engine::Transform* parentTransform,
                        bool visible = true);
  bool CreateImp(UIBase& parent, Engine::SceneObject* object, bool visible);
  bool CreateBase(Engine::SceneObject* object);
  void RestChildCanvas(UIBase& parent);
  void OnDestroyWidget();
  // OnDispose then OnDestroyWidget, once; does not detach from the parent element.
  void TearDown();
  void Destroy();

 protected:
  // The class's simple name, given when bound (the binding code sets it).
  std::string _name;
  friend class UIBase;
  void SetName(std::string n) { _name = std::move(n); }
};

}  // namespace GameLogic

#include "GameLogic/UI/UIBase.inl"
