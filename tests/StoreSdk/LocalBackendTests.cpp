#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Sdl.h"
#include "Platform/Engine/Web/WebImageRequest.h"
#include "Platform/StoreSdk/LocalBackend.h"
#include "Platform/StoreSdk/LocalStore.h"
#include "Platform/StoreSdk/Sdk.h"
#include "Support/AwaitTask.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace StoreSdk;

namespace {

CoreOptions DefaultOptions() {
  CoreOptions o;
  o.ClientId = ConfigDefaults::ClientId;
  o.ClientToken = ConfigDefaults::ClientToken;
  o.EnableLog = true;
  o.PreferredLanguage = Language::SimplifiedChinese;
  return o;
}

class RecordingListener : public ILeaderboardListener {
 public:
  void OnLeaderboardResult(int code, const std::string& message) override { Results.emplace_back(code, message); }
  std::vector<std::pair<int, std::string>> Results;
};

// What a listener heard, for checking that exactly one answer came.
template <class Response>
struct Answers {
  int Successes = 0;
  int Failures = 0;
  std::optional<Response> Last;
  int Code = 0;
  std::string Message;
  ResultListener<Response> Listener() {
    return {[this](const Response& r) {
              ++Successes;
              Last = r;
            },
            [this](int code, const std::string& message) {
              ++Failures;
              Code = code;
              Message = message;
            }};
  }
  int Total() const { return Successes + Failures; }
};

class LocalBackendTest : public ::testing::Test {
 protected:
  LocalBackendSettings Settings(const std::string& player = "alice") {
    LocalBackendSettings s;
    s.DatabaseFile = app.DataDir() + "/store.db";
    s.PlayerName = player;
    s.LoginDelayMs = 100;
    return s;
  }
  std::unique_ptr<LocalBackend> Make(LocalBackendSettings s, bool init = true) {
    auto b = std::make_unique<LocalBackend>(std::move(s));
    if (init) b->Init(DefaultOptions());
    return b;
  }
  Account SignIn(LocalBackend& b) {
    auto out = Testing::AwaitTask(app, b.LoginWithScopes({"public_profile"}));
    EXPECT_TRUE(out.Done);
    EXPECT_FALSE(out.Error) << Testing::ErrorText(out.Error);
    return out.Value.value_or(Account{});
  }
  std::optional<Account> Current(LocalBackend& b) {
    auto out = Testing::AwaitTask(app, b.GetCurrentAccount());
    EXPECT_TRUE(out.Done);
    EXPECT_FALSE(out.Error) << Testing::ErrorText(out.Error);
    return out.Value.value_or(std::nullopt);
  }
  template <class Response>
  void StepUntilAnswered(Answers<Response>& a) {
    for (int i = 0; i < 30 && a.Total() == 0; ++i) app.Step();
    app.Step(5);
    EXPECT_EQ(a.Total(), 1) << "exactly one answer";
  }
  std::optional<ScoreEntry> Load(LocalBackend& b) {
    Answers<LoadScoreResponse> a;
    b.LoadCurrentPlayerScore(ConfigDefaults::LeaderboardId, "public", std::nullopt, a.Listener());
    StepUntilAnswered(a);
    EXPECT_EQ(a.Failures, 0) << a.Message;
    return a.Last ? a.Last->CurrentPlayerScore : std::nullopt;
  }
  void Submit(LocalBackend& b, int64_t score) {
    Answers<SubmitScoresResponse> a;
    b.SubmitScores({{ConfigDefaults::LeaderboardId, score}}, a.Listener());
    StepUntilAnswered(a);
    EXPECT_EQ(a.Failures, 0) << a.Message;
  }

  Testing::TestApp app;
};

TEST_F(LocalBackendTest, SignsInTheLocalPlayerAfterAShortStepAndSignsOutAtOnce) {
  auto backend = Make(Settings());
  EXPECT_FALSE(Current(*backend)) << "nobody signed in yet";

  auto out = Testing::AwaitTask(app, backend->LoginWithScopes({"public_profile"}));
  ASSERT_TRUE(out.Done);
  ASSERT_FALSE(out.Error) << Testing::ErrorText(out.Error);
  EXPECT_GE(out.Frames, 6) << "100 ms at 60 frames a second";
  const Account& account = *out.Value;
  EXPECT_EQ(account.Name, "alice");
  EXPECT_EQ(account.Avatar, "") << "no avatar unless the profile settings give one";
  EXPECT_FALSE(account.UnionId.empty());
  EXPECT_EQ(account.AccessToken.size(), 64u);
  EXPECT_EQ(account.OpenId.size(), 32u);

  auto current = Current(*backend);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->UnionId, account.UnionId);
  EXPECT_EQ(current->AccessToken, account.AccessToken);

