// The store SDK's contract, run against every backend: the local one on this machine and
// the online one against a live service (its own Redis and towerstack-leaderboard, with a
// verifier worker). The online board counts a score only once the service has replayed
// its run, so its scores come with real replays recorded by this build's game, and reads
// wait until the service has decided.
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Sdl.h"
#include "Platform/StoreSdk/LocalBackend.h"
#include "Platform/StoreSdk/LocalStore.h"
#include "Platform/StoreSdk/OnlineBackend.h"
#include "Scenarios/RecordedRun.h"
#include "StoreSdk/StoreTestSupport.h"
#include "Support/AwaitTask.h"
#include "Support/LeaderboardServer.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace StoreSdk;
using Testing::Answers;

namespace {

constexpr const char* kPlayer = "alice";

// One backend kind and what stands behind it.
class Backend {
 public:
  virtual ~Backend() = default;
  // Why this kind cannot run on this machine; empty when it can.
  virtual std::string Unavailable() const { return ""; }
  virtual void Start() {}
  // Before the test's application exists: what High() and Low() need.
  virtual void PrepareScores() {}
  // A backend of `player`, keeping its data in the application's data folder.
  virtual std::unique_ptr<IStoreSdk> Make(Testing::TestApp& app, const std::string& player) = 0;
  virtual LeaderboardScreen& Screen(IStoreSdk& sdk) = 0;
  // Two scores the backend will count, High() > Low().
  virtual ScoreItem High() = 0;
  virtual ScoreItem Low() = 0;
  // Another player on the board, reaching `score` after the ones added before.
  virtual void AddPlayer(Testing::TestApp& app, const std::string& name, int64_t score) = 0;
};

class Local final : public Backend {
 public:
  std::unique_ptr<IStoreSdk> Make(Testing::TestApp& app, const std::string& player) override {
    LocalBackendSettings s;
    s.DatabaseFile = app.DataDir() + "/store.db";
    s.PlayerName = player;
    s.LoginDelayMs = 100;
    return std::make_unique<LocalBackend>(s);
  }
  LeaderboardScreen& Screen(IStoreSdk& sdk) override { return static_cast<LocalBackend&>(sdk).Screen(); }
  ScoreItem High() override { return {ConfigDefaults::LeaderboardId, 41, ""}; }
  ScoreItem Low() override { return {ConfigDefaults::LeaderboardId, 20, ""}; }
  void AddPlayer(Testing::TestApp& app, const std::string& name, int64_t score) override {
    LocalStore store(app.DataDir() + "/store.db");
    auto other = store.FindOrCreateAccount(ConfigDefaults::ClientId, name, "");
    store.SubmitBest(ConfigDefaults::LeaderboardId, LocalBackend::kCollection, other.UnionId, score);
  }
};

class Online final : public Backend {
 public:
  std::string Unavailable() const override {
    return Testing::LeaderboardServer::Available() ? "" : Testing::LeaderboardServer::kMissing;
  }
  void Start() override { ASSERT_TRUE(_server.Start()); }
  std::unique_ptr<IStoreSdk> Make(Testing::TestApp& app, const std::string& player) override {
    OnlineBackendSettings s;
    s.ServiceUrl = _server.Url();
    s.DataDirectory = app.DataDir();
    s.DatabaseFile = app.DataDir() + "/store.db";
    s.PlayerName = player;
    s.TimeoutMs = 8000;
    // The device whose account played the prepared runs.
    if (!_secret.empty() && player == kPlayer && !std::filesystem::exists(app.DataDir() + "/device-secret"))
      std::ofstream(app.DataDir() + "/device-secret") << _secret << "\n";
    return std::make_unique<OnlineBackend>(s);
  }
  LeaderboardScreen& Screen(IStoreSdk& sdk) override { return static_cast<OnlineBackend&>(sdk).Screen(); }
  // Runs played by the bot in this build's game, with their replays. A replay counts only
  // for the account that played it, so the player's account is made first (its secret goes
  // to the player's data folder in Make) and the runs are played under it. Short runs keep
  // recording and verifying quick; which skill gives one depends on the game, so a few are tried.
  void PrepareScores() override {
    _secret = std::string(64, 'e');
    const std::string account = _server.SignUp(_secret, kPlayer).UnionId;
    for (float skill : {0.62f, 0.66f, 0.7f, 0.75f})
      if ((_high = Recorded(kSeed, skill, account)).Score >= 3) break;
    EXPECT_GE(_high.Score, 3) << "no run long enough for the board's cases";
    for (float skill : {0.55f, 0.45f, 0.35f, 0.25f})
      if ((_low = Recorded(kSeed, skill, account)).Score >= 1 && _low.Score < _high.Score) break;
    EXPECT_TRUE(_low.Score >= 1 && _low.Score < _high.Score) << "no shorter run: " << _low.Score;
  }
  ScoreItem High() override { return _high; }
  ScoreItem Low() override { return _low; }
  // Straight onto the board, as an earlier verified score (the service's packing: rooms
  // above, and the earlier of equal rooms higher below).
  void AddPlayer(Testing::TestApp&, const std::string& name, int64_t score) override {
    std::mt19937_64 rng(std::hash<std::string>()(name));
    auto guest = _server.SignUp(Leaderboard::MakeDeviceSecret(rng), name);
    constexpr long long kSlots = 1LL << 36;
    const long long packed = score * kSlots + (kSlots - 1 - ++_added);
    _server.Redis({"ZADD", std::string("lb:{") + ConfigDefaults::LeaderboardId + "}:scores", std::to_string(packed),
                   guest.UnionId});
  }

