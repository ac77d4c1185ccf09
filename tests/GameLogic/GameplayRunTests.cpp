// The build run: landings judged by their offset, lives, combos, the end of a run and
// what the HUD, camera and finish screen are told.
#include "GameplayFixture.h"

#include "GameLogic/Screens/BuildTowerUI.h"
#include "GameLogic/Screens/FinishUI.h"
#include "Platform/Engine/Physics/Rigidbody.h"
#include "Platform/Engine/Render/ParticleSystem.h"

namespace GameLogic::Testing {
namespace {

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
  EXPECT_TRUE(log.Contains("[BuildTowerSystem] 生成房屋节点"));
  EXPECT_TRUE(UIModule::Instance().HasWindow<BuildTowerUI>());
}

}  // namespace
}  // namespace GameLogic::Testing
