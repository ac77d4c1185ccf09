// The UI module: the one owner of every open window.
//
// Windows stand in one stack sorted by layer (Bottom 0 … System 4); within a layer, in
// the order they were last shown. Each layer's windows get depths layer × 2000, +100
// for each next one; a prepared, shown, full-screen window makes every window below it
// invisible. HideUI hides a window and closes it after its hide-to-close time of game
// time; showing it again first cancels that. The module updates the open windows every
// frame from the bottom of the stack up, stopping for the frame when a window opens or
// closes another.
//
// A closed window is torn down at once and freed at the end of the frame (UIBase.h);
// awaiting a window that is closed during its load yields none.
//
//   UIModule::Instance().ShowUI<FinishUI>();
//   UIModule::Instance().CloseUI<FinishUI>();
#pragma once

#include "GameLogic/Core/Singleton.h"
#include "GameLogic/UI/ErrorLogger.h"
#include "GameLogic/UI/UIResourceLoader.h"
#include "GameLogic/UI/UIWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Camera;
}

namespace GameLogic {

class UIModule final : public Singleton<UIModule>, public IUpdate {
 public:
  static constexpr int LAYER_DEEP = 2000;
  static constexpr int WINDOW_DEEP = 100;
  static constexpr int WINDOW_HIDE_LAYER = 2;
  static constexpr int WINDOW_SHOW_LAYER = 5;

  // The loader of every window and widget layout; code may replace it before showing.
  static inline std::shared_ptr<IUIResourceLoader> Resource;
  // The canvas transform that parents every window layout.
  static Engine::Transform* UIRoot();
  Engine::Camera* UICamera() const;
  bool EnableErrorLog() const { return _enableErrorLog; }
  ErrorLogger* GetErrorLogger() const { return _errorLogger.get(); }

  template <class T>
  void ShowUI(UserDataList userDatas = {}) {
    ShowUIImp(WindowType::Of<T>(), false, std::move(userDatas));
  }
  void ShowUI(const WindowType& type, UserDataList userDatas = {}) { ShowUIImp(type, false, std::move(userDatas)); }
  template <class T>
  void ShowUIAsync(UserDataList userDatas = {}) {
    ShowUIImp(WindowType::Of<T>(), true, std::move(userDatas));
  }
  void ShowUIAsync(const WindowType& type, UserDataList userDatas = {}) {
    ShowUIImp(type, true, std::move(userDatas));
  }
  // Decodes the pictures of a window's layout over the next frames, so that showing it
  // later does not decode them all in one frame (see Framework::SceneModule::PreloadPictures).
  // Nothing for a window already open or one from the built-in resources.
  void PreloadUI(const WindowType& type);
  template <class T>
  Async::Task<T*> ShowUIAsyncAwait(UserDataList userDatas = {}) {
    auto show = ShowUIAwaitImp(WindowType::Of<T>(), true, std::move(userDatas));
    UIWindow* w = co_await std::move(show);
    co_return static_cast<T*>(w);
  }
  void ShowUIImp(const WindowType& type, bool isAsync, UserDataList userDatas);
  Async::Task<UIWindow*> ShowUIAwaitImp(WindowType type, bool isAsync, UserDataList userDatas);

  template <class T>
  void CloseUI() {
    CloseUI(WindowType::Of<T>());
  }
  void CloseUI(const WindowType& type);
  template <class T>
  void HideUI() {
    HideUI(WindowType::Of<T>());
  }
  void HideUI(const WindowType& type);
  void CloseAll(bool isShutDown = false);
  void CloseAllWithOut(UIWindow* keep);
  template <class T>
  void CloseAllWithOut() {
    CloseAllWithOutType(WindowType::Of<T>());
  }
  void CloseAllWithOutType(const WindowType& type);

  UIWindow* GetWindow(const std::string& windowName) const;
  bool IsContains(const std::string& windowName) const { return GetWindow(windowName) != nullptr; }
  template <class T>
  bool HasWindow() const {
    return HasWindow(WindowType::Of<T>());
  }
  bool HasWindow(const WindowType& type) const { return IsContains(type.QualifiedName); }
  bool TryGetWindow(const std::string& windowName, UserDataList userDatas, UIWindow** window = nullptr);
  std::string GetTopWindow() const;
  std::string GetTopWindow(int layer) const;
  bool IsAnyLoading() const;

  template <class T>
  void GetUIAsync(std::function<void(T*)> callback) {
    UIWindow* w = GetWindow(WindowType::Of<T>().QualifiedName);
    if (!w) return;
    WaitForLoad(w, [callback = std::move(callback)](UIWindow* win) { callback(static_cast<T*>(win)); }).Forget();
  }
  template <class T>
  Async::Task<T*> GetUIAsyncAwait(Async::CancellationToken token = {}) {
    auto get = GetUIAsyncAwaitImp(WindowType::Of<T>(), std::move(token));
    UIWindow* w = co_await std::move(get);
    co_return static_cast<T*>(w);
  }
  Async::Task<UIWindow*> GetUIAsyncAwaitImp(WindowType type, Async::CancellationToken token);

  std::shared_ptr<UIWindow> CreateInstance(const WindowType& type);
  template <class T>
  std::shared_ptr<UIWindow> CreateInstance() {
    return CreateInstance(WindowType::Of<T>());
  }
  void Push(std::shared_ptr<UIWindow> window);
  std::shared_ptr<UIWindow> Pop(UIWindow* window);
  void OnWindowPrepare(UIWindow& window);
  void OnSortWindowDepth(int layer);
  void OnSetWindowVisible();

  void OnUpdate() override;

  // Safe area: inset the UI root to a rectangle in screen pixels (origin bottom left).
  static void ApplyScreenSafeRect(Core::Rect safeRect);
  static void SimulateIPhoneXNotchScreen();

  // The stack, bottom first (tests and diagnostics).
  std::vector<UIWindow*> Stack() const;

 protected:
  void OnInit() override;
  void OnRelease() override;

 private:
  friend class Singleton<UIModule>;
  UIModule();
  Async::Task<void> WaitForLoad(UIWindow* window, std::function<void(UIWindow*)> callback);
  int IndexOf(const UIWindow* window) const;
  // The pieces that reach devices and framework modules (UIModuleSetup.cpp).
  void InitCamera(Engine::SceneObject& uiRoot);
  void InitErrorLog();
  void DisposeErrorLog();

  static inline Engine::Handle<Engine::Transform> _instanceRoot;
  bool _enableErrorLog = true;
  std::unique_ptr<ErrorLogger> _errorLogger;
  Engine::Handle<Engine::Camera> _uiCamera;
  std::vector<std::shared_ptr<UIWindow>> _uiStack;
  bool _hasRoot = false;
};

}  // namespace GameLogic
