/*
 * Runs host play mode end to end: a package is built, served over local HTTP, and taken through
 * initialisation, version request, manifest update and download into a cache folder. The order
 * matters, because an updated manifest is only pending until its bundles are in, and the previous
 * version serves meanwhile. Calling Install again over the same cache stands for a new launch,
 * with the files on disk as what carries over. The failure tests check both the error text, which
 * names the file at fault, and that the active version has not moved.
 */
#include "PackageFixture.h"

#include "Platform/Engine/Prefab.h"
#include "Platform/Packages/PackageFormat.h"

#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace Testing;
using Framework::PlayMode;
namespace fs = std::filesystem;

namespace {

// Adds sorted name lists, so that a package folder and the cache can be compared directly whatever
// order the file system lists them in.
class HostModeTest : public PackageTest {
 protected:
  // Every bundle of `dir`'s manifest, by name.
  std::vector<std::string> BundlesOf(const std::string& dir) {
    // Looks at the .bundle files in the folder; the manifest itself is not read.
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".bundle") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Takes every name, not just .bundle files, so a leftover partial file would show up in a
  // comparison. With the error code overload a missing folder yields an empty list instead of an
  // exception.
  std::vector<std::string> CachedBundles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(cache.File("bundles"), ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Reads through the active version, so the text that comes back shows which version is serving.
  std::string LoadText(const std::string& address) {
    return Resources().LoadAsset<Framework::TextAsset>(address)->Bytes;
  }
};

}  // namespace

TEST_F(HostModeTest, FromAnEmptyCacheDownloadsEverythingVerifiesItAndThenLoads) {
  std::string v1 = Build("1.0", 1);
  Serve("1.0");
  auto manager = Install(PlayMode::Host, server.Url());

  // Nothing built in and nothing cached: initialised, with no version to read yet.
  ASSERT_TRUE(Init().Succeeded);
  EXPECT_EQ(Resources().GetPackageVersion(), "");
  EXPECT_THROW(Resources().LoadAsset<Framework::TextAsset>("notes"), Framework::PackageError);
  auto version = RequestVersion();
  ASSERT_TRUE(version.Succeeded) << version.Error;
  EXPECT_EQ(version.PackageVersion, "1.0");
  auto manifest = UpdateManifest("1.0");
  ASSERT_TRUE(manifest.Succeeded) << manifest.Error;
  EXPECT_EQ(manager->PendingVersion(), "1.0");

  auto downloader = Resources().CreateResourceDownloader();
  // Creating a downloader also makes it the manager's current one.
  EXPECT_EQ(Resources().Downloader(), downloader);
  EXPECT_EQ(downloader->TotalDownloadCount(), static_cast<int>(BundlesOf(v1).size()));
  // The expected total is summed from the files as served, so for compressed bundles it is the
  // stored size that counts, not the unpacked one.
  int64_t total = 0;
  for (auto& b : BundlesOf(v1)) total += static_cast<int64_t>(fs::file_size(v1 + "/" + b));
  EXPECT_EQ(downloader->TotalDownloadBytes(), total);
  std::vector<Framework::DownloadUpdateData> reports;
  // The callback is set before the download starts so that no report is missed. It writes to a
  // local by reference, so that vector has to outlive the download.
  downloader->DownloadUpdateCallback = [&](const Framework::DownloadUpdateData& d) { reports.push_back(d); };
  auto done = Download(downloader);
  ASSERT_TRUE(done.Succeeded) << done.Error;

  EXPECT_EQ(downloader->Status(), Framework::DownloaderStatus::Succeeded);
  EXPECT_EQ(downloader->CurrentDownloadCount(), downloader->TotalDownloadCount());
  EXPECT_EQ(downloader->CurrentDownloadBytes(), total);
  EXPECT_FLOAT_EQ(downloader->Progress(), 1.0f);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().CurrentDownloadCount, reports.back().TotalDownloadCount);
  EXPECT_EQ(reports.back().CurrentDownloadBytes, total);
  // Byte counts may repeat from one report to the next but must not go down.
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].CurrentDownloadBytes, reports[i - 1].CurrentDownloadBytes);

  EXPECT_EQ(Resources().GetPackageVersion(), "1.0");
  EXPECT_EQ(manager->PendingVersion(), "");
  EXPECT_EQ(CachedBundles(), BundlesOf(v1));
  // The marker of the active version ends in a newline, unlike the package's .version file, which
  // holds the bare version.
  EXPECT_EQ(ReadText(cache.File("PackageManifest_DefaultPackage.active")), "1.0\n");
  EXPECT_EQ(LoadText("notes"), FillerText(8000, 1));
  EXPECT_NE(Resources().LoadAsset<Engine::Prefab>("PF_A"), nullptr);
  auto preload = Resources().GetAssetInfos("PRELOAD");
  ASSERT_EQ(preload.size(), 3u);
  EXPECT_EQ(preload[0].Address, "notes");  // manifest (path) order
  EXPECT_EQ(preload[1].Address, "PF_B");
  EXPECT_EQ(preload[2].Address, "sounds_hit");

  // The next launch opens the cached version without any network.
  server.SetRoot(served.File("nothing-here"));
  // The server still runs, but its root now names a folder this test never creates, so anything
  // fetched from it would fail.
  auto relaunched = Install(PlayMode::Host, server.Url());
  ASSERT_TRUE(Init().Succeeded);
  EXPECT_EQ(Resources().GetPackageVersion(), "1.0");
  // This asset was not loaded before the relaunch, so its text has to come from the cached bundle.
  EXPECT_EQ(LoadText("more"), FillerText(4000, 2));
}

