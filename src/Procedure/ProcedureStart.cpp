/*
 * Carries the boot from preloading assets to the running game. ProcedurePreload starts a load for
 * each tagged asset, ticks them off in _loadedFlag and moves on when the list is done.
 * ProcedureLoadAssembly finds the main code module and the hot-update modules among those already
 * loaded, changes to ProcedureStartGame and then calls the game's entry method. ProcedureStartGame
 * hides the launcher one frame later, unless a failed start has told it to keep the launcher up.
 */
#include "Launcher/LauncherMgr.h"
#include "Launcher/LoadText.h"
#include "Launcher/UIDefine.h"
#include "Platform/Async/Scheduler.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Framework/GameEvent.h"
#include "Platform/Framework/RuntimeId.h"
#include "Procedure/Procedures.h"

#include <fmt/format.h>

#include <cmath>

namespace Procedure {

using Launcher::LauncherMgr;
using Launcher::LoadText;
using Launcher::UIDefine;

// ---- preload ----

void ProcedurePreload::OnInit(ProcedureOwner& owner) {
  ProcedureBase::OnInit(owner);
  _procedureOwner = &owner;
  // One pair of callbacks serves all loads. They capture this, so the state has to live until the
  // last load has reported.
  m_PreLoadAssetCallbacks.Success = [this](const std::string& assetName, std::shared_ptr<void>, float duration,
                                           const std::any&) { OnPreLoadAssetSuccess(assetName, duration); };
  m_PreLoadAssetCallbacks.Failure = [this](const std::string& assetName, Framework::LoadResourceStatus,
                                           const std::string& errorMessage,
                                           const std::any&) { OnPreLoadAssetFailure(assetName, errorMessage); };
}

void ProcedurePreload::OnEnter(ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  // Entries from an earlier visit would otherwise count towards this one's progress.
  _loadedFlag.clear();
  LauncherMgr::Show(UIDefine::UILoadUpdate, Launcher::FormatText(LoadText::Instance().Label_Load_Load_Progress, {"0"}));
  Framework::GameEvent::Send(Framework::RuntimeId::ToRuntimeId("UILoadUpdate.RefreshVersion"));
  if (_needProLoadConfig) LoadAllConfig();
}

void ProcedurePreload::LoadAllConfig() {
  // Editor simulation queues nothing; the list stays empty and the first update moves on.
  if (_resourceModule->GetPlayMode() == Framework::PlayMode::EditorSimulate) return;
  for (const Framework::AssetInfo& info : _resourceModule->GetAssetInfos(kPreloadTag)) PreLoad(info.Address);
}

void ProcedurePreload::PreLoad(const std::string& location) {
  // The entry is added before the load starts. If a callback came at once, MarkLoaded would
  // otherwise find nothing to mark, and the later entry would stay false and hold the boot here.
  _loadedFlag.emplace_back(location, false);
  _resourceModule->LoadAssetAsync(location, 100, m_PreLoadAssetCallbacks, {});
}

namespace {
// Goes through the whole list without stopping at the first match, so a location queued twice is
// ticked off in both places. The name has to equal the queued location exactly; an unknown name
// changes nothing.
void MarkLoaded(std::vector<std::pair<std::string, bool>>& flags, const std::string& name) {
  for (auto& [location, loaded] : flags)
    if (location == name) loaded = true;
}
}  // namespace

void ProcedurePreload::OnPreLoadAssetSuccess(const std::string& assetName, float duration) {
  Core::Log::Debug("Success preload asset from '{}' duration '{}'.", assetName, duration);
  MarkLoaded(_loadedFlag, assetName);
}

void ProcedurePreload::OnPreLoadAssetFailure(const std::string& assetName, const std::string& errorMessage) {
  Core::Log::Warning("Can not preload asset from '{}' with error message '{}'.", assetName, errorMessage);
  // A failed asset counts as finished too, so one that cannot be preloaded costs a warning and
  // does not block the boot.
  MarkLoaded(_loadedFlag, assetName);
}

void ProcedurePreload::OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  const bool none = _loadedFlag.empty();
  // An empty list is treated as one of one, which makes the check at the end pass at once.
  const int total = none ? 1 : static_cast<int>(_loadedFlag.size());
  int loaded = none ? 1 : 0;
  // Only the finished prefix counts, so the figure never runs ahead of the list.
  for (const auto& [location, done] : _loadedFlag) {
    if (!done) break;
    ++loaded;
  }
  const std::string& format = LoadText::Instance().Label_Load_Load_Progress;
  if (!none) {
    // With flags true, true, false, true the loop stops at the third entry: loaded is 2 of 4 and
    // the text reads "50", although three loads have ended. One of three reads "33.33333".
    float percent = static_cast<float>(loaded) / static_cast<float>(total) * 100.0f;
    LauncherMgr::Show(UIDefine::UILoadUpdate, Launcher::FormatText(format, {fmt::format("{:.7g}", percent)}));
  } else {
    LauncherMgr::UpdateUIProgress(_progress);
    if (std::fabs(_progress - 1.0f) <= 0.001f)
      LauncherMgr::Show(UIDefine::UILoadUpdate, LoadText::Instance().Label_Load_Load_Complete);
    else
      LauncherMgr::Show(UIDefine::UILoadUpdate,
                        Launcher::FormatText(format, {fmt::format("{:.1f}", _progress * 100.0f)}));
  }
  // Comes after the display update, so the final figure has been handed to the screen before the
  // state is left.
  if (loaded >= total) ChangeProcedureToLoadAssembly();
}