 private:
  static constexpr uint64_t kSeed = 5;
  static ScoreItem Recorded(uint64_t seed, float skill, const std::string& account) {
    GameLogic::Replay run = Testing::RecordRun(seed, skill, account);
    return {ConfigDefaults::LeaderboardId, run.Rooms, GameLogic::EncodeReplay(run)};
  }

  Testing::LeaderboardServer _server{TOWERSTACK_LEADERBOARD, TOWERSTACK_BINARY};
  ScoreItem _high, _low;
  std::string _secret;
  long long _added = 0;
};

class RecordingListener : public ILeaderboardListener {
 public:
  void OnLeaderboardResult(int code, const std::string& message) override { Results.emplace_back(code, message); }
  std::vector<std::pair<int, std::string>> Results;
};

struct Kind {
  const char* Name;
  std::function<std::unique_ptr<Backend>()> Make;
};
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.Name; }

class StoreContract : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    _backend = GetParam().Make();
    if (auto why = _backend->Unavailable(); !why.empty()) GTEST_SKIP() << why;
    _backend->Start();
    if (NeedsScores()) _backend->PrepareScores();
    _app = std::make_unique<Testing::TestApp>();
  }
  virtual bool NeedsScores() const { return false; }
  void TearDown() override {
    _sdks.clear();
    _app.reset();
    _backend.reset();
  }

  Testing::TestApp& App() { return *_app; }
  IStoreSdk& Make(const std::string& player = "alice", bool init = true) {
    _sdks.push_back(_backend->Make(*_app, player));
    if (init) _sdks.back()->Init(Testing::DefaultStoreOptions());
    return *_sdks.back();
  }
  void Drop(IStoreSdk& sdk) {
    std::erase_if(_sdks, [&](const auto& p) { return p.get() == &sdk; });
  }

  // Steps frames (with short sleeps: the online backend waits on the network) until `done`.
  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      _app->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Until the one answer, and a few frames more to catch a second.
  template <class Response>
  void AwaitAnswer(Answers<Response>& a) {
    EXPECT_TRUE(StepUntil([&] { return a.Total() > 0; })) << "no answer";
    _app->Step(5);
    EXPECT_EQ(a.Total(), 1) << "exactly one answer";
  }
  template <class T>
  Testing::TaskOutcome<T> Await(Async::Task<T> task) {
    auto out = Testing::AwaitTaskReal(*_app, std::move(task), 20);
    EXPECT_TRUE(out.Done);
    return out;
  }
  Account SignIn(IStoreSdk& sdk) {
    auto out = Await(sdk.LoginWithScopes({LocalBackend::kScope}));
    EXPECT_FALSE(out.Error) << Testing::ErrorText(out.Error);
    return out.Value.value_or(Account{});
  }
  std::optional<Account> Current(IStoreSdk& sdk) {
    auto out = Await(sdk.GetCurrentAccount());
    EXPECT_FALSE(out.Error) << Testing::ErrorText(out.Error);
    return out.Value.value_or(std::nullopt);
  }
  std::optional<ScoreEntry> Load(IStoreSdk& sdk) {
    Answers<LoadScoreResponse> a;
    sdk.LoadCurrentPlayerScore(ConfigDefaults::LeaderboardId, "public", std::nullopt, a.Listener());
    AwaitAnswer(a);
    EXPECT_EQ(a.Failures, 0) << a.Message;
    return a.Last ? a.Last->CurrentPlayerScore : std::nullopt;
  }
  // The player's entry once nothing of theirs waits for verification.
  std::optional<ScoreEntry> LoadDecided(IStoreSdk& sdk) {
    std::optional<ScoreEntry> entry;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
      entry = Load(sdk);
      if (!entry || !entry->PendingScore) return entry;
    }
    ADD_FAILURE() << "still being verified";
    return entry;
  }
  std::optional<ScoreEntry> Submit(IStoreSdk& sdk, const ScoreItem& item) {
    Answers<SubmitScoresResponse> a;
    sdk.SubmitScores({item}, a.Listener());
    EXPECT_EQ(a.Total(), 0) << "answered inside the call";
    AwaitAnswer(a);
    EXPECT_EQ(a.Failures, 0) << a.Message;
    if (!a.Last || a.Last->Entries.size() != 1) return std::nullopt;
    return a.Last->Entries[0];
  }

  std::unique_ptr<Backend> _backend;
  std::unique_ptr<Testing::TestApp> _app;
  std::vector<std::unique_ptr<IStoreSdk>> _sdks;
};

