/*
 * Carries a window from loading to teardown. InternalLoad obtains the layout and gives it to
 * Handle_Completed, which binds the canvases and raycasters, marks the window prepared and calls
 * the prepare callback. A missing layout leaves the window unloaded, while a failure during set-up
 * closes it; both lead to a notice for the player. Depth and visibility are not stored but read
 * back from the root canvas, so they mean nothing until a layout is bound. InternalDestroy may
 * come while a load is still waiting, and the destroyed flag tells the load to discard its result.
 */
#include "GameLogic/UI/UIWindow.h"

#include "GameLogic/UI/BrokenFileUI.h"
#include "GameLogic/UI/UIModule.h"
#include "GameLogic/UI/UIWidget.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/TimerModule.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"

#include <map>
#include <stdexcept>

namespace GameLogic {

namespace Detail {
namespace {
std::map<std::string, const WindowType*>& TypesByName() {
  // Built on first use, so types can register during static initialisation in whatever order it
  // runs.
  static std::map<std::string, const WindowType*> byName;
  return byName;
}
}  // namespace
// Keeps the address, not a copy, so the type must live as long as the program; WindowType::Of
// passes a static. A second registration under the same name is ignored.
void RegisterWindowType(const WindowType& type) { TypesByName().emplace(type.QualifiedName, &type); }
}  // namespace Detail

const WindowType& WindowType::Named(const std::string& qualifiedName) {
  auto& types = Detail::TypesByName();
  auto it = types.find(qualifiedName);
  if (it == types.end()) throw std::runtime_error("No window type '" + qualifiedName + "' is registered");
  return *it->second;
}

UIWindow::~UIWindow() = default;

void UIWindow::Init(std::string name, int32_t layer, bool fullScreen, std::string assetName, bool fromResources,
                    int32_t hideTimeToClose) {
  _windowName = std::move(name);
  _windowLayer = layer;
  _fullScreen = fullScreen;
  _assetName = std::move(assetName);
  _fromResources = fromResources;
  HideTimeToClose = hideTimeToClose;
}

UI::Canvas* UIWindow::WindowCanvas() const { return _canvas.Get(); }
UI::Raycaster* UIWindow::Raycaster() const { return _raycaster.Get(); }

Engine::Transform* UIWindow::rootTransform() const {
  Engine::SceneObject* p = _panel.Get();
  return p ? &p->GetTransform() : nullptr;
}

// Null before loading, since dynamic_cast passes null through, and also when the root is not a
// RectTransform.
UI::RectTransform* UIWindow::rootRect() const { return dynamic_cast<UI::RectTransform*>(rootTransform()); }

Async::Task<void> UIWindow::InternalLoad(std::string location, PrepareCallback prepare, bool isAsync,
                                         UserDataList userDatas) {
  // The window may be closed (and dropped by the module) while this load waits.
  std::shared_ptr<UIWindow> keepAlive = shared_from_this();
  _prepareCallback = std::move(prepare);
  _userDatas = std::move(userDatas);
  Engine::Transform* parent = UIModule::UIRoot();
  Engine::SceneObject* layout = MakeLayout(parent);
  std::string failure;
  if (!layout && _fromResources) {
    layout = LoadBuiltInLayout(location, parent);
  } else if (!layout) {
    // A local shared_ptr keeps this loader alive across the wait even if Resource is replaced
    // meanwhile.
    auto loader = UIModule::Resource;
    // Thrown outside the try block, so it leaves through the task instead of becoming a
    // broken-layout notice.
    if (!loader) throw UIException("No UI resource loader: window " + _windowName + " cannot load " + location);
    try {
      if (isAsync) {
        auto load = loader->LoadSceneObjectAsync(location, parent, {}, "");
        Engine::Handle<Engine::SceneObject> loaded = co_await std::move(load);
        layout = loaded.Get();
      } else {
        layout = loader->LoadSceneObject(location, parent, "");
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (!layout) {
    // The window stays, unloaded, for its awaiters to give up on; the player gets a way on.
    if (!_isDestroyed) ReportBroken("window " + _windowName + ": layout '" + location + "' " +
                                    (failure.empty() ? "is missing or broken (the log names the file and the fault)"
                                                     : "could not be loaded: " + failure));
    co_return;
  }
  // The prepare callback runs inside this call, so whatever it throws is handled here as well.
  try {
    Handle_Completed(layout);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) FailSetUp(failure);
}

void UIWindow::FailSetUp(const std::string& cause) {
  // A handle left empty by a lookup that found nothing: the lookup is the real cause.
  const std::string what = _missingControl.empty() ? cause : cause + " (" + _missingControl + ")";
  Core::Log::Error("Window {} could not be set up: {}", _windowName, what);
  if (_isDestroyed) return;
  // Closing goes by type, so it is used only if the module's window of this name is this one;
  // otherwise a newer window of the same class would be closed instead.
  if (UIModule::IsValid() && UIModule::Instance().GetWindow(_windowName) == this)
    UIModule::Instance().CloseUI(_type);
  else
    InternalDestroy(false);
  ReportBroken("window " + _windowName + ": " + what);
}

void UIWindow::ReportBroken(const std::string& what) {
  // The notice itself never depends on a file; should it fail anyway, the log has it.
  if (dynamic_cast<BrokenFileUI*>(this)) return;
  // With the main menu broken there is no menu to go back to.
  BrokenFileUI::Show(what, _windowName != BrokenFileUI::MenuWindow);
}

void UIWindow::Handle_Completed(Engine::SceneObject* layout) {
  if (!layout) return;
  _isLoadDone = true;
  // Closed during the load: the panel was never bound, so InternalDestroy could not destroy this
  // layout and it must go here.
  if (_isDestroyed) {
    Engine::World::Current().Destroy(*layout);
    return;
  }
  layout->SetName(GetWindowType().SimpleName.empty() ? _windowName : GetWindowType().SimpleName);
  // Set before the canvas check, so that if the check throws, the teardown still finds the layout
  // and destroys it.
  _panel = layout;
  layout->GetTransform().SetLocalPosition(Core::Vector3::Zero());
  UI::Canvas* canvas = layout->GetComponent<UI::Canvas>();
  if (!canvas) throw UIException("Not found Canvas in panel " + _windowName);
  _canvas = canvas;
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(0);
  canvas->SetSortingLayerName("Default");
  _raycaster = layout->GetComponent<UI::Raycaster>();
  _childCanvas.clear();
  for (UI::Canvas* c : layout->GetComponentsInChildren<UI::Canvas>(true)) _childCanvas.emplace_back(c);
  _childRaycaster.clear();
  for (UI::Raycaster* r : layout->GetComponentsInChildren<UI::Raycaster>(true))
    _childRaycaster.emplace_back(r);
  _isPrepare = true;
  if (_prepareCallback) {
    // The callback may close the window, and InternalDestroy clears the member; running a copy
    // keeps the function alive until it returns.
    auto callback = _prepareCallback;
    callback(*this);
  }
}

// For a window shown again. While it is still loading, the new callback and data replace the
// earlier ones, so only the latest request is answered when the layout arrives.
void UIWindow::TryInvoke(PrepareCallback prepare, UserDataList userDatas) {
  CancelHideToCloseTimer();
  _userDatas = std::move(userDatas);
  if (_isPrepare) {
    if (prepare) prepare(*this);
  } else {
    _prepareCallback = std::move(prepare);
  }
}

void UIWindow::InternalCreate() {
  if (_isCreate) return;
  // Set before the hooks, so a nested call cannot run them twice.
  _isCreate = true;
  ScriptGenerator();
  BindMemberProperty();
  RegisterEvent();
  OnCreate();
}

bool UIWindow::InternalUpdate() {
  if (!_isPrepare || !Visible()) return false;
  return UpdateWalk();
}

// The order matters: children are torn down before the window's own OnDispose, and the panel is
// destroyed after it, so the hook can still use the layout. Clearing the created flag first keeps
// later depth or visibility changes from calling hooks.
void UIWindow::InternalDestroy(bool isShutDown) {
  if (_isTornDown) return;
  _isTornDown = true;
  ReleaseAtEndOfFrame(shared_from_this());
  _isCreate = false;
  RemoveAllUIEvent();
  auto children = _listChild;
  for (auto& c : children) c->TearDown();
  _prepareCallback = nullptr;
  OnDispose();
  if (Engine::SceneObject* panel = _panel.Get()) Engine::World::Current().Destroy(*panel);
  _panel.Reset();
  _isDestroyed = true;
  if (!isShutDown) CancelHideToCloseTimer();
}

void UIWindow::CancelHideToCloseTimer() {
  _isHide = false;
  // Zero means no timer is pending.
  if (HideTimerId > 0) {
    if (auto* timers = Framework::ModuleSystem::TryGet<Framework::TimerModule>()) timers->RemoveTimer(HideTimerId);
    HideTimerId = 0;
  }
}

void UIWindow::Hide() { UIModule::Instance().HideUI(GetWindowType()); }
void UIWindow::Close() { UIModule::Instance().CloseUI(GetWindowType()); }

int UIWindow::Depth() const {
  UI::Canvas* c = _canvas.Get();
  return c ? c->SortingOrder() : 0;
}

void UIWindow::SetDepth(int depth) {
  UI::Canvas* c = _canvas.Get();
  // Handle_Completed starts the root at 0, so a first depth of 0 also returns here, leaving child
  // orders as they are and calling no hook.
  if (!c || c->SortingOrder() == depth) return;
  c->SetSortingOrder(depth);
  int order = depth;
  for (auto& h : _childCanvas) {
    UI::Canvas* child = h.Get();
    // The list may hold the root canvas too; renumbering it would undo the depth just set.
    if (!child || child == c) continue;
    // At depth 2100 the children get 2105, 2110 and so on. With windows 100 apart, 19 children
    // stay below the next window and a twentieth would tie with it at 2200.
    order += 5;
    child->SetSortingOrder(order);
  }
  if (_isCreate) OnSortDepth(depth);
}

bool UIWindow::Visible() const {
  UI::Canvas* c = _canvas.Get();
  return c && c->GetSceneObject().Layer() == UIModule::WINDOW_SHOW_LAYER;
}

void UIWindow::SetVisible(bool visible) {
  UI::Canvas* c = _canvas.Get();
  if (!c) return;
  int layer = visible ? UIModule::WINDOW_SHOW_LAYER : UIModule::WINDOW_HIDE_LAYER;
  // Repeated calls end here, so OnSetVisible runs only on a real change.
  if (c->GetSceneObject().Layer() == layer) return;
  c->GetSceneObject().SetLayer(layer);
  for (auto& h : _childCanvas)
    if (UI::Canvas* child = h.Get()) child->GetSceneObject().SetLayer(layer);
  SetInteractable(visible);
  if (_isCreate) OnSetVisible(visible);
}

bool UIWindow::Interactable() const {
  UI::Raycaster* r = _raycaster.Get();
  return r && r->Enabled();
}

// Child raycasters follow the root's; without a root raycaster nothing changes.
void UIWindow::SetInteractable(bool interactable) {
  UI::Raycaster* root = _raycaster.Get();
  if (!root) return;
  root->SetEnabled(interactable);
  for (auto& h : _childRaycaster)
    if (UI::Raycaster* r = h.Get()) r->SetEnabled(interactable);
}

}  // namespace GameLogic
