/*
 * Drives sign-in, leaderboard and avatar loading of the platform layer against the SDK's local
 * backend and a loopback HTTP server. Work finishes over later frames, so the tests step the
 * application until a log line appears or a task is done, and then compare the game's own log
 * lines word for word. The signed-in account and the login event are static and outlive a test, so
 * they have to be reset or unsubscribed each time. Configuration and launch overrides must be in
 * place before Init, and scores are accepted only after a sign-in.
 */
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "Platform/Core/Keyed.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/Sdl.h"
#include "Platform/StoreSdk/Sdk.h"
#include "Support/AwaitTask.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestApp.h"
#include "Support/TestImages.h"

#include <gtest/gtest.h>

#include <fstream>

using GameLogic::PlatformSdkMgr;

namespace {

// Lines the game logs itself (the SDK's own lines are Debug).
std::vector<std::string> GameLines(const Testing::LogCapture& log) {
  // Dropping the Debug lines lets the tests compare whole lists, so an extra or missing game line
  // fails them too.
  std::vector<std::string> out;
  for (const auto& e : log.Entries())
    if (e.Level >= Core::LogLevel::Info) out.push_back(e.Message);
  return out;
}

class PlatformSdkMgrTest : public ::testing::Test {
 protected:
  // `config` is a towerstack.json "storeSdk" body written into the data folder first.
  void Start(const std::string& config = "", StoreSdk::ConfigOverrides overrides = {}) {
    // Written before Init so that the SDK can read it. The stream is a temporary and closes at the
    // end of this statement, so the file is complete by then. An empty config writes no file.
    if (!config.empty()) std::ofstream(app.DataDir() + "/towerstack.json") << R"({"storeSdk": {)" << config << "}}";
    // Only fills in what the test left open: a name or delay given by the test wins.
    overrides.PlayerName = overrides.PlayerName.value_or("tester");
    overrides.LoginDelayMs = overrides.LoginDelayMs.value_or(50);
    StoreSdk::Sdk::SetLaunchOverrides(overrides);
    PlatformSdkMgr::Init();
    // The launch overrides are static too; cleared here, they don't reach the next test's Init.
    StoreSdk::Sdk::SetLaunchOverrides({});
  }
  void SetUp() override { PlatformSdkMgr::UserInfo.reset(); }
  // The handlers capture locals of the test body by reference. Left on the static event, they
  // would be called after those locals are gone.
  void TearDown() override {
    for (auto& d : subscribed) PlatformSdkMgr::OnLoginSuccess.Unsubscribe(d);
  }
  // Keeps a copy for TearDown and returns another. Unsubscribe recognises the handler by such a
  // copy, which lets a test remove it from inside its own call.
  Core::Action Subscribe(std::function<void()> fn) {
    Core::Action d(std::move(fn));
    subscribed.push_back(d);
    PlatformSdkMgr::OnLoginSuccess.Subscribe(d);
    return d;
  }
  // Gives false if the text hasn't appeared after the given frames. It searches the whole log, so
  // a test that waits for the same line twice has to clear the log in between.
  bool StepUntilLogged(const std::string& text, int frames = 120) {
    return app.StepUntil([&] { return log.Contains(text); }, frames);
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
  // after a failed sign-in.
  void SignIn() {
    PlatformSdkMgr::Login();
    ASSERT_TRUE(StepUntilLogged("登录成功"));
  }
  StoreSdk::LocalBackend& Local() { return *StoreSdk::Sdk::Current().Local(); }

  Testing::TestApp app;
  Testing::LogCapture log;
  std::vector<Core::Action> subscribed;
};

TEST_F(PlatformSdkMgrTest, LoginStoresTheAccountAndRaisesLoginSuccessOncePerSubscriber) {
  Start();
  int first = 0, second = 0;
  // Declared ahead of the handler, which captures it by reference and reads it only when called.
  // By then the assignment below has filled it in.
  Core::Action self;
  self = Subscribe([&] {
    ++first;
    PlatformSdkMgr::OnLoginSuccess.Unsubscribe(self);  // as the sign-in flow does
  });
  Subscribe([&] { ++second; });

  PlatformSdkMgr::Login();
  EXPECT_FALSE(PlatformSdkMgr::UserInfo) << "Login only starts the sign-in";
  ASSERT_TRUE(StepUntilLogged("登录成功"));
  ASSERT_TRUE(PlatformSdkMgr::UserInfo);
  EXPECT_EQ(PlatformSdkMgr::UserInfo->Name, "tester");
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"登录成功，当前用户 ID：" + PlatformSdkMgr::UserInfo->UnionId});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  // Only the second handler is left. The first removed itself while the event was being raised,
  // and the second was still called.
  EXPECT_EQ(PlatformSdkMgr::OnLoginSuccess.Count(), 1u);