TEST_P(StoreContract, SignsInWithTheProfileKeepsThePlayerAcrossLaunchesAndSignsOutAtOnce) {
  IStoreSdk& sdk = Make();
  EXPECT_FALSE(Current(sdk)) << "nobody signed in yet";

  auto login = Await(sdk.LoginWithScopes({LocalBackend::kScope}));
  ASSERT_TRUE(login.Value) << Testing::ErrorText(login.Error);
  EXPECT_GT(login.Frames, 0) << "answered inside the call";
  const Account account = *login.Value;
  EXPECT_EQ(account.Name, "alice");
  EXPECT_EQ(account.Avatar, "");
  EXPECT_FALSE(account.UnionId.empty());
  EXPECT_EQ(account.AccessToken.size(), 64u);
  EXPECT_EQ(account.OpenId.size(), 32u);
  auto current = Current(sdk);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->UnionId, account.UnionId);
  EXPECT_EQ(current->AccessToken, account.AccessToken);

  // The next launch: the same player, in a new session.
  Drop(sdk);
  IStoreSdk& again = Make();
  auto restored = Current(again);
  ASSERT_TRUE(restored) << "still signed in after the restart";
  EXPECT_EQ(restored->UnionId, account.UnionId);
  EXPECT_EQ(restored->Name, "alice");
  EXPECT_NE(restored->AccessToken, account.AccessToken);
  EXPECT_EQ(restored->AccessToken.size(), 64u);

  again.Logout();
  EXPECT_FALSE(Current(again));
  Drop(again);
  IStoreSdk& later = Make();
  EXPECT_FALSE(Current(later)) << "a sign-out outlasts the launch";
  EXPECT_EQ(SignIn(later).UnionId, account.UnionId) << "the same player signs in as the same account";
}

TEST_P(StoreContract, FailuresComeOnceAtALaterFrameWithACodeAndText) {
  struct Case {
    const char* Name;
    bool Init, SignIn;
    std::function<void(IStoreSdk&, Answers<LoadScoreResponse>&)> Request;
    int Code;
  };
  auto load = [](std::string board, std::string collection, std::optional<std::string> period) {
    return [=](IStoreSdk& sdk, Answers<LoadScoreResponse>& a) {
      sdk.LoadCurrentPlayerScore(board, collection, period, a.Listener());
    };
  };
  auto submit = [](IStoreSdk& sdk, Answers<LoadScoreResponse>& a) {
    sdk.SubmitScores({{ConfigDefaults::LeaderboardId, 3, "x"}},
                     {[&a](const SubmitScoresResponse&) { a.Listener().OnSuccess({}); }, a.Listener().OnFailure});
  };
  const std::vector<Case> cases = {
      {"not initialised", false, false, submit, ResultCode::NotInitialized},
      {"not signed in: submit", true, false, submit, ResultCode::NotSignedIn},
      {"not signed in: load", true, false, load(ConfigDefaults::LeaderboardId, "public", std::nullopt),
       ResultCode::NotSignedIn},
      {"unknown board", true, true, load("zzzzzzzzzzzzzzzzzz", "public", std::nullopt), ResultCode::InvalidArgument},
      {"unknown collection", true, true, load(ConfigDefaults::LeaderboardId, "friends", std::nullopt),
       ResultCode::InvalidArgument},
      {"earlier period", true, true, load(ConfigDefaults::LeaderboardId, "public", "2024-w01"),
       ResultCode::InvalidArgument},
  };
  for (const auto& c : cases) {
    // One backend at a time: the local store keeps one session for the whole file.
    IStoreSdk& sdk = Make("alice", c.Init);
    sdk.Logout();
    if (c.SignIn) SignIn(sdk);
    Answers<LoadScoreResponse> a;
    c.Request(sdk, a);
    EXPECT_EQ(a.Total(), 0) << c.Name << ": answered inside the call";
    AwaitAnswer(a);
    EXPECT_EQ(a.Failures, 1) << c.Name;
    EXPECT_EQ(a.Code, c.Code) << c.Name;
    EXPECT_FALSE(a.Message.empty()) << c.Name;
    Drop(sdk);
  }

  IStoreSdk& idle = Make("alice", false);
  IStoreSdk& signedOut = Make();
  signedOut.Logout();
  auto login = Await(idle.LoginWithScopes({LocalBackend::kScope}));
  EXPECT_EQ(Testing::ErrorText(login.Error), "the SDK is not initialised");
  auto badScope = Await(signedOut.LoginWithScopes({"user_friends"}));
  try {
    std::rethrow_exception(badScope.Error);
  } catch (const SdkError& e) {
    EXPECT_EQ(e.Code(), ResultCode::InvalidArgument);
    EXPECT_NE(std::string(e.what()).find("unknown"), std::string::npos) << e.what();
  } catch (...) {
    ADD_FAILURE() << "an unknown scope is refused with InvalidArgument";
  }
  EXPECT_FALSE(Current(signedOut)) << "a refused sign-in signs nobody in";
}

