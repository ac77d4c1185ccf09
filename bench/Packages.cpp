// Resource packages: download throughput from a loopback server (50 MB in 200 bundles) at
// one and four transfers against the curl program fetching the same files in the same
// run; opening the built-in package; launch to first frame in offline and editor mode;
// loading every asset of the package from compressed and from uncompressed bundles.
#include "App/Startup.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/World.h"
#include "Platform/Framework/Module.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Packages/PackageBuilder.h"
#include "Platform/Packages/PackageManager.h"
#include "Platform/Packages/Signing.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The process id in the path keeps concurrent runs apart. An existing folder of the same name is
// emptied first, so asking for "cache" again in a later iteration gives an empty cache, and asking
// for "data" again wipes what the last App stored there. A name must therefore not be reused while
// its folder is still in use.
std::string TempFolder(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("towerstack-bench-packages-" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

// One pair for the whole process: packages are signed with its secret half and the managers that
// open them are given its public half, so both must come from this same static.
const Packages::KeyPair& Keys() {
  static Packages::KeyPair keys = Packages::GenerateKeyPair();
  return keys;
}

// 200 folders of one 256 KB file each (random, so nothing compresses): 200 bundles, 50 MB.
const std::string& BigPackage() {
  // Built on the first call and reused after that, so the two concurrency settings download
  // identical bundles. The fixed seed also gives the same bytes in every process.
  static std::string dir = [] {
    std::string assets = TempFolder("big-assets");
    std::mt19937_64 random(7);
    std::string bytes(256 * 1024, '\0');
    for (int i = 0; i < 200; ++i) {
      // Each draw fills 8 bytes, 32768 draws per file; the size must stay a multiple of 8 or the
      // last copy would run past the end.
      for (size_t k = 0; k < bytes.size(); k += 8) {
        uint64_t v = random();
        std::memcpy(&bytes[k], &v, 8);
      }
      fs::create_directories(assets + "/F" + std::to_string(i));
      std::ofstream(assets + "/F" + std::to_string(i) + "/blob" + std::to_string(i) + ".bin", std::ios::binary) << bytes;
    }
    Packages::BuildOptions o;
    o.AssetsDirectory = assets;
    o.Version = "1.0";
    o.SecretKey = Keys().Secret;
    o.OutDirectory = TempFolder("big-package");
    Packages::BuildPackage(o);
    return o.OutDirectory;
  }();
  return dir;
}

struct Server {
  explicit Server(const std::string& root) {
    server.set_mount_point("/", root);
    // Binding happens here, before the thread starts, so the port is known to Url() as soon as the
    // constructor returns. The wait below holds callers back until the server is accepting
    // requests.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    // stop() makes listen_after_bind return, which lets the join finish; destroying a thread that
    // is still joinable would terminate the program.
    server.stop();
    thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
  httplib::Server server;
  std::thread thread;
  int port = 0;
};

struct App {
  App() {
    Core::Log::SetLevel(Core::LogLevel::Error);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    data = TempFolder("data");
    Core::StoredSettings::Shared().Open(data + "/settings.db");
    Engine::ApplicationOptions o;
    o.FixedDeltaTime = 1.0 / 60.0;
    o.DataDirectory = data;
    app = std::make_unique<Engine::Application>(o);
  }
  ~App() {
    // The application is torn down while the settings store is still open, and only then is the
    // store closed.
    app.reset();
    Core::StoredSettings::Shared().Close();
  }
  // Waits for a task from ordinary code by running frames until its result arrives. The wrapper
  // coroutine writes into a local of this function through a pointer, which stays valid because
  // the loop does not leave before the value is there. There is no frame limit, so the task has to
  // finish.
  template <class T>
  T Run(Async::Task<T> task) {
    std::optional<T> out;
    // The lambda captures nothing on purpose: the task and the pointer are parameters, which are
    // kept in the coroutine's own frame, so nothing depends on the lambda object after the call.
    auto runner = [](Async::Task<T> t, std::optional<T>* o) -> Async::Task<void> { o->emplace(co_await t); };
    runner(std::move(task), &out).Forget();
    while (!out) app->RunFrame();
    return *out;
  }
  std::string data;
  std::unique_ptr<Engine::Application> app;
};

Framework::ResourceModule& Resources() { return Framework::ModuleSystem::Get<Framework::ResourceModule>(); }

void BM_DownloadPackage(benchmark::State& state) {
  const int concurrency = static_cast<int>(state.range(0));
  // Building the package on first use happens here, outside the measured loop.
  Server server(BigPackage());
  int64_t bytes = 0;
  double ours = 0, theirs = 0, transfer = 0;
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    // An empty cache each time, so no iteration finds bundles left by the one before.
    std::string cache = TempFolder("cache");
    Packages::PackageManagerOptions o;
    o.CacheDirectory = cache;
    o.ServerUrl = server.Url();
    o.PublicKey = Keys().Public;
    auto manager = std::make_shared<Packages::PackageManager>(o);
    Resources().SetPlayMode(Framework::PlayMode::Host);
    Resources().SetDownloadingMaxNumber(concurrency);
    Resources().SetPackageBackend(manager);
    app.Run(Resources().InitPackage("DefaultPackage"));
    // The version must match the one BigPackage is built with.
    app.Run(Resources().UpdatePackageManifestAsync("1.0", 60));
    auto downloader = Resources().CreateResourceDownloader();
    state.ResumeTiming();

    auto start = Clock::now();
    double transferred = 0;
    downloader->DownloadUpdateCallback = [&](const Framework::DownloadUpdateData& d) {
      // Taken when the last bundle is counted as done, so it leaves out the work between that
      // moment and completion, which the time added to `ours` includes.
      if (d.CurrentDownloadCount == d.TotalDownloadCount) transferred = Seconds(start);
    };
    downloader->BeginDownload();
    auto done = app.Run(downloader->Completion());
    ours += Seconds(start);
    transfer += transferred;
    if (!done.Succeeded) state.SkipWithError(done.Error.c_str());
    bytes += downloader->TotalDownloadBytes();

    // The curl program fetching the same files into a folder, as many at once.
    state.PauseTiming();
    std::string out = TempFolder("curl");
    std::string command = "curl -s --fail --parallel --parallel-max " + std::to_string(concurrency) + " --output-dir " +
                          out;
    // The names come from the manifest in force after the download, so curl fetches the same list.
    // One curl process takes all the URLs, and each needs its own -O to be saved under its remote
    // name.
    for (const auto& b : manager->ActiveManifest()->Bundles) command += " -O " + server.Url() + "/" + b.Name;
    auto curlStart = Clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    theirs += Seconds(curlStart);
    Resources().SetPackageBackend(nullptr);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
  // Every bundle fetched and verified, and then (what curl does not do) synced to disk
  // before the version switches.
  state.counters["verified_MBps"] = static_cast<double>(bytes) / 1e6 / transfer;
  state.counters["activated_MBps"] = static_cast<double>(bytes) / 1e6 / ours;
  state.counters["curl_MBps"] = static_cast<double>(bytes) / 1e6 / theirs;
  // Both times cover the same files, so the size cancels out: above 1 means less time than curl.
  // With 0.30 s for curl and 0.25 s here the ratio is 1.2.
  state.counters["ratio_verified"] = theirs / transfer;
  state.counters["ratio_activated"] = theirs / ours;
}
// Wall time, because a download is largely waiting and work on other threads, which this thread's
// processor time would miss.
BENCHMARK(BM_DownloadPackage)->Arg(1)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Found relative to the program's own folder, so the working directory does not matter.
std::string BuiltInDir() { return (fs::path(Core::ProgramDirectory()) / "resources/packages/DefaultPackage").string(); }

// Opening the built-in package: version file, manifest, signature (what offline start-up adds).
void BM_OpenBuiltInPackage(benchmark::State& state) {
  App app;
  Packages::PackageManagerOptions o;
  o.BuiltInDirectory = BuiltInDir();
  o.PublicKey = Packages::ReadPublicKeyFile(TOWERSTACK_DEV_KEY_FILE ".pub");
  for (auto _ : state) {
    // A new manager each time, so every iteration opens from scratch; the key file is read once,
    // before the loop.
    Packages::PackageManager manager(o);
    auto opened = manager.Open(Framework::PlayMode::Offline);
    if (!opened.Succeeded) state.SkipWithError(opened.Error.c_str());
  }
}
BENCHMARK(BM_OpenBuiltInPackage)->Unit(benchmark::kMillisecond);

// The program itself, launch to first frame, as --stats reports it.
void BM_LaunchToFirstFrame(benchmark::State& state) {
  const bool offline = state.range(0) == 1;
  std::string data = TempFolder("launch");
  double total = 0;
  for (auto _ : state) {
    std::string stats = data + "/stats.json";
    std::string command = std::string(TOWERSTACK_BINARY) + " --headless --frames 2 --fixed-dt 0.0166667 --data-dir " +
                          data + " --play-mode " + (offline ? "offline" : "editor") +
                          " --log-level error --stats " + stats + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) state.SkipWithError("towerstack failed");
    std::ifstream in(stats);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = text.find("\"launch_to_first_frame_ms\":");
    // 27 is the length of the searched text: 24 letters and underscores, two quotes and the colon.
    // stod then reads the number and stops at whatever follows it.
    if (at != std::string::npos) total += std::stod(text.substr(at + 27));
  }
  // The mean of the program's own figure; the time the benchmark itself reports also covers the
  // shell, the second frame and the shutdown.
  state.counters["first_frame_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LaunchToFirstFrame)->ArgName("offline")->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// Every asset of the package through the resource module's loads, in a child process so
// that its peak RSS is its own.
void BM_LoadEveryAsset(benchmark::State& state) {
  const bool compressed = state.range(0) == 1;
  std::string dir = TempFolder(compressed ? "assets-zstd" : "assets-raw");
  Packages::BuildOptions b;
  b.AssetsDirectory = TOWERSTACK_SOURCE_ASSETS_DIR;
  b.Version = "1.0";
  b.SecretKey = Keys().Secret;
  b.OutDirectory = dir;
  b.Compress = compressed;
  auto summary = Packages::BuildPackage(b);
  double ms = 0, rssMb = 0;
  for (auto _ : state) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) state.SkipWithError("pipe");
    pid_t child = fork();
    if (child == 0) {
      // Declared outside the inner block, so the figures outlive the App, which is destroyed
      // before they are sent.
      double result[2] = {0, 0};
      {
        // The child has its own process id, so this App gets a data folder apart from the
        // parent's; `dir` was worked out before the fork and still names the parent's package.
        App app;
        Packages::PackageManagerOptions o;
        o.BuiltInDirectory = dir;
        o.PublicKey = Keys().Public;
        auto manager = std::make_shared<Packages::PackageManager>(o);
        Resources().SetPlayMode(Framework::PlayMode::Offline);
        auto start = Clock::now();
        manager->Open(Framework::PlayMode::Offline);
        Resources().SetPackageBackend(manager);
        // Keeps every loaded asset alive until the memory is read, so the peak reflects all of
        // them held at once.
        std::vector<std::shared_ptr<void>> held;
        size_t answered = 0;
        Framework::LoadAssetCallbacks callbacks;
        callbacks.Success = [&](const std::string&, std::shared_ptr<void> a, float, const std::any&) {
          held.push_back(a);
          ++answered;
        };
        // Failures count as answers too, otherwise one asset that cannot load would keep the frame
        // loop below running forever.
        callbacks.Failure = [&](const std::string&, Framework::LoadResourceStatus, const std::string&,
                                const std::any&) { ++answered; };
        const auto& assets = manager->ActiveManifest()->Assets;
        for (const auto& a : assets) Resources().LoadAssetAsync(a.Address, 100, callbacks);
        while (answered < assets.size()) app.app->RunFrame();
        result[0] = Seconds(start) * 1000;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB.
        result[1] = static_cast<double>(usage.ru_maxrss) / 1024.0;
      }
      if (write(pipeFds[1], result, sizeof result) != sizeof result) _exit(1);
      // _exit skips the exit handlers and static destructors copied from the parent, and does not
      // flush its buffered output a second time.
      _exit(0);
    }
    // The parent's copy of the write end has to be closed before reading: if the child dies
    // without writing, read then returns 0 instead of blocking.
    close(pipeFds[1]);
    double result[2] = {0, 0};
    if (read(pipeFds[0], result, sizeof result) != sizeof result) state.SkipWithError("child failed");
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    ms += result[0];
    // The highest peak of the iterations is kept, while the load time is averaged.
    rssMb = std::max(rssMb, result[1]);
  }
  state.counters["load_all_ms"] = ms / static_cast<double>(state.iterations());
  state.counters["peak_rss_MB"] = rssMb;
  // Decimal megabytes, whereas peak_rss_MB divides by 1024 twice in effect, so the two are not in
  // quite the same unit.
  state.counters["bundle_MB"] = static_cast<double>(summary.Bytes) / 1e6;
}
BENCHMARK(BM_LoadEveryAsset)->ArgName("zstd")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
