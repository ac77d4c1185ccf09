// A run played by the bot from the start of a fresh session, as the game recorded it,
// under `account` (a union id; empty: nobody signed in).
#pragma once

#include "App/Autoplay.h"
#include "App/Startup.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Replay/RunRecorder.h"
#include "Platform/Core/Random.h"
#include "Scenarios/GameSession.h"

namespace Testing {

inline GameLogic::Replay RecordRun(uint64_t seed, float skill = 0.55f, const std::string& account = "") {
  GameSession session;
  auto& signedIn = GameLogic::PlatformSdkMgr::UserInfo;
  signedIn.reset();
  if (!account.empty()) signedIn = StoreSdk::Account{.UnionId = account};
  Core::Random::Shared().Seed(seed);
  // --start-run: the boot enters the game straight into a run.
  App::SetStartRun(true);
  EXPECT_TRUE(session.Enter());
  App::SetStartRun(false);
  App::AutoplayOptions bot;
  bot.Skill = skill;
  bot.StartedInRun = true;
  bot.Seed = seed;
  App::Autoplay player(bot);
  auto& recorder = GameLogic::RunRecorder::Current();
  EXPECT_TRUE(session.App().StepUntil([&] { return recorder.LastReplay().has_value(); }, 20000));
  signedIn.reset();
  return recorder.LastReplay().value_or(GameLogic::Replay{});
}

}  // namespace Testing
