#include "App/GameTypes.h"
#include "GameLogic/App/GameModule.h"
#include "GameLogic/Core/Singleton.h"
#include "GameLogic/Screens/TipsUI.h"
#include "GameLogic/UI/UIModule.h"
#include "Platform/Framework/ResourceModule.h"
#include "Platform/Framework/UpdateDriver.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

namespace GameLogic {

// Outside the anonymous namespace so that its full name is "GameLogic.SingletonProbe".
class SingletonProbe : public Singleton<SingletonProbe> {};

namespace {

std::vector<std::string> gReleased;

class Alpha : public Singleton<Alpha> {
 protected:
  void OnRelease() override { gReleased.push_back("Alpha"); }
};
class Beta : public Singleton<Beta> {
 protected:
  void OnRelease() override { gReleased.push_back("Beta"); }
};
class Gamma : public Singleton<Gamma>, public IUpdate, public ILateUpdate {
 public:
  int Updates = 0, Lates = 0;
  void OnUpdate() override { ++Updates; }
  void OnLateUpdate() override { ++Lates; }

 protected:
  void OnRelease() override { gReleased.push_back("Gamma"); }
};

// Opens another participant from inside its own pass.
class Spawner : public Singleton<Spawner>, public IUpdate {
 public:
  void OnUpdate() override { Gamma::Instance(); }
};

class Manager : public SingletonBehaviour<Manager> {
 public:
  int Loads = 0;

 protected:
  void OnLoad() override { ++Loads; }
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override { gReleased.clear(); }
  void TearDown() override { SingletonSystem::Release(); }
  Testing::TestApp app;
};

}  // namespace

TEST_F(SingletonTest, ReleasedLastFirstAndReleasingTwiceIsHarmless) {
  Alpha::Instance();
  Beta::Instance();
  Gamma::Instance();
  EXPECT_EQ(SingletonSystem::SingletonCount(), 3u);
  SingletonSystem::Release();
  EXPECT_EQ(gReleased, (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
  EXPECT_FALSE(Alpha::IsValid());
  EXPECT_EQ(SingletonSystem::UpdateCount(), 0u);
  SingletonSystem::Release();
  EXPECT_EQ(gReleased.size(), 3u);
  // A later access makes a fresh one.
  Alpha::Instance();
  EXPECT_TRUE(Alpha::IsValid());
}

TEST_F(SingletonTest, UpdateAndLatePassesRunOncePerFrameAndStopAfterRelease) {
  Gamma& g = Gamma::Instance();
  app.Step(3);
  EXPECT_EQ(g.Updates, 3);
  EXPECT_EQ(g.Lates, 3);
  g.Release();
  EXPECT_EQ(SingletonSystem::UpdateCount(), 0u);
  EXPECT_EQ(SingletonSystem::LateUpdateCount(), 0u);
  app.Step(2);  // would crash if a freed participant were still listed
}

TEST_F(SingletonTest, GetSingletonUsesTheFullName) {
  SingletonProbe::Instance();
  EXPECT_NE(SingletonSystem::GetSingleton("GameLogic.SingletonProbe"), nullptr);
  EXPECT_EQ(SingletonSystem::GetSingleton("SingletonProbe"), nullptr);
}

TEST_F(SingletonTest, ChangingAListDuringItsPassEndsThePassWithAnError) {
  Testing::LogCapture log;
  Spawner::Instance();
  app.Step();
  EXPECT_TRUE(Gamma::IsValid());
  EXPECT_TRUE(log.Contains("Collection was modified"));
  log.Clear();
  app.Step();
  EXPECT_EQ(Gamma::Instance().Updates, 1);
}

TEST_F(SingletonTest, SceneSingletonIsFoundUnderItsNameAndDuplicatesRemoveThemselves) {
  Engine::SceneObject& placed = Engine::SceneObject::Create("Manager");
  Manager& m = placed.AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &m) << "the object at /Manager is reused";
  EXPECT_EQ(m.Loads, 1);
  EXPECT_TRUE(SingletonSystem::ContainsKey("Manager"));

  Engine::SceneObject& extra = Engine::SceneObject::Create("Other");
  Engine::Handle<Engine::SceneObject> hExtra(&extra);
  Manager& duplicate = extra.AddComponent<Manager>();
  EXPECT_EQ(duplicate.Loads, 0);
  app.Step();
  EXPECT_FALSE(hExtra.IsAlive());
  EXPECT_EQ(Manager::Instance(), &m);
}

TEST_F(SingletonTest, SceneSingletonIsCreatedWhenMissingAndSurvivesSceneLoads) {
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetSceneObject().Name(), "Manager");
  EXPECT_EQ(m->Loads, 1);
  EXPECT_TRUE(m->GetSceneObject().GetScene()->IsPersistent());
  Manager::Release();
  app.Step();
  EXPECT_FALSE(Manager::IsValid());
  EXPECT_FALSE(SingletonSystem::ContainsKey("Manager"));
}

// Singletons hold the objects and modules of the application they were made in, so they
// end with it, whoever started them: the next application of the process starts afresh.
TEST(SingletonLifetimeTest, SingletonsEndWithTheirApplication) {
  gReleased.clear();
  {
    Testing::TestApp app;
    Alpha::Instance();
    Gamma::Instance();
  }
  EXPECT_EQ(gReleased, (std::vector<std::string>{"Gamma", "Alpha"}));
  EXPECT_FALSE(Alpha::IsValid());
  EXPECT_EQ(SingletonSystem::SingletonCount(), 0u);
  EXPECT_EQ(SingletonSystem::UpdateCount(), 0u);
}

// A second game in one process (the benchmarks start several) showed its windows without
// their layouts: the layout loader still read the resource module of the first one.
TEST(SingletonLifetimeTest, ALaterApplicationInTheProcessLoadsTheWindowLayouts) {
  for (int launch = 1; launch <= 2; ++launch) {
    Testing::TestApp app;
    Testing::LogCapture log;
    App::RegisterGameTypes();
    GameModule::Resource()->SetAssetRoot(Testing::SourceAssetsDir());
    app.World().LoadSceneNow("MainUI");
    UIModule::Instance().ShowUI<TipsUI>();
    app.Step(3);
    UIWindow* tips = UIModule::Instance().GetWindow(WindowType::Of<TipsUI>().QualifiedName);
    ASSERT_NE(tips, nullptr) << "launch " << launch;
    EXPECT_TRUE(tips->IsPrepare()) << "launch " << launch;
    // Under this application's UI root, not the first one's.
    ASSERT_NE(UIModule::UIRoot(), nullptr) << "launch " << launch;
    ASSERT_NE(tips->rootTransform(), nullptr) << "launch " << launch;
    EXPECT_EQ(tips->rootTransform()->Parent(), UIModule::UIRoot()) << "launch " << launch;
    EXPECT_EQ(log.CountAtLevel(Core::LogLevel::Error), 0u) << "launch " << launch;
  }
}

}  // namespace GameLogic
