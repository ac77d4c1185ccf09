// Inside the package manager: the downloader of a version's missing bundles. Each bundle
// goes to bundles/<name>.part, resumed with a Range request (also in a later launch),
// is cut off beyond its declared size, and is renamed into place only after its size and
// SHA-256 match. When every bundle is in, the version is activated. Transfers run on the
// main loop's curl multi handle; a frame hook starts queued ones and sends progress.
#pragma once

#include "Platform/Packages/PackageState.h"

#include <chrono>
#include <memory>
#include <vector>

namespace Packages {

class BundleDownloader final : public Framework::ResourceDownloader,
                               public std::enable_shared_from_this<BundleDownloader> {
 public:
  BundleDownloader(std::shared_ptr<PackageManager::State> state, std::shared_ptr<const Manifest> target,
                   std::string targetFile, std::vector<BundleInfo> files, Framework::DownloadSettings settings);
  ~BundleDownloader() override;

  void BeginDownload() override;
  void CancelDownload() override;

 private:
  class Transfer;
  struct Job {
    BundleInfo Info;
    int Tries = 0;
    int64_t Credited = 0;  // bytes of this file already counted as downloaded
    std::chrono::steady_clock::time_point NotBefore{};
    std::shared_ptr<Transfer> Running;
    bool Done = false;
  };

  void Tick();
  void StartJob(size_t index);
  void Credit(size_t index, int64_t bytesOnDisk);
  void OnJobEnded(size_t index, std::string error, const std::string& digest);
  void FinishAll(bool succeeded, std::string error);
  void StopTransfers();

  std::shared_ptr<PackageManager::State> _state;
  std::shared_ptr<const Manifest> _target;
  std::string _targetFile;
  Framework::DownloadSettings _settings;
  std::vector<Job> _jobs;
  uint32_t _hook = 0;
  int _running = 0;
  int _lastReportedCount = -1;
  int64_t _lastReportedBytes = -1;
};

}  // namespace Packages
