/*
 * Creates, finds and destroys the launcher's screens by name, with the state held as a service of
 * the current application. Initialize has to run first: it stores the canvas that Show puts new
 * screens under and fills the table that turns a screen name into a layout location. Show reuses a
 * live screen or builds one, and the label, progress, version and message box calls go through
 * Show before they cast the screen to its concrete type. UiMap holds handles, so a lookup has to
 * check that the screen still exists.
 */
#include "Launcher/LauncherMgr.h"

#include "Launcher/UIDefine.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/UI/RectTransform.h"

namespace Launcher {

namespace {
struct State {
  Engine::Handle<Engine::Transform> UiRoot;
  std::map<std::string, std::string> UiList;
  std::map<std::string, Engine::Handle<UIBase>> UiMap;
};
State& S() { return Engine::Application::Current().Service<State>(); }

// Returns a screen only while it is usable and drops the stale entry otherwise. A screen waiting
// for its destruction counts as gone, so a Show in the same frame builds a new one instead of
// reviving it.
UIBase* Live(const std::string& name) {
  auto& map = S().UiMap;
  auto it = map.find(name);
  if (it == map.end()) return nullptr;
  UIBase* ui = it->second.Get();
  if (!ui || ui->GetSceneObject().IsDestroying()) {
    map.erase(it);
    return nullptr;
  }
  return ui;
}

// A failed read or parse publishes a null configuration and the boot goes on; SetStyle then logs
// an error and leaves the buttons as they are. A message box takes the configuration in its Awake,
// so this has to run before the first box is built.
void LoadStyleConfig() {
  auto& resources = Framework::ModuleSystem::Get<Framework::ResourceModule>();
  std::shared_ptr<const StyleConfig> config;
  try {
    // Built-in resources are addressed without the file's extension.
    std::string location = LoadStyle::CONFIG_PATH;
    // "RawBytes/UIStyle/Style.json" becomes "RawBytes/UIStyle/Style".
    location = location.substr(0, location.rfind('.'));
    auto text = resources.LoadBuiltInAsset<Framework::TextAsset>(location);
    config = std::make_shared<const StyleConfig>(ParseStyleConfig(text->Bytes));
  } catch (const std::exception& e) {
    Core::Log::Warning("The launcher's button styles could not be read ({}): {}", LoadStyle::CONFIG_PATH, e.what());
  }
  LoadStyle::SetSharedConfig(std::move(config));
}
}  // namespace

void LauncherMgr::Initialize() {
  State& s = S();
  Engine::SceneObject* root = Engine::World::Current().Find("/UIRoot/UICanvas");
  // On a first call this return leaves UiList unfilled, so a later Show only logs an error.
  if (!root || !root->ActiveInHierarchy()) {
    Core::Log::Error("Failed to Find UIRoot. Please check the resource path");
    return;
  }
  s.UiRoot = &root->GetTransform();
  LoadStyleConfig();
  RegisterUI();
}

void LauncherMgr::RegisterUI() { UIDefine::RegisterUI(&S().UiList); }

Engine::Transform* LauncherMgr::UIRoot() { return S().UiRoot.Get(); }

void LauncherMgr::Show(const std::string& uiInfo, const std::any& param) {
  if (uiInfo.empty()) return;
  State& s = S();
  auto def = s.UiList.find(uiInfo);
  if (def == s.UiList.end()) {
    Core::Log::Error("not define ui:{}", uiInfo);
    return;
  }
  UIBase* ui = Live(uiInfo);
  if (!ui) {
    Engine::Transform* root = s.UiRoot.Get();
    if (!root) {
      Core::Log::Error("The launcher root is gone; '{}' can not be shown", uiInfo);
      return;
    }
    auto& resources = Framework::ModuleSystem::Get<Framework::ResourceModule>();
    // A missing layout logs and shows nothing rather than failing the boot step.
    Engine::SceneObject* object = resources.LoadBuiltInSceneObject(def->second, root);
    if (!object) return;
    Engine::Transform& t = object->GetTransform();
    t.SetLocalScale({1, 1, 1});
    t.SetLocalRotation(Core::Quaternion::Identity());
    t.SetLocalPosition({0, 0, 0});
    if (auto* rect = dynamic_cast<UI::RectTransform*>(&t)) rect->SetSizeDelta({0, 0});
    ui = object->GetComponent<UIBase>();
    if (!ui) {
      Core::Log::Error("The launcher layout '{}' has no screen component", def->second);
      Engine::World::Current().Destroy(*object);
      return;
    }
    // Recorded only once the component is known, so a layout without one leaves no entry and the
    // next Show tries again.
    s.UiMap[uiInfo] = ui;
  }
  ui->GetSceneObject().SetActive(true);
  // Without a parameter the screen keeps its content; UpdateUIProgress relies on this to move the
  // bar and leave the status text alone.
  if (param.has_value()) ui->OnEnter(param);
}

void LauncherMgr::Hide(const std::string& uiName) {
  if (uiName.empty()) return;
  UIBase* ui = Live(uiName);
  if (!ui) return;
  // Gone for the launcher at once; freed at the end of the frame, because a box closes
  // itself from its own button's click.
  ui->GetSceneObject().SetActive(false);
  Engine::World::Current().Destroy(ui->GetSceneObject());
  S().UiMap.erase(uiName);
}

UIBase* LauncherMgr::GetActiveUI(const std::string& uiName) { return Live(uiName); }

void LauncherMgr::HideAll() {
  State& s = S();
  for (auto& [name, handle] : s.UiMap)
    if (UIBase* ui = handle.Get()) Engine::World::Current().Destroy(ui->GetSceneObject());
  s.UiMap.clear();
}

size_t LauncherMgr::LiveScreenCount() {
  size_t n = 0;
  // Does not go through Live, which erases dead entries and would invalidate this loop.
  for (auto& [name, handle] : S().UiMap)
    if (handle.Get() && !handle->GetSceneObject().IsDestroying()) ++n;
  return n;
}

// An open box is reused, so the order matters. OnEnter inside Show still sees the previous
// Showtype and has to run again once the new one is set. The style follows, because OnEnter resets
// which buttons are visible and the style may change that again.
void LauncherMgr::ShowMessageBox(const std::string& desc, MessageShowType showtype, StyleEnum style,
                                 std::function<void()> onOk, std::function<void()> onCancel,
                                 std::function<void()> onPackage) {
  Show(UIDefine::UILoadTip, desc);
  auto* tip = dynamic_cast<UILoadTip*>(Live(UIDefine::UILoadTip));
  if (!tip) return;
  // Raises the count that UILoadTip::Run compares, so a box re-opened by its own button's action
  // is not closed afterwards.
  tip->NewMessage();
  tip->OnOk = std::move(onOk);
  tip->OnCancel = std::move(onCancel);
  tip->Showtype = showtype;
  tip->OnEnter(desc);
  if (auto* loadStyle = tip->GetComponent<LoadStyle>()) loadStyle->SetStyle(style);
  tip->LayoutButtons();
}

void LauncherMgr::RefreshVersion(const std::string& appId, const std::string& resId) {
  Show(UIDefine::UILoadUpdate);
  if (auto* ui = dynamic_cast<UILoadUpdate*>(Live(UIDefine::UILoadUpdate))) ui->OnRefreshVersion(appId, resId);
}

void LauncherMgr::UpdateUILabel(const std::string& label) {
  Show(UIDefine::UILoadUpdate);
  if (auto* ui = dynamic_cast<UILoadUpdate*>(Live(UIDefine::UILoadUpdate))) ui->OnEnter(label);
}

void LauncherMgr::UpdateUIProgress(float progress) {
  Show(UIDefine::UILoadUpdate);
  if (auto* ui = dynamic_cast<UILoadUpdate*>(Live(UIDefine::UILoadUpdate))) ui->OnUpdateUIProgress(progress);
}

void LauncherMgr::QuitApplication() {
  Core::Log::Info("The player quit from the launcher.");
  Core::StoredSettings::Shared().Save();
  if (auto* app = Engine::Application::TryCurrent()) app->Quit(0);
}

}  // namespace Launcher