TEST_F(HostModeTest, AnUpdateDownloadsOnlyChangedBundlesAndTheOldVersionServesUntilItIsComplete) {
  Build("1.0", 1);
  Serve("1.0");
  Install(PlayMode::Host, server.Url());
  ASSERT_TRUE(Update().Succeeded);
  ASSERT_EQ(Resources().GetPackageVersion(), "1.0");

  // Only this file changes. A bundle's name carries its hash, so the Data bundle gets a new name
  // while the others keep theirs and need no download.
  WriteText(assets.File("Data/notes.txt"), FillerText(8000, 3));
  std::string v2 = Build("2.0", 2);
  Serve("2.0");
  auto v = RequestVersion();
  ASSERT_EQ(v.PackageVersion, "2.0");
  ASSERT_TRUE(UpdateManifest("2.0").Succeeded);
  EXPECT_EQ(Resources().GetPackageVersion(), "1.0") << "not active before its bundles are in";
  EXPECT_EQ(LoadText("notes"), FillerText(8000, 1));

  int before = server.TotalRequests();
  auto downloader = Resources().CreateResourceDownloader();
  EXPECT_EQ(downloader->TotalDownloadCount(), 1) << "only the Data folder's bundle changed";
  ASSERT_TRUE(Download(downloader).Succeeded);
  // One changed bundle means one request: the download step does not fetch the version or the
  // manifest again.
  EXPECT_EQ(server.TotalRequests() - before, 1);
  EXPECT_EQ(Resources().GetPackageVersion(), "2.0");
  EXPECT_EQ(LoadText("notes"), FillerText(8000, 3)) << "the asset cache starts over on a new version";

  // Clearing keeps what 2.0 uses and removes the rest.
  auto old = CachedBundles();
  // The extra file is 1.0's Data bundle. Activating 2.0 does not delete it; that takes the
  // explicit clearing below.
  ASSERT_EQ(old.size(), BundlesOf(v2).size() + 1);
  ASSERT_TRUE(Await(Resources().ClearUnusedCacheFilesAsync()).Succeeded);
  EXPECT_EQ(CachedBundles(), BundlesOf(v2));
  EXPECT_FALSE(fs::exists(cache.File("manifests/PackageManifest_DefaultPackage_1.0.manifest")));
  EXPECT_TRUE(fs::exists(cache.File("manifests/PackageManifest_DefaultPackage_2.0.manifest")));
  EXPECT_EQ(LoadText("more"), FillerText(4000, 2));
}

