/*
 * Checks how package settings are read from JSON files and how a package that cannot be trusted or
 * found is refused offline. The settings test writes its own files and counts the warnings they
 * cause; the other one uses the package fixture, where Install sets up a fresh manager and Init
 * reports the failure as a result with an error text.
 */
#include "PackageFixture.h"

#include "Platform/Packages/PackageConfig.h"

using namespace Testing;
using Framework::PlayMode;

TEST(PackageConfigTest, KeysOfTowerstackJsonAndBadValuesKeepingTheEarlierOnes) {
  TempDir dir;
  WriteText(dir.File("a.json"), R"({"playMode": "host", "packageServerUrl": "https://cdn.example.org/p",
      "packagePublicKey": "keys/pub", "updatableWhilePlaying": true, "downloadConcurrency": 8,
      "downloadRetries": 5, "allowInsecurePackageServer": true, "storeSdk": {"region": 1}})");
  // Later files override earlier ones value by value. Four values here are unusable, the
  // concurrency of 0 and three of the wrong type, and they match the four warnings expected below.
  WriteText(dir.File("b.json"), R"({"playMode": 9, "downloadConcurrency": 0, "downloadRetries": "many",
      "updatableWhilePlaying": "yes", "packageServerUrl": 3})");
  LogCapture log;
  auto config = Packages::PackageConfig::Load({dir.File("a.json"), dir.File("b.json"), dir.File("missing.json")});
  EXPECT_EQ(static_cast<int>(config.Mode), 9) << "an unknown mode is kept, for the boot to report";
  EXPECT_EQ(config.ServerUrl, "https://cdn.example.org/p");
  EXPECT_EQ(config.PublicKeyFile, dir.File("keys/pub")) << "relative to the file naming it";
  EXPECT_TRUE(config.UpdatableWhilePlaying);
  EXPECT_TRUE(config.AllowInsecureHttp);
  EXPECT_EQ(config.DownloadConcurrency, 8);
  EXPECT_EQ(config.DownloadRetries, 5);
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Warning), 4u);

  auto defaults = Packages::PackageConfig::Load({});
  EXPECT_EQ(defaults.Mode, PlayMode::Offline);
  EXPECT_FALSE(defaults.UpdatableWhilePlaying);
  EXPECT_EQ(defaults.DownloadConcurrency, 4);
  EXPECT_EQ(defaults.DownloadRetries, 3);
  // Names and plain digits are both accepted: "host" and "2" give the same mode.
  for (auto [text, mode] : std::vector<std::pair<std::string, int>>{
           {"editor", 0}, {"offline", 1}, {"host", 2}, {"web", 3}, {"custom", 4}, {"2", 2}})
    EXPECT_EQ(static_cast<int>(*Packages::ParsePlayMode(text)), mode) << text;
  EXPECT_FALSE(Packages::ParsePlayMode("sideways"));
  EXPECT_FALSE(Packages::ParsePlayMode("-1"));
}

TEST_F(PackageTest, OfflineWithoutABuiltInPackageFailsNamingTheMissingFile) {
  Install(PlayMode::Offline, "", served.File("nowhere"));
  auto init = Init();
  EXPECT_FALSE(init.Succeeded);
  EXPECT_EQ(init.Error.rfind("PackageManifest_DefaultPackage.version Error : ", 0), 0u) << init.Error;
  EXPECT_NE(init.Error.find("is missing"), std::string::npos) << init.Error;

  // A built-in package signed by another key is refused too.
  std::string dir = Build("1.0", 1, Packages::GenerateKeyPair().Secret);
  Install(PlayMode::Offline, "", dir);
  auto refused = Init();
  EXPECT_FALSE(refused.Succeeded);
  EXPECT_NE(refused.Error.find("signature does not verify"), std::string::npos) << refused.Error;
  // After a refused initialisation nothing is loadable, and a load throws instead of returning
  // null.
  EXPECT_THROW(Resources().LoadAsset<Framework::TextAsset>("notes"), Framework::PackageError);
}
