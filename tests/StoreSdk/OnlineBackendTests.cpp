// The online backend beyond the store contract (StoreContractTests.cpp): a service that
// cannot be reached, a score still under verification, a session that ran out.
#include "GameLogic/Replay/Replay.h"
#include "Platform/Framework/LocalizationModule.h"
#include "Platform/Framework/Module.h"
#include "Platform/StoreSdk/OnlineBackend.h"
#include "Support/AwaitTask.h"
#include "Support/LeaderboardServer.h"
#include "Support/LoopbackPort.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace StoreSdk;
using nlohmann::json;

// Settings point at a loopback port with nothing listening, so a sign-in meets a refused
// connection. Init has already run when the backend is returned.
std::unique_ptr<OnlineBackend> Make(Testing::TestApp& app) {
  OnlineBackendSettings s;
  s.ServiceUrl = "http://127.0.0.1:" + std::to_string(Testing::ClosedLoopbackPort());
  s.DataDirectory = app.DataDir();
  s.DatabaseFile = app.DataDir() + "/store.db";
  s.PlayerName = "Eve";
  s.TimeoutMs = 3000;
  auto b = std::make_unique<OnlineBackend>(s);
  CoreOptions o;
  o.ClientId = ConfigDefaults::ClientId;
  o.ClientToken = ConfigDefaults::ClientToken;
  b->Init(o);
  return b;
}

// Held through a shared_ptr by the callbacks as well as the test, so an answer that arrives after
// the submitting function has returned still writes to live memory.
struct Answers {
  int Successes = 0;
  std::vector<int> Codes;
};

// A caller that replaces OnSuccess must count the success itself, as Submit does.
SubmitScoresListener Count(std::shared_ptr<Answers> a) {
  SubmitScoresListener l;
  l.OnSuccess = [a](const SubmitScoresResponse&) { ++a->Successes; };
  l.OnFailure = [a](int code, const std::string&) { a->Codes.push_back(code); };
  return l;
}

TEST(OnlineBackendTest, AnUnreachableServiceFailsTheSignIn) {
  Testing::TestApp app;
  auto sdk = Make(app);
  auto login = Testing::AwaitTaskReal(app, sdk->LoginWithScopes({OnlineBackend::kScope}), 10);
  ASSERT_TRUE(login.Done);
  // Checked before the rethrow because std::rethrow_exception on a null pointer is undefined
  // behaviour.
  ASSERT_TRUE(login.Error);
  try {
    std::rethrow_exception(login.Error);
  } catch (const SdkError& e) {
    EXPECT_EQ(e.Code(), ResultCode::LoginFailed);
  }
  EXPECT_EQ(sdk->PendingCount(), 0u);
}

// Against a live service with no verifier (--workers 0), so that a score stays pending,
// and two sign-ins a minute.
class OnlineBackendLive : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns from SetUp and the test body does not run, but TearDown still does, with
    // _sdk still null.
    if (!Testing::LeaderboardServer::Available()) GTEST_SKIP() << Testing::LeaderboardServer::kMissing;
    ASSERT_TRUE(_server.Start({"--workers", "0", "--signin-per-minute", "2"}));
    OnlineBackendSettings s;
    s.ServiceUrl = _server.Url();
    s.DataDirectory = _app.DataDir();
    s.DatabaseFile = _app.DataDir() + "/store.db";
    s.PlayerName = "Eve";
    s.TimeoutMs = 8000;
    _sdk = std::make_unique<OnlineBackend>(s);
    CoreOptions o;
    o.ClientId = ConfigDefaults::ClientId;
    o.ClientToken = ConfigDefaults::ClientToken;
    o.PreferredLanguage = Language::SimplifiedChinese;
    _sdk->Init(o);
    auto login = Testing::AwaitTaskReal(_app, _sdk->LoginWithScopes({OnlineBackend::kScope}), 20);
    ASSERT_TRUE(login.Value) << Testing::ErrorText(login.Error);
    _account = *login.Value;
  }
  void TearDown() override { _sdk.reset(); }

  // The condition is tested before the deadline, so one that already holds returns true without
  // stepping a frame. A timeout is returned as false rather than reported, which is why callers
  // wrap the call in EXPECT_TRUE.
  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      _app.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The one answer of a submission.
  std::optional<SubmitScoresResponse> Submit(int64_t score) {
    auto a = std::make_shared<Answers>();
    auto response = std::make_shared<std::optional<SubmitScoresResponse>>();
    SubmitScoresListener l = Count(a);
    l.OnSuccess = [a, response](const SubmitScoresResponse& r) {
      ++a->Successes;
      *response = r;
    };
    _sdk->SubmitScores({{ConfigDefaults::LeaderboardId, score, UnverifiedReplay(score)}}, l);
    EXPECT_TRUE(StepUntil([&] { return a->Successes + a->Codes.size() > 0; }));
    // A few further frames give a duplicate answer time to arrive before the count is checked.
    _app.Step(5);
    EXPECT_EQ(a->Successes + a->Codes.size(), 1u) << "exactly one answer";
    // Empty when the answer was a failure or none came, so tests assert on it before reading
    // Entries.
    return *response;
  }
  // A replay of the player's that passes the service's door (no verifier runs here); its
  // inputs differ per score.
  std::string UnverifiedReplay(int64_t score) const {
    GameLogic::Replay r;
    r.Build = "not verified in these tests";
    r.Account = _account.UnionId;
    // Seed and Rooms both come from the score: 15 gives seed 15 and 15 rooms. Rooms is 32 bits
    // wide, so scores must fit in an int32_t.
    r.Seed = static_cast<uint64_t>(score);
    r.Frames.push_back({1.0 / 60, 1});
    r.Rooms = static_cast<int32_t>(score);
    return GameLogic::EncodeReplay(r);
  }
  // The player's row as the leaderboard screen shows it.
  LeaderboardRow MyRow() {
    // Without closing first, a screen left open by an earlier call would satisfy the wait below at
    // once, and the rows read could be the old ones.
    _sdk->Screen().Close();
    _sdk->OpenLeaderboard(ConfigDefaults::LeaderboardId, OnlineBackend::kCollection);
    EXPECT_TRUE(StepUntil([&] { return _sdk->Screen().IsOpen(); }));
    for (const auto& row : _sdk->Screen().View().Rows)
      if (row.IsCurrentPlayer) return row;
    ADD_FAILURE() << "no row of the player";
    return {};
  }
  // Authorised by the token in _account, so a test whose session was renewed must store the new
  // account before calling this. Any reply but a 200 gives a null json, on which value() throws
  // and fails the test.
  json Me() {
    auto r = Testing::HttpRequest(_server.Port(), std::string("/v1/boards/") + ConfigDefaults::LeaderboardId + "/me",
                                  std::nullopt, _account.AccessToken);
    return r && r->status == 200 ? json::parse(r->body) : json();
  }
  void DropSessions() {
    // As when they expire mid-play.
    auto keys = _server.Redis({"KEYS", "session:*"});
    // Needs at least one session to delete, otherwise a renewal test could pass without anything
    // having expired.
    ASSERT_TRUE(keys && !keys->empty());
    for (const auto& key : *keys) _server.Redis({"DEL", key});
  }
  // With no verifier taking entries, the length equals the number of scores that reached the
  // service. A failed query gives -1, which cannot be mistaken for an empty queue.
  int64_t QueueLength() {
    auto n = _server.Redis({"XLEN", "verify:queue"});
    return n && !n->empty() ? std::stoll(n->front()) : -1;
  }

  // Members are destroyed in reverse order, so the backend goes before the application it runs in
  // and the server it talks to.
  Testing::LeaderboardServer _server{TOWERSTACK_LEADERBOARD, TOWERSTACK_BINARY};
  Testing::TestApp _app;
  std::unique_ptr<OnlineBackend> _sdk;
  Account _account;
};

