// The online leaderboard end to end: a Redis of its own (on a free loopback port, no
// persistence, stopped by pid), the towerstack-leaderboard service on loopback with a
// verifier worker running this build's towerstack, and clients speaking HTTP or the
// game's own online backend.
#include "Platform/StoreSdk/OnlineBackend.h"
#include "Platform/StoreSdk/Sdk.h"
#include "Scenarios/RecordedRun.h"
#include "Support/AwaitTask.h"
#include "Support/LeaderboardServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using nlohmann::json;

constexpr const char* kBoard = "towerstackonce0001";

using Testing::HttpResult;
using Testing::WaitFor;

// The bot's run of seed 5 played under `account`; one recording per account.
const GameLogic::Replay& Recorded(const std::string& account) {
  static std::map<std::string, GameLogic::Replay> runs;
  auto it = runs.find(account);
  if (it == runs.end()) it = runs.emplace(account, Testing::RecordRun(5, 0.55f, account)).first;
  return it->second;
}

class LeaderboardService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Testing::LeaderboardServer::Available()) GTEST_SKIP() << Testing::LeaderboardServer::kMissing;
    ASSERT_TRUE(_server.Start());
    _port = _server.Port();
  }

  void StartService(std::vector<std::string> extra = {}) {
    ASSERT_TRUE(_server.StartService(std::move(extra)));
    _port = _server.Port();
  }
  std::string Log() const { return _server.Log(); }

  using Guest = Leaderboard::GuestSession;
  Guest SignIn(const std::string& secret, const std::string& name) { return _server.SignUp(secret, name); }
  HttpResult Submit(const Guest& g, json body) {
    return Testing::HttpRequest(_port, Leaderboard::ScoresPath(kBoard), body.dump(), g.Token);
  }
  HttpResult Submit(const Guest& g, int64_t score, const GameLogic::Replay& replay) {
    return Testing::HttpRequest(_port, Leaderboard::ScoresPath(kBoard),
                                Leaderboard::ScoreBody(score, GameLogic::EncodeReplay(replay)), g.Token);
  }
  json Me(const Guest& g) {
    auto r = Testing::HttpRequest(_port, std::string("/v1/boards/") + kBoard + "/me", std::nullopt, g.Token);
    return r && r->status == 200 ? json::parse(r->body) : json();
  }
  json Top() {
    auto r = Testing::HttpRequest(_port, std::string("/v1/boards/") + kBoard + "/top", std::nullopt);
    return r && r->status == 200 ? json::parse(r->body)["rows"] : json::array();
  }
  // Waits until the service has decided the player's pending score.
  bool Decided(const Guest& g) {
    return WaitFor([&] { return !Me(g).contains("pending"); }, 30);
  }

  Testing::LeaderboardServer _server{TOWERSTACK_LEADERBOARD, TOWERSTACK_BINARY};
  int _port = 0;
};

const std::string kSecretA(64, 'a'), kSecretB(64, 'b'), kSecretC(64, 'c');

TEST_F(LeaderboardService, GuestsSeeEachOthersVerifiedScoresAndNeverAFakedOne) {
  Guest a = SignIn(kSecretA, "Ann\x07\x1b[31m  ");
  Guest b = SignIn(kSecretB, std::string(100, 'B'));
  EXPECT_EQ(a.Name, "Ann[31m");
  EXPECT_EQ(b.Name, std::string(24, 'B'));
  // The same device secret is the same account, with a new session.
  Guest again = SignIn(kSecretA, "Ann");
  EXPECT_EQ(again.UnionId, a.UnionId);
  EXPECT_NE(again.Token, a.Token);
  const auto& run = Recorded(a.UnionId);
  ASSERT_GT(run.Rooms, 0);

  auto sent = Submit(a, run.Rooms, run);
  ASSERT_TRUE(sent && sent->status == 202) << (sent ? sent->body : "");
  EXPECT_EQ(json::parse(sent->body)["status"], "pending");
  ASSERT_TRUE(Decided(a)) << Log();
  EXPECT_EQ(Me(a)["score"], run.Rooms);
  EXPECT_EQ(Me(a)["rank"], 1);

  // A raised score with the true replay, and a replay forged to claim it: rejected, never shown.
  ASSERT_EQ(Submit(a, run.Rooms + 3, run)->status, 202);
  ASSERT_TRUE(Decided(a)) << Log();
  GameLogic::Replay forged = run;
  forged.Rooms += 3;
  ASSERT_EQ(Submit(a, run.Rooms + 3, forged)->status, 202);
  ASSERT_TRUE(Decided(a)) << Log();
  EXPECT_EQ(Me(a)["score"], run.Rooms);
  EXPECT_NE(Log().find("rejected: the replay gives"), std::string::npos) << Log();

  json top = Top();
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["unionId"], a.UnionId);
  EXPECT_EQ(top[0]["name"], "Ann");
  EXPECT_EQ(top[0]["score"], run.Rooms);
}

