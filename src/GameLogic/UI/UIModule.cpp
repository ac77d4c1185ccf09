/*
 * Keeps the open windows in one stack, sorted by layer with the newest on top of its layer, and
 * drives their life from show to close. Showing a window either moves an open one to the top of
 * its layer or creates one, pushes it and starts its load; once prepared, the window calls back to
 * be sorted, created, refreshed and made visible. Closing and hiding run the depth or visibility
 * passes again. Windows are found by the qualified name of their type, so a type has at most one
 * window in the stack.
 */
#include "GameLogic/UI/UIModule.h"

#include "GameLogic/UI/UIWidget.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Screen.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/SceneModule.h"
#include "Platform/Framework/TimerModule.h"
#include "Platform/UI/Canvas.h"

#include <algorithm>

namespace GameLogic {

namespace {
// Seconds of unscaled time a caller waits for a load. Passing the limit ends only the wait, not
// the load.
constexpr double kLoadWaitLimit = 60.0;
}

UIModule::UIModule() { _uiStack.reserve(128); }

Engine::Transform* UIModule::UIRoot() { return _instanceRoot.Get(); }

// Without a UIRoot object this returns early: no resource loader, no error log, and _hasRoot is
// not set.
void UIModule::OnInit() {
  _instanceRoot.Reset();
  Engine::SceneObject* root = Engine::World::Current().Find("UIRoot");
  if (!root) {
    Resource.reset();
    Core::Log::Fatal("UIRoot not found !");
    return;
  }
  if (auto* canvas = root->GetComponentInChildren<UI::Canvas>(true)) _instanceRoot = &canvas->GetTransform();
  InitCamera(*root);
  Resource = std::make_shared<UIResourceLoader>();
  if (Engine::Transform* r = _instanceRoot.Get()) {
    // The canvas's parent is kept when there is one, so that the whole UI hierarchy survives a
    // scene load; OnRelease destroys that same parent.
    Engine::Transform* keep = r->Parent() ? r->Parent() : r;
    keep->GetSceneObject().GetWorld().KeepAcrossSceneLoads(keep->GetSceneObject());
    r->GetSceneObject().SetLayer(WINDOW_SHOW_LAYER);  // the "UI" layer
  }
  _hasRoot = true;
  InitErrorLog();
}

void UIModule::OnRelease() {
  DisposeErrorLog();
  CloseAll(true);
  if (Engine::Transform* r = _instanceRoot.Get()) {
    if (Engine::Transform* parent = r->Parent()) parent->GetSceneObject().GetWorld().Destroy(parent->GetSceneObject());
  }
  _instanceRoot.Reset();
}

namespace {
// The layout a window of the type loads.
std::string LayoutOf(const WindowType& type) {
  if (type.Attribute && type.Attribute->Location && !type.Attribute->Location->empty()) return *type.Attribute->Location;
  return type.SimpleName;
}
}  // namespace

// Does nothing for a window already open, for a built-in layout, or when no scene module is
// registered.
void UIModule::PreloadUI(const WindowType& type) {
  if (GetWindow(type.QualifiedName) || (type.Attribute && type.Attribute->FromResources)) return;
  if (auto* scenes = Framework::ModuleSystem::TryGet<Framework::SceneModule>()) scenes->PreloadPictures(LayoutOf(type));
}

std::shared_ptr<UIWindow> UIModule::CreateInstance(const WindowType& type) {
  if (!type.Create) throw UIException("Window " + type.QualifiedName + " create instance failed.");
  std::shared_ptr<UIWindow> window(type.Create());
  if (!window) throw UIException("Window " + type.QualifiedName + " create instance failed.");
  window->SetWindowType(type);
  if (type.Attribute) {
    const WindowAttribute& a = *type.Attribute;
    std::string asset = LayoutOf(type);
    window->Init(type.QualifiedName, a.WindowLayer, a.FullScreen, asset, a.FromResources, a.HideTimeToClose);
  } else {
    // A type without an attribute goes on the UI layer under its simple name, asks the window
    // itself whether it is full screen, and closes 10 seconds after being hidden.
    window->Init(type.QualifiedName, static_cast<int32_t>(UILayer::UI), window->FullScreen(), type.SimpleName, false,
                 10);
  }
  return window;
}

int UIModule::IndexOf(const UIWindow* window) const {
  for (size_t i = 0; i < _uiStack.size(); ++i)
    if (_uiStack[i].get() == window) return static_cast<int>(i);
  return -1;
}

// Keeps the stack in ascending layer order. The window goes after the last one of its layer, else
// after the last one of a lower layer, else to the bottom. With layers 1, 1, 3 in the stack, a
// window of layer 2 goes in at index 2, giving 1, 1, 2, 3.
void UIModule::Push(std::shared_ptr<UIWindow> window) {
  if (IsContains(window->WindowName())) throw UIException("Window " + window->WindowName() + " is exist.");
  int insert = -1;
  for (size_t i = 0; i < _uiStack.size(); ++i)
    if (_uiStack[i]->WindowLayer() == window->WindowLayer()) insert = static_cast<int>(i) + 1;
  if (insert < 0) {
    for (size_t i = 0; i < _uiStack.size(); ++i)
      if (_uiStack[i]->WindowLayer() < window->WindowLayer()) insert = static_cast<int>(i) + 1;
  }
  if (insert < 0) insert = 0;
  _uiStack.insert(_uiStack.begin() + insert, std::move(window));
}

std::shared_ptr<UIWindow> UIModule::Pop(UIWindow* window) {
  int i = IndexOf(window);
  if (i < 0) return nullptr;
  std::shared_ptr<UIWindow> w = std::move(_uiStack[static_cast<size_t>(i)]);
  _uiStack.erase(_uiStack.begin() + i);
  return w;
}

UIWindow* UIModule::GetWindow(const std::string& windowName) const {
  for (auto& w : _uiStack)
    if (w->WindowName() == windowName) return w.get();
  return nullptr;
}

namespace {
// The prepare callback handed to windows; a no-op once the module is gone.
UIWindow::PrepareCallback PrepareWith(UIModule& module) {
  auto d = Core::Delegate<void(UIWindow&)>::Bind<&UIModule::OnWindowPrepare>(&module);
  return [d](UIWindow& w) { d(w); };
}
}  // namespace

bool UIModule::TryGetWindow(const std::string& windowName, UserDataList userDatas, UIWindow** out) {
  UIWindow* found = GetWindow(windowName);
  if (!found) return false;
  // Popped before it is pushed again, because Push throws on a name that is already in the stack.
  // The round trip puts the window on top of its layer.
  std::shared_ptr<UIWindow> w = Pop(found);
  Push(w);
  w->TryInvoke(PrepareWith(*this), std::move(userDatas));
  if (out) *out = w.get();
  return true;
}

void UIModule::ShowUIImp(const WindowType& type, bool isAsync, UserDataList userDatas) {
  // The user data is copied here, since it is still needed below when no window is open.
  if (TryGetWindow(type.QualifiedName, userDatas)) return;
  std::shared_ptr<UIWindow> window = CreateInstance(type);
  // Pushed before the load starts, so a second show during the load finds this window instead of
  // creating another.
  Push(window);
  std::string asset = window->AssetName();
  window->InternalLoad(std::move(asset), PrepareWith(*this), isAsync, std::move(userDatas)).Forget();
}

// Takes the type by value because the coroutine outlives the call. After the wait limit it returns
// the window even though its load is not done; only a destroyed window gives null.
Async::Task<UIWindow*> UIModule::ShowUIAwaitImp(WindowType type, bool isAsync, UserDataList userDatas) {
  UIWindow* existing = nullptr;
  if (TryGetWindow(type.QualifiedName, userDatas, &existing)) co_return existing;
  std::shared_ptr<UIWindow> window = CreateInstance(type);
  Push(window);
  std::string asset = window->AssetName();
  window->InternalLoad(std::move(asset), PrepareWith(*this), isAsync, std::move(userDatas)).Forget();
  double waited = 0;
  while (!window->IsLoadDone() && !window->IsDestroyed()) {
    co_await Async::NextFrame();
    // Unscaled, so that a paused game does not make the wait endless.
    waited += Engine::Time::UnscaledDeltaTime();
    if (waited > kLoadWaitLimit) break;
  }
  // Closed during its load: awaiters get none, as when no window is open.
  co_return window->IsDestroyed() ? nullptr : window.get();
}

Async::Task<void> UIModule::WaitForLoad(UIWindow* windowPtr, std::function<void(UIWindow*)> callback) {
  // Shares ownership, so the window can still be asked for its state after it is closed during the
  // wait.
  std::shared_ptr<UIWindow> window = windowPtr->shared_from_this();
  double waited = 0;
  while (!window->IsLoadDone() && !window->IsDestroyed()) {
    co_await Async::NextFrame();
    waited += Engine::Time::UnscaledDeltaTime();
    if (waited > kLoadWaitLimit) break;
  }
  if (!window->IsDestroyed()) callback(window.get());
}

// Opens nothing: without such a window the result is null at once.
Async::Task<UIWindow*> UIModule::GetUIAsyncAwaitImp(WindowType type, Async::CancellationToken token) {
  UIWindow* found = GetWindow(type.QualifiedName);
  if (!found) co_return nullptr;
  std::shared_ptr<UIWindow> window = found->shared_from_this();
  double waited = 0;
  while (!window->IsLoadDone() && !window->IsDestroyed()) {
    co_await Async::NextFrame(token);
    waited += Engine::Time::UnscaledDeltaTime();
    if (waited > kLoadWaitLimit) break;
  }
  co_return window->IsDestroyed() ? nullptr : window.get();
}

void UIModule::OnWindowPrepare(UIWindow& window) {
  OnSortWindowDepth(window.WindowLayer());
  window.InternalCreate();
  window.InternalRefresh();
  // Done for the whole stack, since a full-screen window that is now prepared hides those below
  // it.
  OnSetWindowVisible();
}

// Spaces the windows of one layer WINDOW_DEEP apart, bottom to top: the third window of layer 2
// gets 2 * LAYER_DEEP + 2 * WINDOW_DEEP. Windows stay below the next layer's depths only while
// their steps add up to less than LAYER_DEEP.
void UIModule::OnSortWindowDepth(int layer) {
  int depth = layer * LAYER_DEEP;
  for (auto& w : _uiStack) {
    if (w->WindowLayer() != layer) continue;
    w->SetDepth(depth);
    depth += WINDOW_DEEP;
  }
}

// Walks from the top down. A hidden window is skipped and covers nothing, and a full-screen window
// covers only once prepared, so what lies below stays visible during its load. With A, full-screen
// B and C from bottom to top, C and B show and A does not.
void UIModule::OnSetWindowVisible() {
  bool covered = false;
  for (auto it = _uiStack.rbegin(); it != _uiStack.rend(); ++it) {
    UIWindow& w = **it;
    if (covered) {
      w.SetVisible(false);
    } else if (w.IsHide()) {
      continue;
    } else {
      w.SetVisible(true);
      if (w.IsPrepare() && w.FullScreen()) covered = true;
    }
  }
}

void UIModule::CloseUI(const WindowType& type) {
  UIWindow* found = GetWindow(type.QualifiedName);
  if (!found) return;
  // Holds the window through the steps below, after Pop has dropped the stack's own reference.
  std::shared_ptr<UIWindow> w = found->shared_from_this();
  w->InternalDestroy(false);
  Pop(w.get());
  OnSortWindowDepth(w->WindowLayer());
  OnSetWindowVisible();
}

void UIModule::HideUI(const WindowType& type) {
  UIWindow* w = GetWindow(type.QualifiedName);
  if (!w) return;
  if (w->HideTimeToClose <= 0) {
    CloseUI(type);
    return;
  }
  // An earlier hide may have left a timer running, which would close the window too soon.
  w->CancelHideToCloseTimer();
  w->SetVisible(false);
  w->SetIsHide(true);
  // The type is copied into the closure, as the caller's reference may be gone when the timer
  // fires.
  auto close = Core::Action::Owned(*this, [this, t = type] { CloseUI(t); });
  w->HideTimerId = Framework::ModuleSystem::Get<Framework::TimerModule>().AddTimer(
      [close](const std::vector<std::any>&) { close(); }, static_cast<float>(w->HideTimeToClose), false, false);
  // Only a full-screen window can have been covering others, so other hides need no new pass.
  if (w->FullScreen()) OnSetWindowVisible();
}

void UIModule::CloseAll(bool isShutDown) {
  // The stack is emptied first, so code run by a window's tear-down finds no open windows and
  // cannot disturb this loop.
  auto windows = std::move(_uiStack);
  _uiStack.clear();
  for (auto& w : windows) w->InternalDestroy(isShutDown);
}

void UIModule::CloseAllWithOut(UIWindow* keep) {
  for (size_t i = _uiStack.size(); i-- > 0;) {
    // The bound is checked again because tearing down one window may have closed others and
    // shortened the stack.
    if (i >= _uiStack.size() || _uiStack[i].get() == keep) continue;
    std::shared_ptr<UIWindow> w = _uiStack[i];
    w->InternalDestroy(false);
    Pop(w.get());
  }
}

void UIModule::CloseAllWithOutType(const WindowType& type) {
  for (size_t i = _uiStack.size(); i-- > 0;) {
    if (i >= _uiStack.size() || _uiStack[i]->GetWindowType().QualifiedName == type.QualifiedName) continue;
    std::shared_ptr<UIWindow> w = _uiStack[i];
    w->InternalDestroy(false);
    Pop(w.get());
  }
}

// Position alone decides, so a hidden or still loading window counts too. An empty stack gives an
// empty name.
std::string UIModule::GetTopWindow() const { return _uiStack.empty() ? "" : _uiStack.back()->WindowName(); }

std::string UIModule::GetTopWindow(int layer) const {
  for (auto it = _uiStack.rbegin(); it != _uiStack.rend(); ++it)
    if ((*it)->WindowLayer() == layer) return (*it)->WindowName();
  return "";
}

bool UIModule::IsAnyLoading() const {
  return std::any_of(_uiStack.begin(), _uiStack.end(), [](auto& w) { return !w->IsLoadDone(); });
}

std::vector<UIWindow*> UIModule::Stack() const {
  std::vector<UIWindow*> out;
  for (auto& w : _uiStack) out.push_back(w.get());
  return out;
}

void UIModule::OnUpdate() {
  if (_uiStack.empty()) return;
  const size_t count = _uiStack.size();
  // A window's update may release this module (or restart the game): stop at once then.
  const std::weak_ptr<void> alive = LifeToken();
  for (size_t i = 0; i < _uiStack.size(); ++i) {
    std::shared_ptr<UIWindow> w = _uiStack[i];
    w->InternalUpdate();
    // Must come before any further use of a member, since the module may no longer exist.
    if (alive.expired()) return;
    // A changed count means the indices no longer match, so the remaining windows wait for the
    // next frame.
    if (i + 1 >= _uiStack.size() || _uiStack.size() != count) break;
  }
}

// Converts a safe area in screen pixels to the scaler's reference units and insets the root by it.
// With a 1000 wide reference on a 2000 pixel screen, x 100 and width 1800 become 50 and 900, so
// the left offset is 50 and the right one -(1000 - 900 - 50) = -50.
void UIModule::ApplyScreenSafeRect(Core::Rect safe) {
  Engine::Transform* root = _instanceRoot.Get();
  UI::CanvasScaler* scaler = root ? root->GetSceneObject().GetComponentInParent<UI::CanvasScaler>() : nullptr;
  if (!scaler) {
    Core::Log::Error("ApplyScreenSafeRect: no CanvasScaler found on the UI root");
    return;
  }
  float refW = scaler->ReferenceResolution.x, refH = scaler->ReferenceResolution.y;
  float rx = refW / static_cast<float>(Engine::Screen::Width());
  float ry = refH / static_cast<float>(Engine::Screen::Height());
  float x = std::trunc(rx * safe.x), y = std::trunc(ry * safe.y);
  float w = std::trunc(rx * safe.width), h = std::trunc(ry * safe.height);
  if (auto* rect = dynamic_cast<UI::RectTransform*>(root)) {
    rect->SetOffsetMin({x, y});
    rect->SetOffsetMax({-(refW - w - x), -(refH - h - y)});
  }
}

void UIModule::SimulateIPhoneXNotchScreen() {
  float sw = static_cast<float>(Engine::Screen::Width());
  float sh = static_cast<float>(Engine::Screen::Height());
  // The rectangle is in fractions of the screen, one set for portrait and one for landscape; a
  // square screen takes the landscape set. On a screen 500 pixels high that set gives y 28 and
  // height 472.
  Core::Rect n = sh > sw ? Core::Rect{0, 0.04187192f, 1, 0.9039409f} : Core::Rect{0.054187194f, 0.056f, 0.89162564f, 0.944f};
  ApplyScreenSafeRect({n.x * sw, n.y * sh, n.width * sw, n.height * sh});
}

}  // namespace GameLogic
