/*
 * Wraps the store SDK's client behind static operations and keeps the signed-in account in
 * UserInfo. Operations reach the client through Sdk(), which first fills the core options and the
 * leaderboard id from the configuration, once per process. Sign-in and the account check are
 * coroutines that write UserInfo; a successful sign-in then notifies the subscribers. Leaderboard
 * calls hand listeners to the client and return, so their outcome arrives later through those
 * listeners.
 */
#include "GameLogic/Platform/PlatformSdkMgr.h"

#include "GameLogic/Replay/RunRecorder.h"

#include "Platform/Async/Cancellation.h"
#include "Platform/Async/WebRequestAwait.h"
#include "Platform/Core/Log.h"
#include "Platform/Core/Paths.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/StoreSdk/Sdk.h"

namespace GameLogic {
namespace {

constexpr const char* kCollection = "public";
constexpr const char* kScope = "public_profile";

// A function-local static is constructed on first use, so it is ready even if another static's
// initialiser asks for it.
bool& StaticInitDone() {
  static bool done = false;
  return done;
}

std::string& OnceId() {
  static std::string id;
  return id;
}

}  // namespace

// ---- LeaderboardCallback -------------------------------------------------------------

void LeaderboardCallback::OnLeaderboardResult(int code, const std::string& message) {
  // A space between the two: "2000leaderboard screen opened" read as one number.
  Core::Log::Info("Leaderboard: {} {}", code, message);
}

// ---- LoginSuccessEvent ---------------------------------------------------------------

void LoginSuccessEvent::Subscribe(Core::Action callback) {
  std::lock_guard lock(_mutex);
  _list.Add(std::move(callback));
}

void LoginSuccessEvent::Unsubscribe(const Core::Action& callback) {
  std::lock_guard lock(_mutex);
  _list.Remove(callback);
}

bool LoginSuccessEvent::HasSubscribers() const { return Count() > 0; }

size_t LoginSuccessEvent::Count() const {
  std::lock_guard lock(_mutex);
  return _list.Count();
}

void LoginSuccessEvent::Raise() const {
  // The lock stays held while the callbacks run. Since the mutex is recursive, a callback may
  // subscribe, unsubscribe or ask for the count on this same thread without deadlocking.
  std::lock_guard lock(_mutex);
  _list.Invoke({});
}

// ---- PlatformSdkMgr ------------------------------------------------------------------

void PlatformSdkMgr::StaticInit() {
  if (StaticInitDone()) return;
  // With a running application its SDK already holds a configuration, which is reused; without one
  // the configuration is loaded from the data folder together with the launch overrides.
  StoreSdk::SdkConfig config = Engine::Application::TryCurrent()
                                   ? StoreSdk::Sdk::Current().Config()
                                   : StoreSdk::SdkConfig::LoadStandard(Core::DefaultDataDirectory(),
                                                                       StoreSdk::Sdk::LaunchOverrides());
  CoreOptions.ClientId = config.ClientId;
  CoreOptions.ClientToken = config.ClientToken;
  CoreOptions.EnableLog = true;
  CoreOptions.ScreenOrientation = 0;
  CoreOptions.Region = static_cast<StoreSdk::Region>(config.Region);
  CoreOptions.PreferredLanguage = static_cast<StoreSdk::Language>(config.Language);
  OnceId() = config.LeaderboardId;
  // Set last, so that an exception while loading the configuration leaves the flag false and the
  // next call tries again.
  StaticInitDone() = true;
}

const std::string& PlatformSdkMgr::LeaderboardIDs::Once() {
  StaticInit();
  return OnceId();
}

StoreSdk::IStoreSdk& PlatformSdkMgr::Sdk() {
  StaticInit();
  return StoreSdk::Sdk::Current().Client();
}

void PlatformSdkMgr::Init() {
  // Sdk() runs the static initialisation before Init is entered, so CoreOptions is already filled
  // when the client reads it.
  Sdk().Init(CoreOptions);
  InitLeaderboard();
}

void PlatformSdkMgr::InitLeaderboard() {
  // There is no desktop editor to leave the leaderboard out for: always registered.
  Sdk().RegisterLeaderboardListener(LBCallback);
}

// Nobody awaits this task. LoginAsync catches what is thrown inside it, so dropping the result
// loses no exception.
void PlatformSdkMgr::Login() { LoginAsync().Forget(); }

Async::Task<void> PlatformSdkMgr::LoginAsync() {
  try {
    std::vector<std::string> scopes = {kScope};
    auto request = Sdk().LoginWithScopes(std::move(scopes));
    StoreSdk::Account account = co_await std::move(request);
    // Stored before the event is raised, so a subscriber can already read the new account from
    // UserInfo.
    UserInfo = account;
    Core::Log::Info("登录成功，当前用户 ID：" + account.UnionId);
    if (OnLoginSuccess.HasSubscribers()) OnLoginSuccess.Raise();
  } catch (const Async::OperationCanceledError&) {
    Core::Log::Info("用户取消登录");
  } catch (...) {
    Core::Log::Info(fmt::format("登录失败，出现异常：{0}", Core::DescribeException(std::current_exception())));
  }
}

// An answer without an account clears UserInfo, whereas a failed query leaves its earlier value in
// place; both return false.
Async::Task<bool> PlatformSdkMgr::CheckLogin() {
  std::optional<StoreSdk::Account> account;
  try {
    auto request = Sdk().GetCurrentAccount();
    account = co_await std::move(request);
  } catch (const std::exception& e) {
    Core::Log::Info(std::string("获取用户信息失败 ") + e.what());
    co_return false;
  }
  UserInfo = account;
  Core::Log::Info("获取用户信息成功，当前用户 ID：" + (account ? account->UnionId : std::string()));
  co_return account.has_value();
}

Async::Task<std::shared_ptr<Engine::Sprite>> PlatformSdkMgr::LoadAvatar(std::string url, int shownPixels) {
  Engine::WebImageLimits limits;
  limits.MaxWidth = limits.MaxHeight = kMaxAvatarSide;
  limits.FitWithin = shownPixels;
  auto request = Engine::WebImageRequest::Create(std::move(url), limits);
  // The exception is parked here so that the request is disposed on the failing path as well,
  // before the exception goes on to the caller.
  std::exception_ptr thrown;
  std::shared_ptr<Engine::Sprite> sprite;
  try {
    auto send = Async::SendAsync(request);
    co_await std::move(send);
    if (request->Result() == Engine::WebRequestResult::Success) {
      auto texture = request->DownloadedTexture();
      // The rectangle covers the full texture in pixels, for instance 0, 0, 256, 256 for a picture
      // of 256 by 256. The pivot is a fraction of it, so 0.5, 0.5 is the centre at any size.
      Core::Rect whole(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
      sprite = Engine::Sprite::Create(texture, whole, {0.5f, 0.5f});
    } else {
      // The sprite stays null on this path, which is how the caller learns of a failed download.
      Core::Log::Error("头像下载失败: " + request->Error());
    }
  } catch (...) {
    thrown = std::current_exception();
  }
  // Disposed before the caller sees anything, also when sending threw.
  request->Dispose();
  if (thrown) std::rethrow_exception(thrown);
  co_return sprite;
}

void PlatformSdkMgr::SubmitLeaderboardScores(int scores) {
  // A single entry is sent. The recorder's last replay is attached only when its room count equals
  // the score: a score of 12 goes without a replay if the last one recorded has 9 rooms. Encoding
  // may throw ReplayError, in which case nothing is submitted.
  std::vector<StoreSdk::ScoreItem> items = {{LeaderboardIDs::Once(), static_cast<int64_t>(scores)}};
  // The run's replay goes with its score, for a board that verifies scores.
  if (auto* recorder = RunRecorder::TryCurrent(); recorder && recorder->LastReplay() &&
                                                   recorder->LastReplay()->Rooms == scores)
    items[0].Replay = EncodeReplay(*recorder->LastReplay());
  StoreSdk::SubmitScoresListener listener;
  listener.OnSuccess = [](const StoreSdk::SubmitScoresResponse&) { Core::Log::Info("分数提交成功"); };
  listener.OnFailure = [](int code, const std::string& message) {
    Core::Log::Warning("分数提交失败，错误码：{0}，错误信息：{1}", code, message);
  };
  Sdk().SubmitScores(std::move(items), std::move(listener));
}

void PlatformSdkMgr::LoadLeaderboardScore(ScoreCallback callback) {
  StoreSdk::LoadScoreListener listener;
  // The listener outlives this call, so each lambda keeps its own copy of the callback. An empty
  // callback is allowed; the result is then only logged.
  listener.OnSuccess = [callback](const StoreSdk::LoadScoreResponse& response) {
    // No entry yet: no answer at all, so the caller keeps what it has.
    if (!response.CurrentPlayerScore) return;
    if (callback) callback(response.CurrentPlayerScore);
    Core::Log::Info("加载排行榜分数成功，当前用户分数：" + response.CurrentPlayerScore->ScoreDisplay);
  };
  listener.OnFailure = [callback](int code, const std::string& message) {
    if (callback) callback(std::nullopt);
    Core::Log::Info("加载排行榜分数失败，错误码：{0}，错误信息：{1}", code, message);
  };
  Sdk().LoadCurrentPlayerScore(LeaderboardIDs::Once(), kCollection, std::nullopt, std::move(listener));
}

void PlatformSdkMgr::OpenLeaderboard() { Sdk().OpenLeaderboard(LeaderboardIDs::Once(), kCollection); }

Async::Task<std::optional<StoreSdk::Account>> PlatformSdkMgr::GetCurrentAccount() { return Sdk().GetCurrentAccount(); }

void PlatformSdkMgr::Logout() {
  Sdk().Logout();
  UserInfo.reset();  // later runs are nobody's
}

}  // namespace GameLogic