  backend->Logout();
  EXPECT_FALSE(Current(*backend));
  // The same name signs in as the same account again.
  EXPECT_EQ(SignIn(*backend).UnionId, account.UnionId);
}

TEST_F(LocalBackendTest, AnAvatarUrlIsKeptWithoutItsCredentialsInAPrivateFile) {
  auto s = Settings();
  s.PlayerAvatarUrl = "https://bob:hunter2@example.org/me.png?size=2";
  auto backend = Make(s);
  EXPECT_EQ(SignIn(*backend).Avatar, "https://example.org/me.png?size=2");
  backend.reset();
  std::ifstream in(app.DataDir() + "/store.db", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
  EXPECT_NE(bytes.find("example.org/me.png"), std::string::npos);
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(app.DataDir() + "/store.db").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Engine::WithoutUserInfo("not a url"), "not a url");
}

TEST_F(LocalBackendTest, AFolderOrForeignFileAsTheStoreIsAStorageErrorNamingItAndIsLeftAlone) {
  std::filesystem::create_directories(app.DataDir() + "/folder.db/inside");
  auto s = Settings();
  s.DatabaseFile = app.DataDir() + "/folder.db";
  try {
    LocalStore store(s.DatabaseFile);
    ADD_FAILURE();
  } catch (const SdkError& e) {
    EXPECT_EQ(e.Code(), ResultCode::StorageError);
    EXPECT_NE(std::string(e.what()).find(s.DatabaseFile), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_directory(app.DataDir() + "/folder.db/inside"));
}

TEST_F(LocalBackendTest, SignedInStateAndBestScoresSurviveARestartWithSecretsOnlyHashed) {
  std::string unionId, token;
  {
    auto backend = Make(Settings());
    auto account = SignIn(*backend);
    unionId = account.UnionId;
    token = account.AccessToken;
    Submit(*backend, 30);
  }
  auto backend = Make(Settings());
  auto current = Current(*backend);
  ASSERT_TRUE(current) << "still signed in after the restart";
  EXPECT_EQ(current->UnionId, unionId);
  EXPECT_NE(current->AccessToken, token) << "only a hash was kept, so a new token is issued";
  EXPECT_EQ(current->AccessToken.size(), 64u);
  auto entry = Load(*backend);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Score, 30);
  EXPECT_EQ(entry->ScoreDisplay, "30");
  EXPECT_EQ(entry->Rank, 1);

  backend.reset();
  std::ifstream in(app.DataDir() + "/store.db", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  EXPECT_EQ(file.find(ConfigDefaults::ClientToken), std::string::npos) << "client token stored in clear";
  EXPECT_EQ(file.find(token), std::string::npos) << "access token stored in clear";
  EXPECT_EQ(file.find(current->AccessToken), std::string::npos);
  EXPECT_NE(file.find(unionId), std::string::npos);
}

TEST_F(LocalBackendTest, KeepsTheBestScorePerPlayer) {
  auto backend = Make(Settings());
  SignIn(*backend);
  EXPECT_FALSE(Load(*backend)) << "no entry before the first submit";
  Submit(*backend, 30);
  Submit(*backend, 20);
  EXPECT_EQ(Load(*backend)->Score, 30) << "a lower submit does not lower the best";

  Answers<SubmitScoresResponse> a;
  backend->SubmitScores({{ConfigDefaults::LeaderboardId, 41}}, a.Listener());
  StepUntilAnswered(a);
  ASSERT_EQ(a.Successes, 1);
  ASSERT_EQ(a.Last->Entries.size(), 1u);
  EXPECT_EQ(a.Last->Entries[0].Score, 41);
  EXPECT_EQ(Load(*backend)->Score, 41);
  auto top = backend->TopScores(ConfigDefaults::LeaderboardId);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].Name, "alice");
  EXPECT_EQ(top[0].Score, 41);
}

TEST_F(LocalBackendTest, AnswersComeOnceAtALaterFrameForEveryRequest) {
  auto backend = Make(Settings());
  SignIn(*backend);
  Answers<SubmitScoresResponse> submit;
  Answers<LoadScoreResponse> load;
  backend->SubmitScores({{ConfigDefaults::LeaderboardId, 5}}, submit.Listener());
  backend->LoadCurrentPlayerScore(ConfigDefaults::LeaderboardId, "public", std::nullopt, load.Listener());
  EXPECT_EQ(submit.Total() + load.Total(), 0) << "nothing answers inside the call";
  EXPECT_EQ(backend->PendingCount(), 2u);
  app.Step();
  EXPECT_EQ(submit.Successes, 1);
  EXPECT_EQ(load.Successes, 1) << "requests are answered in order: the load sees the submit";
  EXPECT_EQ(load.Last->CurrentPlayerScore->Score, 5);
  app.Step(10);
  EXPECT_EQ(submit.Total() + load.Total(), 2);
  EXPECT_EQ(backend->PendingCount(), 0u);
}

