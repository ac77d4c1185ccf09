#include "Platform/Engine/Web/WebImageRequest.h"
#include "Platform/StoreSdk/LocalBackend.h"
#include "Platform/StoreSdk/LocalStore.h"
#include "Platform/StoreSdk/Outbox.h"
#include "StoreSdk/StoreTestSupport.h"
#include "Support/AwaitTask.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace StoreSdk;
using Testing::Answers;

namespace {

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
    if (init) b->Init(Testing::DefaultStoreOptions());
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

// The rest of signing in and out is the store contract (StoreContractTests.cpp).
TEST_F(LocalBackendTest, SignInTakesTheConfiguredDelay) {
  auto backend = Make(Settings());
  auto out = Testing::AwaitTask(app, backend->LoginWithScopes({"public_profile"}));
  ASSERT_TRUE(out.Done);
  ASSERT_FALSE(out.Error) << Testing::ErrorText(out.Error);
  EXPECT_GE(out.Frames, 6) << "100 ms at 60 frames a second";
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

// The store file's users: the local store and the online backend's outbox, which share it.
struct StoreFileUser {
  const char* Name;
  std::function<void(const std::string& file)> Open;  // opens it and writes to it
};
const std::vector<StoreFileUser> kStoreFileUsers = {
    {"local store",
     [](const std::string& file) {
       LocalStore store(file);
       store.FindOrCreateAccount(ConfigDefaults::ClientId, "alice", "");
     }},
    {"outbox",
     [](const std::string& file) {
       Outbox box(file);
       box.Add(ConfigDefaults::LeaderboardId, 7, "replay");
       EXPECT_EQ(box.Items().back().Score, 7);
     }},
};

std::vector<std::string> AsideFiles(const std::string& dir, const std::string& name) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind(name + ".corrupt-", 0) == 0) out.push_back(e.path().string());
  return out;
}

TEST_F(LocalBackendTest, AFolderOrForeignFileAsTheStoreIsAStorageErrorNamingItAndIsLeftAlone) {
  const std::string folder = app.DataDir() + "/folder.db", text = app.DataDir() + "/notes.db";
  std::filesystem::create_directories(folder + "/inside");
  std::ofstream(text) << "this is not a database, just some text that is long enough to have a header";
  for (const auto& user : kStoreFileUsers)
    for (const std::string& file : {folder, text}) {
      try {
        user.Open(file);
        ADD_FAILURE() << user.Name << " opened " << file;
      } catch (const SdkError& e) {
        EXPECT_EQ(e.Code(), ResultCode::StorageError) << user.Name;
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << user.Name << ": " << e.what();
      }
    }
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
  std::ifstream in(text);
  std::string first;
  EXPECT_TRUE(in >> first && first == "this") << "the foreign file is left as it was";
  EXPECT_TRUE(AsideFiles(app.DataDir(), "notes.db").empty());
}

TEST_F(LocalBackendTest, ADamagedStoreFileIsMovedAsideAndStartedAfreshByEachOfItsUsers) {
  for (const auto& user : kStoreFileUsers) {
    SCOPED_TRACE(user.Name);
    Testing::TempDir dir;
    const std::string file = dir.File("store.db");
    // A real store whose pages past the header are then overwritten.
    LocalStore(file).FindOrCreateAccount(ConfigDefaults::ClientId, "bob", "");
    {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(100);
      const std::string junk(3000, '\x5a');
      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    Testing::LogCapture log;
    EXPECT_NO_THROW(user.Open(file));
    EXPECT_EQ(AsideFiles(dir.Path(), "store.db").size(), 1u) << "the damaged file is kept aside";
    EXPECT_TRUE(log.Contains("damaged database"));
    // The fresh file serves both users.
    for (const auto& other : kStoreFileUsers) EXPECT_NO_THROW(other.Open(file)) << other.Name;
  }
}

// The store keeps a write-ahead log: a damaged file with its log beside it still goes
// aside, and the log is not replayed into the fresh one.
TEST_F(LocalBackendTest, ADamagedStoreWithItsLogBesideItStartsAfresh) {
  Testing::TempDir dir;
  const std::string file = dir.File("store.db"), stash = dir.File("stale-wal");
  {
    LocalStore store(file);
    store.FindOrCreateAccount(ConfigDefaults::ClientId, "bob", "");
    // A second connection folds everything into the file, then holds the next commit in
    // the log when the store closes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    store.FindOrCreateAccount(ConfigDefaults::ClientId, "dave", "");
    ASSERT_GT(std::filesystem::file_size(file + "-wal"), 0u) << "the store writes through a log";
    std::filesystem::copy_file(file + "-wal", stash);
    sqlite3_close(db);
  }
  {
    // The first page (the schema) is damaged; the log holds later pages only.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    const std::string junk(3000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  std::filesystem::remove(file + "-wal");
  std::filesystem::copy_file(stash, file + "-wal");
  Testing::LogCapture log;
  std::unique_ptr<LocalStore> fresh;
  ASSERT_NO_THROW(fresh = std::make_unique<LocalStore>(file));
  EXPECT_TRUE(log.Contains("damaged database"));
  EXPECT_FALSE(AsideFiles(dir.Path(), "store.db").empty());
  EXPECT_NO_THROW(fresh->FindOrCreateAccount(ConfigDefaults::ClientId, "carol", ""));
  EXPECT_TRUE(fresh->Top(ConfigDefaults::LeaderboardId, "public", 10).empty());
}

// A commit does not wait for the disk, but a game that dies right after it (no close, no
// checkpoint) still keeps the score: only a power cut could take the last commits.
TEST_F(LocalBackendTest, AScoreWrittenJustBeforeTheGameDiesIsKept) {
  Testing::TempDir dir;
  const std::string file = dir.File("store.db");
  std::string unionId;
  {
    LocalStore store(file);
    store.RegisterApp(ConfigDefaults::ClientId, "hash", 0, 0, ConfigDefaults::LeaderboardId);
    unionId = store.FindOrCreateAccount(ConfigDefaults::ClientId, "bob", "").UnionId;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* store = new LocalStore(file);  // never closed
    store->SubmitBest(ConfigDefaults::LeaderboardId, "public", unionId, 42);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  LocalStore after(file);
  auto entry = after.PlayerEntry(ConfigDefaults::LeaderboardId, "public", unionId);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Score, 42);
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

// Beyond the contract's "once, at a later frame": the local backend answers at the very
// next frame, in the order asked.
TEST_F(LocalBackendTest, AnswersComeInOrderAtTheNextFrame) {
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
  auto top = backend->TopScores(ConfigDefaults::LeaderboardId);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].Name, "alice");
  EXPECT_EQ(top[0].Score, 5);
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

}  // namespace
