// The boot from the first scene to the game's entry, through the real launcher, resource
// module and package manager, against a loopback package server; read from the screens,
// the stored settings and the log.
#include "App/Autoplay.h"
#include "GameLogic/UI/UIModule.h"
#include "Launcher/LoadText.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/LazyLibrary.h"
#include "Platform/Framework/AudioModule.h"
#include "Platform/Framework/CodeModules.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/UpdateSetting.h"
#include "Procedure/BootSession.h"
#include "Procedure/Procedures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Testing;
using Procedure::ProcedureLoadAssembly;
using Procedure::ProcedurePreload;
using Procedure::ProcedureStartGame;

namespace {

// BootOptions takes the play mode as a number; 2 is what the name "host" parses to.
constexpr int kHost = 2;
const Launcher::LoadText& Texts() { return Launcher::LoadText::Instance(); }
Core::StoredSettings& Settings() { return Core::StoredSettings::Shared(); }
Framework::ResourceModule& Resources() { return Framework::ModuleSystem::Get<Framework::ResourceModule>(); }

std::string ClosedServer() { return ClosedServerUrl(); }

// A launch in host mode against `server`, for a player's data and download folders.
BootOptions Host(const std::string& server, const std::string& dataDir = "", const std::string& cacheDir = "") {
  BootOptions o;
  o.PlayMode = kHost;
  o.ServerUrl = server;
  o.DataDir = dataDir;
  o.CacheDir = cacheDir;
  return o;
}

TEST(BootScenarioTest, OfflineBootHandsOverInOrderWithTheLocatedModules) {
  LogCapture log;
  BootSession boot;
  ASSERT_TRUE(boot.WaitForEntry());
  const EntryRecord& e = BootSession::Entry();
  EXPECT_EQ(e.Calls, 1);
  EXPECT_TRUE(e.StartGameWasCurrent) << "the procedure changes first, then the entry runs";
  EXPECT_GT(e.LauncherScreensAtEntry, 0u) << "the launcher is still there in the entry's frame";
  EXPECT_EQ(e.ArgumentCount, 1u);
  EXPECT_EQ(e.Modules, std::vector<std::string>{"GameLogic"});
  // The wait stops in the very frame that ran the entry, so the single Step below is the frame
  // after it. The launcher's screens are checked on both sides of that step.
  EXPECT_EQ(Engine::Time::FrameCount(), e.Frame);
  boot.Step();
  EXPECT_EQ(Launcher::LauncherMgr::LiveScreenCount(), 0u) << "gone one frame later";
  EXPECT_EQ(log.Count("Package resource mode detected."), 1u);
  EXPECT_EQ(log.Count("Init resource package version : 0.1.0"), 1u);
  EXPECT_EQ(log.Count("创建补丁下载器"), 0u) << "no download step offline";
  // Nothing tagged for preloading: 0 on entering, then the bar's 0.0.
  EXPECT_TRUE(boot.ShowedStatus("正在载入...0%"));
  EXPECT_TRUE(boot.ShowedStatus("正在载入...0.0%"));
  EXPECT_EQ(Settings().GetString("GAME_VERSION"), "0.1.0") << "the built-in version is complete";
  EXPECT_EQ(LauncherBox(), nullptr);
}

TEST(BootScenarioTest, AnOfflineBootReachesTheGameWithoutOpeningCurl) {
  BootSession boot;
  ASSERT_TRUE(boot.WaitForEntry());
  EXPECT_FALSE(Engine::IsSharedLibraryMapped("libcurl")) << "nothing is fetched offline";
}

TEST(BootScenarioTest, LanguageFromStoredSettingOrLocaleAndAudioFromStoredSettings) {
  // One launch per row. A locale without a supported language gives English and stores it, while a
  // supported one is used without being stored. "Japanese" is a known language that is not
  // supported, so it is replaced by English in the settings without an error. "Klingon" is no
  // language at all: that is logged, the locale decides, and the stored text stays as it was.
  struct Case {
    const char* Locale;
    const char* Stored;  // nullptr: none
    Framework::Language Expected;
    const char* StoredAfter;  // nullptr: still none
    bool ErrorLogged;
  } cases[] = {
      {"fr_FR.UTF-8", nullptr, Framework::Language::English, "English", false},
      {"zh_CN.UTF-8", nullptr, Framework::Language::ChineseSimplified, nullptr, false},
      {"zh_HK.UTF-8", nullptr, Framework::Language::ChineseTraditional, nullptr, false},
      {"zh_CN.UTF-8", "Japanese", Framework::Language::English, "English", false},
      {"zh_TW.UTF-8", "Klingon", Framework::Language::ChineseTraditional, "Klingon", true},
      {"C", "ChineseSimplified", Framework::Language::ChineseSimplified, "ChineseSimplified", false},
  };
  for (const Case& c : cases) {
    // Set before the session is created, since the boot takes the language from the environment
    // while starting.
    setenv("LC_ALL", c.Locale, 1);
    TempDir data;
    if (c.Stored) {
      // Writes the settings as an earlier launch would have left them. They are saved and closed
      // so that the boot opens the same file afresh from its data folder.
      Settings().Open(data.File("settings.db"));
      Settings().SetString("Setting.Language", c.Stored);
      // A value of 2 is neither on nor off; the check below expects the music to stay enabled.
      Settings().SetInt("Setting.MusicMuted", 2);
      Settings().SetFloat("Setting.SoundVolume", 0.25f);
      Settings().Save();
      Settings().Close();
    }
    LogCapture log;
    BootOptions o;
    o.DataDir = data.Path();
    BootSession boot(o);
    // The language and the audio settings are settled by the time the splash procedure is current,
    // so there is no need to boot as far as the game.
    ASSERT_TRUE(boot.StepUntil(
        [] {
          return Framework::ModuleSystem::Get<Framework::ProcedureModule>().IsCurrent<Procedure::ProcedureSplash>();
        },
        5))
        << c.Locale;
    auto& localization = Framework::ModuleSystem::Get<Framework::LocalizationModule>();
    EXPECT_EQ(localization.CurrentLanguage(), c.Expected) << c.Locale << " " << (c.Stored ? c.Stored : "-");
    // A null StoredAfter means that the key must not exist, which is different from an empty
    // value.
    if (c.StoredAfter)
      EXPECT_EQ(Settings().GetString("Setting.Language"), c.StoredAfter) << c.Locale;
    else
      EXPECT_FALSE(Settings().HasKey("Setting.Language")) << c.Locale;
    EXPECT_EQ(log.Count("Init language error, reason"), c.ErrorLogged ? 1u : 0u) << c.Locale;
    auto& audio = Framework::ModuleSystem::Get<Framework::AudioModule>();
    EXPECT_TRUE(audio.MusicEnable()) << "only 1 means muted";
    EXPECT_TRUE(audio.SoundEnable());
    EXPECT_TRUE(audio.UISoundEnable());
    // 0.25 has an exact float form, and without a stored value the volume is the full 1.0.
    EXPECT_FLOAT_EQ(audio.SoundVolume(), c.Stored ? 0.25f : 1.0f);
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 1.0f);
  }
  unsetenv("LC_ALL");
  // The editor mode with no editor language reads, checks and stores nothing.
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  // The first row showed this same locale storing "English" in a normal launch, so a missing key
  // here comes from the editor mode.
  BootOptions editor;
  editor.PlayMode = 0;
  BootSession boot(editor);
  ASSERT_TRUE(boot.WaitForEntry());
  EXPECT_FALSE(Settings().HasKey("Setting.Language"));
  unsetenv("LC_ALL");
}