TEST_F(LocalBackendTest, FailuresCarryACodeAndText) {
  struct Case {
    const char* name;
    std::function<void(LocalBackend&, Answers<LoadScoreResponse>&)> request;
    bool signIn;
    int code;
  };
  auto load = [](std::string board, std::string collection, std::optional<std::string> period) {
    return [=](LocalBackend& b, Answers<LoadScoreResponse>& a) {
      b.LoadCurrentPlayerScore(board, collection, period, a.Listener());
    };
  };
  const std::vector<Case> cases = {
      {"not signed in", load(ConfigDefaults::LeaderboardId, "public", std::nullopt), false, ResultCode::NotSignedIn},
      {"unknown board", load("zzzzzzzzzzzzzzzzzz", "public", std::nullopt), true, ResultCode::InvalidArgument},
      {"unknown collection", load(ConfigDefaults::LeaderboardId, "friends", std::nullopt), true,
       ResultCode::InvalidArgument},
      {"earlier period", load(ConfigDefaults::LeaderboardId, "public", "2024-w01"), true, ResultCode::InvalidArgument},
  };
  for (const auto& c : cases) {
    auto backend = Make(Settings());
    backend->Logout();
    if (c.signIn) SignIn(*backend);
    Answers<LoadScoreResponse> a;
    c.request(*backend, a);
    StepUntilAnswered(a);
    EXPECT_EQ(a.Failures, 1) << c.name;
    EXPECT_EQ(a.Code, c.code) << c.name;
    EXPECT_FALSE(a.Message.empty()) << c.name;
  }

  auto uninitialised = Make(Settings(), false);
  Answers<SubmitScoresResponse> submit;
  uninitialised->SubmitScores({{ConfigDefaults::LeaderboardId, 1}}, submit.Listener());
  StepUntilAnswered(submit);
  EXPECT_EQ(submit.Code, ResultCode::NotInitialized);
  auto login = Testing::AwaitTask(app, uninitialised->LoginWithScopes({"public_profile"}));
  EXPECT_EQ(Testing::ErrorText(login.Error), "the SDK is not initialised");

  auto badScope = Testing::AwaitTask(app, Make(Settings())->LoginWithScopes({"user_friends"}));
  EXPECT_NE(Testing::ErrorText(badScope.Error).find("unknown scope"), std::string::npos);
}

TEST_F(LocalBackendTest, ConfiguredLoginsCancelOrFailForReal) {
  auto settings = Settings();
  settings.Login = LoginSimulation::Cancel;
  auto cancelling = Make(settings);
  auto cancelled = Testing::AwaitTask(app, cancelling->LoginWithScopes({"public_profile"}));
  ASSERT_TRUE(cancelled.Done);
  EXPECT_THROW(std::rethrow_exception(cancelled.Error), Async::OperationCanceledError);
  EXPECT_FALSE(Current(*cancelling));

  settings.Login = LoginSimulation::Fail;
  auto failing = Make(settings);
  auto failed = Testing::AwaitTask(app, failing->LoginWithScopes({"public_profile"}));
  ASSERT_TRUE(failed.Error);
  try {
    std::rethrow_exception(failed.Error);
  } catch (const SdkError& e) {
    EXPECT_EQ(e.Code(), ResultCode::LoginFailed);
  } catch (...) {
    ADD_FAILURE() << "a failed login is not a cancellation";
  }
  EXPECT_FALSE(Current(*failing));
}

TEST_F(LocalBackendTest, InitRefusesMalformedOptionsWithoutShowingTheToken) {
  auto backend = Make(Settings(), false);
  CoreOptions o = DefaultOptions();
  o.ClientToken = "short-secret-value";
  try {
    backend->Init(o);
    ADD_FAILURE() << "accepted a malformed token";
  } catch (const SdkError& e) {
    EXPECT_EQ(e.Code(), ResultCode::InvalidArgument);
    EXPECT_EQ(std::string(e.what()).find("short-secret-value"), std::string::npos);
  }
  o = DefaultOptions();
  o.ClientId = "Not-Lowercase-0001";
  EXPECT_THROW(backend->Init(o), SdkError);
  EXPECT_FALSE(backend->IsInitialized());
}

