// Windows: every screen of the game is a UIWindow.
//
// The UI module makes a window from its class, loads its layout (asynchronously or not,
// through the module's loader, or from the program's built-in resources), binds the canvas
// on the layout's root, and runs the class's hooks. A window's depth is its canvas sort
// order (child canvases follow at +5 steps); its visibility is a render-layer switch
// (layer 5 shown, layer 2 hidden) that also turns its raycasters on or off.
//
// A window class:
//   class FinishUI : public UIWindow {
//    public:
//     static WindowAttribute Attribute() { return {UILayer::UI}; }   // optional
//     void ScriptGenerator() override { ... }
//   };
#pragma once

#include "GameLogic/UI/UIBase.h"
#include "GameLogic/UI/WindowAttribute.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace UI {
class Canvas;
class Raycaster;
}  // namespace UI

namespace GameLogic {

class UIWindow;

// The runtime form of a window class: its names, a way to make one, its attribute.
struct WindowType {
  std::string QualifiedName;
  std::string SimpleName;
  std::function<std::unique_ptr<UIWindow>()> Create;  // empty: not a window class
  std::optional<WindowAttribute> Attribute;

  template <class T>
  static const WindowType& Of();
  // A window class by its qualified name, for code that must not include the class (the
  // build run and the entry open screens this way); throws when none is registered.
  static const WindowType& Named(const std::string& qualifiedName);
};

class UIWindow : public UIBase, public std::enable_shared_from_this<UIWindow> {
 public:
  using PrepareCallback = std::function<void(UIWindow&)>;

  ~UIWindow() override;

  // Configuration (filled by the UI module).
  void Init(std::string name, int32_t layer, bool fullScreen, std::string assetName, bool fromResources,
            int32_t hideTimeToClose);
  const std::string& WindowName() const { return _windowName; }
  int32_t WindowLayer() const { return _windowLayer; }
  const std::string& AssetName() const { return _assetName; }
  virtual bool FullScreen() const { return _fullScreen; }
  bool FromResources() const { return _fromResources; }
  int32_t HideTimeToClose = 10;
  int32_t HideTimerId = 0;
  bool IsLoadDone() const { return _isLoadDone; }
  bool IsDestroyed() const { return _isDestroyed; }
  bool IsHide() const { return _isHide; }
  void SetIsHide(bool v) { _isHide = v; }
  // Held by value: a type copied by a caller may go out of scope while the window lives.
  const WindowType& GetWindowType() const { return _type; }
  void SetWindowType(const WindowType& type) { _type = type; }

  UI::Canvas* WindowCanvas() const;
  UI::Raycaster* Raycaster() const;
  UIType Type() const override { return UIType::Window; }
  std::string Describe() const override { return _windowName; }
  Engine::SceneObject* rootObject() const override { return _panel.Get(); }
  Engine::Transform* rootTransform() const override;
  UI::RectTransform* rootRect() const override;

  // A window whose layout is built by code rather than read from a file answers it here
  // (made under `parent`); the others answer nullptr.
  virtual Engine::SceneObject* MakeLayout(Engine::Transform* parent) { return nullptr; }

  // Loading and binding.
  Async::Task<void> InternalLoad(std::string location, PrepareCallback prepare, bool isAsync, UserDataList userDatas);
  void Handle_Completed(Engine::SceneObject* layout);
  // Set-up that threw: logged naming the window, and the window is closed, not left half-built.
  void FailSetUp(const std::string& what);
  // Shows the broken-file notice for this window.
  void ReportBroken(const std::string& what);
  void TryInvoke(PrepareCallback prepare, UserDataList userDatas);
  void InternalCreate();
  void InternalRefresh() { OnRefresh(); }
  bool InternalUpdate();
  void InternalDestroy(bool isShutDown = false);
  void CancelHideToCloseTimer();

  virtual void Hide();
  virtual void Close();

  int Depth() const;
  void SetDepth(int depth);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Interactable() const;
  void SetInteractable(bool interactable);

 private:
  PrepareCallback _prepareCallback;
  bool _isCreate = false;
  Engine::Handle<Engine::SceneObject> _panel;
  Engine::Handle<UI::Canvas> _canvas;
  std::vector<Engine::Handle<UI::Canvas>> _childCanvas;
  Engine::Handle<UI::Raycaster> _raycaster;
  std::vector<Engine::Handle<UI::Raycaster>> _childRaycaster;
  std::string _windowName;
  int32_t _windowLayer = 1;
  std::string _assetName;
  bool _fullScreen = false;
  bool _fromResources = false;
  bool _isLoadDone = false;
  bool _isDestroyed = false;
  bool _isHide = false;
  WindowType _type;
};

namespace Detail {
template <class T>
concept HasWindowAttribute = requires { { T::Attribute() } -> std::convertible_to<WindowAttribute>; };
void RegisterWindowType(const WindowType& type);
}  // namespace Detail

template <class T>
const WindowType& WindowType::Of() {
  static const WindowType type = [] {
    WindowType t;
    t.QualifiedName = Core::FullTypeName<T>();
    t.SimpleName = Core::ShortTypeName<T>();
    if constexpr (std::is_base_of_v<UIWindow, T> && std::is_default_constructible_v<T>) {
      t.Create = [] { return std::unique_ptr<UIWindow>(new T()); };
      if constexpr (Detail::HasWindowAttribute<T>) t.Attribute = T::Attribute();
    }
    return t;
  }();
  static const bool registered = (Detail::RegisterWindowType(type), true);
  (void)registered;
  return type;
}

}  // namespace GameLogic
