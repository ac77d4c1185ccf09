// The package operations the boot calls, in one place: package initialisation, version
// request, manifest update, the downloader and cache clearing of the resource module's
// default package. Every result arrives on the main loop at a later frame.
//
// Tests may install a scripted set (SetForTesting) to reach cases no server gives on cue.
#pragma once

#include "Platform/Async/Task.h"
#include "Platform/Framework/ResourceModule.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Procedure {

struct VersionResult {
  bool Succeeded = false;
  std::string Error;
  std::string Version;
};

struct DownloadProgress {
  int TotalCount = 0;
  int CurrentCount = 0;
  int64_t TotalBytes = 0;
  int64_t CurrentBytes = 0;
};

class BootDownloader {
 public:
  virtual ~BootDownloader() = default;
  virtual int TotalDownloadCount() const = 0;
  virtual int64_t TotalDownloadBytes() const = 0;
  virtual int64_t CurrentDownloadBytes() const = 0;
  virtual float Progress() const = 0;  // 0..1
  // Handlers; set before Begin.
  std::function<void(const DownloadProgress&)> OnProgress;
  std::function<void(const std::string& fileName)> OnError;
  virtual void Begin() = 0;
  // Resumes after the download ended: true when it succeeded.
  virtual Async::Task<bool> Completion() = 0;
};

class PackageOps {
 public:
  virtual ~PackageOps() = default;
  virtual Async::Task<Framework::PackageOperation> InitPackage() = 0;
  virtual Async::Task<VersionResult> RequestPackageVersion(int timeoutSeconds) = 0;
  virtual Async::Task<Framework::PackageOperation> UpdatePackageManifest(std::string version, int timeoutSeconds) = 0;
  // The version loads read now.
  virtual std::string ActiveVersion() = 0;
  // A downloader for what the updated manifest still needs; kept as the current one.
  virtual std::shared_ptr<BootDownloader> CreateDownloader() = 0;
  virtual std::shared_ptr<BootDownloader> CurrentDownloader() = 0;
  // Removes the downloaded package files (the built-in package stays).
  virtual Async::Task<Framework::PackageOperation> ClearDownloadedFiles() = 0;

  // The resource module's operations, or the set a test installed.
  static PackageOps& Current();
  static void SetForTesting(std::shared_ptr<PackageOps> ops);
};

}  // namespace Procedure