TEST_F(LocalBackendTest, TheLeaderboardScreenShowsTheTopTenAndClosesOnTapOrEscape) {
  {
    // Eleven other players on the board, two of them tied.
    LocalStore store(app.DataDir() + "/store.db");
    for (int i = 1; i <= 11; ++i) {
      auto other = store.FindOrCreateAccount(ConfigDefaults::ClientId, "p" + std::to_string(i), "");
      store.SubmitBest(ConfigDefaults::LeaderboardId, "public", other.UnionId, i == 11 ? 100 : i * 10);
    }
  }
  auto backend = Make(Settings());
  auto listener = std::make_shared<RecordingListener>();
  backend->RegisterLeaderboardListener(listener);
  SignIn(*backend);
  Submit(*backend, 55);

  backend->OpenLeaderboard(ConfigDefaults::LeaderboardId, "public");
  EXPECT_FALSE(backend->Screen().IsOpen()) << "the screen comes at a later frame";
  app.Step();
  ASSERT_TRUE(backend->Screen().IsOpen());
  const auto& view = backend->Screen().View();
  EXPECT_EQ(view.Title, "排行榜");
  ASSERT_EQ(view.Rows.size(), 10u);
  std::vector<std::string> names;
  for (const auto& row : view.Rows) names.push_back(row.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"p10", "p11", "p9", "p8", "p7", "p6", "alice", "p5", "p4", "p3"}))
      << "highest first, the earlier of two equal scores first";
  for (size_t i = 0; i < view.Rows.size(); ++i) {
    EXPECT_EQ(view.Rows[i].Rank, int(i) + 1);
    EXPECT_EQ(view.Rows[i].IsCurrentPlayer, view.Rows[i].Name == "alice") << view.Rows[i].Name;
  }
  EXPECT_EQ(view.Rows[6].ScoreText, "55");
  ASSERT_EQ(listener->Results.size(), 1u);
  EXPECT_EQ(listener->Results[0].first, ResultCode::LeaderboardOpened);

  // Other keys do nothing; Escape closes.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  Engine::SdlSystem::Current().Dispatch(key);
  app.Step();
  EXPECT_TRUE(backend->Screen().IsOpen());
  key.key.keysym.sym = SDLK_ESCAPE;
  Engine::SdlSystem::Current().Dispatch(key);
  EXPECT_TRUE(backend->Screen().IsOpen()) << "input takes effect at the next frame's input phase";
  app.Step();
  EXPECT_FALSE(backend->Screen().IsOpen());
  ASSERT_EQ(listener->Results.size(), 2u);
  EXPECT_EQ(listener->Results[1].first, ResultCode::LeaderboardClosed);

  // A tap anywhere closes it too.
  backend->OpenLeaderboard(ConfigDefaults::LeaderboardId, "public");
  app.Step();
  ASSERT_TRUE(backend->Screen().IsOpen());
  // A tap anywhere closes it too, and neither it nor the rest of that press reaches
  // whatever lies beneath.
  auto& input = Engine::Input::Current();
  input.InjectPointerDown({3, 900});
  app.Step();
  EXPECT_FALSE(backend->Screen().IsOpen());
  EXPECT_EQ(listener->Results.size(), 4u);
  ASSERT_EQ(input.PointerEvents().size(), 1u);
  EXPECT_TRUE(input.PointerEvents()[0].Used);
  input.InjectPointerUp({3, 900});
  app.Step();
  ASSERT_FALSE(input.PointerEvents().empty());
  for (const auto& e : input.PointerEvents()) EXPECT_TRUE(e.Used) << "the up and click of the closing tap";
  input.InjectClick({3, 900});
  app.Step();
  for (const auto& e : input.PointerEvents()) EXPECT_FALSE(e.Used) << "later taps are the game's again";

  // An unknown board does not open; the listener hears why.
  backend->OpenLeaderboard("zzzzzzzzzzzzzzzzzz", "public");
  app.Step();
  EXPECT_FALSE(backend->Screen().IsOpen());
  ASSERT_EQ(listener->Results.size(), 5u);
  EXPECT_EQ(listener->Results[4].first, ResultCode::InvalidArgument);
}

TEST(LocalBackendShutdownTest, RequestsOpenAtShutdownGetTheirFailureThen) {
  Answers<SubmitScoresResponse> submit;
  std::optional<Testing::TaskOutcome<Account>> login;
  bool loginEnded = false;
  {
    Testing::TestApp app;
    auto& backend = Sdk::Current().Client();
    backend.Init(DefaultOptions());
    backend.SubmitScores({{ConfigDefaults::LeaderboardId, 9}}, submit.Listener());
    auto waiting = [](Async::Task<Account> t, bool& ended) -> Async::Task<void> {
      try {
        co_await std::move(t);
      } catch (...) {
      }
      ended = true;
    };
    waiting(backend.LoginWithScopes({"public_profile"}), loginEnded).Forget();
    EXPECT_EQ(submit.Total(), 0);
  }
  EXPECT_EQ(submit.Failures, 1);
  EXPECT_EQ(submit.Code, ResultCode::ShuttingDown);
  EXPECT_FALSE(loginEnded) << "no frame runs after shutdown, so the awaiting task is freed, not resumed";
}

}  // namespace