// A replay counts for the account that played it, once: a copy is refused for anyone
// else, whether it names its player, is renamed, or is the same inputs played again.
TEST_F(LeaderboardService, AReplayCountsOnlyForTheAccountThatPlayedItAndOnlyOnce) {
  Guest a = SignIn(kSecretA, "Ann");
  Guest b = SignIn(kSecretB, "Bo");
  const auto& run = Recorded(a.UnionId);
  ASSERT_EQ(run.Account, a.UnionId);
  ASSERT_EQ(Submit(a, run.Rooms, run)->status, 202);

  // The very file, sent by B: it names A.
  auto copied = Submit(b, run.Rooms, run);
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->status, 403) << copied->body;
  EXPECT_NE(copied->body.find("played by another account"), std::string::npos) << copied->body;
  // A's inputs played again under B's account verify on their own, but were A's first.
  const auto& replayed = Recorded(b.UnionId);
  ASSERT_EQ(GameLogic::ReplayInputs(replayed), GameLogic::ReplayInputs(run));
  auto again = Submit(b, replayed.Rooms, replayed);
  EXPECT_EQ(again->status, 409) << again->body;
  EXPECT_NE(again->body.find("replay already submitted by another player"), std::string::npos) << again->body;

  // A's resend (the outbox's) is the same submission, pending and then verified, counted once.
  auto resent = Submit(a, run.Rooms, run);
  ASSERT_EQ(resent->status, 202) << resent->body;
  EXPECT_EQ(json::parse(resent->body)["resent"], true);
  ASSERT_TRUE(Decided(a)) << Log();
  auto late = Submit(a, run.Rooms, run);
  ASSERT_EQ(late->status, 200) << late->body;
  EXPECT_EQ(json::parse(late->body)["status"], "verified");
  EXPECT_EQ(json::parse(late->body)["best"], run.Rooms);

  // A run nobody sent yet, its account field changed to B: past the door, then rejected by
  // the verifier (the account seeds the run), and never shown.
  GameLogic::Replay renamed = Testing::RecordRun(6, 0.55f, std::string(32, '9'));
  ASSERT_GT(renamed.Rooms, 0);
  renamed.Account = b.UnionId;
  ASSERT_EQ(Submit(b, renamed.Rooms, renamed)->status, 202);
  ASSERT_TRUE(Decided(b)) << Log();
  EXPECT_FALSE(Me(b).contains("score"));
  EXPECT_NE(Log().find("random stream"), std::string::npos) << Log();
  json top = Top();
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["unionId"], a.UnionId);
}

