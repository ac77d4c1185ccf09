// The online backend keeps the store SDK's contract without a service to talk to: every
// request is answered exactly once, at a later frame, with the local backend's codes; a
// service that cannot be reached fails the sign-in; requests open at shutdown fail then.
#include "Platform/StoreSdk/OnlineBackend.h"
#include "Support/AwaitTask.h"
#include "Support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using namespace StoreSdk;

std::unique_ptr<OnlineBackend> Make(Testing::TestApp& app, bool init = true) {
  OnlineBackendSettings s;
  s.ServiceUrl = "http://127.0.0.1:" + std::to_string(Testing::ClosedLoopbackPort());
  s.DataDirectory = app.DataDir();
  s.DatabaseFile = app.DataDir() + "/store.db";
  s.PlayerName = "Eve";
  s.TimeoutMs = 3000;
  auto b = std::make_unique<OnlineBackend>(s);
  if (init) {
    CoreOptions o;
    o.ClientId = ConfigDefaults::ClientId;
    o.ClientToken = ConfigDefaults::ClientToken;
    b->Init(o);
  }
  return b;
}

struct Answers {
  int Successes = 0;
  std::vector<int> Codes;
};

SubmitScoresListener Count(std::shared_ptr<Answers> a) {
  SubmitScoresListener l;
  l.OnSuccess = [a](const SubmitScoresResponse&) { ++a->Successes; };
  l.OnFailure = [a](int code, const std::string&) { a->Codes.push_back(code); };
  return l;
}

TEST(OnlineBackendContract, FailuresComeOnceAtALaterFrameWithTheLocalCodes) {
  Testing::TestApp app;
  auto idle = Make(app, false);
  auto signedOut = Make(app);
  struct Case {
    const char* Name;
    OnlineBackend* Sdk;
    std::vector<ScoreItem> Items;
    int Code;
  };
  const std::vector<Case> cases = {
      {"not initialised", idle.get(), {{ConfigDefaults::LeaderboardId, 3, ""}}, ResultCode::NotInitialized},
      {"nobody signed in", signedOut.get(), {{ConfigDefaults::LeaderboardId, 3, ""}}, ResultCode::NotSignedIn},
  };
  for (const auto& c : cases) {
    auto a = std::make_shared<Answers>();
    c.Sdk->SubmitScores(c.Items, Count(a));
    EXPECT_TRUE(a->Codes.empty()) << c.Name << ": answered inside the call";
    app.Step(1);
    EXPECT_EQ(a->Codes.size(), 1u) << c.Name << ": not answered in the next frame";
    app.Step(5);
    ASSERT_EQ(a->Codes.size(), 1u) << c.Name;
    EXPECT_EQ(a->Codes[0], c.Code) << c.Name;
    EXPECT_EQ(a->Successes, 0) << c.Name;
  }
  auto current = Testing::AwaitTask(app, signedOut->GetCurrentAccount(), 10);
  ASSERT_TRUE(current.Value);
  EXPECT_FALSE(*current.Value);  // no device secret yet: nobody was ever signed in
}

TEST(OnlineBackendContract, AnUnreachableServiceFailsTheSignIn) {
  Testing::TestApp app;
  auto sdk = Make(app);
  auto login = Testing::AwaitTaskReal(app, sdk->LoginWithScopes({OnlineBackend::kScope}), 10);
  ASSERT_TRUE(login.Done);
  ASSERT_TRUE(login.Error);
  try {
    std::rethrow_exception(login.Error);
  } catch (const SdkError& e) {
    EXPECT_EQ(e.Code(), ResultCode::LoginFailed);
  }
  EXPECT_EQ(sdk->PendingCount(), 0u);
}

TEST(OnlineBackendContract, RequestsOpenAtShutdownFailThenOnce) {
  auto a = std::make_shared<Answers>();
  {
    Testing::TestApp app;
    auto sdk = Make(app);
    sdk->SubmitScores({{ConfigDefaults::LeaderboardId, 3, ""}}, Count(a));
    EXPECT_EQ(sdk->PendingCount(), 1u);
    app.App().Shutdown();
    ASSERT_EQ(a->Codes.size(), 1u);
  }
  // Destroying the backend afterwards answers nothing twice.
  ASSERT_EQ(a->Codes.size(), 1u);
  EXPECT_EQ(a->Codes[0], ResultCode::ShuttingDown);
}

}  // namespace