TEST_F(OnlineBackendLive, AScoreUnderVerificationIsMarkedPendingOnTheLeaderboardInTheGamesLanguage) {
  auto& localization = Framework::ModuleSystem::Get<Framework::LocalizationModule>();
  localization.SetLanguage(Framework::Language::ChineseSimplified);
  ASSERT_TRUE(Submit(12));
  // Nothing verified yet: the player's own row, below an empty board, with the mark.
  LeaderboardRow row = MyRow();
  EXPECT_EQ(row.Name, "Eve");
  EXPECT_EQ(row.ScoreText, "12（待验证）");

  // A verified 8 on the board and the 12 still waiting.
  _server.Redis({"ZADD", std::string("lb:{") + ConfigDefaults::LeaderboardId + "}:scores", std::to_string(8LL << 36),
                 _account.UnionId});
  row = MyRow();
  EXPECT_EQ(row.Rank, 1);
  EXPECT_EQ(row.ScoreText, "8 12（待验证）");
  // Only the game's language changes here, not the PreferredLanguage given to Init. The mark
  // follows it, while the title stays as it was.
  localization.SetLanguage(Framework::Language::English);
  EXPECT_EQ(MyRow().ScoreText, "8 12 (pending)");
  EXPECT_EQ(_sdk->Screen().View().Title, "排行榜") << "the screen's own texts are translated where drawn";

  // Once decided, no mark.
  _server.Redis({"HDEL", std::string("lb:{") + ConfigDefaults::LeaderboardId + "}:pending", _account.UnionId});
  EXPECT_EQ(MyRow().ScoreText, "8");
}

TEST_F(OnlineBackendLive, ASessionThatRanOutIsRenewedWithTheDeviceSecretAndTheScoreSentAgainOnce) {
  DropSessions();

  // Submit expects exactly one answer, so the refused attempt and the renewal must stay hidden
  // from the listener.
  auto answer = Submit(15);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->Entries.size(), 1u);
  EXPECT_EQ(answer->Entries[0].PendingScore, 15);
  EXPECT_EQ(_sdk->OutboxCount(), 0u) << "sent at once, not kept for later";
  auto current = Testing::AwaitTaskReal(_app, _sdk->GetCurrentAccount(), 20);
  // Two layers: the outer optional is empty when the task gave no value, the inner one when nobody
  // is signed in.
  ASSERT_TRUE(current.Value && *current.Value) << "still signed in";
  EXPECT_EQ((*current.Value)->UnionId, _account.UnionId) << "the same account";
  EXPECT_NE((*current.Value)->AccessToken, _account.AccessToken) << "in a new session";
  _account = **current.Value;
  EXPECT_EQ(Me().value("pending", 0), 15) << "the service has it";
  EXPECT_EQ(QueueLength(), 1) << "sent once";

  // Once more, with sign-ins refused (the fixture allows two a minute): the score waits
  // in the outbox for the next sign-in instead of being lost.
  DropSessions();
  // SetUp's sign-in and the renewal for 15 used up the allowance, so this renewal is the third.
  // That holds while all three fall within one minute.
  answer = Submit(16);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Entries[0].PendingScore, 16);
  EXPECT_EQ(_sdk->OutboxCount(), 1u);
  // Still the entry of 15: the 16 was answered as pending from the outbox and has not reached the
  // service.
  EXPECT_EQ(QueueLength(), 1);
}

}  // namespace