TEST(BootScenarioTest, ForcedUpdateWithTheServerDownOffersARetryOfTheWholeCheckAndCancelQuits) {
  LogCapture log;
  BootOptions o = Host(ClosedServer());
  BootSession boot(o);
  ASSERT_TRUE(boot.WaitForBox("获取远程版本失败！点击确认重试"));
  EXPECT_EQ(ButtonLabel(LauncherBox()->ConfirmButton()), "重试");
  // This line is logged once for each version check, so its count tells how many checks have run:
  // 1 before the confirm, 2 after it.
  EXPECT_EQ(log.Count("更新资源清单！！！"), 1u);
  ASSERT_TRUE(TapConfirm(boot.App()));
  ASSERT_TRUE(boot.WaitForBox("获取远程版本失败！"));
  EXPECT_EQ(log.Count("更新资源清单！！！"), 2u) << "confirm runs the version check again";
  ASSERT_TRUE(TapCancel(boot.App()));
  EXPECT_TRUE(boot.App().App().IsQuitting());
  // The entry's call count is still zero: quitting from the box must not pass through the game.
  EXPECT_FALSE(BootSession::Entry().Calls);
}

TEST(BootScenarioTest, OptionalUpdateWithTheServerDown) {
  // No version of this device's own: the update cannot be skipped.
  {
    BootOptions o = Host(ClosedServer());
    o.UpdateStyle = "optional";
    BootSession boot(o);
    ASSERT_TRUE(boot.WaitForBox("没有找到本地版本记录，需要更新资源！"));
    EXPECT_EQ(StatusText(), Texts().Label_Net_UnReachable);
  }
  // Shared by the two launches below. It outlives both sessions, so what one launch leaves there
  // is what the next one finds.
  TempDir data;
  Settings().Open(data.File("settings.db"));
  Settings().SetString("GAME_VERSION", "0.1.0");
  Settings().Save();
  Settings().Close();
  // A version of its own and no notice: the game runs on it, no box.
  {
    BootOptions o = Host(ClosedServer());
    // As a deployment's config says it.
    o.ConfigJson = R"({"updateStyle": 2, "updateNotice": 2})";
    o.DataDir = data.Path();
    BootSession boot(o);
    ASSERT_TRUE(boot.WaitForEntry());
    // The version comes from the device's own record, as the server never answered.
    EXPECT_EQ(Resources().PackageVersion(), "0.1.0");
    EXPECT_FALSE(boot.ShowedStatus("获取远程版本失败"));
  }
  // With the notice: confirm tries again, cancel enters the game on the stored version.
  {
    LogCapture log;
    BootOptions o = Host(ClosedServer());
    o.UpdateStyle = "optional";
    o.DataDir = data.Path();
    o.ConfigJson = "{}";  // the earlier launch's config goes
    BootSession boot(o);
    ASSERT_TRUE(boot.WaitForBox("更新失败，检测到可选资源更新"));
    EXPECT_EQ(StatusText(), Texts().Label_Load_Notice);
    ASSERT_TRUE(TapConfirm(boot.App()));
    ASSERT_TRUE(boot.WaitForBox("更新失败，检测到可选资源更新"));
    // Confirm goes back to the version check, and as the server is still down the same box
    // returns. Only then does cancel lead on into the game.
    EXPECT_EQ(log.Count("更新资源清单！！！"), 2u);
    ASSERT_TRUE(TapCancel(boot.App()));
    ASSERT_TRUE(boot.WaitForEntry());
    EXPECT_EQ(Resources().PackageVersion(), "0.1.0");
    EXPECT_EQ(Settings().GetString("GAME_VERSION"), "0.1.0");
  }
}

