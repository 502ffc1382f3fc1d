#include "Runtime/Transform/RectTransform.h"

#include <gtest/gtest.h>

#include "Runtime/Transform/RectTransformTestFixture.h"

using UI::RectTransform;

namespace
{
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
    const Vector3f world = child->GetPosition();
    const Rectf before = child->GetRect();

    ASSERT_TRUE(child->SetParent(right, Transform::kWorldPositionStays));
    ExpectNear(world, child->GetPosition());
    const Rectf after = child->GetRect();
    EXPECT_NEAR(before.width, after.width, 1e-4f);
    EXPECT_NEAR(before.height, after.height, 1e-4f);
    ExpectNear(world, child->GetPosition());

    // Keeping the local pose keeps the rect values instead.
    const Vector2f anchored = child->GetAnchoredPosition();
    ASSERT_TRUE(child->SetParent(left, Transform::kLocalPositionStays));
    EXPECT_EQ(anchored, child->GetAnchoredPosition());
}
