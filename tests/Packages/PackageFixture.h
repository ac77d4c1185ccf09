// Shared set-up of the package tests: a small Assets/ folder, a key pair, packages built
// from it into folders a loopback server serves, and the resource module running on a
// package manager in a given play mode.
#pragma once

#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Packages/PackageBuilder.h"
#include "Platform/Packages/PackageFormat.h"
#include "Platform/Packages/HttpFetch.h"
#include "Platform/Packages/PackageManager.h"
#include "Platform/Packages/Signing.h"
#include "Support/AudioFiles.h"
#include "Support/AwaitTask.h"
#include "Support/PackageServer.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace Testing {

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Text that compresses well but not to nothing: a few hundred KiB.
inline std::string FillerText(size_t lines, int seed) {
  std::string out;
  for (size_t i = 0; i < lines; ++i)
    out += "line " + std::to_string(i * 7919 % 10007) + " of seed " + std::to_string(seed) + " with some words\n";
  return out;
}

// The manifest of the package in `dir`.
inline Packages::SignedManifest ParseManifestFile(const std::string& dir) {
  std::string version = ReadText(dir + "/PackageManifest_DefaultPackage.version");
  return Packages::ParseManifest(ReadText(dir + "/PackageManifest_DefaultPackage_" + version + ".manifest"));
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = Packages::GenerateKeyPair();
    WriteText(assets.File("Prefabs/PF_A.prefab.json"), R"({"name": "PF_A", "children": [{"name": "Roof"}]})");
    WriteText(assets.File("Prefabs/PF_B.prefab.json"), R"({"name": "PF_B"})");
    WriteText(assets.File("Scenes/MainUI.scene.json"), R"({"objects": [{"name": "MainMenuRoot"}]})");
    WriteText(assets.File("Data/notes.txt"), FillerText(8000, 1));
    WriteText(assets.File("Data/more.txt"), FillerText(4000, 2));
    WriteText(assets.File("asset_tags.json"), R"({"PRELOAD": ["PF_B", "notes", "sounds_hit"]})");
    std::filesystem::create_directories(assets.File("Sounds"));
    WriteWav(assets.File("Sounds/sounds_hit.wav"), 0.2f);
  }

  // Builds the fixture's Assets/ as `version` into a fresh folder under the server root.
  std::string Build(const std::string& version, int64_t sequence, const std::string& secret = "") {
    std::string out = served.File(version);
    Packages::BuildOptions o;
    o.AssetsDirectory = assets.Path();
    o.Version = version;
    o.Sequence = sequence;
    o.SecretKey = secret.empty() ? keys.Secret : secret;
    o.OutDirectory = out;
    Packages::BuildPackage(o);
    return out;
  }

  // The resource module in `mode` on a fresh package manager; returns it.
  std::shared_ptr<Packages::PackageManager> Install(Framework::PlayMode mode, const std::string& serverUrl,
                                                    const std::string& builtIn = "") {
    Packages::PackageManagerOptions o;
    o.BuiltInDirectory = builtIn;
    o.CacheDirectory = cache.Path();
    o.ServerUrl = serverUrl;
    o.PublicKey = keys.Public;
    o.StallTimeoutSeconds = 1;
    o.FreeSpace = freeSpace;
    auto manager = std::make_shared<Packages::PackageManager>(o);
    Resources().SetPlayMode(mode);
    Resources().SetFailedTryAgain(retries);
    Resources().SetPackageBackend(manager);
    return manager;
  }

  static Framework::ResourceModule& Resources() { return Framework::ModuleSystem::Get<Framework::ResourceModule>(); }

  template <class T>
  T Await(Async::Task<T> task, double seconds = 10) {
    auto out = AwaitTaskReal(app, std::move(task), seconds);
    EXPECT_TRUE(out.Done) << "the operation never answered";
    EXPECT_FALSE(out.Error) << ErrorText(out.Error);
    return out.Value ? *out.Value : T{};
  }

  Framework::PackageOperation Init() { return Await(Resources().InitPackage("DefaultPackage")); }
  Framework::PackageVersionResult RequestVersion() { return Await(Resources().RequestPackageVersionAsync(false, 5)); }
  Framework::PackageOperation UpdateManifest(const std::string& v) {
    return Await(Resources().UpdatePackageManifestAsync(v, 5));
  }
  // A downloader run to its end.
  Framework::PackageOperation Download(std::shared_ptr<Framework::ResourceDownloader> d, double seconds = 10) {
    d->BeginDownload();
    return Await(d->Completion(), seconds);
  }
  // Initialise, check the version and the manifest, and download: what a boot does.
  Framework::PackageOperation Update() {
    auto init = Init();
    if (!init.Succeeded) return init;
    auto v = RequestVersion();
    if (!v.Succeeded) return {false, v.Error};
    auto m = UpdateManifest(v.PackageVersion);
    if (!m.Succeeded) return m;
    return Download(Resources().CreateResourceDownloader());
  }

  // The version folder served as the server's root.
  void Serve(const std::string& version) { server.SetRoot(served.File(version)); }

  TempDir assets, served, cache;
  Packages::KeyPair keys;
  std::function<int64_t(const std::string&)> freeSpace;
  int retries = 1;
  TestApp app;
  PackageServer server{served.Path()};
};

}  // namespace Testing