TEST_P(StoreContract, InitRefusesMalformedOptionsWithoutShowingTheToken) {
  IStoreSdk& sdk = Make("alice", false);
  CoreOptions o = Testing::DefaultStoreOptions();
  o.ClientToken = "short-secret-value";
  try {
    sdk.Init(o);
    ADD_FAILURE() << "accepted a malformed token";
  } catch (const SdkError& e) {
    EXPECT_EQ(e.Code(), ResultCode::InvalidArgument);
    EXPECT_EQ(std::string(e.what()).find("short-secret-value"), std::string::npos);
  }
  o = Testing::DefaultStoreOptions();
  o.ClientId = "Not-Lowercase-0001";
  EXPECT_THROW(sdk.Init(o), SdkError);
  EXPECT_FALSE(sdk.IsInitialized());
}

// The cases that need scores the backend will count.
class StoreContractScores : public StoreContract {
 protected:
  bool NeedsScores() const override { return true; }
};

TEST_P(StoreContractScores, ASubmittedScoreIsReadBackWithItsRankAndALowerOneDoesNotReplaceIt) {
  IStoreSdk& sdk = Make();
  SignIn(sdk);
  EXPECT_FALSE(LoadDecided(sdk)) << "no entry before the first submit";

  const ScoreItem high = _backend->High();
  auto answer = Submit(sdk, high);
  ASSERT_TRUE(answer);
  // The new best at once, or (online) as the score under verification.
  EXPECT_EQ(answer->PendingScore.value_or(answer->Score.value_or(0)), high.Score);
  auto entry = LoadDecided(sdk);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Score, high.Score);
  EXPECT_EQ(entry->ScoreDisplay, std::to_string(high.Score));
  EXPECT_EQ(entry->Rank, 1);

  const ScoreItem low = _backend->Low();
  answer = Submit(sdk, low);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Score, high.Score) << "the answer carries the best";
  entry = LoadDecided(sdk);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Score, high.Score) << "a lower score does not lower the best";
  EXPECT_EQ(entry->Rank, 1);
}