// Package initialisation answered on cue: a failed status, or an exception.
class ScriptedInit final : public Procedure::PackageOps {
 public:
  // With throws set, the error text leaves InitPackage as an exception; otherwise the same text
  // comes back inside a failed result.
  ScriptedInit(bool throws, std::string error) : _throws(throws), _error(std::move(error)) {}
  Async::Task<Framework::PackageOperation> InitPackage() override {
    // Waiting a frame first makes the failure arrive after the call has returned, so the boot
    // meets it while it is already waiting. Calls is raised after that wait and therefore counts
    // answers given.
    auto wait = Async::NextFrame();
    co_await wait;
    ++Calls;
    if (_throws) throw std::runtime_error(_error);
    co_return Framework::PackageOperation{false, _error};
  }
  // Initialisation never succeeds here, so the boot does not get as far as the remaining
  // operations. They return empty values only to complete the interface.
  Async::Task<Procedure::VersionResult> RequestPackageVersion(int) override { co_return Procedure::VersionResult{}; }
  Async::Task<Framework::PackageOperation> UpdatePackageManifest(std::string, int) override {
    co_return Framework::PackageOperation{};
  }
  std::string ActiveVersion() override { return ""; }
  std::shared_ptr<Procedure::BootDownloader> CreateDownloader() override { return nullptr; }
  std::shared_ptr<Procedure::BootDownloader> CurrentDownloader() override { return nullptr; }
  Async::Task<Framework::PackageOperation> ClearDownloadedFiles() override { co_return Framework::PackageOperation{}; }
  // Lets a test tell a real second attempt from a box that merely stayed open.
  int Calls = 0;

 private:
  bool _throws;
  std::string _error;
};

TEST(BootScenarioTest, AMissingVersionFileGetsTheHintOnlyWhenItArrivesAsAnException) {
  const std::string error = "PackageManifest_DefaultPackage.version Error : HTTP/1.1 404 Not Found";
  for (bool throws : {true, false}) {
    BootSession boot;
    auto ops = std::make_shared<ScriptedInit>(throws, error);
    // Put in place before the session is stepped, so the first initialisation already gets the
    // scripted answer.
    Procedure::PackageOps::SetForTesting(ops);
    ASSERT_TRUE(boot.WaitForBox("资源初始化失败！点击确认重试"));
    const std::string shown = BoxMessage();
    // A thrown 404 for the version file is replaced by the hint and its raw text must not appear.
    // The same text in a failed result is shown as it is, after the word for the reason.
    if (throws) {
      EXPECT_NE(shown.find(Procedure::ProcedureInitPackage::VersionFileHint()), std::string::npos);
      EXPECT_EQ(shown.find("HTTP/1.1 404"), std::string::npos);
    } else {
      EXPECT_NE(shown.find("原因" + error), std::string::npos);
    }
    EXPECT_EQ(StatusText(), "资源初始化失败！");
    boot.Step();
    ASSERT_TRUE(TapConfirm(boot.App()));
    ASSERT_TRUE(boot.WaitForBox("资源初始化失败！"));
    // The box looks the same both times, so the number of calls is what proves the retry.
    EXPECT_EQ(ops->Calls, 2) << "confirm initialises again";
  }
}