TEST_F(HostModeTest, ProgressCountsBytesWhileAFileArrivesAndMatchesTheCounters) {
  std::string v1 = Build("1.0", 1);
  Serve("1.0");
  std::string slow;
  for (auto& b : BundlesOf(v1))
    if (b.rfind("data_", 0) == 0) slow = b;
  ASSERT_FALSE(slow.empty());
  const int64_t slowSize = static_cast<int64_t>(fs::file_size(v1 + "/" + slow));
  // Rounding up by one keeps the chunk above zero and the pieces to eight at most: 4000 bytes
  // would go as seven chunks of 501 and one of 493. The pause between them leaves time for
  // separate progress reports.
  server.SetFault(slow, {.ChunkBytes = static_cast<int>(slowSize / 8 + 1), .ChunkDelayMs = 40});
  Install(PlayMode::Host, server.Url());
  ASSERT_TRUE(Init().Succeeded);
  ASSERT_TRUE(UpdateManifest(RequestVersion().PackageVersion).Succeeded);
  auto downloader = Resources().CreateResourceDownloader();
  std::vector<Framework::DownloadUpdateData> reports;
  // Reading the downloader from inside its own callback checks that its counters are already up to
  // date when the report goes out.
  downloader->DownloadUpdateCallback = [&](const Framework::DownloadUpdateData& d) {
    reports.push_back(d);
    EXPECT_EQ(d.CurrentDownloadBytes, downloader->CurrentDownloadBytes());
    EXPECT_EQ(d.CurrentDownloadCount, downloader->CurrentDownloadCount());
    EXPECT_FLOAT_EQ(d.Progress, downloader->Progress());
  };
  ASSERT_TRUE(Download(downloader).Succeeded) << downloader->Error();
  const int64_t total = downloader->TotalDownloadBytes();
  const int files = downloader->TotalDownloadCount();
  // While the slow file arrives the count stands still and the bytes climb.
  std::set<int64_t> during;
  for (size_t i = 0; i < reports.size(); ++i) {
    const auto& r = reports[i];
    EXPECT_LE(r.CurrentDownloadBytes, total);
    // Progress is the share of bytes, not of files, so it moves while a single large file is
    // arriving.
    EXPECT_FLOAT_EQ(r.Progress, static_cast<float>(static_cast<double>(r.CurrentDownloadBytes) / total));
    if (i > 0) {
      EXPECT_GE(r.CurrentDownloadBytes, reports[i - 1].CurrentDownloadBytes);
      EXPECT_GE(r.CurrentDownloadCount, reports[i - 1].CurrentDownloadCount);
    }
    // Keeps the reports made when all files but one were done and bytes were still due. The set
    // counts repeated values once, so a report that brings no new bytes does not help the test
    // pass.
    if (r.CurrentDownloadCount == files - 1 && r.CurrentDownloadBytes < total) during.insert(r.CurrentDownloadBytes);
  }
  // The slow file comes in up to eight pieces; asking for four leaves room for pieces that are
  // read together.
  EXPECT_GE(during.size(), 4u) << "reports come as the bytes arrive, not only per file";
  EXPECT_EQ(reports.back().CurrentDownloadBytes, total);
  EXPECT_EQ(reports.back().CurrentDownloadCount, files);
}

TEST_F(HostModeTest, TheBuiltInPackageIsTheFirstVersionAndServesTheBundlesItHas) {
  // The built-in folder is 1.0 as built before the edit below. Version 1.1 goes to a folder of its
  // own, so the old text stays readable there.
  std::string builtIn = Build("1.0", 1);
  WriteText(assets.File("Data/more.txt"), FillerText(4000, 9));
  Build("1.1", 2);
  Serve("1.1");
  Install(PlayMode::Host, server.Url(), builtIn);
  ASSERT_TRUE(Init().Succeeded);
  EXPECT_EQ(Resources().GetPackageVersion(), "1.0");
  // The second argument tells the texts apart: 2 is the built-in version's, 9 is the one written
  // for 1.1.
  EXPECT_EQ(LoadText("more"), FillerText(4000, 2));

  ASSERT_TRUE(UpdateManifest(RequestVersion().PackageVersion).Succeeded);
  auto downloader = Resources().CreateResourceDownloader();
  EXPECT_EQ(downloader->TotalDownloadCount(), 1);
  ASSERT_TRUE(Download(downloader).Succeeded);
  EXPECT_EQ(CachedBundles().size(), 1u) << "the unchanged bundles are read from the built-in folder";
  EXPECT_EQ(LoadText("more"), FillerText(4000, 9));
  EXPECT_EQ(LoadText("notes"), FillerText(8000, 1));

  // Nothing left to fetch: a downloader with no files, and the same version again is a no-op.
  ASSERT_TRUE(UpdateManifest("1.1").Succeeded);
  EXPECT_EQ(Resources().CreateResourceDownloader()->TotalDownloadCount(), 0);
}

