/*
 * Takes the boot from opening the package to a manifest that matches the requested version.
 * ProcedureInitPackage opens the package and, on failure, offers a retry. ProcedureInitResources
 * runs a routine that requests the version and then updates the manifest for it; the routine
 * raises a flag, and OnUpdate chooses between downloading and preloading. Errors end in message
 * boxes whose confirm button repeats the step, and with optional updates the game can continue on
 * the last complete version.
 */
#include "Launcher/LauncherMgr.h"
#include "Launcher/LoadText.h"
#include "Launcher/UIDefine.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Framework/Module.h"
#include "Procedure/Procedures.h"

namespace Procedure {

using Framework::PlayMode;
using Launcher::LauncherMgr;
using Launcher::MessageShowType;
using Launcher::StyleEnum;
using Launcher::UIDefine;

namespace {
void Quit() { LauncherMgr::QuitApplication(); }
void ShowProgress(const std::string& text) { LauncherMgr::Show(UIDefine::UILoadUpdate, text); }
void ShowProgressScreen() { LauncherMgr::Show(UIDefine::UILoadUpdate); }
}  // namespace

// ---- package initialisation ----

void ProcedureInitPackage::OnEnter(ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  _procedureOwner = &owner;
  InitPackage(owner).Forget();
}

std::string ProcedureInitPackage::VersionFileHint() {
  // The folder of the built-in files beside the program, as this platform lays it out.
  std::string hint = "请检查";
  hint += "resources";
  hint += "/packages/DefaultPackage/PackageManifest_DefaultPackage.version";
  hint += "是否存在";
  return hint;
}

// Failure comes in two forms: an operation that reports an error, and an exception. Both end in
// ShowFailureBox, the exception by way of OnInitPackageFailed, which may replace its text. A retry
// runs this whole function again without leaving the state.
Async::Task<void> ProcedureInitPackage::InitPackage(ProcedureOwner& owner) {
  std::string failure;
  bool threw = false;
  try {
    auto init = PackageOps::Current().InitPackage();
    Framework::PackageOperation op = co_await init;
    if (op.Succeeded) {
      Launcher::LoadText::Instance().InitConfigData(nullptr);
      // The known modes all continue with ProcedureInitResources and differ in the log line and in
      // whether the progress screen is brought up first. An unknown mode is logged and changes no
      // state.
      switch (_resourceModule->GetPlayMode()) {
        case PlayMode::Host:
        case PlayMode::Web:
          ShowProgressScreen();
          Core::Log::Info("Updatable resource mode detected.");
          owner.ChangeState<ProcedureInitResources>();
          break;
        case PlayMode::EditorSimulate:
          Core::Log::Info("Editor resource mode detected.");
          owner.ChangeState<ProcedureInitResources>();
          break;
        case PlayMode::Offline:
          Core::Log::Info("Package resource mode detected.");
          owner.ChangeState<ProcedureInitResources>();
          break;
        default:
          Core::Log::Error("UnKnow resource mode detected Please check???");
          break;
      }
    } else {
      ShowProgressScreen();
      Core::Log::Error(op.Error);
      ShowFailureBox(owner, op.Error);
    }
  } catch (const std::exception& e) {
    threw = true;
    // The text is copied because the exception object ends with the handler, while the message is
    // used after it.
    failure = e.what();
  }
  if (threw) OnInitPackageFailed(owner, failure);
}

// The button handlers run when the player answers, long after this call has returned, so both this
// state and the owner have to outlive the box.
void ProcedureInitPackage::ShowFailureBox(ProcedureOwner& owner, const std::string& reason) {
  ShowProgress("资源初始化失败！");
  ProcedureOwner* o = &owner;
  LauncherMgr::ShowMessageBox(
      "资源初始化失败！点击确认重试 \n \n <color=#FF0000>原因" + reason + "</color>", MessageShowType::TwoButton,
      StyleEnum::Style_Retry, [this, o] { Retry(*o); }, &Quit);
}

void ProcedureInitPackage::OnInitPackageFailed(ProcedureOwner& owner, const std::string& message) {
  ShowProgressScreen();
  Core::Log::Error(message);
  // A missing version file is recognised by this exact wording, and the player then sees a hint
  // naming the file to check. Any other message is shown unchanged; if the wording of the error
  // changes, the hint no longer appears.
  const bool missingVersionFile =
      message.find("PackageManifest_DefaultPackage.version Error : HTTP/1.1 404 Not Found") != std::string::npos;
  ShowFailureBox(owner, missingVersionFile ? VersionFileHint() : message);
}

void ProcedureInitPackage::Retry(ProcedureOwner& owner) {
  ShowProgress("重新初始化资源中...");
  InitPackage(owner).Forget();
}

// ---- version check ----

void ProcedureInitResources::OnEnter(ProcedureOwner& owner) {
  // StartInitResources dereferences this pointer, so it has to be set before the call below.
  _procedureOwner = &owner;
  ProcedureBase::OnEnter(owner);
  // The state can be entered more than once; a flag left true from an earlier visit would let
  // OnUpdate move on before the new check has finished.
  _initResourcesComplete = false;
  ShowProgress("初始化资源中...");
  StartInitResources();
}

void ProcedureInitResources::OnLeave(ProcedureOwner& owner, bool isShutdown) {
  ProcedureBase::OnLeave(owner, isShutdown);
  // Stopping the routine keeps it from acting on a state that has been left. TryGet allows for the
  // runner being absent.
  if (auto* runner = Framework::ModuleSystem::TryGet<Framework::RoutineRunner>()) runner->StopRoutine(_routine);
  // Zero stands for no routine; the next StartInitResources passes it to StopRoutine before
  // starting a new one.
  _routine = 0;
}

// Serves both the first entry and the retry buttons. The previous routine is stopped first, so two
// checks never run side by side and report twice.
void ProcedureInitResources::StartInitResources() {
  auto& runner = Framework::ModuleSystem::Get<Framework::RoutineRunner>();
  runner.StopRoutine(_routine);
  _routine = runner.StartRoutine(InitResources(*_procedureOwner));
}

// Two steps in sequence, because the manifest update needs the version the first one delivers.
// RunOperation gives a handle that the Until condition polls through its own copy. A failed step
// reports through OnInitResourcesError and ends the routine with the flag still false, so OnUpdate
// keeps waiting while a box is open.
Framework::Routine ProcedureInitResources::InitResources(ProcedureOwner& owner) {
  Core::Log::Info("更新资源清单！！！");
  ShowProgress("更新清单文件...");
  PackageOps& ops = PackageOps::Current();
  auto version = Framework::RunOperation(ops.RequestPackageVersion(60));
  Framework::Until versionDone{[version] { return version->Done; }};
  co_await std::move(versionDone);
  // Error is tested first because Value is read only when no exception was stored. An exception is
  // described from the exception, a failed request from the text in its result.
  if (version->Error || !version->Value->Succeeded) {
    OnInitResourcesError(owner, version->Error ? Core::DescribeException(version->Error) : version->Value->Error);
    co_return;
  }
  const std::string packageVersion = version->Value->Version;
  // "GAME_VERSION" is the last completely downloaded version: it is not touched here,
  // only once the files of a version are all present.
  _resourceModule->SetPackageVersion(packageVersion);
  Core::Log::Info("Init resource package version : " + packageVersion);
  auto manifest = Framework::RunOperation(ops.UpdatePackageManifest(packageVersion, 60));
  Framework::Until manifestDone{[manifest] { return manifest->Done; }};
  co_await std::move(manifestDone);
  if (manifest->Error || !manifest->Value->Succeeded) {
    OnInitResourcesError(owner, manifest->Error ? Core::DescribeException(manifest->Error) : manifest->Value->Error);
    co_return;
  }
  // Set after both steps have succeeded; from here on OnUpdate does the state change.
  _initResourcesComplete = true;
}

void ProcedureInitResources::OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  if (!_initResourcesComplete) return;
  const PlayMode mode = _resourceModule->GetPlayMode();
  if (mode == PlayMode::Host || mode == PlayMode::Web)
    Core::Log::Debug("Updated package Version : from " + PackageOps::Current().ActiveVersion() + " to " +
                     _resourceModule->PackageVersion());
  // Only host mode without updating during play downloads before the game. Host mode with it, and
  // the web, offline and editor modes, go straight to the preload.
  if (mode == PlayMode::Host && !_resourceModule->UpdatableWhilePlaying()) {
    ChangeToCreateDownloaderState(owner);
  } else {
    // Nothing to download before the game: this version is complete as it is.
    if (mode != PlayMode::EditorSimulate) RememberCompleteVersion(*_resourceModule);
    ChangeToPreloadState(owner);
  }
}

