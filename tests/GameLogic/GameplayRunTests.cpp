// The build run: landings judged by their offset, lives, combos, the end of a run and
// what the HUD, camera and finish screen are told.
#include "GameplayFixture.h"

#include "GameLogic/Gameplay/GameRules.h"
#include "GameLogic/Platform/PlatformSdkMgr.h"
#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/FinishUI.h"
#include "GameLogic/Screens/TipsUI.h"
#include "Platform/Core/StoredSettings.h"
#include "Platform/Engine/Audio/AudioDevice.h"
#include "Platform/Engine/Physics/Rigidbody.h"
#include "Platform/Engine/Render/ParticleSystem.h"
#include "Platform/StoreSdk/LocalBackend.h"
#include "Platform/StoreSdk/Sdk.h"

namespace GameLogic::Testing {
namespace {

// A playing effect of that template among the scene's root objects (pooled effects have no parent).
Engine::ParticleSystem* PlayingEffect(const std::string& name) {
  // Inactive objects are skipped, so an effect that has finished and gone back to its pool gives
  // null even though its object may still be a root of the scene.
  for (Engine::Transform* root : Engine::World::Current().ActiveScene().Roots()) {
    Engine::SceneObject& o = root->GetSceneObject();
    auto* effect = o.Name() == name && o.ActiveInHierarchy() ? o.GetComponent<Engine::ParticleSystem>() : nullptr;
    if (effect && effect->IsPlaying()) return effect;
  }
  return nullptr;
}

// The offset of the last "placed" line, read back as a number.
float LoggedOffset(const ::Testing::LogCapture& log) {
  // The text after this prefix is parsed with stof, so the prefix has to match the logged line to
  // the last character, the space included.
  const std::string prefix = "[BuildTowerSystem] 放置成功，偏移: ";
  // Stays -1 when no such line was logged. The tests land rooms at offsets of 0 or more, so -1
  // can't pass for a real one. Later entries overwrite earlier ones, which is how the last line
  // wins.
  float value = -1;
  for (const auto& e : log.Entries())
    if (e.Message.rfind(prefix, 0) == 0) value = std::stof(e.Message.substr(prefix.size()));
  return value;
}

// A fresh run has three lives and nothing placed, and its first room already hangs on the hook at
// local position zero. One spawn line in the log shows that starting a run creates a single room.
TEST_F(GameplayTest, LoadRoomSetsUpTheRunAndHangsTheGroundFloorRoomOnTheCrane) {
  StartRun();
  EXPECT_EQ(sent.ReSet, 1);
  EXPECT_EQ(Run().Hp, 3);
  EXPECT_EQ(Run().CurHomeCount, 0);
  ASSERT_TRUE(Run().CurHomeNode());
  EXPECT_EQ(Run().CurHomeNode()->Name(), "PF_HomeNodeBtm");
  Engine::SceneObject& hook = Find("SpawnNode");
  EXPECT_EQ(Run().CurHomeNode()->GetTransform().Parent(), &hook.GetTransform());
  EXPECT_EQ(Run().CurHomeNode()->GetTransform().LocalPosition(), Core::Vector3::Zero());
  auto* node = Run().CurHomeNode()->GetComponent<BhvHomeNode>();
  EXPECT_EQ(node->BasePos(), Find("SwingBaseNode").GetTransform().Position());
  EXPECT_EQ(log.Count("[BuildTowerSystem] 生成房屋节点"), 1u);
  EXPECT_TRUE(UIModule::Instance().HasWindow<BuildTowerUI>());
}

TEST_F(GameplayTest, ADropThrowsTheRoomWithTheDampedSwingVelocityAndASecondDropIsIgnored) {
  StartRun();
  // The crane needs some frames of swinging before it has a velocity to hand over to the room.
  app.Step(10);
  SceneObjectRef room = Run().CurHomeNode();
  // Copied before the drop, because the expected throw and the log line are both worked out from
  // the velocity at that moment.
  const Core::Vector3 swing = HomeSwingCtrl::Instance().SwingVelocity;
  Logic().Drop();
  Logic().Drop();
  EXPECT_EQ(Run().Steps, ESteps::Drop);
  EXPECT_EQ(room->GetTransform().Parent(), nullptr);
  auto* body = room->GetComponent<Engine::Rigidbody>();
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_NEAR(body->Velocity().x, Rules::ThrowVelocity(swing).x, 1e-4f);
  EXPECT_NEAR(body->Velocity().y, Rules::kThrowDownSpeed, 1e-4f);
  // The line holds the raw swing velocity, before damping. The count of one is what proves that
  // the second Drop did nothing.
  EXPECT_EQ(log.Count("[BuildTowerSystem] 开始丢落: PF_HomeNodeBtm Velocity:" + swing.ToString()), 1u);
}

// The game's numbers, without physics: the bands and what a throw and the sway do.
TEST(GameRulesTest, TheOffsetBandsThrowAndSwayKeepTheGamesNumbers) {
  using Rules::Landing;
  // Each band is tested on both sides of its limits: 0.2 is no longer a combo, 0.3 is still plain,
  // and 0.41 no longer stands. NaN compares false with every limit, so it has to end in the last
  // band and never count as a perfect landing.
  const std::pair<float, Landing> bands[] = {
      {0.0f, Landing::Combo},  {0.19f, Landing::Combo}, {0.2f, Landing::Plain},      {0.3f, Landing::Plain},
      {0.31f, Landing::Sway},  {0.409f, Landing::Sway}, {0.41f, Landing::SlidesOff}, {3.0f, Landing::SlidesOff},
      {std::nanf(""), Landing::SlidesOff},
  };
  for (auto [offset, landing] : bands) EXPECT_EQ(Rules::JudgeOffset(offset), landing) << offset;
  // x is damped to 0.6 of the swing (2.0 gives 1.2), y is replaced by the fixed downward speed
  // whatever the swing was, and z passes through unchanged.
  EXPECT_EQ(Rules::ThrowVelocity({2.0f, 5.0f, 0.5f}), Core::Vector3(1.2f, -10.0f, 0.5f));
  EXPECT_FLOAT_EQ(Rules::kRoomHeight, 0.8f);
  EXPECT_FLOAT_EQ(Rules::kSwayStepUp, 0.3f);
  EXPECT_FLOAT_EQ(Rules::kSwayStepDown, 0.15f);
  // The first two values fit 0.4 plus 0.03 per room: 0.49 for 3 rooms and 1.0 for 20. The same
  // line would give 12.4 for 400 rooms, so the 10 shows the upper cap.
  EXPECT_FLOAT_EQ(Rules::SwayFloor(3), 0.49f);
  EXPECT_FLOAT_EQ(Rules::SwayFloor(20), 1.0f);
  EXPECT_FLOAT_EQ(Rules::SwayFloor(400), 10.0f);
}

// One landing of a second room and what must follow from it. Combo matters only when Placed is
// true; SwayTarget is the expected target angle and is checked even for a room that doesn't stand.
struct OffsetCase {
  float Offset;
  bool Placed;
  bool Combo;
  float SwayTarget;
};

// The same bands through the run, its contacts and its controllers.
TEST_F(GameplayTest, TheOffsetToTheRoomBelowDecidesComboPlainLandingMoreSwayOrNoLanding) {
  // With a lowest angle of 0.4, one step up gives 0.7. These are the two numbers looked for in the
  // sway log lines below.
  const float floor = BuildShakeCtrl::DefMinAngle, swayed = floor + Rules::kSwayStepUp;
  const OffsetCase cases[] = {
      {Rules::kComboOffset - 0.01f, true, true, floor}, {Rules::kComboOffset, true, false, floor},
      {Rules::kSwayOffset, true, false, floor},         {Rules::kSwayOffset + 0.01f, true, false, swayed},
      {Rules::kStandOffset, false, false, floor},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.Offset);
    // Each case needs a run of its own, so the run left by the case before is torn down first.
    if (BuildTowerSystem::IsValid()) Run().DestroyRoom();
    // The messages and the log are emptied as well, since the checks below compare the whole list
    // of successes and search the whole log.
    sent = {};
    log.Clear();
    StartRun();
    Place(0);
    // Read after the ground floor room is down, so that the later difference belongs to the second
    // room alone.
    const float riseBefore = MoveGroupCtrl::Instance().TargetPosition().y;
    // Taken before the landing, because LastHomeNode moves on to the new room once that one is
    // placed.
    SceneObjectRef below = Run().LastHomeNode();
    Land(c.Offset);
    SceneObjectRef room = Run().CurHomeNode();
    EXPECT_NEAR(BuildShakeCtrl::Instance().ShakeTargetAngle(), c.SwayTarget, 1e-5f);
    // A room too far off isn't failed at once: the run stays in Drop and the body stays under
    // physics. It costs a life only when it touches the ground.
    if (!c.Placed) {
      EXPECT_EQ(Run().Steps, ESteps::Drop) << "left to slide off";
      EXPECT_EQ(Run().CurHomeCount, 1);
      EXPECT_FALSE(room->GetComponent<Engine::Rigidbody>()->IsKinematic());
      continue;
    }
    EXPECT_EQ(Run().CurHomeCount, 2);
    EXPECT_EQ(sent.HomeCount.back(), 2);
    // The log gives the offset as measured, also for a combo, whose room is then moved to x = 0
    // over the one below.
    EXPECT_NEAR(LoggedOffset(log), c.Offset, 1e-5f);
    EXPECT_EQ(room->GetTransform().Parent(), &below->GetTransform());
    EXPECT_TRUE(room->GetComponent<Engine::Rigidbody>()->IsKinematic());
    const Core::Vector3 local = room->GetTransform().LocalPosition();
    EXPECT_NEAR(local.x, c.Combo ? 0.0f : c.Offset, 2e-3f) << "in the frame of the slightly swaying room below";
    EXPECT_FLOAT_EQ(local.y, 0.8f);
    EXPECT_NEAR(MoveGroupCtrl::Instance().TargetPosition().y, riseBefore + 0.8f, 1e-5f);
    EXPECT_EQ(Run().ComboCount(), c.Combo ? 1 : 0);
    EXPECT_EQ(log.Contains("[BuildTowerSystem] 触发连击: 1"), c.Combo);
    // A step down from 0.4 would give 0.25; the logged 0.4 shows that the angle stops at its
    // lowest value.
    EXPECT_EQ(log.Contains("[BuildShakeCtrl]摇晃角度减少: 0.4"), c.Combo);
    // 0.5 lies between the two possible targets, 0.4 and 0.7, so this picks out the one case that
    // adds sway.
    EXPECT_EQ(log.Contains("[BuildShakeCtrl]摇晃角度增加: 0.7"), c.SwayTarget > 0.5f);
    EXPECT_EQ(PlayingEffect("ComboCollisionParticle") != nullptr, c.Combo);
    EXPECT_EQ(PlayingEffect("HomeCollisionParticle") != nullptr, !c.Combo);
    // The number sent is the room count after each placement, and the ground floor room is
    // reported too.
    EXPECT_EQ(sent.DropSuccess, (std::vector<int32_t>{1, 2}));
  }
}

// The first room has nothing below it to be measured against, so it counts as placed at offset 0
// but earns no combo, no rise and no change of sway.
TEST_F(GameplayTest, TheGroundFloorRoomShakesTheCameraWithoutRiseOrSwayAndWidensTheSwing) {
  StartRun();
  const Core::Vector3 groupTarget = MoveGroupCtrl::Instance().TargetPosition();
  EXPECT_FLOAT_EQ(HomeSwingCtrl::Instance().CurrentSwingWidth(), 0.8f);
  Land(0);
  SceneObjectRef room = Run().LastHomeNode();
  EXPECT_EQ(Run().CurHomeCount, 1);
  EXPECT_TRUE(log.Contains("[BuildTowerSystem] 放置成功，偏移: 0"));
  EXPECT_EQ(sent.Shake, (std::vector<std::pair<float, float>>{{0.15f, 0.1f}}));
  EXPECT_EQ(MoveGroupCtrl::Instance().TargetPosition(), groupTarget);
  EXPECT_FLOAT_EQ(BuildShakeCtrl::Instance().ShakeTargetAngle(), 0.4f);
  EXPECT_EQ(Run().ComboCount(), 0);
  // Only the ground floor room hangs directly under the group. Later rooms become children of the
  // room below them, so each one carries all those above it.
  EXPECT_EQ(room->GetTransform().Parent(), &Run().HomeGroup()->GetTransform());
  Engine::ParticleSystem* dust = PlayingEffect("HomeCollisionParticle");
  ASSERT_NE(dust, nullptr);
  EXPECT_TRUE(Core::Vector3::Approximately(dust->GetTransform().Position(), room->GetTransform().Position(), 1e-4f));

  // The widening from 0.8 to 1.4 is gradual: it is under way after 0.75 s and complete by 1.55 s.
  app.StepSeconds(0.75);
  const float halfway = HomeSwingCtrl::Instance().CurrentSwingWidth();
  EXPECT_GT(halfway, 0.8f);
  EXPECT_LT(halfway, 1.4f);
  app.StepSeconds(0.8);
  EXPECT_FLOAT_EQ(HomeSwingCtrl::Instance().CurrentSwingWidth(), 1.4f);
  EXPECT_FALSE(PlayingEffect("HomeCollisionParticle")) << "the finished effect went back to its pool";
}

TEST_F(GameplayTest, AFailedGroundFloorRoomIsFollowedByAnotherGroundFloorRoom) {
  StartRun();
  Logic().Drop();
  // Called directly, without physics, to fail the room while nothing has been placed yet.
  Logic().OnDropFailed();
  EXPECT_EQ(Run().Hp, 2);
  WaitForRoom();
  EXPECT_EQ(Run().CurHomeNode()->Name(), "PF_HomeNodeBtm");
  // Longer than the 1.55 s within which a placed room has widened the swing fully, so an unchanged
  // 0.8 means that the widening never began.
  app.StepSeconds(1.6);
  EXPECT_FLOAT_EQ(HomeSwingCtrl::Instance().CurrentSwingWidth(), 0.8f) << "only a placed room widens the swing";
}

TEST_F(GameplayTest, TouchingTheGroundAfterTheFirstRoomCostsALifeResetsTheComboAndPoolsTheRoom) {
  StartRun();
  Place(0);
  // Within 0.2, so it is a perfect landing. The ground floor room doesn't count towards the combo,
  // which leaves it at 1.
  Place(0.05f);
  ASSERT_EQ(Run().ComboCount(), 1);
  // Kept from here on, because the run lets go of its current room when it fails while the object
  // itself lives on in the pool.
  SceneObjectRef room = Run().CurHomeNode();
  TouchGround();
  EXPECT_EQ(Run().Steps, ESteps::DropComplete);
  EXPECT_EQ(Run().Hp, 2);
  EXPECT_EQ(sent.Hp, std::vector<int32_t>{2});
  EXPECT_EQ(sent.Combo.back(), 0);
  EXPECT_EQ(Run().ComboCount(), 0);
  // The running combo is lost, but the best combo of the run is kept for the finish screen.
  EXPECT_EQ(Run().MaxComboCount(), 1);
  EXPECT_EQ(Run().CurHomeCount, 2);
  EXPECT_FALSE(Run().CurHomeNode());
  EXPECT_FALSE(room->ActiveSelf());
  // Pooled rooms are parked far below the scene with physics switched off, so they can neither
  // fall nor touch the tower.
  EXPECT_TRUE(Core::Vector3::Approximately(room->GetTransform().Position(), {0, -1000, 0}, 1e-3f));
  EXPECT_TRUE(room->GetComponent<Engine::Rigidbody>()->IsKinematic());

  // At 60 frames a second, 11 frames are about 183 ms and 13 are about 217 ms, which puts the 200
  // ms wait between the two checks.
  app.Step(11);
  EXPECT_EQ(Run().Steps, ESteps::DropComplete) << "the next room comes 200 ms later";
  app.Step(2);
  EXPECT_EQ(Run().Steps, ESteps::WaitDrop);
  EXPECT_EQ(Run().CurHomeNode(), room) << "the pooled room is reused";
  EXPECT_TRUE(room->ActiveSelf());
}

TEST_F(GameplayTest, EveryTwentiethRoomRestoresALifeUpToThreeWithTheHealthEffect) {
  StartRun();
  // Lands all rooms at 0.25, a plain landing that starts no combo and adds no sway. The last one
  // uses Land so that its effect and messages can be checked straight after the contact.
  auto placeUpTo = [&](int count) {
    while (Run().CurHomeCount < count - 1) Place(0.25f);
    Land(0.25f);
  };
  placeUpTo(20);
  EXPECT_EQ(sent.Hp, std::vector<int32_t>{3}) << "at three lives the HUD still hears 3";
  EXPECT_TRUE(log.Contains("[BuildTowerSystem] 恢复1点生命值，当前生命值: 3"));
  Engine::ParticleSystem* hearts = PlayingEffect("HealthParticle");
  ASSERT_NE(hearts, nullptr);
  EXPECT_TRUE(Core::Vector3::Approximately(hearts->GetTransform().Position(),
                                           Run().LastHomeNode()->GetTransform().Position(), 1e-4f));
  EXPECT_FALSE(PlayingEffect("HomeCollisionParticle")) << "instead of the landing effect";
  // A drop needs a room on the crane, so each landing or failure is followed by a wait for the
  // next one.
  WaitForRoom();
  TouchGround();
  WaitForRoom();
  placeUpTo(40);
  WaitForRoom();
  TouchGround();
  WaitForRoom();
  EXPECT_EQ(Run().Hp, 2);
  WaitForRoom();
  TouchGround();
  WaitForRoom();
  placeUpTo(60);
  // In order: room 20 at full lives (3), a failure (2), room 40 (3), two failures (2, 1), room 60
  // (2).
  EXPECT_EQ(sent.Hp, (std::vector<int32_t>{3, 2, 3, 2, 1, 2}));
  EXPECT_EQ(Run().Hp, 2);
}

TEST_F(GameplayTest, TheComboEndsThreeSecondsAfterTheLastPerfectLanding) {
  StartRun();
  Place(0);
  Place(0.1f);
  // One second is well inside the 3 s the combo lives, so the next perfect landing raises it to 2
  // and starts the timer again.
  app.StepSeconds(1.0);
  Place(0.15f);
  EXPECT_EQ(sent.Combo, (std::vector<int32_t>{1, 2}));
  // Place runs on until the next room hangs, which takes the 200 ms of the spawn, or 12 frames.
  // The timer has already lost those 0.2 s and stands at 2.8.
  EXPECT_FLOAT_EQ(Run().ComboTimer(), 3.0f - 12.0f / 60.0f);
  // 12 + 166 = 178 frames are about 2.97 s after the landing; the 4 frames that follow make 182,
  // about 3.03 s.
  app.Step(166);
  EXPECT_EQ(sent.Combo.back(), 2) << "still alive just before 3 s";
  app.Step(4);
  EXPECT_EQ(sent.Combo.back(), 0);
  EXPECT_EQ(Run().ComboCount(), 0);
  EXPECT_EQ(Run().MaxComboCount(), 2);
}

TEST_F(GameplayTest, ARunWithARoomLimitEndsOnItsLastRoomWithoutSubmitting) {
  StartRun(2);
  Place(0);
  Land(0.1f);
  EXPECT_EQ(Run().Steps, ESteps::Success);
  EXPECT_TRUE(log.Contains("[BuildTowerSystem] 已达到最大放置数: 2"));
  // The finish message holds the rooms placed, the stored best and the highest combo: 2 rooms, no
  // earlier best, one perfect landing.
  EXPECT_EQ(sent.Finish, (std::vector<std::vector<int32_t>>{{2, 0, 1}}));
  EXPECT_TRUE(UIModule::Instance().HasWindow<FinishUI>());
  // Half a second is more than the 200 ms spawn wait, so a third room would have appeared by now.
  app.Step(30);
  EXPECT_EQ(log.Count("[BuildTowerSystem] 生成房屋节点"), 2u);
}

TEST_F(GameplayTest, TheTipsShowOncePerInstallationAndNotInALimitedRun) {
  // The flag is kept in the stored settings, so whatever an earlier test left there has to go
  // first.
  Core::StoredSettings::Shared().DeleteKey("BuildTower_Tips_Shown");
  StartRun(3);
  EXPECT_FALSE(UIModule::Instance().HasWindow<TipsUI>());
  // A limited run must not use up the one showing either, or the next normal run would start
  // without the tips.
  EXPECT_FALSE(Core::StoredSettings::Shared().HasKey("BuildTower_Tips_Shown"));
  Run().DestroyRoom();
  StartRun();
  EXPECT_TRUE(UIModule::Instance().HasWindow<TipsUI>());
  EXPECT_EQ(Core::StoredSettings::Shared().GetInt("BuildTower_Tips_Shown"), 1);
  // Closed by hand, so that the last check can only fail if the third run opens the window again.
  UIModule::Instance().CloseUI<TipsUI>();
  Run().DestroyRoom();
  StartRun();
  EXPECT_FALSE(UIModule::Instance().HasWindow<TipsUI>());
}

// Runs that end through three failures, with the platform's leaderboard behind them.
class GameplayEndTest : public GameplayTest {
 protected:
  // The overrides must be set before Init and are cleared right after it, so that they don't reach
  // later tests. The sign-in has to finish here because the leaderboard refuses scores while
  // nobody is signed in.
  void SetUp() override {
    GameplayTest::SetUp();
    StoreSdk::ConfigOverrides overrides;
    overrides.PlayerName = "builder";
    overrides.LoginDelayMs = 10;
    StoreSdk::Sdk::SetLaunchOverrides(overrides);
    PlatformSdkMgr::Init();
    StoreSdk::Sdk::SetLaunchOverrides({});
    PlatformSdkMgr::Login();
    ASSERT_TRUE(app.StepUntil([&] { return log.Contains("登录成功"); }, 120));
  }
  void TearDown() override {
    GameplayTest::TearDown();
    // UserInfo is static and would otherwise still name this player in the next test.
    PlatformSdkMgr::UserInfo.reset();
  }
  int64_t Best() {
    // An empty board reads as 0, the same as having no score.
    auto board = StoreSdk::Sdk::Current().Local()->TopScores(PlatformSdkMgr::LeaderboardIDs::Once());
    return board.empty() ? 0 : board[0].Score;
  }
  // A run of `rooms` placed rooms (every other one perfect, so the combo reaches 3), then three failures.
  void PlayAndLose(int rooms) {
    // For 7 rooms the offsets run 0.25, 0.1, 0.25, 0.1, 0.25, 0.1, 0.25. The three perfect
    // landings give a combo of 3, because a plain landing in between doesn't end it. No wait
    // follows the last failure: the run is over and no room will come.
    StartRun();
    while (Run().CurHomeCount < rooms) Place(Run().CurHomeCount % 2 ? 0.1f : 0.25f);
    TouchGround();
    WaitForRoom();
    TouchGround();
    WaitForRoom();
    TouchGround();
  }
};

TEST_F(GameplayEndTest, ThreeFailuresEndTheRunSubmitANewBestAndOpenTheFinishScreen1200MsLater) {
  PlatformSdkMgr::SubmitLeaderboardScores(5);
  ASSERT_TRUE(app.StepUntil([&] { return log.Contains("分数提交成功"); }, 120));
  // Without this, the wait for the second submission would be satisfied at once by the line of the
  // first.
  log.Clear();
  PlayAndLose(7);
  EXPECT_EQ(Run().HistoricalHomeCount(), 5) << "the stored best arrived";
  EXPECT_EQ(Run().Steps, ESteps::Fail);
  EXPECT_EQ(Run().Hp, 0);
  EXPECT_TRUE(sent.Finish.empty());
  // 71 frames are about 1.18 s and 73 about 1.22 s, on either side of the 1.2 s delay.
  app.Step(71);
  EXPECT_TRUE(sent.Finish.empty()) << "not before 1.2 s";
  EXPECT_FALSE(UIModule::Instance().HasWindow<FinishUI>());
  app.Step(2);
  EXPECT_EQ(sent.Finish, (std::vector<std::vector<int32_t>>{{7, 5, 3}}));
  EXPECT_TRUE(UIModule::Instance().HasWindow<FinishUI>());
  ASSERT_TRUE(app.StepUntil([&] { return log.Contains("分数提交成功"); }, 120)) << "a new best is submitted";
  EXPECT_EQ(Best(), 7);
}

TEST_F(GameplayEndTest, ABestEqualToTheStoredOneIsNotSubmitted) {
  PlatformSdkMgr::SubmitLeaderboardScores(7);
  ASSERT_TRUE(app.StepUntil([&] { return log.Contains("分数提交成功"); }, 120));
  log.Clear();
  PlayAndLose(7);
  EXPECT_EQ(Run().HistoricalHomeCount(), 7);
  // Two seconds cover the 1.2 s before the finish screen and leave time for a submission to show
  // up.
  app.Step(120);
  EXPECT_EQ(sent.Finish, (std::vector<std::vector<int32_t>>{{7, 7, 3}}));
  // This shorter text begins both the success and the failure line, so it rules out an attempt of
  // either outcome.
  EXPECT_FALSE(log.Contains("分数提交"));
}

TEST_F(GameplayTest, SpawnsAndEndsOfATornDownRunDoNothing) {
  StartRun();
  Place(0);
  TouchGround();  // a spawn is now waiting its 200 ms
  Run().DestroyRoom();
  app.StepSeconds(1.0);
  EXPECT_EQ(Run().Steps, ESteps::None);
  // The two lines are the ground floor room and the one that missed. The waiting spawn would have
  // added a third.
  EXPECT_EQ(log.Count("[BuildTowerSystem] 生成房屋节点"), 2u);

  StartRun();
  // With one life left a single miss ends the run, and the finish screen is then waiting its 1.2 s
  // when the run is torn down.
  Run().Hp = 1;
  Place(0);
  TouchGround();
  ASSERT_EQ(Run().Steps, ESteps::Fail);
  Run().DestroyRoom();
  app.StepSeconds(2.0);
  EXPECT_TRUE(sent.Finish.empty()) << "no finish screen for a torn-down run";
  EXPECT_FALSE(UIModule::Instance().HasWindow<FinishUI>());
}

TEST_F(GameplayTest, ANewerRunMakesTheOlderRunsWaitingSpawnHarmless) {
  StartRun();
  Place(0);
  TouchGround();
  log.Clear();
  // Started without tearing down the old run, whose spawn is still waiting. That spawn has to
  // notice that its run is no longer the current one.
  StartRun();
  app.StepSeconds(1.0);
  EXPECT_EQ(log.Count("[BuildTowerSystem] 生成房屋节点"), 1u) << "only the new run's first room";
  // A room from the old run would be an upper one, as that run already had its ground floor.
  EXPECT_EQ(Run().CurHomeNode()->Name(), "PF_HomeNodeBtm");
  EXPECT_FALSE(log.Contains("already added"));
  Land(0);
  EXPECT_EQ(Run().CurHomeCount, 1);
}

// Both rooms report the contact of a landing; only the falling room's counts.
TEST_F(GameplayTest, ALandingOnARoomPlaysTheCollisionSoundOnce) {
  StartRun();
  Place(0);
  auto collisionVoices = [] {
    auto voices = Engine::AudioDevice::Current().Voices(Engine::AudioChannel::Sound);
    return std::count_if(voices.begin(), voices.end(), [](auto& v) { return v.Clip == "sounds_collision"; });
  };
  // Measured as a difference, since the ground floor room's own landing may still be sounding.
  const auto before = collisionVoices();
  SceneObjectRef below = Run().LastHomeNode();
  Logic().Drop();
  Engine::SceneObject& room = *Run().CurHomeNode();
  // Off by 0.25: a plain landing (a combo stops the sound channel for its own sound).
  room.GetTransform().SetPosition(below->GetTransform().Position() + Core::Vector3{0.25f, 0.8f, 0});
  // The order the physics reports them in varies; the room below first is the harder one.
  Logic().OnDropCollide(below, Run().CurHomeNode());
  // The second report of the same landing must neither place the room again nor play the sound
  // again.
  Logic().OnDropCollide(Run().CurHomeNode(), below);
  EXPECT_EQ(Run().CurHomeCount, 2);
  EXPECT_EQ(collisionVoices() - before, 1);
}

}  // namespace
}  // namespace GameLogic::Testing
