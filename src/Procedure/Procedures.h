// The boot procedures, in the order the chain runs them:
//   ProcedureLaunch → ProcedureSplash → ProcedureInitPackage → ProcedureInitResources
//   → [ProcedureCreateDownloader → ProcedureDownloadFile → ProcedureDownloadOver]
//   → ProcedurePreload → ProcedureLoadAssembly → ProcedureStartGame (final).
// Each moves on only by changing the procedure machine; asynchronous steps start from
// OnEnter. Every failure is logged and shown in the launcher's message box, whose confirm
// retries and whose cancel quits.
#pragma once

#include "Platform/Framework/CodeModules.h"
#include "Platform/Framework/RoutineRunner.h"
#include "Platform/Framework/UpdateSetting.h"
#include "Procedure/PackageOps.h"
#include "Procedure/ProcedureBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Framework {
class AudioModule;
}

namespace Procedure {

class ProcedureLaunch final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  void OnInit(ProcedureOwner& owner) override;
  void OnEnter(ProcedureOwner& owner) override;
  void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;

 private:
  void InitLanguageSettings();
  void InitSoundSettings();
  Framework::AudioModule* _audioModule = nullptr;
};

class ProcedureSplash final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
};

class ProcedureInitPackage final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return _useNativeDialog; }
  void OnEnter(ProcedureOwner& owner) override;
  Async::Task<void> InitPackage(ProcedureOwner& owner);
  void OnInitPackageFailed(ProcedureOwner& owner, const std::string& message);
  void Retry(ProcedureOwner& owner);

  // The hint shown instead of a missing built-in version file's raw error.
  static std::string VersionFileHint();

 private:
  void ShowFailureBox(ProcedureOwner& owner, const std::string& reason);
  ProcedureOwner* _procedureOwner = nullptr;
  bool _useNativeDialog = false;
};

class ProcedureInitResources final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  void OnEnter(ProcedureOwner& owner) override;
  void OnLeave(ProcedureOwner& owner, bool isShutdown) override;
  void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  Framework::Routine InitResources(ProcedureOwner& owner);
  void OnInitResourcesError(ProcedureOwner& owner, const std::string& message);
  bool IsNeedUpdate();

 private:
  void StartInitResources();
  void ChangeToCreateDownloaderState(ProcedureOwner& owner);
  void ChangeToPreloadState(ProcedureOwner& owner);
  ProcedureOwner* _procedureOwner = nullptr;
  bool _initResourcesComplete = false;
  Framework::RoutineRunner::RoutineId _routine = 0;
};

class ProcedureCreateDownloader final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return _useNativeDialog; }
  void OnEnter(ProcedureOwner& owner) override;
  Async::Task<void> CreateDownloader();
  void StartDownFile();

  int TotalDownloadCount() const { return _totalDownloadCount; }
  const std::string& TotalSizeMb() const { return _totalSizeMb; }
  // Total bytes as MiB with one decimal, at least 0.1.
  static std::string SizeMbText(int64_t totalBytes);

 private:
  ProcedureOwner* _procedureOwner = nullptr;
  std::shared_ptr<BootDownloader> _downloader;
  int _totalDownloadCount = 0;
  std::string _totalSizeMb;
  bool _useNativeDialog = false;
};

class ProcedureDownloadFile final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return _useNativeDialog; }
  void OnEnter(ProcedureOwner& owner) override;
  Async::Task<void> BeginDownload();
  void OnDownloadProgressCallback(const DownloadProgress& data);
  void OnDownloadErrorCallback(const std::string& fileName);
  // Takes a new sample (bytes since the last sample over the frame time) and returns the
  // mean of all samples so far.
  float CurrentSpeed();
  static std::string GetRemainingTime(int64_t totalBytes, int64_t currentBytes, float speed);
  // " Bytes", "KB", "MB", "GB" as the speed text shows them.
  static std::string FormatBytes(int64_t bytes);

  int SpeedSampleCount() const { return _speedSampleCount; }

 private:
  ProcedureOwner* _procedureOwner = nullptr;
  float _lastUpdateDownloadedSize = 0;
  float _totalSpeed = 0;
  int _speedSampleCount = 0;
  double _lastLogAt = -1;
  bool _useNativeDialog = false;
};

class ProcedureDownloadOver final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return _useNativeDialog; }
  void OnEnter(ProcedureOwner& owner) override;
  void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;

 private:
  bool _useNativeDialog = false;
};

class ProcedurePreload final : public ProcedureBase {
 public:
  static constexpr const char* kPreloadTag = "PRELOAD";
  bool UseNativeDialog() const override { return true; }
  void OnInit(ProcedureOwner& owner) override;
  void OnEnter(ProcedureOwner& owner) override;
  void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  void LoadAllConfig();
  void PreLoad(const std::string& location);
  void OnPreLoadAssetSuccess(const std::string& assetName, float duration);
  void OnPreLoadAssetFailure(const std::string& assetName, const std::string& errorMessage);

  // Requested locations in request order with their loaded flags.
  const std::vector<std::pair<std::string, bool>>& LoadedFlags() const { return _loadedFlag; }

 private:
  void ChangeProcedureToLoadAssembly();
  float _progress = 0;
  std::vector<std::pair<std::string, bool>> _loadedFlag;  // insertion order
  bool _needProLoadConfig = true;
  ProcedureOwner* _procedureOwner = nullptr;
  Framework::LoadAssetCallbacks m_PreLoadAssetCallbacks;
};

class ProcedureLoadAssembly final : public ProcedureBase {
 public:
  static constexpr const char* kEntryType = "GameApp";
  static constexpr const char* kEntryMethod = "Entrance";
  bool UseNativeDialog() const override { return true; }
  void OnInit(ProcedureOwner& owner) override;
  void OnEnter(ProcedureOwner& owner) override;
  void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
  Async::Task<void> LoadAssembly();
  const Framework::CodeModule* GetMainLogicAssembly();

  const std::vector<const Framework::CodeModule*>& HotfixAssemblyList() const { return _hotfixAssemblyList; }

 private:
  void AllAssemblyLoadComplete();
  void FailStart(const std::string& fatal, const std::string& reason);
  const Framework::UpdateSetting* _setting = nullptr;
  bool _loadAssemblyComplete = false;
  bool _loadMetadataAssemblyComplete = false;
  int _loadAssetCount = 0;
  const Framework::CodeModule* _mainLogicAssembly = nullptr;
  std::vector<const Framework::CodeModule*> _hotfixAssemblyList;
  ProcedureOwner* _procedureOwner = nullptr;
};

class ProcedureStartGame final : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return _useNativeDialog; }
  void OnEnter(ProcedureOwner& owner) override;
  Async::Task<void> StartGame();
  // The game could not be entered: the launcher stays to show why.
  void KeepLauncher() { _keepLauncher = true; }

 private:
  bool _keepLauncher = false;
  bool _useNativeDialog = false;
};

// The procedure classes and the boot component, for the procedure setting and scenes.
void RegisterProcedureTypes();

}  // namespace Procedure