void ProcedureInitResources::ChangeToCreateDownloaderState(ProcedureOwner& owner) {
  owner.ChangeState<ProcedureCreateDownloader>();
}

void ProcedureInitResources::ChangeToPreloadState(ProcedureOwner& owner) { owner.ChangeState<ProcedurePreload>(); }

// True means the caller still has to show its own error box; false means the failure has been
// dealt with here, by a box or by continuing. Only the optional update style without updating
// during play gets past the first check.
bool ProcedureInitResources::IsNeedUpdate() {
  const auto& setting = Framework::UpdateSetting::Current();
  if (setting.Style != Framework::UpdateStyle::Optional || _resourceModule->UpdatableWhilePlaying()) return true;
  const std::string stored = Core::StoredSettings::Shared().GetString(kGameVersionKey, "");
  // No record means there is no complete version to fall back on, so the player can retry or quit
  // but not continue.
  if (stored.empty()) {
    ShowProgress(Launcher::LoadText::Instance().Label_Net_UnReachable);
    LauncherMgr::ShowMessageBox(
        "没有找到本地版本记录，需要更新资源！", MessageShowType::TwoButton, StyleEnum::Style_Retry,
        [this] { StartInitResources(); }, &Quit);
    return false;
  }
  // The failed check may already have set the new version. With "1.0" stored and "1.1" received
  // before the manifest update failed, this puts the module back to "1.0", the version whose files
  // are complete.
  _resourceModule->SetPackageVersion(stored);
  // Without a notice the game continues on the stored version and the player is not asked.
  if (setting.Notice == Framework::UpdateNotice::NoNotice) {
    Core::Log::Info("Continuing on the local resource version " + stored + ".");
    ChangeToPreloadState(*_procedureOwner);
    return false;
  }
  ShowProgress(Launcher::LoadText::Instance().Label_Load_Notice);
  // Here the second button does not quit: it enters the game on the stored version, while confirm
  // repeats the check.
  ProcedureOwner* owner = _procedureOwner;
  LauncherMgr::ShowMessageBox(
      "更新失败，检测到可选资源更新，推荐完成更新提升游戏体验！ \n \n 确定再试一次，取消进入游戏",
      MessageShowType::TwoButton, StyleEnum::Style_Retry, [this] { StartInitResources(); },
      [this, owner] { ChangeToPreloadState(*owner); });
  return false;
}

// The fallback to a stored version is considered in host mode alone; any other mode gets the retry
// box at once. In host mode IsNeedUpdate runs first, since it may already have opened a box or
// moved on, and a second box would then be wrong.
void ProcedureInitResources::OnInitResourcesError(ProcedureOwner& owner, const std::string& message) {
  if (_resourceModule->GetPlayMode() != PlayMode::Host) {
    Core::Log::Error(message);
    LauncherMgr::ShowMessageBox(
        "初始化资源失败！点击确认重试 \n <color=#FF0000>" + message + "</color>", MessageShowType::TwoButton,
        StyleEnum::Style_Retry, [this] { StartInitResources(); }, &Quit);
    return;
  }
  if (!IsNeedUpdate()) return;
  Core::Log::Error(message);
  LauncherMgr::ShowMessageBox(
      "获取远程版本失败！点击确认重试\n <color=#FF0000>" + message + "</color>", MessageShowType::TwoButton,
      StyleEnum::Style_Retry, [this] { StartInitResources(); }, &Quit);
}

}  // namespace Procedure
