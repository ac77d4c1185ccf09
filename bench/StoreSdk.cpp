// Local store figures: a score submission (keep-the-best upsert, then the player's rank)
// and the leaderboard screen's top-10 query, on boards of growing size.
#include "Platform/Core/Log.h"
#include "Platform/StoreSdk/LocalStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// Builds a throwaway store file and fills it before timing starts. The random hex in the name
// keeps runs from sharing a file.
struct Board {
  explicit Board(int players) {
    Core::Log::SetLevel(Core::LogLevel::Warning);
    path = (std::filesystem::temp_directory_path() / ("bench-store-" + StoreSdk::RandomHex(6) + ".db")).string();
    store = std::make_unique<StoreSdk::LocalStore>(path);
    // One transaction spans the whole fill, so the players are not committed one by one.
    store->Transaction([&] {
      for (int i = 0; i < players; ++i) {
        auto a = store->FindOrCreateAccount("towerstacklocal001", "p" + std::to_string(i), "");
        ids.push_back(a.UnionId);
        // 7919 and 100000 share no factor, so up to 100000 players get distinct, scattered scores:
        // player 13 gets 102947 % 100000 = 2947.
        store->SubmitBest(kBoard, "public", a.UnionId, (i * 7919) % 100000);
      }
    });
  }
  ~Board() {
    // The store goes first, so the file is no longer held by it when it is removed. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    store.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  static constexpr const char* kBoard = "towerstackonce0001";
  std::string path;
  std::unique_ptr<StoreSdk::LocalStore> store;
  std::vector<std::string> ids;
};

void BM_SubmitAndRank(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  size_t i = 0;
  int64_t score = 0;
  for (auto _ : state) {
    const std::string& id = board.ids[i++ % board.ids.size()];
    // Scores climb by one per call while ids rotate, so early submissions often stay below the
    // stored best: with 100 players, player 1 starts at 7919 and first beats it with 8002.
    board.store->SubmitBest(Board::kBoard, "public", id, ++score);
    benchmark::DoNotOptimize(board.store->PlayerEntry(Board::kBoard, "public", id));
  }
}
BENCHMARK(BM_SubmitAndRank)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Top10(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(board.store->Top(Board::kBoard, "public", 10));
}
BENCHMARK(BM_Top10)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