TEST_F(HostModeTest, ClearingTheWholeCacheRemovesOnlyItsOwnFilesAndFallsBackToTheBuiltInVersion) {
  std::string builtIn = Build("1.0", 1);
  WriteText(assets.File("Data/more.txt"), FillerText(4000, 9));
  Build("1.1", 2);
  Serve("1.1");
  Install(PlayMode::Host, server.Url(), builtIn);
  ASSERT_TRUE(Update().Succeeded);
  ASSERT_EQ(Resources().GetPackageVersion(), "1.1");
  // Links inside the cache to things outside it: the links go, their targets stay.
  TempDir outside;
  WriteText(outside.File("keep/precious.txt"), "mine");
  WriteText(outside.File("alone.txt"), "mine too");
  // The three links sit in different places: a folder among the bundles, a file named like a
  // manifest, and one at the top of the cache. A removal that followed any of them would delete
  // the files checked below.
  fs::create_symlink(outside.File("keep"), cache.File("bundles/linked-folder"));
  fs::create_symlink(outside.File("alone.txt"), cache.File("manifests/linked-file.manifest"));
  fs::create_symlink(outside.Path(), cache.File("outside"));

  auto cleared = Await(Resources().ClearAllCacheFilesAsync());
  ASSERT_TRUE(cleared.Succeeded) << cleared.Error;
  // symlink_status looks at the entry itself and does not follow it, so even a dangling link left
  // at this path would count as still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(cache.Path()))) << "the package's cache folder is gone";
  EXPECT_EQ(ReadText(outside.File("keep/precious.txt")), "mine");
  EXPECT_EQ(ReadText(outside.File("alone.txt")), "mine too");
  EXPECT_EQ(Resources().GetPackageVersion(), "1.0") << "back on the built-in version";
  EXPECT_EQ(LoadText("more"), FillerText(4000, 2));

  // The next update downloads again; clearing an absent cache is no fault.
  ASSERT_TRUE(Update().Succeeded);
  EXPECT_EQ(LoadText("more"), FillerText(4000, 9));
  // The first call empties a filled cache; the second finds no folder at all and must still
  // succeed.
  ASSERT_TRUE(Await(Resources().ClearAllCacheFilesAsync()).Succeeded);
  ASSERT_TRUE(Await(Resources().ClearAllCacheFilesAsync()).Succeeded);
  // The cache folder itself a link: the link goes, the folder it names stays.
  WriteText(outside.File("elsewhere/bundles/x.bundle"), "not the cache's");
  // This works only because the calls above removed the cache folder: a link cannot be created
  // over an existing path.
  fs::create_symlink(outside.File("elsewhere"), cache.Path());
  ASSERT_TRUE(Await(Resources().ClearAllCacheFilesAsync()).Succeeded);
  // The link's target still exists, so a check that followed links could not tell whether the link
  // itself was removed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(cache.Path())));
  EXPECT_EQ(ReadText(outside.File("elsewhere/bundles/x.bundle")), "not the cache's");
}

