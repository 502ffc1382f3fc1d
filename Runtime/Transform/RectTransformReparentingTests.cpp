/*
 * Moves a child between canvases of 200 by 100 and 400 by 300 and checks what survives: the place
 * in the world, or the values relative to the parent. GetRect settles the layout where a case
 * needs a known start, and the message record is cleared so that it holds only what the
 * reparenting sends.
 */
#include "Runtime/Transform/RectTransform.h"

#include <gtest/gtest.h>

#include "Runtime/Transform/RectTransformTestFixture.h"

using UI::RectTransform;

namespace
{
// The tolerance is absolute and per axis; it absorbs the rounding of a world position converted
// through a parent scaled by 2.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST_F(RectTransformTest, ReparentingKeepingTheWorldPoseKeepsPositionAndSize)
{
    RectTransform* left = MakeCanvas("left", 200, 100);
    RectTransform* right = MakeCanvas("right", 400, 300);
    right->SetLocalPosition(Vector3f(1000, 20, 0));
    right->SetLocalScale(Vector3f(2, 2, 1));
    RectTransform* child = MakeRect("child", left);
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    child->SetSizeDelta(Vector2f(0, 0));
    child->SetAnchoredPosition(Vector2f(10, 5));
    // Under left the child sits at (110, 55): the middle of the parent plus the anchored (10, 5).
    const Vector3f world = child->GetPosition();
    const Rectf before = child->GetRect();

    ASSERT_TRUE(child->SetParent(right, Transform::kWorldPositionStays));
    ExpectNear(world, child->GetPosition());
    const Rectf after = child->GetRect();
    EXPECT_NEAR(before.width, after.width, 1e-4f);
    EXPECT_NEAR(before.height, after.height, 1e-4f);
    // GetRect brought the layout up to date in between, which must not move the child.
    ExpectNear(world, child->GetPosition());

    // Keeping the local pose keeps the rect values instead.
    const Vector2f anchored = child->GetAnchoredPosition();
    ASSERT_TRUE(child->SetParent(left, Transform::kLocalPositionStays));
    EXPECT_EQ(anchored, child->GetAnchoredPosition());
}

TEST_F(RectTransformTest, AMoveBeforeAReparentingCountsAgainstTheOldParent)
{
    RectTransform* left = MakeCanvas("left", 200, 100);
    RectTransform* right = MakeCanvas("right", 400, 300);
    RectTransform* child = MakeRect("child", left);
    child->GetRect();
    right->GetRect();

    // Pending when the reparenting starts: the before-parent-changed handler derives the
    // anchored position under the old parent, then the new parent's anchors place it.
    child->SetLocalPosition(Vector3f(110, 60, 0));
    Messages().clear();
    ASSERT_TRUE(child->SetParent(right, Transform::kLocalPositionStays));
    // The old anchor point is (100, 50), so local (110, 60) gives (10, 10); the new one is (200,
    // 150), which puts the child at (210, 160).
    EXPECT_EQ(Vector2f(10, 10), child->GetAnchoredPosition());
    EXPECT_EQ(Vector3f(210, 160, 0), child->GetLocalPosition());
    ExpectRect(Rectf(-50, -50, 100, 100), child->GetRect());
    // The size stayed: nobody hears of a dimension change.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RectTransformTest, AStretchedChildTakesTheSizeOfItsNewParent)
{
    RectTransform* left = MakeCanvas("left", 200, 100);
    RectTransform* right = MakeCanvas("right", 400, 300);
    RectTransform* child = MakeRect("child", left);
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    child->SetSizeDelta(Vector2f(0, 0));
    right->GetRect();
    Messages().clear();

    ASSERT_TRUE(child->SetParent(right, Transform::kLocalPositionStays));
    // Anchors from 0 to 1 with no size delta give the parent's full size, and the centred pivot
    // puts the corner at minus half of it.
    ExpectRect(Rectf(-200, -150, 400, 300), child->GetRect());
    EXPECT_EQ(Vector3f(200, 150, 0), child->GetLocalPosition());
    EXPECT_EQ(std::vector<std::string>{"OnRectTransformDimensionsChange@child"}, Messages());
}
