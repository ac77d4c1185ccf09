/*
 * Runs the resource module in the two play modes that have no download step. Offline mode opens
 * the package built with the program, so its tests trust the development key instead of the
 * fixture's generated one, and compare what is loaded with the source assets. Web mode builds and
 * serves a small package, then counts the server's requests to show when a bundle is fetched. In
 * both, a package must be initialised and its manifest made active before assets are loaded.
 */
#include "PackageFixture.h"

#include "App/CommandLine.h"
#include "App/Startup.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/PackageAssetSource.h"

#include <filesystem>

using namespace Testing;
using Framework::PlayMode;
namespace fs = std::filesystem;

namespace {

class OfflineModeTest : public PackageTest {
 protected:
  std::shared_ptr<Packages::PackageManager> InstallBuiltIn() {
    // Must come before Install, which copies keys.Public into the manager's options. The key pair
    // made in SetUp did not sign this package.
    keys.Public = Packages::ReadPublicKeyFile(std::string(TOWERSTACK_DEV_KEY_FILE) + ".pub");
    return Install(PlayMode::Offline, "", TOWERSTACK_BUILTIN_PACKAGE_DIR);
  }
  std::string BuiltInVersion() {
    return ReadText(std::string(TOWERSTACK_BUILTIN_PACKAGE_DIR) + "/PackageManifest_DefaultPackage.version");
  }
};

using WebModeTest = PackageTest;

}  // namespace

TEST_F(OfflineModeTest, EveryAssetOfTheBuiltPackageLoadsWithTheBytesOfAssets) {
  auto manager = InstallBuiltIn();
  ASSERT_TRUE(Init().Succeeded);
  auto version = RequestVersion();
  ASSERT_TRUE(version.Succeeded) << version.Error;
  EXPECT_EQ(version.PackageVersion, BuiltInVersion());
  EXPECT_TRUE(UpdateManifest(version.PackageVersion).Succeeded);
  // A version other than the built-in one is refused, and the checks after it show that the
  // refusal leaves the active manifest in place.
  auto other = UpdateManifest("9.9.9");
  EXPECT_FALSE(other.Succeeded);
  EXPECT_NE(other.Error.find("PackageManifest_DefaultPackage_9.9.9.manifest Error : "), std::string::npos) << other.Error;
  EXPECT_EQ(Resources().GetPackageVersion(), BuiltInVersion());
  auto downloader = Resources().CreateResourceDownloader();
  EXPECT_EQ(downloader->TotalDownloadCount(), 0);
  EXPECT_TRUE(Download(downloader).Succeeded);

  const Packages::Manifest* m = manager->ActiveManifest();
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(m->Assets.empty());
  int loaded = 0, failed = 0;
  Framework::LoadAssetCallbacks callbacks;
  callbacks.Success = [&](const std::string&, std::shared_ptr<void>, float, const std::any&) { ++loaded; };
  callbacks.Failure = [&](const std::string& name, Framework::LoadResourceStatus, const std::string& error,
                          const std::any&) {
    ++failed;
    ADD_FAILURE() << name << ": " << error;
  };
  Engine::AssetSource& source = Engine::World::Current().GetAssetSource();
  for (const auto& a : m->Assets) {
    // Reads the bytes directly from the asset source, while the line after it asks for the same
    // address through the resource module; the two paths are checked separately.
    EXPECT_EQ(source.Read(a.Address), ReadText(SourceAssetsDir() + "/" + a.Path)) << a.Path;
    Resources().LoadAssetAsync(a.Address, 100, callbacks);
  }
  // The callbacks count by reference, so the totals are compared only after the frames that
  // deliver them.
  app.Step(2);
  EXPECT_EQ(loaded, static_cast<int>(m->Assets.size()));
  EXPECT_EQ(failed, 0);
}

TEST_F(OfflineModeTest, TheProgramStartsFromTheBuiltInPackageAndLoadsTheGameScenes) {
  // The built-in root lies two folders above the package folder, hence the two parent_path calls.
  Resources().SetBuiltInRoot(fs::path(TOWERSTACK_BUILTIN_PACKAGE_DIR).parent_path().parent_path().string());
  App::Options options;
  options.PlayMode = static_cast<int>(PlayMode::Offline);
  options.Headless = true;
  ASSERT_TRUE(App::StartGame(options, /*openWindow=*/false));
  EXPECT_EQ(Resources().GetPlayMode(), PlayMode::Offline);
  EXPECT_EQ(Resources().GetPackageVersion(), BuiltInVersion());
  EXPECT_NE(Engine::World::Current().GetAssetSource().Describe("MainUI").find("DefaultPackage"), std::string::npos);
  Engine::World::Current().LoadSceneNow("BuildTower");
  EXPECT_NE(Engine::World::Current().Find("GameCamera"), nullptr);
}

TEST_F(WebModeTest, BundlesAreFetchedIntoMemoryOnFirstUseWithNoDownloadStep) {
  Build("1.0", 1);
  Serve("1.0");
  Install(PlayMode::Web, server.Url());
  ASSERT_TRUE(Init().Succeeded);
  ASSERT_TRUE(UpdateManifest(RequestVersion().PackageVersion).Succeeded);
  EXPECT_EQ(Resources().GetPackageVersion(), "1.0") << "active at once";
  EXPECT_EQ(Resources().CreateResourceDownloader()->TotalDownloadCount(), 0);
  // Taken after the version and manifest requests, so the differences below count bundle fetches
  // only: 1 after both text files, 2 once the prefab's bundle is needed.
  int before = server.TotalRequests();

  auto text = Await(Resources().LoadAssetAsync<Framework::TextAsset>("notes"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Bytes, FillerText(8000, 1));
  EXPECT_EQ(Resources().LoadAsset<Framework::TextAsset>("more")->Bytes, FillerText(4000, 2)) << "same bundle";
  EXPECT_EQ(server.TotalRequests() - before, 1);
  EXPECT_NE(Resources().LoadAsset<Engine::Prefab>("PF_A"), nullptr) << "a synchronous load fetches at once";
  EXPECT_EQ(server.TotalRequests() - before, 2);
  EXPECT_FALSE(fs::exists(cache.File("bundles"))) << "no disk cache in web mode";
}