TEST_P(StoreContractScores, TheLeaderboardScreenShowsTheTopTenInOrderAndClosesOnEscapeOrATap) {
  const ScoreItem mine = _backend->High();
  // Eleven others around the player's score: p10 and p11 tied on top, p3 tied with the
  // player but there first, p1 and p2 below the ten shown.
  for (int i = 1; i <= 11; ++i)
    _backend->AddPlayer(App(), "p" + std::to_string(i), i == 11 ? mine.Score + 7 : mine.Score - 3 + i);
  IStoreSdk& sdk = Make();
  auto listener = std::make_shared<RecordingListener>();
  sdk.RegisterLeaderboardListener(listener);
  SignIn(sdk);
  Submit(sdk, mine);
  ASSERT_EQ(LoadDecided(sdk).value_or(ScoreEntry{}).Score, mine.Score);
  LeaderboardScreen& screen = _backend->Screen(sdk);

  sdk.OpenLeaderboard(ConfigDefaults::LeaderboardId, "public");
  EXPECT_FALSE(screen.IsOpen()) << "the screen comes at a later frame";
  ASSERT_TRUE(StepUntil([&] { return screen.IsOpen(); }));
  const auto& view = screen.View();
  EXPECT_EQ(view.Title, "排行榜");
  ASSERT_EQ(view.Rows.size(), 10u);
  std::vector<std::string> names;
  for (const auto& row : view.Rows) names.push_back(row.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"p10", "p11", "p9", "p8", "p7", "p6", "p5", "p4", "p3", "alice"}))
      << "highest first, the earlier of two equal scores first";
  for (size_t i = 0; i < view.Rows.size(); ++i) {
    EXPECT_EQ(view.Rows[i].Rank, int(i) + 1);
    EXPECT_EQ(view.Rows[i].IsCurrentPlayer, view.Rows[i].Name == "alice") << view.Rows[i].Name;
  }
  EXPECT_EQ(view.Rows[0].ScoreText, std::to_string(mine.Score + 7));
  EXPECT_EQ(view.Rows[9].ScoreText, std::to_string(mine.Score));
  ASSERT_EQ(listener->Results.size(), 1u);
  EXPECT_EQ(listener->Results[0].first, ResultCode::LeaderboardOpened);

  // Other keys do nothing; Escape closes, at the next frame's input phase.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  Engine::SdlSystem::Current().Dispatch(key);
  App().Step();
  EXPECT_TRUE(screen.IsOpen());
  key.key.keysym.sym = SDLK_ESCAPE;
  Engine::SdlSystem::Current().Dispatch(key);
  EXPECT_TRUE(screen.IsOpen());
  App().Step();
  EXPECT_FALSE(screen.IsOpen());
  ASSERT_EQ(listener->Results.size(), 2u);
  EXPECT_EQ(listener->Results[1].first, ResultCode::LeaderboardClosed);

  // A tap anywhere closes it too, and neither it nor the rest of that press reaches
  // whatever lies beneath.
  sdk.OpenLeaderboard(ConfigDefaults::LeaderboardId, "public");
  ASSERT_TRUE(StepUntil([&] { return screen.IsOpen(); }));
  auto& input = Engine::Input::Current();
  input.InjectPointerDown({3, 900});
  App().Step();
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_EQ(listener->Results.size(), 4u);
  ASSERT_EQ(input.PointerEvents().size(), 1u);
  EXPECT_TRUE(input.PointerEvents()[0].Used);
  input.InjectPointerUp({3, 900});
  App().Step();
  ASSERT_FALSE(input.PointerEvents().empty());
  for (const auto& e : input.PointerEvents()) EXPECT_TRUE(e.Used) << "the up and click of the closing tap";
  input.InjectClick({3, 900});
  App().Step();
  for (const auto& e : input.PointerEvents()) EXPECT_FALSE(e.Used) << "later taps are the game's again";

  // An unknown board does not open; the listener hears why.
  sdk.OpenLeaderboard("zzzzzzzzzzzzzzzzzz", "public");
  ASSERT_TRUE(StepUntil([&] { return listener->Results.size() == 5u; }));
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_EQ(listener->Results[4].first, ResultCode::InvalidArgument);
}

TEST_P(StoreContract, RequestsOpenAtShutdownAreAnsweredOnceThenAndNothingAfter) {
  IStoreSdk& sdk = Make();
  Answers<SubmitScoresResponse> submit;
  sdk.SubmitScores({{ConfigDefaults::LeaderboardId, 9, "x"}}, submit.Listener());
  bool loginEnded = false;
  auto waiting = [](Async::Task<Account> t, bool& ended) -> Async::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
    }
    ended = true;
  };
  waiting(sdk.LoginWithScopes({LocalBackend::kScope}), loginEnded).Forget();
  EXPECT_EQ(submit.Total(), 0);

  App().App().Shutdown();
  EXPECT_EQ(submit.Failures, 1);
  EXPECT_EQ(submit.Code, ResultCode::ShuttingDown);
  EXPECT_FALSE(loginEnded) << "no frame runs after shutdown, so the awaiting task is freed, not resumed";
  Drop(sdk);
  EXPECT_EQ(submit.Total(), 1) << "destroying the backend answers nothing more";
}

const auto kBackends = ::testing::Values(Kind{"Local", [] { return std::make_unique<Local>(); }},
                                         Kind{"Online", [] { return std::make_unique<Online>(); }});
std::string BackendName(const ::testing::TestParamInfo<Kind>& info) { return info.param.Name; }
INSTANTIATE_TEST_SUITE_P(Backends, StoreContract, kBackends, BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, StoreContractScores, kBackends, BackendName);

}  // namespace
