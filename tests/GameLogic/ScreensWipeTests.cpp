/*
 * Checks the four-bar screen wipe by starting wipes, stepping frames of 1/60 s and comparing
 * progress, bar scales and callback counts. Progress runs from 0, open, to 1, covered, and a full
 * wipe takes 0.4 s. Starting a wipe resets the progress at once and replaces any wipe still
 * running, together with its callback.
 */
#include "GameLogic/Screens/RectWipeTransitionUI.h"
#include "Platform/Engine/Time.h"
#include "ScreensFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace GameLogic;

class ScreensWipeTest : public Testing::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    wipe = Show<RectWipeTransitionUI>();
    ASSERT_NE(wipe, nullptr);
  }
  Core::Vector3 Scale(const char* bar) { return Child<UI::Image>(*wipe, bar).GetTransform().LocalScale(); }
  // The bars follow the progress: top and bottom in height, left and right in width.
  void ExpectBarsAt(float p) {
    EXPECT_EQ(Scale("m_imgTop"), (Core::Vector3{1, p, 1}));
    EXPECT_EQ(Scale("m_imgBottom"), (Core::Vector3{1, p, 1}));
    EXPECT_EQ(Scale("m_imgLeft"), (Core::Vector3{p, 1, 1}));
    EXPECT_EQ(Scale("m_imgRight"), (Core::Vector3{p, 1, 1}));
  }
  // Steps until `done` or 2 s; the seconds it took.
  double SecondsUntil(const std::function<bool()>& done) {
    // Unscaled time keeps the measurement independent of the time scale. A condition that is never
    // met yields about 2 s, which then fails the caller's check against 0.4.
    double start = Engine::Time::UnscaledNow();
    app.StepUntil(done, 120);
    return Engine::Time::UnscaledNow() - start;
  }

  RectWipeTransitionUI* wipe = nullptr;
};

TEST_F(ScreensWipeTest, TheLayoutStartsOpenAndAWipeInCoversTheScreenInFourTenthsOfASecond) {
  ExpectBarsAt(0);
  int covered = 0;
  Wipe().WipeIn([&] { ++covered; });
  app.Step(6);
  EXPECT_GT(wipe->Progress(), 0.0f);
  EXPECT_LT(wipe->Progress(), 1.0f);
  ExpectBarsAt(wipe->Progress());
  // The six frames already stepped count as 0.1 s, so about 0.3 s should remain. The tolerance is
  // one and a half frames, or 0.025 s.
  EXPECT_NEAR(SecondsUntil([&] { return covered > 0; }) + 6.0 / 60, 0.4, 1.5 / 60);
  EXPECT_EQ(covered, 1);
  ExpectBarsAt(1);

  // Covered, the bars hide everything: a tap in the middle lands on a bar.
  UI::Graphic* hit = UI::UISystem::Current().RaycastTop({270, 480});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetSceneObject().GetTransform().Parent(), wipe->rootTransform());

  int opened = 0;
  Wipe().WipeOut([&] { ++opened; });
  app.StepSeconds(0.5);
  EXPECT_EQ(opened, 1);
  ExpectBarsAt(0);
  EXPECT_EQ(UI::UISystem::Current().RaycastTop({270, 480}), nullptr) << "open again: nothing in the way";

  // Without a callback a wipe just ends.
  Wipe().WipeIn(nullptr);
  app.StepSeconds(0.5);
  ExpectBarsAt(1);
  EXPECT_EQ(covered, 1);
}

TEST_F(ScreensWipeTest, ANewWipeStopsTheRunningOneAndDropsItsCallback) {
  Wipe().WipeIn(nullptr);
  app.StepSeconds(0.5);
  int outDone = 0, inDone = 0;
  Wipe().WipeOut([&] { ++outDone; });
  app.StepSeconds(0.2);
  ASSERT_GT(wipe->Progress(), 0.0f);
  ASSERT_LT(wipe->Progress(), 1.0f);

  Wipe().WipeIn([&] { ++inDone; });
  EXPECT_EQ(wipe->Progress(), 0.0f) << "the wipe in restarts from open";
  app.Step();
  EXPECT_LT(wipe->Progress(), 0.2f);
  ExpectBarsAt(wipe->Progress());
  // The single frame stepped above is added back, so the whole duration is measured from the
  // WipeIn call.
  double took = SecondsUntil([&] { return inDone > 0; }) + 1.0 / 60;
  EXPECT_NEAR(took, 0.4, 1.5 / 60);
  app.StepSeconds(1.0);
  EXPECT_EQ(inDone, 1);
  EXPECT_EQ(outDone, 0) << "the stopped wipe's callback never runs";
  ExpectBarsAt(1);
}

TEST_F(ScreensWipeTest, TwoWipeInsInARowRunOnlyTheSecondCallbackFourTenthsAfterIt) {
  std::vector<std::string> calls;
  Wipe().WipeIn([&] { calls.push_back("first"); });
  app.StepSeconds(0.25);
  Wipe().WipeIn([&] { calls.push_back("second"); });
  // The first wipe would have ended 0.15 s after the second began, so 0.4 s shows that the second
  // runs its full length from its own start.
  EXPECT_NEAR(SecondsUntil([&] { return !calls.empty(); }), 0.4, 1.5 / 60);
  app.StepSeconds(1.0);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST_F(ScreensWipeTest, AWipeOutOnAnOpenScreenSnapsToCoveredThenOpens) {
  int opened = 0;
  Wipe().WipeOut([&] { ++opened; });
  // Read before any step: WipeOut itself sets the progress to 1, even though the screen was open.
  EXPECT_EQ(wipe->Progress(), 1.0f);
  app.Step();
  EXPECT_GT(wipe->Progress(), 0.8f);
  ExpectBarsAt(wipe->Progress());
  app.StepSeconds(0.45);
  EXPECT_EQ(opened, 1);
  ExpectBarsAt(0);
}

TEST_F(ScreensWipeTest, TheWipePlaysWhileGameTimeStandsStill) {
  Engine::Time::SetTimeScale(0);
  const double gameTime = Engine::Time::Now();
  int covered = 0, opened = 0;
  // The wipe out is started from inside the wipe in's callback, so this also checks that a
  // callback may begin the next wipe.
  Wipe().WipeIn([&] {
    ++covered;
    Wipe().WipeOut([&] { ++opened; });
  });
  // 0.45 s is three frames more than the 0.4 s a wipe takes.
  app.StepSeconds(0.45);
  EXPECT_EQ(covered, 1);
  app.StepSeconds(0.45);
  EXPECT_EQ(opened, 1);
  ExpectBarsAt(0);
  EXPECT_EQ(Engine::Time::Now(), gameTime);
}

}  // namespace