  // Clears the first success line, or the wait inside SignIn would end before the second sign-in
  // had happened.
  log.Clear();
  SignIn();
  EXPECT_EQ(first, 1) << "unsubscribed inside its own call";
  EXPECT_EQ(second, 2);
}

TEST_F(PlatformSdkMgrTest, ACancelledLoginLogsOnlyTheCancelLine) {
  // The cancel is chosen through the configuration file; the failing sign-in in the next test uses
  // a launch override instead.
  Start(R"("loginSimulation": "cancel")");
  StoreSdk::Account before;
  before.UnionId = "previous";
  // An account from before, to show that a cancelled sign-in leaves the stored one alone.
  PlatformSdkMgr::UserInfo = before;
  int raised = 0;
  Subscribe([&] { ++raised; });
  PlatformSdkMgr::Login();
  ASSERT_TRUE(StepUntilLogged("用户取消登录"));
  // Extra frames, in case a late second line or a raised event would still follow.
  app.Step(10);
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"用户取消登录"});
  EXPECT_EQ(raised, 0);
  ASSERT_TRUE(PlatformSdkMgr::UserInfo);
  EXPECT_EQ(PlatformSdkMgr::UserInfo->UnionId, "previous");
}

TEST_F(PlatformSdkMgrTest, AFailedLoginLogsTheFailureText) {
  StoreSdk::ConfigOverrides o;
  o.Login = StoreSdk::LoginSimulation::Fail;
  Start("", o);
  PlatformSdkMgr::Login();
  ASSERT_TRUE(StepUntilLogged("登录失败"));
  // The text holds the exception's type as well as its message, so renaming the error type changes
  // this line.
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"登录失败，出现异常：StoreSdk::SdkError: sign-in failed: the "
                                                     "local backend is set to fail sign-ins"});
  EXPECT_FALSE(PlatformSdkMgr::UserInfo);
}

TEST_F(PlatformSdkMgrTest, AThrowingSubscriberIsCaughtWithTheLoginFailureText) {
  Start();
  Subscribe([] { throw std::runtime_error("subscriber broke"); });
  PlatformSdkMgr::Login();
  ASSERT_TRUE(StepUntilLogged("登录失败"));
  auto lines = GameLines(log);
  // Both lines appear: the sign-in itself succeeded and was logged before the handler threw, and
  // the exception was then reported with the failure text.
  ASSERT_EQ(lines.size(), 2u);
  // Only the start is compared, because the user ID follows it.
  EXPECT_EQ(lines[0].rfind("登录成功，当前用户 ID：", 0), 0u);
  EXPECT_EQ(lines[1], "登录失败，出现异常：std::runtime_error: subscriber broke");
  EXPECT_TRUE(PlatformSdkMgr::UserInfo) << "stored before the subscribers ran";
}

TEST_F(PlatformSdkMgrTest, CheckLoginTellsWhetherSomeoneIsSignedIn) {
  Start();
  auto nobody = Testing::AwaitTask(app, PlatformSdkMgr::CheckLogin());
  ASSERT_TRUE(nobody.Done);
  EXPECT_EQ(nobody.Value, false);
  // Finding nobody isn't a failure: the success line is logged with an empty ID, and only the
  // result tells that no one is signed in.
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"获取用户信息成功，当前用户 ID："});
  EXPECT_FALSE(PlatformSdkMgr::UserInfo);

  SignIn();
  std::string id = PlatformSdkMgr::UserInfo->UnionId;
  // Emptied so that the account found afterwards can only come from the check itself.
  PlatformSdkMgr::UserInfo.reset();
  log.Clear();
  auto someone = Testing::AwaitTask(app, PlatformSdkMgr::CheckLogin());
  EXPECT_EQ(someone.Value, true);
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"获取用户信息成功，当前用户 ID：" + id});
  ASSERT_TRUE(PlatformSdkMgr::UserInfo);
  EXPECT_EQ(PlatformSdkMgr::UserInfo->UnionId, id);

  // Logout signs out at once; the next check finds nobody.
  PlatformSdkMgr::Logout();
  auto after = Testing::AwaitTask(app, PlatformSdkMgr::GetCurrentAccount());
  // Two levels: the outer value says that the task gave a result, the inner one whether an account
  // is in it. Nobody signed in is a result with an empty inside.
  ASSERT_TRUE(after.Value);
  EXPECT_FALSE(*after.Value);
  EXPECT_EQ(Testing::AwaitTask(app, PlatformSdkMgr::CheckLogin()).Value, false);
}

