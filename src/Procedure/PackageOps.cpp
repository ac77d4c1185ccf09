#include "Procedure/PackageOps.h"

#include "Platform/Engine/Application.h"
#include "Platform/Framework/Module.h"

namespace Procedure {

namespace {

Framework::ResourceModule& Resources() { return Framework::ModuleSystem::Get<Framework::ResourceModule>(); }

// No download step is possible through this resource module: nothing to fetch.
class EmptyDownloader final : public BootDownloader {
 public:
  int TotalDownloadCount() const override { return 0; }
  int64_t TotalDownloadBytes() const override { return 0; }
  int64_t CurrentDownloadBytes() const override { return 0; }
  float Progress() const override { return 1.0f; }
  void Begin() override {}
  Async::Task<bool> Completion() override {
    auto wait = Async::NextFrame();
    co_await wait;
    co_return true;
  }
};

class ResourceModuleOps final : public PackageOps {
 public:
  Async::Task<Framework::PackageOperation> InitPackage() override {
    auto& res = Resources();
    co_return co_await res.InitPackage(res.DefaultPackageName());
  }
  Async::Task<VersionResult> RequestPackageVersion(int) override {
    auto wait = Async::NextFrame();
    co_await wait;
    auto& res = Resources();
    if (res.GetPlayMode() != Framework::PlayMode::EditorSimulate)
      co_return VersionResult{false, std::string("Play mode ") + Framework::PlayModeName(res.GetPlayMode()) +
                                         " has no version request yet", ""};
    co_return VersionResult{true, "", "Simulate"};
  }
  Async::Task<Framework::PackageOperation> UpdatePackageManifest(std::string, int) override {
    auto wait = Async::NextFrame();
    co_await wait;
    co_return Framework::PackageOperation{true, ""};
  }
  std::string ActiveVersion() override { return Resources().PackageVersion(); }
  std::shared_ptr<BootDownloader> CreateDownloader() override { return _current = std::make_shared<EmptyDownloader>(); }
  std::shared_ptr<BootDownloader> CurrentDownloader() override { return _current; }
  Async::Task<Framework::PackageOperation> ClearDownloadedFiles() override {
    auto wait = Async::NextFrame();
    co_await wait;
    co_return Framework::PackageOperation{true, ""};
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

void PackageOps::SetForTesting(std::shared_ptr<PackageOps> ops) {
  Engine::Application::Current().Service<Holder>().Ops = std::move(ops);
}

}  // namespace Procedure