void ProcedurePreload::ChangeProcedureToLoadAssembly() { _procedureOwner->ChangeState<ProcedureLoadAssembly>(); }

// ---- the game-logic code ----

void ProcedureLoadAssembly::OnInit(ProcedureOwner& owner) {
  ProcedureBase::OnInit(owner);
  _setting = &Framework::UpdateSetting::Current();
}

void ProcedureLoadAssembly::OnEnter(ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  Core::Log::Debug("Load the game-logic code modules.");
  _procedureOwner = &owner;
  LoadAssembly().Forget();
}

// There is no co_await in here, so once started it runs through in one go. It leaves the state
// change to OnUpdate, which waits for both completion flags.
Async::Task<void> ProcedureLoadAssembly::LoadAssembly() {
  _loadAssemblyComplete = false;
  _hotfixAssemblyList.clear();
  if (_setting->EnableCodeDownload)
    Core::Log::Warning(
        "Loading game-logic code from downloaded assets is not available; the code built into the "
        "program is used.");
  // Without a code download path both kinds count as loaded at once.
  _loadMetadataAssemblyComplete = true;
  _mainLogicAssembly = GetMainLogicAssembly();
  if (_loadAssetCount == 0) _loadAssemblyComplete = true;
  co_return;
}

// Compares each loaded module's name plus the suffix with the names in the setting. The main
// module is returned, or null when none matches, and the hot-update modules are collected in
// _hotfixAssemblyList as a side effect. A module named in both places ends up in both, and the
// list follows the order of Loaded(), not that of the setting.
const Framework::CodeModule* ProcedureLoadAssembly::GetMainLogicAssembly() {
  _hotfixAssemblyList.clear();
  const Framework::CodeModule* main = nullptr;
  for (const Framework::CodeModule* module : Framework::CodeModules::Loaded()) {
    const std::string fileName = module->Name() + Framework::CodeModules::kSuffix;
    if (_setting->LogicMainDllName == fileName) main = module;
    for (const std::string& name : _setting->HotUpdateAssemblies)
      if (name == fileName) _hotfixAssemblyList.push_back(module);
    // Once the main module is known and the list is as long as the setting's, the remaining
    // modules need no look.
    if (main && _hotfixAssemblyList.size() == _setting->HotUpdateAssemblies.size()) break;
  }
  return main;
}

void ProcedureLoadAssembly::OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  if (_loadAssemblyComplete && _loadMetadataAssemblyComplete) AllAssemblyLoadComplete();
}

// Expects the change to ProcedureStartGame to have been made already. KeepLauncher has to be
// called before that state's one-frame wait is over, or the launcher would be hidden together with
// the box that gives the reason.
void ProcedureLoadAssembly::FailStart(const std::string& fatal, const std::string& reason) {
  Core::Log::Fatal(fatal);
  // The launcher stays with the reason, instead of leaving the player a blank window.
  if (auto* start = _procedureOwner->GetState<ProcedureStartGame>()) start->KeepLauncher();
  LauncherMgr::ShowMessageBox(
      reason, Launcher::MessageShowType::OneButton, Launcher::StyleEnum::Style_QuitApp,
      [] { LauncherMgr::QuitApplication(); }, nullptr);
}

void ProcedureLoadAssembly::AllAssemblyLoadComplete() {
  _procedureOwner->ChangeState<ProcedureStartGame>();
  // Module, type and method are checked in turn because each is looked up in the one before; each
  // gap has its own log text and its own text for the player.
  if (!_mainLogicAssembly) {
    FailStart(
        fmt::format("Main logic assembly missing, please check that '{}.bytes' exists.", _setting->LogicMainDllName),
        fmt::format("游戏逻辑代码缺失，请检查 {} 是否存在", _setting->LogicMainDllName));
    return;
  }
  const Framework::CodeType* app = _mainLogicAssembly->GetType(kEntryType);
  if (!app) {
    FailStart(fmt::format("Main logic type '{}' missing.", kEntryType),
              fmt::format("游戏入口类型 {} 缺失", kEntryType));
    return;
  }
  const Framework::StaticMethod* entry = app->GetMethod(kEntryMethod);
  if (!entry) {
    FailStart(fmt::format("Main logic entry method '{}' missing.", kEntryMethod),
              fmt::format("游戏入口方法 {} 缺失", kEntryMethod));
    return;
  }
  // The entry method receives a single argument, a copy of the module list wrapped in std::any. It
  // has to unwrap exactly that type, since any_cast does not convert.
  std::vector<std::any> args{std::any(_hotfixAssemblyList)};
  try {
    (*entry)(std::move(args));
  } catch (const std::exception& e) {
    // The game failed to start (an unusable database, say): the program ends as any
    // failed start does, with the reason and exit code 1, not half-started.
    Core::Log::Fatal("TowerStack stopped: {}", e.what());
    // Quit with code 1 lets whoever started the program tell a failed start from a normal end.
    Engine::Application::Current().Quit(1);
  }
}

// ---- game start ----

void ProcedureStartGame::OnEnter(ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  StartGame().Forget();
}

Async::Task<void> ProcedureStartGame::StartGame() {
  // ProcedureLoadAssembly requests this state before it looks for the entry method. The frame in
  // between gives it time to find a fault and call KeepLauncher.
  auto wait = Async::NextFrame();
  co_await wait;
  // Read after the wait for that reason; a test before it would miss a flag set later in the same
  // frame.
  if (_keepLauncher) co_return;
  LauncherMgr::HideAll();
}

}  // namespace Procedure
