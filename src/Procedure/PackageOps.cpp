/*
 * Adapts the resource module to the interface the boot procedures call. Current() hands out one
 * shared set, which a Holder keeps as a service of the application. The asynchronous calls start
 * an operation of the module, await it and, where the boot has its own result type, translate the
 * outcome. The downloader outlives the call that made it: one procedure creates it, a later one
 * picks it up through CurrentDownloader().
 */
#include "Procedure/PackageOps.h"

#include "Platform/Engine/Application.h"
#include "Platform/Framework/Module.h"

namespace Procedure {

namespace {

Framework::ResourceModule& Resources() { return Framework::ModuleSystem::Get<Framework::ResourceModule>(); }

// The resource module's downloader as the boot reads it.
class ModuleDownloader final : public BootDownloader {
 public:
  explicit ModuleDownloader(std::shared_ptr<Framework::ResourceDownloader> d) : _d(std::move(d)) {}
  int TotalDownloadCount() const override { return _d->TotalDownloadCount(); }
  int64_t TotalDownloadBytes() const override { return _d->TotalDownloadBytes(); }
  int64_t CurrentDownloadBytes() const override { return _d->CurrentDownloadBytes(); }
  float Progress() const override { return _d->Progress(); }
  // The handlers are looked up at each report, so an unset one is skipped. The lambdas hold a bare
  // this while the module's downloader is shared and may live longer; the destructor clears them
  // for that reason.
  void Begin() override {
    _d->DownloadUpdateCallback = [this](const Framework::DownloadUpdateData& u) {
      if (OnProgress)
        OnProgress({u.TotalDownloadCount, u.CurrentDownloadCount, u.TotalDownloadBytes, u.CurrentDownloadBytes});
    };
    _d->DownloadErrorCallback = [this](const Framework::DownloadErrorData& e) {
      if (OnError) OnError(e.FileName);
    };
    _d->BeginDownload();
  }
  // Reduces the operation to its success flag; the names of failed files arrive through OnError
  // instead.
  Async::Task<bool> Completion() override {
    auto done = _d->Completion();
    Framework::PackageOperation op = co_await done;
    co_return op.Succeeded;
  }
  // A downloader replaced by a new one stops reporting to the boot.
  ~ModuleDownloader() override {
    _d->DownloadUpdateCallback = nullptr;
    _d->DownloadErrorCallback = nullptr;
  }

 private:
  std::shared_ptr<Framework::ResourceDownloader> _d;
};

class ResourceModuleOps final : public PackageOps {
 public:
  Async::Task<Framework::PackageOperation> InitPackage() override {
    auto& res = Resources();
    auto init = res.InitPackage(res.DefaultPackageName());
    co_return co_await init;
  }
  Async::Task<VersionResult> RequestPackageVersion(int timeoutSeconds) override {
    // No time stamp: the static server's caching rules apply.
    auto request = Resources().RequestPackageVersionAsync(false, timeoutSeconds);
    Framework::PackageVersionResult r = co_await request;
    co_return VersionResult{r.Succeeded, r.Error, r.PackageVersion};
  }
  Async::Task<Framework::PackageOperation> UpdatePackageManifest(std::string version, int timeoutSeconds) override {
    auto update = Resources().UpdatePackageManifestAsync(std::move(version), timeoutSeconds);
    co_return co_await update;
  }
  std::string ActiveVersion() override { return Resources().GetPackageVersion(); }
  std::shared_ptr<BootDownloader> CreateDownloader() override {
    // Dropping the old downloader first lets its destructor detach the callbacks before the module
    // makes the next one. A caller that still holds it, such as a coroutine awaiting its
    // completion, keeps it alive and attached until it lets go.
    _current.reset();
    _current = std::make_shared<ModuleDownloader>(Resources().CreateResourceDownloader());
    return _current;
  }
  std::shared_ptr<BootDownloader> CurrentDownloader() override { return _current; }
  Async::Task<Framework::PackageOperation> ClearDownloadedFiles() override {
    // The whole download cache, so the next launch starts from the built-in package.
    auto clear = Resources().ClearAllCacheFilesAsync();
    co_return co_await clear;
  }

 private:
  std::shared_ptr<BootDownloader> _current;
};

struct Holder {
  std::shared_ptr<PackageOps> Ops;
};
}  // namespace

PackageOps& PackageOps::Current() {
  auto& h = Engine::Application::Current().Service<Holder>();
  if (!h.Ops) h.Ops = std::make_shared<ResourceModuleOps>();
  return *h.Ops;
}

// Passing null empties the holder, and the next Current() then builds a new ResourceModuleOps. A
// reference taken from Current() before this call dangles unless someone else still owns that set.
void PackageOps::SetForTesting(std::shared_ptr<PackageOps> ops) {
  Engine::Application::Current().Service<Holder>().Ops = std::move(ops);
}

}  // namespace Procedure