// Done without the fixture, whose Start would call Init. For the same reason UserInfo has to be
// reset by hand at the end.
TEST(PlatformSdkMgrUninitialisedTest, AFailedCheckCountsAsNotSignedInAndKeepsUserInfo) {
  Testing::TestApp app;  // Init never called in this application
  Testing::LogCapture log;
  StoreSdk::Account before;
  before.UnionId = "kept";
  PlatformSdkMgr::UserInfo = before;
  auto out = Testing::AwaitTask(app, PlatformSdkMgr::CheckLogin());
  EXPECT_EQ(out.Value, false);
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"获取用户信息失败 the SDK is not initialised"});
  EXPECT_EQ(PlatformSdkMgr::UserInfo->UnionId, "kept");
  PlatformSdkMgr::UserInfo.reset();
}

TEST_F(PlatformSdkMgrTest, SubmitSendsOneItemForTheGamesBoard) {
  Start();
  EXPECT_EQ(PlatformSdkMgr::LeaderboardIDs::Once(), StoreSdk::ConfigDefaults::LeaderboardId);
  // Not signed in: the platform refuses, and that is only a warning.
  PlatformSdkMgr::SubmitLeaderboardScores(25);
  // The refusal reaches the caller only as a warning in the log; nothing is thrown and no score is
  // stored.
  ASSERT_TRUE(StepUntilLogged("分数提交失败"));
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"分数提交失败，错误码：1002，错误信息：no player is signed in"});
  EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Warning), 1u);

  SignIn();
  log.Clear();
  PlatformSdkMgr::SubmitLeaderboardScores(25);
  ASSERT_TRUE(StepUntilLogged("分数提交成功"));
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"分数提交成功"});
  auto board = Local().TopScores(PlatformSdkMgr::LeaderboardIDs::Once());
  // The refused attempt left nothing behind: the board holds just the score sent after the
  // sign-in.
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].Score, 25);
  EXPECT_EQ(board[0].UnionId, PlatformSdkMgr::UserInfo->UnionId);
}

TEST_F(PlatformSdkMgrTest, LoadCallsBackWithTheEntryNeverWithoutOneAndWithNoneOnFailure) {
  Start();
  std::vector<std::optional<StoreSdk::ScoreEntry>> answers;
  // A count the log never reaches in this test, so the 0 expected below can only have been set by
  // the callback.
  size_t linesAtCallback = 99;
  auto callback = [&](const std::optional<StoreSdk::ScoreEntry>& entry) {
    answers.push_back(entry);
    linesAtCallback = GameLines(log).size();
  };

  // Failure (nobody signed in): the callback with none, then the line.
  PlatformSdkMgr::LoadLeaderboardScore(callback);
  ASSERT_TRUE(StepUntilLogged("加载排行榜分数失败"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0]);
  EXPECT_EQ(linesAtCallback, 0u) << "the callback comes before its log line";
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"加载排行榜分数失败，错误码：1002，错误信息：no player is signed in"});

  // Signed in without an entry: no callback, no line.
  SignIn();
  answers.clear();
  log.Clear();
  PlatformSdkMgr::LoadLeaderboardScore(callback);
  // There is no line to wait for here, so a second of frames stands in for it. A caller that waits
  // for this callback would wait forever when the player has no entry yet.
  app.Step(60);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(GameLines(log).empty());

  // With an entry: the callback, then the line with the display text.
  PlatformSdkMgr::SubmitLeaderboardScores(25);
  ASSERT_TRUE(StepUntilLogged("分数提交成功"));
  // Besides the old lines, this empties the log so that the count taken in the callback again
  // shows whether it ran before its line.
  log.Clear();
  PlatformSdkMgr::LoadLeaderboardScore(callback);
  ASSERT_TRUE(StepUntilLogged("加载排行榜分数成功"));
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0] && answers[0]->Score);
  EXPECT_EQ(*answers[0]->Score, 25);
  EXPECT_EQ(linesAtCallback, 0u);
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"加载排行榜分数成功，当前用户分数：25"});
}