// A copy of the program's resources folder with the built-in package's manifest replaced
// by bytes that are not one.
class DamagedBuiltInPackage {
 public:
  // Copies the whole tree into a temporary folder, so the program's own resources stay untouched.
  // A directory is visited before what it contains, which means the target folder exists by the
  // time a file is copied into it.
  DamagedBuiltInPackage() {
    namespace fs = std::filesystem;
    const fs::path source = TOWERSTACK_PROGRAM_RESOURCES;
    for (const auto& e : fs::recursive_directory_iterator(source)) {
      const fs::path rel = fs::relative(e.path(), source);
      if (e.is_directory()) {
        fs::create_directories(Root() / rel);
      } else if (e.path().extension() == ".manifest") {
        // Both paths are kept for Repair. They stay empty if the resources hold no manifest, which
        // the test rules out through ManifestName.
        _manifest = Root() / rel;
        _original = e.path();
        // The file keeps its name and place, so opening the package fails on the content and not
        // on a missing file.
        std::ofstream(_manifest) << "TSPM1 not-a-signature {\"package\":";
      } else {
        fs::copy_file(e.path(), Root() / rel);
      }
    }
  }
  std::filesystem::path Root() const { return std::filesystem::path(_dir.Path()) / "resources"; }
  std::string ManifestName() const { return _manifest.filename().string(); }
  // Puts the original bytes back at the same path, so that a boot already running finds them on
  // its next try. Without overwrite_existing the copy would fail, because the damaged file is
  // there.
  void Repair() const {
    std::filesystem::copy_file(_original, _manifest, std::filesystem::copy_options::overwrite_existing);
  }

 private:
  TempDir _dir;
  std::filesystem::path _manifest, _original;
};

// Faults that keep the package from opening at start-up: each is shown in the boot's box,
// confirm tries again (and gets through once the fault is put right), cancel quits.
TEST(BootScenarioTest, APackageThatCannotBeOpenedIsShownInTheBoxWhereRetryAndQuitWork) {
  namespace fs = std::filesystem;
  // The public key that belongs to the built-in package. It is checked first, because the repair
  // step copies it and a missing file would look like a failed retry.
  const std::string trustedKey = std::string(TOWERSTACK_DEV_KEY_FILE) + ".pub";
  ASSERT_TRUE(fs::exists(trustedKey));
  struct Fault {
    const char* Name;
    std::string KeyFileText;  // with a key file named in towerstack.json: what it holds ("" none)
    bool DamagedManifest;
  } faults[] = {
      {"a damaged built-in manifest", "", true},
      {"a key file that is missing", "", false},
      {"a key file that holds no key", "0123 not hex\n", false},
  };
  for (const Fault& fault : faults) {
    // Three faults with two endings each make six launches, and the trace names the one that
    // failed.
    for (bool repair : {true, false}) {
      SCOPED_TRACE(std::string(fault.Name) + (repair ? ", put right, then retried" : ", quit"));
      LogCapture log;
      // Declared before the session, as is the data folder below, so that both are destroyed after
      // it and the files outlast the boot that reads them.
      std::optional<DamagedBuiltInPackage> damaged;
      BootOptions o;
      if (fault.DamagedManifest) {
        damaged.emplace();
        ASSERT_FALSE(damaged->ManifestName().empty());
        o.BuiltInRoot = damaged->Root().string();
      } else {
        // A relative key path is taken from the folder of the config that names it, so the key is
        // looked for under the data folder prepared below.
        o.ConfigJson = R"({"packagePublicKey": "keys/trusted.pub"})";  // beside the config
      }
      std::unique_ptr<TempDir> data;
      if (!fault.DamagedManifest) {
        data = std::make_unique<TempDir>();
        o.DataDir = data->Path();
        fs::create_directories(data->File("keys"));
        // For the missing key only the folder is created; an empty text means that no file is
        // written.
        if (!fault.KeyFileText.empty()) std::ofstream(data->File("keys/trusted.pub")) << fault.KeyFileText;
      }
      BootSession boot(o);  // starting up is not the end of the program
      ASSERT_TRUE(boot.WaitForBox("资源初始化失败！点击确认重试"));
      // The box has to name the file at fault, which is a different one for a bad manifest and a
      // bad key.
      const std::string named = fault.DamagedManifest ? damaged->ManifestName() : "keys/trusted.pub";
      EXPECT_NE(BoxMessage().find(named), std::string::npos) << BoxMessage();
      EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Fatal), 0u);
      boot.Step();
      // Still broken: the box comes back; the click sound, which the package holds, is
      // reported once, not on every tap.
      ASSERT_TRUE(TapConfirm(boot.App()));
      ASSERT_TRUE(boot.WaitForBox("资源初始化失败！点击确认重试"));
      boot.Step();
      const std::string click = "Audio 'sounds_click' could not be played";
      EXPECT_EQ(log.Count(click), 1u);
      for (const Core::LogEntry& e : log.Entries())
        if (e.Message.find(click) != std::string::npos) EXPECT_EQ(e.Level, Core::LogLevel::Warning);
      if (repair) {
        // The fault is put right while the session is running, so the confirm below tests a retry
        // within the same launch and not a restart.
        if (damaged) damaged->Repair();
        else fs::copy_file(trustedKey, data->File("keys/trusted.pub"), fs::copy_options::overwrite_existing);
        ASSERT_TRUE(TapConfirm(boot.App()));
        ASSERT_TRUE(boot.WaitForEntry()) << "the retry opens the package";
        // Logged only when the package opens: the two failed tries before the repair must have
        // left no such line.
        EXPECT_EQ(log.Count("Init resource package version : 0.1.0"), 1u);
      } else {
        ASSERT_TRUE(TapCancel(boot.App()));
        EXPECT_TRUE(boot.App().App().IsQuitting());
        EXPECT_FALSE(BootSession::Entry().Calls);
      }
    }
  }
}

