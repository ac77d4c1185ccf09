/*
 * Holds what the boot procedures share, along with the first two of them. ProcedureLaunch sets up
 * the launcher UI, the clear-downloads action, the language and the sound on entering, and its
 * first update passes to ProcedureSplash, which hands over to ProcedureInitPackage in the same
 * way. The shared OnUpdate runs ahead of these changes and shortens the wait for the next frame
 * when the package is read locally. The stored settings carry the language, the volumes and the
 * last complete version between launches.
 */
#include "Launcher/LauncherMgr.h"
#include "Launcher/UIDefine.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/Module.h"
#include "Procedure/Procedures.h"

namespace Procedure {

// The module is looked up while the procedure is constructed, so derived classes can use the
// pointer from OnInit onwards.
ProcedureBase::ProcedureBase() : _resourceModule(&Framework::ModuleSystem::Get<Framework::ResourceModule>()) {}

void ProcedureBase::OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  Framework::ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  // Not where the boot waits on a server (host and web modes) or for the player (a box),
  // and not once the game has started: the start procedure stays current from there on.
  const Framework::PlayMode mode = _resourceModule->GetPlayMode();
  if (mode != Framework::PlayMode::Offline && mode != Framework::PlayMode::EditorSimulate) return;
  if (dynamic_cast<const ProcedureStartGame*>(this)) return;
  // While a box waits for an answer the loop stays at its normal rate, since hurrying the frames
  // would spend processor time for nothing.
  if (Launcher::LauncherMgr::GetActiveUI(Launcher::UIDefine::UILoadTip)) return;
  Engine::Application::Current().RunNextFrameAtOnce();
}

void RememberCompleteVersion(const Framework::ResourceModule& resources) {
  auto& settings = Core::StoredSettings::Shared();
  settings.SetString(kGameVersionKey, resources.PackageVersion());
  settings.Save();
}

namespace {
// The clear box's confirm: the downloaded files and the record of them go, then the
// program ends; the next launch downloads again.
Async::Task<void> ClearDownloadsAndQuit() {
  Core::Log::Info("Clearing the downloaded resources.");
  auto clear = PackageOps::Current().ClearDownloadedFiles();
  Framework::PackageOperation op = co_await clear;
  // A failed clear is logged but does not stop the rest: some files may be gone by then, so the
  // version record is dropped and the program ends all the same.
  if (!op.Succeeded) Core::Log::Error("Clearing the downloaded resources failed: {}", op.Error);
  auto& settings = Core::StoredSettings::Shared();
  // With the record gone, IsNeedUpdate finds no stored version and cannot offer to continue on
  // files that were just removed.
  settings.DeleteKey(kGameVersionKey);
  settings.Save();
  Launcher::LauncherMgr::QuitApplication();
}
}  // namespace

void ProcedureLaunch::OnInit(ProcedureOwner& owner) {
  ProcedureBase::OnInit(owner);
  _audioModule = &Framework::ModuleSystem::Get<Framework::AudioModule>();
}

void ProcedureLaunch::OnEnter(ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  Launcher::LauncherMgr::Initialize();
  // Nothing is cleared here; the lambda is kept by the launcher screen and starts the task when it
  // is invoked.
  Launcher::UILoadUpdate::SetClearAction([] { ClearDownloadsAndQuit().Forget(); });
  InitLanguageSettings();
  InitSoundSettings();
}

void ProcedureLaunch::OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  // OnEnter has finished its setup without waiting for anything, so the first update can move on.
  owner.ChangeState<ProcedureSplash>();
}

void ProcedureLaunch::InitLanguageSettings() {
  using Framework::Language;
  auto& localization = Framework::ModuleSystem::Get<Framework::LocalizationModule>();
  // In editor simulation an unspecified editor language leaves the current language and the stored
  // setting as they are.
  if (_resourceModule->GetPlayMode() == Framework::PlayMode::EditorSimulate &&
      localization.EditorLanguage() == Language::Unspecified)
    return;
  auto& settings = Core::StoredSettings::Shared();
  Language candidate = localization.CurrentLanguage();
  if (settings.HasKey("Setting.Language")) {
    // A stored name that cannot be parsed is logged and the current language is used in its place,
    // so a bad setting does not stop the boot.
    try {
      candidate = Framework::ParseLanguage(settings.GetString("Setting.Language"));
    } catch (const std::exception& e) {
      Core::Log::Error("Init language error, reason {}", Core::DescribeException(e));
      candidate = localization.CurrentLanguage();
    }
  }
  // Three languages are accepted. Anything else becomes English and is stored, so the next launch
  // reads English directly; an accepted language is applied without being written back.
  if (candidate != Language::ChineseSimplified && candidate != Language::ChineseTraditional &&
      candidate != Language::English) {
    candidate = Language::English;
    settings.SetString("Setting.Language", "English");
    settings.Save();
    settings.Save();
  }
  localization.SetLanguage(candidate);
  Core::Log::Info("Init language settings complete, current language is '{}'.", Framework::LanguageName(candidate));
}

// The keys say muted while the setters take enabled, hence the inverted test. A missing key reads
// as 0 and leaves the channel on, 1 turns it off, and another value such as 2 leaves it on.
// Missing volumes default to 1.0.
void ProcedureLaunch::InitSoundSettings() {
  auto& s = Core::StoredSettings::Shared();
  // A flag is stored as an integer and means true only when it is 1.
  _audioModule->SetMusicEnable(s.GetInt("Setting.MusicMuted", 0) != 1);
  _audioModule->SetMusicVolume(s.GetFloat("Setting.MusicVolume", 1.0f));
  _audioModule->SetSoundEnable(s.GetInt("Setting.SoundMuted", 0) != 1);
  _audioModule->SetSoundVolume(s.GetFloat("Setting.SoundVolume", 1.0f));
  _audioModule->SetUISoundEnable(s.GetInt("Setting.UISoundMuted", 0) != 1);
  _audioModule->SetUISoundVolume(s.GetFloat("Setting.UISoundVolume", 1.0f));
  Core::Log::Info("Init sound settings complete.");
}

void ProcedureSplash::OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  owner.ChangeState<ProcedureInitPackage>();
}

}  // namespace Procedure