TEST_F(PlatformSdkMgrTest, TheLeaderboardListenerLogsCodeAndMessageApart) {
  Start();
  // A negative code and a message with a space in it show that the two are joined by a single
  // space and otherwise left as they are.
  PlatformSdkMgr::LBCallback->OnLeaderboardResult(-3, "x y");
  EXPECT_EQ(GameLines(log), std::vector<std::string>{"Leaderboard: -3 x y"});

  // The SDK's own screen reports through it.
  log.Clear();
  PlatformSdkMgr::OpenLeaderboard();
  app.Step();
  ASSERT_TRUE(Local().Screen().IsOpen());
  // Sent through SDL's event path, as a real key press would be, so closing the screen is tested
  // together with its input handling.
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.sym = SDLK_ESCAPE;
  Engine::SdlSystem::Current().Dispatch(escape);
  app.Step();
  EXPECT_EQ(GameLines(log), (std::vector<std::string>{"Leaderboard: 2000 leaderboard screen opened",
                                                      "Leaderboard: 2001 leaderboard screen closed"}));
}

TEST_F(PlatformSdkMgrTest, LoadAvatarMakesACentredSpriteOrLogsAndYieldsNone) {
  // Declared before the server, whose handler refers to it. Locals are destroyed in reverse order,
  // so the server goes first.
  std::string png = Testing::EncodeImage(6, 4, 0x11223344);
  Testing::LoopbackHttpServer server;
  server.Server().Get("/me.png", [&](const httplib::Request&, httplib::Response& r) { r.set_content(png, "image/png"); });
  server.Start();
  Start();

  auto good = Testing::AwaitTaskReal(app, PlatformSdkMgr::LoadAvatar(server.Url("/me.png")));
  ASSERT_TRUE(good.Done);
  ASSERT_FALSE(good.Error) << Testing::ErrorText(good.Error);
  // The outer value is the task's result, the inner one the sprite, which is empty after a failed
  // download.
  ASSERT_TRUE(*good.Value);
  const Engine::Sprite& sprite = **good.Value;
  EXPECT_EQ(sprite.Tex->Width(), 6);
  // The region covers the whole 6x4 image, and a pivot of 0.5 in both directions puts the origin
  // in its middle.
  EXPECT_EQ(sprite.Region.x, 0);
  EXPECT_EQ(sprite.Region.y, 0);
  EXPECT_EQ(sprite.Region.width, 6);
  EXPECT_EQ(sprite.Region.height, 4);
  EXPECT_EQ(sprite.Pivot.x, 0.5f);
  EXPECT_EQ(sprite.Pivot.y, 0.5f);
  EXPECT_TRUE(GameLines(log).empty());

  // Three kinds of failure follow: an HTTP error status, a scheme that isn't HTTP, and a port
  // where nobody listens.
  const int closed = Testing::ClosedLoopbackPort();
  for (const std::string& url : {server.Url("/missing.png"), std::string("ftp://127.0.0.1/me.png"),
                                 "http://127.0.0.1:" + std::to_string(closed) + "/me.png"}) {
    log.Clear();
    auto bad = Testing::AwaitTaskReal(app, PlatformSdkMgr::LoadAvatar(url));
    ASSERT_TRUE(bad.Done) << url;
    // These failures don't throw. The caller gets an empty sprite, and one error line tells why.
    EXPECT_FALSE(bad.Error) << url;
    EXPECT_FALSE(*bad.Value) << url;
    ASSERT_EQ(log.CountAtLevel(Core::LogLevel::Error), 1u) << url;
    EXPECT_EQ(GameLines(log).at(0).rfind("头像下载失败: ", 0), 0u) << GameLines(log).at(0);
    // Only the 404 text is compared in full; for the other two the common start is enough.
    if (url == server.Url("/missing.png")) {
      EXPECT_EQ(GameLines(log).at(0), "头像下载失败: HTTP error 404");
    }
  }

  // What the request throws reaches the caller.
  auto thrown = Testing::AwaitTask(app, PlatformSdkMgr::LoadAvatar("not a url"));
  ASSERT_TRUE(thrown.Done);
  EXPECT_THROW(std::rethrow_exception(thrown.Error), std::invalid_argument);
}