// Builds two packages once for the suite. The tests share them and must leave the folders as they
// are; a test that needs a missing or failing file asks its server for that instead.
class PublishedPackages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = std::make_unique<TempDir>();
    // 0.2.0: 2 new files of 600 KB and two assets tagged for preloading.
    v2 = BuildPublishedPackage(root->File("v2"), "0.2.0", 2, 2, 600 * 1024, {"PF_HomeNode", "sounds_win"});
    // The same version number as the built-in package and no new files, so a host launch against
    // it has nothing to download.
    same = BuildPublishedPackage(root->File("same"), "0.1.0", 1, 0, 0, {});
  }
  // Removes the folder when the suite ends instead of leaving it to the destruction of static
  // objects.
  static void TearDownTestSuite() { root.reset(); }
  // A bundle of the version that the built-in package does not have: one to download.
  static std::string NewBundleOf(const std::string& directory) {
    const std::filesystem::path builtIn =
        std::filesystem::path(TOWERSTACK_PROGRAM_RESOURCES) / "packages/DefaultPackage";
    for (const auto& f : std::filesystem::directory_iterator(directory)) {
      std::string name = f.path().filename().string();
      // Compares file names only, not contents. The first match in directory order is returned,
      // and an empty string when the built-in package has them all, so the caller has to check for
      // that.
      if (name.find("PackageManifest") == std::string::npos && !std::filesystem::exists(builtIn / name)) return name;
    }
    return "";
  }
  static inline std::unique_ptr<TempDir> root;
  static inline std::string v2, same;
};

TEST_F(PublishedPackages, AnUpdateIsOfferedDownloadedWithProgressAndASecondLaunchFindsNothing) {
  TempDir data, cache;
  BootPackageServer server(v2);
  {
    // The block ends the first session before the second one starts on the same data and cache
    // folders.
    LogCapture log;
    BootOptions o = Host(server.Url(), data.Path(), cache.Path());
    BootSession boot(o);
    ASSERT_TRUE(boot.WaitForBox("Found update patch files, Total count"));
    // The two new files are 2 * 600 * 1024 = 1,228,800 bytes, about 1.17 MB, which shows as 1.2.
    EXPECT_NE(BoxMessage().find("Total size 1.2MB"), std::string::npos) << BoxMessage();
    EXPECT_EQ(ButtonLabel(LauncherBox()->ConfirmButton()), "下载");
    // The stored version stands for a complete download. Written any earlier, it would let a later
    // launch run on files that never arrived.
    EXPECT_FALSE(Settings().HasKey("GAME_VERSION")) << "nothing is remembered before the files are there";
    ASSERT_TRUE(TapConfirm(boot.App()));
    ASSERT_TRUE(boot.WaitForEntry(20));
    EXPECT_TRUE(boot.ShowedStatus("正在更新，已更新 "));
    EXPECT_TRUE(boot.ShowedStatus("\n已更新大小 "));
    EXPECT_GE(log.Count("正在更新，已更新 "), 1u) << "the progress reaches the log";
    EXPECT_EQ(log.Count("下载完成!!!"), 1u);
    EXPECT_EQ(Settings().GetString("GAME_VERSION"), "0.2.0");
    EXPECT_EQ(Resources().GetPackageVersion(), "0.2.0");
    // The tagged assets were preloaded before the game.
    auto* preload = Framework::ModuleSystem::Get<Framework::ProcedureModule>().GetProcedure<ProcedurePreload>();
    // The flags cover exactly the two assets tagged when the package was built, in the order of
    // their tags.
    ASSERT_EQ(preload->LoadedFlags().size(), 2u);
    EXPECT_EQ(preload->LoadedFlags()[0].first, "PF_HomeNode");
    EXPECT_TRUE(boot.ShowedStatus("正在载入...100%"));
  }
  LogCapture log;
  BootOptions o = Host(server.Url(), data.Path(), cache.Path());
  BootSession again(o);
  ASSERT_TRUE(again.WaitForEntry(20));
  EXPECT_EQ(log.Count("Not found any download files !"), 1u);
  // The cache filled by the first launch satisfies the new manifest, so the second one gets to the
  // game without a tap.
  EXPECT_EQ(log.Count("Found update patch files"), 0u);
}