TEST_F(LeaderboardService, WritesAreAuthenticatedRateLimitedAndBounded) {
  _server.StopService();
  StartService({"--submit-per-minute", "6", "--workers", "0"});
  Guest g = SignIn(kSecretC, "Cy");
  const GameLogic::Replay& run = Recorded(g.UnionId);
  const std::string replay = Leaderboard::Base64(GameLogic::EncodeReplay(run));
  struct Case {
    const char* Name;
    json Body;
    int Status;
  };
  const std::vector<Case> cases = {
      {"no score", json{{"replay", replay}}, 400},
      {"zero", json{{"score", 0}, {"replay", replay}}, 400},
      {"beyond the range", json{{"score", 100001}, {"replay", replay}}, 400},
      {"no replay", json{{"score", 5}}, 400},
  };
  for (const auto& c : cases) EXPECT_EQ(Submit(g, c.Body)->status, c.Status) << c.Name;
  Guest stranger{"", "", std::string(64, 'f')};
  EXPECT_EQ(Submit(stranger, 5, run)->status, 401);
  auto unknown =
      Testing::HttpRequest(_port, "/v1/boards/nosuchboard0000000/scores", json{{"score", 1}}.dump(), g.Token);
  EXPECT_EQ(unknown->status, 404);
  auto huge = Submit(g, json{{"score", 5}, {"replay", std::string(2 << 20, 'A')}});
  EXPECT_EQ(huge->status, 413);
  // Five refused and one taken make six this minute: the seventh is one too many.
  GameLogic::Replay oldFormat = run;
  auto oldBytes = GameLogic::EncodeReplay(oldFormat);
  oldBytes[4] = '1';
  auto old = Submit(g, json{{"score", 5}, {"replay", Leaderboard::Base64(oldBytes)}});
  EXPECT_EQ(old->status, 400);
  EXPECT_NE(old->body.find("format 1"), std::string::npos) << old->body;
  EXPECT_EQ(Submit(g, 5, run)->status, 202);
  EXPECT_EQ(Submit(g, 5, run)->status, 429);
}

TEST_F(LeaderboardService, ARestartedServiceLosesNothing) {
  Guest a = SignIn(kSecretA, "Ann");
  const auto& run = Recorded(a.UnionId);
  ASSERT_EQ(Submit(a, run.Rooms, run)->status, 202);
  ASSERT_TRUE(Decided(a)) << Log();
  _server.StopService();
  StartService();
  EXPECT_EQ(Me(a)["score"], run.Rooms);  // the session too lives in Redis
  json top = Top();
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["name"], "Ann");
}