TEST_F(PlatformSdkMgrTest, AnAvatarIsCappedAt1024SquareAndScaledToItsShownSize) {
  // One pixel over the limit in width and far below it in height, so exceeding it on one side is
  // enough to be refused.
  const std::string big = Testing::EncodeImage(1025, 8, 0x11223344);
  const std::string wide = Testing::EncodeImage(600, 300, 0x11223344);
  Testing::LoopbackHttpServer server;
  server.Server().Get("/big.png", [&](const httplib::Request&, httplib::Response& r) { r.set_content(big, "image/png"); });
  server.Server().Get("/wide.png", [&](const httplib::Request&, httplib::Response& r) { r.set_content(wide, "image/png"); });
  server.Start();
  Start();

  auto refused = Testing::AwaitTaskReal(app, PlatformSdkMgr::LoadAvatar(server.Url("/big.png")));
  ASSERT_TRUE(refused.Done);
  EXPECT_FALSE(*refused.Value);
  EXPECT_EQ(GameLines(log).at(0), "头像下载失败: Image is 1025x8; at most 1024x1024 is accepted");

  // The longer side is brought to 120, a factor of 0.2, so the height of 300 becomes 60 and the
  // proportions stay.
  auto scaled = Testing::AwaitTaskReal(app, PlatformSdkMgr::LoadAvatar(server.Url("/wide.png"), 120));
  ASSERT_TRUE(scaled.Done);
  ASSERT_TRUE(*scaled.Value);
  EXPECT_EQ((*scaled.Value)->Tex->Width(), 120);
  EXPECT_EQ((*scaled.Value)->Tex->Height(), 60);
  auto whole = Testing::AwaitTaskReal(app, PlatformSdkMgr::LoadAvatar(server.Url("/wide.png")));
  ASSERT_TRUE(*whole.Value);
  EXPECT_EQ((*whole.Value)->Tex->Width(), 600) << "no shown size: kept as it is";
}

TEST(PlatformSdkMgrRestartTest, ASignedInPlayerAndTheirBestSurviveARestart) {
  Testing::TempDir shared;
  StoreSdk::ConfigOverrides o;
  // Both applications below open this same file, which is the only thing that carries the player
  // and the score from one to the other.
  o.DatabaseFile = shared.File("store.db");
  o.PlayerName = "returning";
  o.LoginDelayMs = 0;
  std::string id;
  {
    // The inner block ends the first application before the second starts, as a real restart
    // would.
    Testing::TestApp app;
    Testing::LogCapture log;
    StoreSdk::Sdk::SetLaunchOverrides(o);
    PlatformSdkMgr::Init();
    PlatformSdkMgr::Login();
    ASSERT_TRUE(app.StepUntil([&] { return log.Contains("登录成功"); }));
    id = PlatformSdkMgr::UserInfo->UnionId;
    PlatformSdkMgr::SubmitLeaderboardScores(25);
    ASSERT_TRUE(app.StepUntil([&] { return log.Contains("分数提交成功"); }));
  }
  // Static, so it survives the first application. Without the reset the second check could pass on
  // the old value.
  PlatformSdkMgr::UserInfo.reset();
  {
    Testing::TestApp app;
    PlatformSdkMgr::Init();
    // Cleared only now: the second Init still needs the overrides to find the same database. There
    // is no Login in this half, so the account has to come from the store.
    StoreSdk::Sdk::SetLaunchOverrides({});
    EXPECT_EQ(Testing::AwaitTask(app, PlatformSdkMgr::CheckLogin()).Value, true);
    EXPECT_EQ(PlatformSdkMgr::UserInfo->UnionId, id);
    // Empty until the callback has run. A callback without an entry would set 0, so waiting for
    // any value ends in both cases and the comparison with 25 tells them apart.
    std::optional<int64_t> best;
    PlatformSdkMgr::LoadLeaderboardScore([&](const std::optional<StoreSdk::ScoreEntry>& e) { best = e ? e->Score : 0; });
    ASSERT_TRUE(app.StepUntil([&] { return best.has_value(); }));
    EXPECT_EQ(*best, 25);
  }
  PlatformSdkMgr::UserInfo.reset();
}

}  // namespace