TEST_F(PublishedPackages, TheClearButtonRemovesTheDownloadsAndTheirRecordThenQuits) {
  TempDir data, cache;
  BootPackageServer server(v2);
  BootOptions o = Host(server.Url(), data.Path(), cache.Path());
  {
    // A full launch first, so that there are downloads and a stored version to clear.
    BootSession boot(o);
    ASSERT_TRUE(boot.WaitForBox("Found update patch files"));
    ASSERT_TRUE(TapConfirm(boot.App()));
    ASSERT_TRUE(boot.WaitForEntry(20));
  }
  const std::filesystem::path downloads = std::filesystem::path(cache.Path()) / "towerstack/packages/DefaultPackage";
  ASSERT_TRUE(std::filesystem::exists(downloads));
  // Next launch: while the boot looks for files to download, the player clears.
  BootSession boot(o);
  // Stopping in this procedure puts the tap in the middle of the boot, before the game's entry has
  // run.
  ASSERT_TRUE(boot.StepUntil([&] { return boot.IsCurrent<Procedure::ProcedureCreateDownloader>(); }));
  boot.Step();
  // The button is found by its node name beneath the progress screen, so renaming that node breaks
  // this lookup.
  auto* clear = LauncherProgress()->GetTransform().Find("m_btnClear")->GetSceneObject().GetComponent<UI::Button>();
  ASSERT_TRUE(TapButton(boot.App(), clear));
  EXPECT_EQ(BoxMessage(), Texts().Label_Clear_Comfirm);
  EXPECT_EQ(ButtonLabel(LauncherBox()->ConfirmButton()), "清理");
  boot.Step();
  ASSERT_TRUE(TapConfirm(boot.App()));
  // Clearing is a task spread over frames, and the program quits after it, so the test steps until
  // then before it looks at the disk.
  ASSERT_TRUE(boot.StepUntil([&] { return boot.App().App().IsQuitting(); }, 5));
  // The record has to go together with the files; left behind, it would claim a version whose
  // bundles are no longer there.
  EXPECT_FALSE(Settings().HasKey("GAME_VERSION"));
  bool bundlesLeft = false;
  // A recursive iterator throws on a missing folder, and a missing folder is the expected outcome.
  if (std::filesystem::exists(downloads))
    for (const auto& f : std::filesystem::recursive_directory_iterator(downloads))
      if (f.path().extension() == ".bundle") bundlesLeft = true;
  EXPECT_FALSE(bundlesLeft) << "the downloaded bundles are gone";
  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // still existing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(downloads))) << "and the whole cache with them";
  EXPECT_FALSE(BootSession::Entry().Calls);
}

// Reaching the state of a complete version counts, whether or not anything was downloaded: the
// version is stored in both cases.
TEST_F(PublishedPackages, NothingToDownloadStillRemembersTheVersion) {
  BootPackageServer server(same);
  LogCapture log;
  BootOptions o = Host(server.Url());
  BootSession boot(o);
  ASSERT_TRUE(boot.WaitForEntry(20));
  EXPECT_EQ(log.Count("Not found any download files !"), 1u);
  EXPECT_EQ(Settings().GetString("GAME_VERSION"), "0.1.0");
}

TEST_F(PublishedPackages, AManifestThatFailsLeavesTheRememberedVersionAlone) {
  BootPackageServer server(v2);
  for (const auto& f : std::filesystem::directory_iterator(v2)) {
    std::string name = f.path().filename().string();
    // The trailing underscore matches the manifest files that carry a version in their name but
    // not PackageManifest_DefaultPackage.version. The version request therefore succeeds and the
    // step after it fails.
    if (name.rfind("PackageManifest_DefaultPackage_", 0) == 0) server.Missing(name);
  }
  TempDir data;
  Settings().Open(data.File("settings.db"));
  Settings().SetString("GAME_VERSION", "0.1.0");
  Settings().Save();
  Settings().Close();
  BootOptions o = Host(server.Url(), data.Path());
  BootSession boot(o);
  ASSERT_TRUE(boot.WaitForBox("获取远程版本失败！"));
  // The version asked for and the stored version differ here on purpose: the first follows the
  // server's answer, the second changes only with a complete set of files.
  EXPECT_EQ(Resources().PackageVersion(), "0.2.0") << "the version asked for";
  EXPECT_EQ(Settings().GetString("GAME_VERSION"), "0.1.0") << "still the last complete download";
}

TEST_F(PublishedPackages, AFileErrorOffersARetryFromTheDownloaderAndCancelOnTheOfferQuits) {
  BootPackageServer server(v2);
  const std::string bundle = NewBundleOf(v2);
  ASSERT_FALSE(bundle.empty());
  // Fails one request for this bundle; the next one is served.
  server.Fail(bundle, 1);
  LogCapture log;
  BootOptions o = Host(server.Url());
  // With no automatic retries, the single failure reaches the box. Otherwise the downloader could
  // get past it unnoticed.
  o.ConfigJson = R"({"downloadRetries": 0})";
  {
    BootSession boot(o);
    ASSERT_TRUE(boot.WaitForBox("Found update patch files"));
    ASSERT_TRUE(TapConfirm(boot.App()));
    ASSERT_TRUE(boot.WaitForBox("Failed to download file : "));
    auto* file =
        Framework::ModuleSystem::Get<Framework::ProcedureModule>().GetProcedure<Procedure::ProcedureDownloadFile>();
    // Remembered before the retry so that the later count can be compared with it. The procedure
    // object is the same one throughout the session, so the pointer stays usable.
    const int samples = file->SpeedSampleCount();
    boot.Step();
    ASSERT_TRUE(TapConfirm(boot.App()));
    // Confirm does not resume the old downloader. The boot creates another one, which makes its
    // own offer that has to be accepted again.
    ASSERT_TRUE(boot.WaitForBox("Found update patch files"));
    EXPECT_EQ(log.Count("创建补丁下载器"), 2u) << "a new downloader for what is missing";
    ASSERT_TRUE(TapConfirm(boot.App()));
    ASSERT_TRUE(boot.WaitForEntry(20));
    EXPECT_GT(file->SpeedSampleCount(), samples) << "the speed's mean goes on from the earlier samples";
    // One failed request and one that worked; a higher number would mean a hidden retry.
    EXPECT_EQ(server.Requests(bundle), 2);
    EXPECT_EQ(Settings().GetString("GAME_VERSION"), "0.2.0");
  }
  BootOptions decline = o;
  // This launch declines the offer, so it needs no retry setting.
  decline.ConfigJson = "";
  BootSession second(decline);
  ASSERT_TRUE(second.WaitForBox("Found update patch files"));
  ASSERT_TRUE(TapCancel(second.App()));
  EXPECT_TRUE(second.App().App().IsQuitting());
}

