// What the resource module needs from a resource package manager, and nothing more: the
// module lives below the package layer (DESIGN.md) and is handed an implementation at
// start-up (App installs Packages::PackageManager). Every operation answers on the main
// loop at a later frame, exactly once; failures are results with an error text of the
// form "<file> Error : <cause>", not exceptions.
#pragma once

#include "Platform/Async/Scheduler.h"
#include "Platform/Async/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {
class AssetSource;
}

namespace Framework {

// How packages are read. Values are fixed (settings and logs use them).
enum class PlayMode { EditorSimulate = 0, Offline = 1, Host = 2, Web = 3, Custom = 4 };
const char* PlayModeName(PlayMode mode);

// Result of a package operation.
struct PackageOperation {
  bool Succeeded = false;
  std::string Error;
};

// Result of a version request: the version the server (or the built-in package) offers.
struct PackageVersionResult {
  bool Succeeded = false;
  std::string Error;
  std::string PackageVersion;
};

// A progress report of a download: files and bytes done of the totals.
struct DownloadUpdateData {
  std::string PackageName;
  float Progress = 0;  // 0..1
  int TotalDownloadCount = 0;
  int CurrentDownloadCount = 0;
  int64_t TotalDownloadBytes = 0;
  int64_t CurrentDownloadBytes = 0;
};

// An error report: one file failed for good (after its retries).
struct DownloadErrorData {
  std::string PackageName;
  std::string FileName;
  std::string ErrorInfo;
};

enum class DownloaderStatus { None, Downloading, Succeeded, Failed };

// Downloads what the package's newest manifest needs and the cache lacks. Counts are fixed
// when it is made; BeginDownload starts it (once); reports arrive on the main loop.
class ResourceDownloader {
 public:
  virtual ~ResourceDownloader() = default;

  std::function<void(const DownloadUpdateData&)> DownloadUpdateCallback;
  std::function<void(const DownloadErrorData&)> DownloadErrorCallback;

  const std::string& PackageName() const { return _packageName; }
  int TotalDownloadCount() const { return _totalCount; }
  int64_t TotalDownloadBytes() const { return _totalBytes; }
  int CurrentDownloadCount() const { return _doneCount; }
  int64_t CurrentDownloadBytes() const { return _doneBytes; }
  // 1 when there is nothing to download.
  float Progress() const {
    return _totalBytes > 0 ? static_cast<float>(static_cast<double>(_doneBytes) / static_cast<double>(_totalBytes))
                           : (_totalCount > 0 ? static_cast<float>(_doneCount) / _totalCount : 1.0f);
  }
  DownloaderStatus Status() const { return _status; }
  bool IsDone() const { return _status == DownloaderStatus::Succeeded || _status == DownloaderStatus::Failed; }
  // The first fault that ended the download ("" while none).
  const std::string& Error() const { return _error; }

  // Starts the transfers; a second call does nothing.
  virtual void BeginDownload() = 0;
  // Stops every transfer; partial files stay and are resumed by a later downloader.
  virtual void CancelDownload() = 0;

  // Resumes at the task point after the download ended; the final status, never throws.
  Async::Task<PackageOperation> Completion() const { return _done.Wait(); }

 protected:
  ResourceDownloader(std::string packageName, int totalCount, int64_t totalBytes)
      : _packageName(std::move(packageName)), _totalCount(totalCount), _totalBytes(totalBytes) {}
  void SetStatus(DownloaderStatus status) { _status = status; }
  void AddDone(int files, int64_t bytes) {
    _doneCount += files;
    _doneBytes += bytes;
  }
  void ReportProgress() {
    if (DownloadUpdateCallback)
      DownloadUpdateCallback({_packageName, Progress(), _totalCount, _doneCount, _totalBytes, _doneBytes});
  }
  void ReportError(const std::string& fileName, const std::string& error) {
    if (DownloadErrorCallback) DownloadErrorCallback({_packageName, fileName, error});
  }
  // Ends the download: sets the status and wakes every awaiter.
  void Finish(bool succeeded, std::string error = "") {
    if (IsDone()) return;
    _status = succeeded ? DownloaderStatus::Succeeded : DownloaderStatus::Failed;
    if (!succeeded && _error.empty()) _error = std::move(error);
    _done.SetResult({succeeded, _error});
  }

 private:
  std::string _packageName;
  int _totalCount = 0;
  int64_t _totalBytes = 0;
  int _doneCount = 0;
  int64_t _doneBytes = 0;
  DownloaderStatus _status = DownloaderStatus::None;
  std::string _error;
  Async::CompletionSource<PackageOperation> _done;
};

// Settings of the downloads the resource module asks for.
struct DownloadSettings {
  int MaxConcurrency = 4;  // transfers at once
  int RetryCount = 3;      // extra tries of a failed file, with back-off
};

// One package ("DefaultPackage") as a package manager serves it.
class PackageBackend {
 public:
  virtual ~PackageBackend() = default;

  virtual const std::string& PackageName() const = 0;
  // Opens the package in `mode`: the active version from the cache or the built-in files.
  virtual Async::Task<PackageOperation> InitializeAsync(PlayMode mode) = 0;
  // The version the server offers (host, web) or the built-in one (offline).
  virtual Async::Task<PackageVersionResult> RequestPackageVersionAsync(bool appendTimeTicks, int timeoutSeconds) = 0;
  // Fetches and checks that version's manifest. It becomes active at once when every bundle
  // is already there (always in web mode), else when a downloader has fetched them.
  virtual Async::Task<PackageOperation> UpdatePackageManifestAsync(std::string version, int timeoutSeconds) = 0;
  // The version loads read from now ("" before initialisation).
  virtual std::string ActiveVersion() const = 0;
  // The active version's assets; null before initialisation. Replaced (a new object) when
  // another version becomes active.
  virtual std::shared_ptr<Engine::AssetSource> Source() const = 0;
  // Called after each change of Source().
  std::function<void()> SourceChanged;
  // Fetches before an asynchronous load what a load of `address` would otherwise block on
  // (web mode's bundles); a no-op elsewhere. Never throws: the load reports the fault.
  virtual Async::Task<void> PrepareAsync(std::string address) = 0;
  virtual std::shared_ptr<ResourceDownloader> CreateResourceDownloader(const DownloadSettings& settings) = 0;
  // Deletes cached bundles and manifests the active version does not use.
  virtual Async::Task<PackageOperation> ClearUnusedCacheFilesAsync() = 0;
  // Deletes the package's whole download cache (its own folder, nothing a link in it
  // points to); the package then reads its built-in version again.
  virtual Async::Task<PackageOperation> ClearAllCacheFilesAsync() = 0;
};

}  // namespace Framework
