/*
 * Checks transform hierarchies and rotation helpers against placements worked out by hand. The
 * transform tests start a test application, build a small object tree and read positions, order or
 * parents back after each change. The rotation test works on plain values and needs no
 * application. Most comparisons allow a small tolerance, because the results pass through
 * floating-point trigonometry.
 */
#include "Platform/Engine/World.h"
#include "Support/TestApp.h"

#include <gtest/gtest.h>

using namespace Engine;
using Core::Quaternion;
using Core::Vector3;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(TransformTest, WorldPlacementFollowsParentsAndCachesStayCurrent) {
  Testing::TestApp app;
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b", &a.GetTransform());
  Transform& ta = a.GetTransform();
  Transform& tb = b.GetTransform();
  tb.SetLocalPosition({1, 0, 0});
  ta.SetLocalPosition({0, 2, 0});
  // The world position is read after each change to the parent, so a value cached by the previous
  // read would be caught as stale.
  ExpectNear(tb.Position(), {1, 2, 0});
  // A quarter turn about z takes the child's offset (1, 0, 0) to (0, 1, 0), so y = 2 + 1 = 3.
  // Doubling the parent's scale below doubles the offset, so y = 2 + 2 = 4.
  ta.SetLocalRotation(Quaternion::Euler(0, 0, 90));
  ExpectNear(tb.Position(), {0, 3, 0});
  ta.SetLocalScale({2, 2, 2});
  ExpectNear(tb.Position(), {0, 4, 0});
  // Setting a world position has to be undone through the parent's scale and turn to get a local
  // one; the child's rotation stays the parent's 90 degrees.
  tb.SetPosition({5, 5, 0});
  ExpectNear(tb.Position(), {5, 5, 0});
  EXPECT_NEAR(Quaternion::Angle(tb.Rotation(), Quaternion::Euler(0, 0, 90)), 0, 1e-3);
}

TEST(TransformTest, SetParentKeepsOrResetsWorldPlacement) {
  Testing::TestApp app;
  SceneObject& p = SceneObject::Create("p");
  p.GetTransform().SetLocalPosition({10, 0, 0});
  p.GetTransform().SetLocalRotation(Quaternion::Euler(0, 0, 45));
  SceneObject& c = SceneObject::Create("c");
  c.GetTransform().SetLocalPosition({1, 1, 0});

  // With true the world position survives attaching and detaching, so the local one must change.
  // With false, further down, the local position survives and the object moves in the world.
  c.GetTransform().SetParent(&p.GetTransform(), true);
  ExpectNear(c.GetTransform().Position(), {1, 1, 0});
  c.GetTransform().SetParent(nullptr, true);
  ExpectNear(c.GetTransform().Position(), {1, 1, 0});

  c.GetTransform().SetParent(&p.GetTransform(), false);
  ExpectNear(c.GetTransform().LocalPosition(), {1, 1, 0});
  ExpectNear(c.GetTransform().Position(), p.GetTransform().TransformPoint({1, 1, 0}));
  // A parent below the child itself would make a cycle.
  p.GetTransform().SetParent(&c.GetTransform());
  EXPECT_EQ(p.GetTransform().Parent(), nullptr);
}

TEST(TransformTest, ChildrenOrderAndSiblingIndex) {
  Testing::TestApp app;
  SceneObject& p = SceneObject::Create("p");
  SceneObject& x = SceneObject::Create("x", &p.GetTransform());
  SceneObject& y = SceneObject::Create("y", &p.GetTransform());
  SceneObject& z = SceneObject::Create("z", &p.GetTransform());
  EXPECT_EQ(p.GetTransform().ChildCount(), 3);
  EXPECT_EQ(p.GetTransform().GetChild(1), &y.GetTransform());
  // Moving z to the front gives z, x, y, so x slides from index 0 to 1.
  z.GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(p.GetTransform().GetChild(0), &z.GetTransform());
  EXPECT_EQ(x.GetTransform().SiblingIndex(), 1);
  // An index equal to the child count is out of range and yields null.
  EXPECT_EQ(p.GetTransform().GetChild(3), nullptr);
}

TEST(QuaternionTest, EulerRoundTripsAndRotateTowardsLandsOnTarget) {
  const Vector3 angles[] = {{0, 0, 30}, {10, 20, 30}, {0, 90, 0}, {80, 0, 170}};
  for (Vector3 e : angles) {
    Quaternion q = Quaternion::Euler(e);
    Quaternion back = Quaternion::Euler(q.EulerAngles());
    // The angle between the two rotations is compared, not the Euler triples, since different
    // triples can describe the same rotation.
    EXPECT_NEAR(Quaternion::Angle(q, back), 0, 1e-2) << e.ToString();
  }
  Quaternion from = Quaternion::Identity();
  Quaternion to = Quaternion::Euler(0, 0, 90);
  Quaternion step = Quaternion::RotateTowards(from, to, 30);
  EXPECT_NEAR(Quaternion::Angle(from, step), 30, 1e-2);
  // A step of 120 exceeds the 90 degrees left, so the result must be the target itself, without
  // overshoot; hence the exact comparison.
  EXPECT_EQ(Quaternion::RotateTowards(from, to, 120), to);
  // Look along +x: forward (0,0,1) maps onto +x.
  ExpectNear(Quaternion::LookRotation({1, 0, 0}) * Vector3::Forward(), {1, 0, 0});
  ExpectNear(Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3::Right(), {0, 1, 0});
  Quaternion half = Quaternion::Slerp(from, to, 0.5f);
  EXPECT_NEAR(Quaternion::Angle(from, half), 45, 1e-2);
}