// Steps frames with short sleeps until `done`, for up to `seconds` of wall time.
bool StepReal(Testing::TestApp& app, const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    app.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The game's online backend against the service: sign-in with a device secret kept
// private, a score pending then verified, and a score kept in the outbox while Redis
// does not answer, sent after the next sign-in.
TEST_F(LeaderboardService, TheGamesOnlineBackendKeepsScoresWhileRedisIsDownAndSendsThemLater) {
  // The device's account exists already (its secret is on the device), so its run can be
  // recorded under it before the game's application starts.
  const std::string secret(64, 'd');
  const std::string unionId = SignIn(secret, "Dee").UnionId;
  const auto& run = Recorded(unionId);
  Testing::TestApp app;
  {
    std::ofstream(app.DataDir() + "/device-secret") << secret << "\n";
  }
  StoreSdk::OnlineBackendSettings settings;
  settings.ServiceUrl = "http://127.0.0.1:" + std::to_string(_port);
  settings.DataDirectory = app.DataDir();
  settings.DatabaseFile = app.DataDir() + "/store.db";
  settings.PlayerName = "Dee";
  settings.TimeoutMs = 8000;
  auto backend = std::make_unique<StoreSdk::OnlineBackend>(settings);
  StoreSdk::OnlineBackend& sdk = *backend;
  StoreSdk::CoreOptions options;
  options.ClientId = StoreSdk::ConfigDefaults::ClientId;
  options.ClientToken = StoreSdk::ConfigDefaults::ClientToken;
  sdk.Init(options);

  auto login = Testing::AwaitTaskReal(app, sdk.LoginWithScopes({"public_profile"}), 20);
  ASSERT_TRUE(login.Value) << Testing::ErrorText(login.Error);
  EXPECT_EQ(login.Value->Name, "Dee");
  EXPECT_EQ(login.Value->UnionId, unionId);
  EXPECT_GT(login.Frames, 0);
  struct stat st{};
  ASSERT_EQ(stat((app.DataDir() + "/device-secret").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto submit = [&](int64_t score) {
    auto answers = std::make_shared<std::vector<StoreSdk::ScoreEntry>>();
    auto failures = std::make_shared<int>(0);
    StoreSdk::SubmitScoresListener l;
    l.OnSuccess = [answers](const StoreSdk::SubmitScoresResponse& r) { answers->push_back(r.Entries.at(0)); };
    l.OnFailure = [failures](int, const std::string&) { ++*failures; };
    StoreSdk::ScoreItem item{kBoard, score, GameLogic::EncodeReplay(run)};
    sdk.SubmitScores({item}, l);
    EXPECT_TRUE(StepReal(app, [&] { return answers->size() + *failures > 0; }, 20));
    StepReal(app, [] { return false; }, 0.3);
    EXPECT_EQ(answers->size() + *failures, 1u);  // exactly one answer
    return answers->empty() ? std::optional<StoreSdk::ScoreEntry>() : answers->front();
  };

  // Redis stops answering: the service says so, the score waits in the outbox.
  kill(_server.RedisPid(), SIGSTOP);
  auto kept = submit(run.Rooms);
  kill(_server.RedisPid(), SIGCONT);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->PendingScore, run.Rooms);
  EXPECT_EQ(sdk.OutboxCount(), 1u);

  // The next sign-in sends it; the service verifies it.
  auto relogin = Testing::AwaitTaskReal(app, sdk.LoginWithScopes({"public_profile"}), 20);
  ASSERT_TRUE(relogin.Value) << Testing::ErrorText(relogin.Error);
  ASSERT_TRUE(StepReal(app, [&] { return sdk.OutboxCount() == 0; }, 20));
  Guest dee{relogin.Value->UnionId, "Dee", relogin.Value->AccessToken};
  ASSERT_TRUE(WaitFor([&] { return Me(dee).contains("score"); }, 30)) << Log();
  EXPECT_EQ(Me(dee)["score"], run.Rooms);

  // The player's score as the game loads it.
  auto loaded = std::make_shared<std::optional<StoreSdk::LoadScoreResponse>>();
  StoreSdk::LoadScoreListener ll;
  ll.OnSuccess = [loaded](const StoreSdk::LoadScoreResponse& r) { *loaded = r; };
  sdk.LoadCurrentPlayerScore(kBoard, "public", std::nullopt, ll);
  ASSERT_TRUE(StepReal(app, [&] { return loaded->has_value(); }, 20));
  ASSERT_TRUE((*loaded)->CurrentPlayerScore);
  EXPECT_EQ((*loaded)->CurrentPlayerScore->Score, run.Rooms);
  EXPECT_EQ((*loaded)->CurrentPlayerScore->Rank, 1);

  // The SDK's leaderboard screen shows the online board with the player's row marked.
  sdk.OpenLeaderboard(kBoard, "public");
  ASSERT_TRUE(StepReal(app, [&] { return sdk.Screen().IsOpen(); }, 20));
  const auto& rows = sdk.Screen().View().Rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "Dee");
  EXPECT_EQ(rows[0].ScoreText, std::to_string(run.Rooms));
  EXPECT_TRUE(rows[0].IsCurrentPlayer);
}

TEST(OnlineBackendUrl, HttpsIsRequiredOutsideLoopback) {
  Testing::TestApp app;
  for (const char* ok : {"https://scores.example.org", "http://127.0.0.1:8787", "http://localhost:1/"})
    EXPECT_NO_THROW(StoreSdk::CheckServiceUrl(ok)) << ok;
  for (const char* bad : {"http://scores.example.org", "ftp://127.0.0.1/", "not a url", ""})
    EXPECT_THROW(StoreSdk::CheckServiceUrl(bad), StoreSdk::SdkError) << bad;
}

}  // namespace