TEST_F(HostModeTest, ServerFaultsBecomeErrorTextsNamingTheFile) {
  Build("1.0", 1);
  Serve("1.0");
  Install(PlayMode::Host, server.Url());
  ASSERT_TRUE(Init().Succeeded);
  const std::string versionFile = "PackageManifest_DefaultPackage.version";

  struct Case {
    const char* Name;
    ServeFault Fault;
    std::string Expected;
  };
  // The redirect cases expect only the file name and the separator, because the reason after them
  // is not fixed here.
  std::vector<Case> cases = {
      {"missing", {.Status = 404}, versionFile + " Error : HTTP/1.1 404 Not Found"},
      {"server error", {.Status = 500}, versionFile + " Error : HTTP/1.1 500 Internal Server Error"},
      {"redirect to another scheme", {.RedirectTo = "ftp://127.0.0.1/x"}, versionFile + " Error : "},
      {"redirect loop", {.RedirectTo = "self"}, versionFile + " Error : "},
  };
  for (const auto& c : cases) {
    server.SetFault(versionFile, c.Fault);
    auto r = RequestVersion();
    EXPECT_FALSE(r.Succeeded) << c.Name;
    // Compares only the start of the message, so more detail may follow the status line.
    EXPECT_EQ(r.Error.substr(0, c.Expected.size()), c.Expected) << c.Name << ": " << r.Error;
  }
  // Without this the last fault, the redirect loop, would hide the version texts written next.
  server.ClearFaults();

  struct Bad {
    const char* Name;
    std::string Text;
    const char* Cause;
  };
  // The long case has 65 characters, one more than the limit of 64. A text of blanks counts as
  // empty, and "../../etc" is refused for its characters before it can become part of a path.
  for (const auto& b : std::vector<Bad>{{"empty", "", "empty"},
                                        {"blank", " \n", "empty"},
                                        {"not printable", "1.0\x01", "may hold only"},
                                        {"a path", "../../etc", "may hold only"},
                                        {"too long", std::string(65, '1'), "longer than 64"}}) {
    WriteText(served.File("1.0/" + versionFile), b.Text);
    auto r = RequestVersion();
    EXPECT_FALSE(r.Succeeded) << b.Name;
    EXPECT_NE(r.Error.find(versionFile + " Error : "), std::string::npos) << r.Error;
    EXPECT_NE(r.Error.find(b.Cause), std::string::npos) << b.Name << ": " << r.Error;
  }

  // Nothing listening at all.
  Install(PlayMode::Host, "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
  Init();
  auto refused = RequestVersion();
  EXPECT_FALSE(refused.Succeeded);
  // rfind at position 0 is a prefix test. The reason that follows is left open.
  EXPECT_EQ(refused.Error.rfind(versionFile + " Error : ", 0), 0u) << refused.Error;
  // Plain http to a server that is not on loopback is refused before any network step.
  Install(PlayMode::Host, "http://packages.example.invalid/DefaultPackage");
  Init();
  // The .invalid domain is reserved and does not resolve, so a lookup would give a different
  // error. Seeing the https text shows that the address was refused first.
  auto insecure = RequestVersion();
  EXPECT_NE(insecure.Error.find("must use https"), std::string::npos) << insecure.Error;
}

TEST_F(HostModeTest, RefusedManifestsLeaveTheOldVersionActive) {
  // Sequence 5 leaves room on both sides: the 1.0 built below with 4 is older, while the later
  // builds are higher and must be refused for other reasons.
  Build("2.0", 5);
  Serve("2.0");
  Install(PlayMode::Host, server.Url());
  ASSERT_TRUE(Update().Succeeded);
  ASSERT_EQ(Resources().GetPackageVersion(), "2.0");

  auto other = Packages::GenerateKeyPair();
  Build("3.0", 6, other.Secret);  // signed by someone else
  Build("1.0", 4);                // an older release: a rollback
  {
    std::string dir = served.File("9.0");
    // The copied manifest keeps its valid signature and an allowed sequence. Only the version
    // inside it, 2.0, disagrees with the name it is now served under.
    fs::copy(served.File("2.0"), dir);
    fs::rename(dir + "/PackageManifest_DefaultPackage_2.0.manifest", dir + "/PackageManifest_DefaultPackage_9.0.manifest");
  }
  // Another package's manifest under our name.
  Packages::BuildOptions foreign;
  foreign.AssetsDirectory = assets.Path();
  foreign.Version = "4.0";
  foreign.Sequence = 7;
  // Signed with the right key and given a higher sequence, this manifest can be refused only for
  // the package it names.
  foreign.SecretKey = keys.Secret;
  foreign.OutDirectory = served.File("4.0-other");
  foreign.Package = "OtherPackage";
  Packages::BuildPackage(foreign);
  fs::create_directories(served.File("4.0"));
  fs::copy_file(served.File("4.0-other/PackageManifest_OtherPackage_4.0.manifest"),
                served.File("4.0/PackageManifest_DefaultPackage_4.0.manifest"));
  // Truncated and tampered copies of a good one.
  Build("5.0", 8);
  // Read before the 5.0 manifest is overwritten below, since the shortened copy and the altered
  // one both start from the good bytes.
  std::string good = ReadText(served.File("5.0/PackageManifest_DefaultPackage_5.0.manifest"));
  fs::create_directories(served.File("6.0"));
  WriteText(served.File("6.0/PackageManifest_DefaultPackage_6.0.manifest"), good.substr(0, good.size() / 2));
  std::string tampered = good;
  // The pattern is 13 characters long and so is its replacement, so the JSON stays valid. Sequence
  // 9 would also pass the rollback check, which leaves the signature to refuse it.
  tampered.replace(tampered.find("\"sequence\": 8"), 13, "\"sequence\": 9");
  WriteText(served.File("5.0/PackageManifest_DefaultPackage_5.0.manifest"), tampered);

  struct Case {
    const char* Version;
    const char* Cause;
  };
  // Version 7.0 was never built, so its manifest is a plain 404. "../x" fails as a version name.
  for (const auto& c : std::vector<Case>{{"3.0", "signature does not verify"},
                                         {"1.0", "is lower than the active version's 5 (a rollback)"},
                                         {"9.0", "is for version '2.0'"},
                                         {"4.0", "is for package 'OtherPackage'"},
                                         {"6.0", "manifest: "},
                                         {"5.0", "signature does not verify"},
                                         {"7.0", "HTTP/1.1 404 Not Found"},
                                         {"../x", "is not a valid version"}}) {
    // Points the server at the folder of the version being asked for, so that each refusal comes
    // from that version's own manifest.
    Serve(c.Version);
    auto r = UpdateManifest(c.Version);
    EXPECT_FALSE(r.Succeeded) << c.Version;
    EXPECT_NE(r.Error.find(c.Cause), std::string::npos) << c.Version << ": " << r.Error;
    EXPECT_EQ(Resources().GetPackageVersion(), "2.0");
    // A refused manifest must not stay pending, or a new downloader would have files to fetch.
    EXPECT_EQ(Resources().CreateResourceDownloader()->TotalDownloadCount(), 0) << c.Version;
  }
  EXPECT_EQ(ReadText(cache.File("PackageManifest_DefaultPackage.active")), "2.0\n");
  EXPECT_EQ(LoadText("notes"), FillerText(8000, 1));
}

TEST_F(HostModeTest, BadBundlesAreRetriedThenReportedAndNeverTakeTheirName) {
  std::string v1 = Build("1.0", 1);
  Serve("1.0");
  Install(PlayMode::Host, server.Url());
  ASSERT_TRUE(Init().Succeeded);
  ASSERT_TRUE(UpdateManifest(RequestVersion().PackageVersion).Succeeded);
  std::string victim;
  // Picks the bundle by its prefix, because the rest of the name is a hash that depends on the
  // contents.
  for (auto& e : fs::directory_iterator(v1))
    if (e.path().filename().string().rfind("data_", 0) == 0) victim = e.path().filename().string();
  ASSERT_FALSE(victim.empty());

  struct Case {
    const char* Name;
    ServeFault Fault;
    const char* Cause;
  };
  // Each fault is caught at a different point: a flipped byte keeps the length and fails the hash,
  // extra bytes exceed the manifest's size, and the delay is there to outlast the transfer's
  // time-out.
  for (const auto& c : std::vector<Case>{
           {"corrupt byte", {.CorruptByte = true}, "SHA-256 does not match"},
           {"too long", {.ExtraBytes = 100}, "more than the manifest's"},
           {"404", {.Status = 404}, "HTTP/1.1 404 Not Found"},
           {"stall past the time-out", {.DelayMs = 1600}, "Operation too slow"},
       }) {
    server.SetFault(victim, c.Fault);
    // Every round makes a new downloader without updating the manifest again, so a failed download
    // leaves the version pending and can be repeated.
    auto downloader = Resources().CreateResourceDownloader();
    std::vector<Framework::DownloadErrorData> errors;
    downloader->DownloadErrorCallback = [&](const Framework::DownloadErrorData& e) { errors.push_back(e); };
    int requestsBefore = server.Requests(victim);
    auto done = Download(downloader, 20);
    EXPECT_FALSE(done.Succeeded) << c.Name;
    // The first try is not counted as a retry, so with two retries the server would see three
    // requests.
    EXPECT_EQ(server.Requests(victim) - requestsBefore, retries + 1) << c.Name;
    // The error callback fires once for the file, after the retries are used up, and not once for
    // each attempt.
    ASSERT_EQ(errors.size(), 1u) << c.Name;
    EXPECT_EQ(errors[0].FileName, victim);
    EXPECT_NE(done.Error.find(victim + " Error : "), std::string::npos) << done.Error;
    EXPECT_NE(done.Error.find(c.Cause), std::string::npos) << c.Name << ": " << done.Error;
    // A bundle gets its final name only after passing its checks, so a file under that name can be
    // taken as complete.
    EXPECT_FALSE(fs::exists(cache.File("bundles/" + victim))) << c.Name;
    EXPECT_EQ(Resources().GetPackageVersion(), "") << "nothing activated";
  }

  // A cut on the first try only: the retry resumes where it stopped.
  int64_t size = static_cast<int64_t>(fs::file_size(v1 + "/" + victim));
  // The fault applies to one response. For a bundle of 1000 bytes the first try stops after 500,
  // and the retry must ask for "bytes=500-".
  server.SetFault(victim, {.CutAfter = size / 2, .Times = 1});
  auto downloader = Resources().CreateResourceDownloader();
  ASSERT_TRUE(Download(downloader).Succeeded) << downloader->Error();
  auto ranges = server.RangeHeaders(victim);
  ASSERT_FALSE(ranges.empty());
  EXPECT_EQ(ranges.back(), "bytes=" + std::to_string(size / 2) + "-");
  EXPECT_EQ(downloader->CurrentDownloadBytes(), downloader->TotalDownloadBytes());
  // Compares the joined file with the original, which would show a gap or an overlap where the two
  // parts meet.
  EXPECT_EQ(ReadText(cache.File("bundles/" + victim)), ReadText(v1 + "/" + victim));
  EXPECT_EQ(Resources().GetPackageVersion(), "1.0");
}

TEST_F(HostModeTest, APartialFileResumesAcrossLaunchesAndAServerIgnoringRangeStartsItOver) {
  std::string v1 = Build("1.0", 1);
  Serve("1.0");
  for (bool ignoreRange : {false, true}) {
    SCOPED_TRACE(ignoreRange ? "server ignores Range" : "server honours Range");
    // Without this wipe the second pass would find the bundle already downloaded by the first and
    // have nothing to resume.
    fs::remove_all(cache.Path());
    fs::create_directories(cache.File("bundles"));
    std::string victim;
    for (auto& e : fs::directory_iterator(v1))
      if (e.path().filename().string().rfind("data_", 0) == 0) victim = e.path().filename().string();
    std::string full = ReadText(v1 + "/" + victim);
    // Plants the first third of the real bundle under the .part name, as an interrupted earlier
    // launch would leave it.
    WriteText(cache.File("bundles/" + victim + ".part"), full.substr(0, full.size() / 3));
    server.ClearFaults();
    if (ignoreRange) server.SetFault(victim, {.IgnoreRange = true});

    Install(PlayMode::Host, server.Url());
    Init();
    ASSERT_TRUE(UpdateManifest(RequestVersion().PackageVersion).Succeeded);
    auto downloader = Resources().CreateResourceDownloader();
    // Checked before the download starts: for a bundle of 900 bytes the counter already stands at
    // 300.
    EXPECT_EQ(downloader->CurrentDownloadBytes(), static_cast<int64_t>(full.size() / 3)) << "what is on disk counts";
    ASSERT_TRUE(Download(downloader).Succeeded) << downloader->Error();
    // A server that ignores Range sends the file from its first byte, so the planted part has to
    // be dropped from the count. Otherwise a bundle of 900 bytes with 300 on disk would be counted
    // as 1200.
    EXPECT_EQ(downloader->CurrentDownloadBytes(), downloader->TotalDownloadBytes()) << "no byte counted twice";
    EXPECT_EQ(ReadText(cache.File("bundles/" + victim)), full);
    EXPECT_FALSE(fs::exists(cache.File("bundles/" + victim + ".part")));
  }
}

TEST_F(HostModeTest, ACorruptCachedBundleFoundAtLaunchIsDownloadedAgainNotLoaded) {
  std::string v1 = Build("1.0", 1);
  Serve("1.0");
  Install(PlayMode::Host, server.Url());
  ASSERT_TRUE(Update().Succeeded);
  std::string victim;
  // Here the victim is a full path inside the cache, not a bare name, so it can be read and
  // written directly.
  for (auto& name : fs::directory_iterator(cache.File("bundles")))
    if (name.path().filename().string().rfind("data_", 0) == 0) victim = name.path().string();
  std::string bytes = ReadText(victim);
  // One flipped bit leaves the size unchanged, so the damage is visible only by hashing the
  // content.
  bytes[bytes.size() / 2] ^= 1;
  WriteText(victim, bytes);

  Install(PlayMode::Host, server.Url());
  // The capture must exist before Init, which is where the damage is found and logged.
  LogCapture log;
  ASSERT_TRUE(Init().Succeeded);
  EXPECT_TRUE(log.Contains("damaged")) << "found at launch";
  // Removing the damaged file is what makes the later update count the bundle as missing.
  EXPECT_FALSE(fs::exists(victim));
  EXPECT_THROW(Resources().LoadAsset<Framework::TextAsset>("notes"), Engine::AssetError);

  ASSERT_TRUE(UpdateManifest(RequestVersion().PackageVersion).Succeeded);
  auto downloader = Resources().CreateResourceDownloader();
  // Updating to the version that was already active is not a no-op here: the one removed bundle is
  // fetched and the others are kept.
  EXPECT_EQ(downloader->TotalDownloadCount(), 1);
  ASSERT_TRUE(Download(downloader).Succeeded);
  EXPECT_EQ(LoadText("notes"), FillerText(8000, 1));
}

TEST_F(HostModeTest, AFullDiskIsAnErrorNamingBothNumbersAndAWriteFailureFailsTheFile) {
  Build("1.0", 1);
  Serve("1.0");
  // Replaces the free space query with a fixed answer, less than the package needs. It is set
  // before Install so that the new manager starts with it.
  freeSpace = [](const std::string&) -> int64_t { return 1000; };
  Install(PlayMode::Host, server.Url());
  Init();
  ASSERT_TRUE(UpdateManifest(RequestVersion().PackageVersion).Succeeded);
  auto downloader = Resources().CreateResourceDownloader();
  std::vector<Framework::DownloadErrorData> errors;
  downloader->DownloadErrorCallback = [&](const Framework::DownloadErrorData& e) { errors.push_back(e); };
  auto done = Download(downloader);
  EXPECT_FALSE(done.Succeeded);
  EXPECT_NE(done.Error.find("needs " + std::to_string(downloader->TotalDownloadBytes()) + " bytes and 1000 are free"),
            std::string::npos)
      << done.Error;
  // The shortage is a single error for the whole download, not one for each bundle, since space is
  // checked before any file is requested.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(server.TotalRequests(), 2) << "only the version and the manifest were fetched";

  // The disk fills up during the download: writes to the partial file fail.
  freeSpace = nullptr;
  Install(PlayMode::Host, server.Url());
  Init();
  // The version is given directly, so no version request is needed to make the manifest pending
  // again.
  ASSERT_TRUE(UpdateManifest("1.0").Succeeded);
  auto second = Resources().CreateResourceDownloader();
  ASSERT_GT(second->TotalDownloadCount(), 0);
  fs::create_directories(cache.File("bundles"));
  // Writing to /dev/full fails with "No space left on device" although opening it works. Every
  // partial file is linked to it, so the failure comes whichever bundle is fetched first.
  for (auto& e : fs::directory_iterator(served.File("1.0")))
    if (e.path().extension() == ".bundle")
      fs::create_symlink("/dev/full", cache.File("bundles/" + e.path().filename().string() + ".part"));
  auto failed = Download(second);
  EXPECT_FALSE(failed.Succeeded);
  EXPECT_NE(failed.Error.find("No space left on device"), std::string::npos) << failed.Error;
  // A failed write must not activate the version; with nothing cached or built in, there is still
  // none.
  EXPECT_EQ(Resources().GetPackageVersion(), "");
}

TEST_F(HostModeTest, ADownloadKilledHalfwayResumesOnTheNextLaunchWithEveryHashRight) {
  std::string v1 = Build("1.0", 1);
  Serve("1.0");
  std::string data;
  for (auto& e : fs::directory_iterator(v1))
    if (e.path().filename().string().rfind("data_", 0) == 0) data = e.path().filename().string();
  const int64_t size = static_cast<int64_t>(fs::file_size(v1 + "/" + data));
  // Small delayed chunks make the transfer slow enough to be interrupted partway.
  server.SetFault(data, {.ChunkBytes = 1024, .ChunkDelayMs = 40});
  const std::string part = cache.File("bundles/" + data + ".part");

  // The child gets a copy of the fixture's memory, but the cache folder on disk is shared with the
  // parent, which watches it from there.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first launch: downloads until it is killed. Nothing here reports to the test.
    Install(PlayMode::Host, server.Url());
    Update();
    // Ends the child here; falling through would run the rest of the test a second time. _exit
    // also skips the exit handlers and buffered output inherited from the parent.
    _exit(0);
  }
  std::error_code ec;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits until a third of the bundle is on disk, or ten seconds have passed. The file may vanish
  // between the two calls; file_size then reports an error value that becomes -1 after the cast,
  // so the condition stays false and the loop goes on.
  while (std::chrono::steady_clock::now() < deadline &&
         !(fs::exists(part, ec) && static_cast<int64_t>(fs::file_size(part, ec)) >= size / 3))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(child, SIGKILL);
  int status = 0;
  // Waiting for the child to end makes sure that nothing more is written before the partial file
  // is measured.
  waitpid(child, &status, 0);
  // A child that reached _exit ended normally and not by a signal, so there would be no
  // interrupted download to test.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the first launch finished before it could be killed";
  // Measured again after the kill, because more chunks may have arrived since the loop last
  // looked.
  const int64_t left = static_cast<int64_t>(fs::file_size(part, ec));
  ASSERT_GT(left, 0);
  ASSERT_LT(left, size);
  EXPECT_FALSE(fs::exists(cache.File("PackageManifest_DefaultPackage.active"))) << "nothing was activated";

  server.ClearFaults();
  Install(PlayMode::Host, server.Url());
  ASSERT_TRUE(Init().Succeeded);
  EXPECT_EQ(Resources().GetPackageVersion(), "");
  ASSERT_TRUE(UpdateManifest(RequestVersion().PackageVersion).Succeeded);
  auto downloader = Resources().CreateResourceDownloader();
  ASSERT_TRUE(Download(downloader).Succeeded) << downloader->Error();
  // The last request must begin exactly where the killed launch stopped. With 3072 bytes left on
  // disk that is "bytes=3072-".
  EXPECT_EQ(server.RangeHeaders(data).back(), "bytes=" + std::to_string(left) + "-");
  EXPECT_EQ(downloader->CurrentDownloadBytes(), downloader->TotalDownloadBytes());
  for (auto& e : fs::directory_iterator(v1))
    if (e.path().extension() == ".bundle")
      EXPECT_EQ(ReadText(cache.File("bundles/" + e.path().filename().string())), ReadText(e.path().string()));
  // Verifying the served package completes the argument: its bundles match their hashes, and the
  // cached ones were just found identical to them.
  EXPECT_EQ(Packages::VerifyPackage(v1, keys.Public), "");
  EXPECT_EQ(Resources().GetPackageVersion(), "1.0");
}