// Tells whether the main menu is really on screen: the window must exist, be prepared and be
// visible, and not be hidden. IsValid comes first because the tests poll this from the first frame
// of a boot, before there is a UI module.
bool MenuShown() {
  if (!GameLogic::UIModule::IsValid()) return false;
  GameLogic::UIWindow* w = GameLogic::UIModule::Instance().GetWindow("GameLogic.MainMenuUI");
  return w && w->IsPrepare() && w->Visible() && !w->IsHide();
}

TEST_F(PublishedPackages, AWholeHeadlessBootFromAnEmptyCacheToTheMainMenuThenASecondLaunch) {
  TempDir data, cache;
  BootPackageServer server(v2);
  BootOptions o = Host(server.Url(), data.Path(), cache.Path());
  // Boots into the game itself, which is why the test waits for the menu and not for the recorded
  // entry.
  o.RealGame = true;
  {
    LogCapture log;
    BootSession boot(o);
    // The player here is the bot: it takes the download and signs in.
    App::Autoplay bot({});
    ASSERT_TRUE(boot.StepUntil(&MenuShown, 30));
    EXPECT_EQ(log.Count("[Autoplay] launcher box: confirm"), 1u);
    EXPECT_EQ(log.Count("下载完成!!!"), 1u);
    EXPECT_EQ(Launcher::LauncherMgr::LiveScreenCount(), 0u);
    EXPECT_EQ(Resources().GetPackageVersion(), "0.2.0");
  }
  LogCapture log;
  BootSession again(o);
  // There is no bot this time, so the menu has to come up without anyone confirming a box.
  ASSERT_TRUE(again.StepUntil(&MenuShown, 30));
  EXPECT_EQ(log.Count("Not found any download files !"), 1u);
  EXPECT_EQ(log.Count("Found update patch files"), 0u);
}

TEST(BootScenarioTest, AMainModuleNamedInAnotherCaseIsFatalAndTheBoxQuits) {
  LogCapture log;
  BootSession boot;
  // Changed once the session exists and before it is stepped. The module is registered as
  // GameLogic, and the lookup does not ignore case.
  Framework::UpdateSetting::Current().LogicMainDllName = "gamelogic.dll";
  ASSERT_TRUE(boot.WaitForBox("gamelogic.dll"));
  EXPECT_TRUE(boot.IsCurrent<ProcedureStartGame>());
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Fatal), 1u);
  EXPECT_TRUE(log.Contains("gamelogic.dll.bytes"));
  EXPECT_FALSE(BootSession::Entry().Calls);
  // A few more frames show that the box is not removed along with the launcher's other screens.
  boot.Step(3);
  ASSERT_NE(LauncherBox(), nullptr) << "the box stays instead of a blank window";
  EXPECT_TRUE(Visible(LauncherBox()->ConfirmButton()));
  // There is nothing to retry or skip here, so quitting is the only button offered.
  EXPECT_FALSE(Visible(LauncherBox()->CancelButton()));
  EXPECT_EQ(ButtonLabel(LauncherBox()->ConfirmButton()), "退出");
  ASSERT_TRUE(TapConfirm(boot.App()));
  EXPECT_TRUE(boot.App().App().IsQuitting());
}

TEST(BootScenarioTest, AnEntryThatThrowsEndsTheProgramWithTheReason) {
  LogCapture log;
  BootSession boot;
  // Registered after the session is set up, so the boot calls this entry. The return after the
  // throw is never reached, but it gives the lambda its std::any return type.
  Framework::CodeModules::Register("GameLogic").AddType("GameApp").AddMethod("Entrance", [](std::vector<std::any>) {
    throw std::runtime_error("store.db is a folder, not a database file");
    return std::any();
  });
  // The exception must not leave the stepping loop: it ends in an orderly quit, with its text in
  // one fatal log line.
  ASSERT_TRUE(boot.StepUntil([&] { return boot.App().App().IsQuitting(); }, 5));
  EXPECT_EQ(log.Count("TowerStack stopped: store.db is a folder, not a database file"), 1u);
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Fatal), 1u);
}

TEST(BootScenarioTest, PreloadProgressCountsOnlyTheFinishedPrefixAndFailuresCountAsDone) {
  LogCapture log;
  BootSession boot;
  ASSERT_TRUE(boot.StepUntil([&] { return boot.IsCurrent<ProcedurePreload>(); }, 5));
  // The procedure is driven by hand from here on: success is reported directly, without waiting
  // for the real loads.
  auto* preload = Framework::ModuleSystem::Get<Framework::ProcedureModule>().GetProcedure<ProcedurePreload>();
  // Three more preloads; the first and the third report before the second.
  preload->PreLoad("PF_HomeNode");
  preload->PreLoad("NoSuchAsset");
  preload->PreLoad("sounds_win");
  // The first and third of the three are now done and the second is open. Only the unbroken run
  // from the start counts, so progress is 1 of 3; counting both would give 2 of 3, about 66.7%.
  preload->OnPreLoadAssetSuccess("PF_HomeNode", 0.01f);
  preload->OnPreLoadAssetSuccess("sounds_win", 0.01f);
  boot.Step();
  EXPECT_EQ(StatusText(), "正在载入...33.33334%") << "1 of 3 in single precision";
  // The boot can pass through the next procedure within one step, so having entered the game is
  // accepted as well.
  ASSERT_TRUE(boot.StepUntil([&] { return boot.IsCurrent<ProcedureLoadAssembly>() || boot.Entered(); }, 5));
  // The failed asset is logged once and then counts as done; if it did not, the boot would wait in
  // this procedure for good.
  EXPECT_EQ(log.Count("Can not preload asset from 'NoSuchAsset' with error message"), 1u);
}

TEST(BootScenarioTest, AnUnknownPlayModeIsOnlyLoggedAndTheBootStays) {
  LogCapture log;
  BootOptions o;
  // 4 is a mode number that the settings parser accepts but the boot has no branch for.
  o.PlayMode = 4;
  BootSession boot(o);
  ASSERT_TRUE(boot.StepUntil([&] { return log.Contains("UnKnow resource mode detected Please check???"); }, 5));
  // Thirty more frames show that the boot neither moves on nor logs the message again.
  boot.Step(30);
  EXPECT_TRUE(boot.IsCurrent<Procedure::ProcedureInitPackage>());
  EXPECT_EQ(LauncherBox(), nullptr);
  EXPECT_EQ(log.Count("UnKnow resource mode detected Please check???"), 1u);
}

TEST(BootScenarioTest, TheEditorModeMakesNoPreloadRequests) {
  BootOptions o;
  o.PlayMode = 0;
  BootSession boot(o);
  ASSERT_TRUE(boot.WaitForEntry());
  auto* preload = Framework::ModuleSystem::Get<Framework::ProcedureModule>().GetProcedure<ProcedurePreload>();
  // No flags means that no asset was ever asked for, as opposed to requests that have already
  // finished.
  EXPECT_TRUE(preload->LoadedFlags().empty());
}

TEST(DownloadTextTest, SizesSpeedsAndTimesAsTheScreenShowsThem) {
  using Procedure::ProcedureCreateDownloader;
  using Procedure::ProcedureDownloadFile;
  // 30,720 bytes are about 0.03 MB and would round to 0.0, so the text never goes below 0.1; a
  // size of zero shows the same.
  EXPECT_EQ(ProcedureCreateDownloader::SizeMbText(20 * 1536), "0.1") << "20 files of 1.5 KB: 30 KB";
  EXPECT_EQ(ProcedureCreateDownloader::SizeMbText(0), "0.1");
  // 104,858 bytes are just over a tenth of a megabyte, which gives 20.1.
  EXPECT_EQ(ProcedureCreateDownloader::SizeMbText(20 * 1048576 + 104858), "20.1");
  EXPECT_EQ(ProcedureDownloadFile::FormatBytes(1023), "1023 Bytes");
  // Units change at multiples of 1024: 1023 is still shown in bytes, and 1536 / 1024 is 1.50 KB.
  EXPECT_EQ(ProcedureDownloadFile::FormatBytes(1536), "1.50 KB");
  EXPECT_EQ(ProcedureDownloadFile::FormatBytes(3 * 1048576), "3.00 MB");
  // The int64_t factor is needed because 5 * 1073741824 does not fit in a 32-bit int.
  EXPECT_EQ(ProcedureDownloadFile::FormatBytes(int64_t{5} * 1073741824), "5.00 GB");
  // 3903 seconds at one byte a second are 3600 + 5 * 60 + 3. The hour is written only when there
  // is one, so 303 seconds give 05:03.
  EXPECT_EQ(ProcedureDownloadFile::GetRemainingTime(3903, 0, 1.0f), "1:05:03") << "hours are shown";
  EXPECT_EQ(ProcedureDownloadFile::GetRemainingTime(303, 0, 1.0f), "05:03");
  // Without a speed there is nothing to divide by, and the text is zero time instead of an endless
  // one.
  EXPECT_EQ(ProcedureDownloadFile::GetRemainingTime(100, 0, 0.0f), "00:00");
}

}  // namespace
