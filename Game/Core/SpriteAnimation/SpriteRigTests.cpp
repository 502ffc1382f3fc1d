// The rig baker on the real player loop: keys of child layers rewritten relative to the
// rig's root with their parent links cleared, rotations reported in the engine's range,
// and layers without parents kept as they were.

#include "Game/Core/SpriteAnimation/SpriteRig.h"

#include <gtest/gtest.h>

#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
// Makes its bones in code, as the bone prefab would give them.
class TestBonesRig : public SpriteRig
{
public:
    // Stands in for the prefab load, so a bake in these tests needs no resources. The bone gets
    // what posing writes to: its own transform for the position and a separate pivot child for the
    // anchor offset and depth.
    ScriptRuntime::Ref<SpriteRigBone> CreateBone() override
    {
        using NuvroEngine::GameObject;
        ScriptRuntime::Ref<GameObject> boneObject = ScriptRuntime::New<GameObject>(System::String::New("bone"));
        ScriptRuntime::Ref<GameObject> pivot = ScriptRuntime::New<GameObject>(System::String::New("pivot"));
        // Passing false keeps the pivot's local values as they are instead of preserving its world
        // position, so it starts at zero offset from the bone.
        pivot->transform()->SetParent(boneObject->transform(), false);
        ScriptRuntime::Ref<SpriteRigBone> bone = boneObject->AddComponent<SpriteRigBone>();
        // The reference has to be set by hand, as a prefab would otherwise carry it. FollowNode
        // stays null here because AttachChild makes that node on first use.
        bone->PivotTransform = pivot->transform();
        return bone;
    }
};
} // namespace Game::Core

namespace
{
using Game::Core::SpriteKeyFrame;
using Game::Core::TestBonesRig;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class SpriteRigTest : public Game::Core::SpriteAnimationLoopTest
{
protected:
    Ref<TestBonesRig> MakeRig()
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("rig"));
        m_Objects.push_back(host);
        return host->AddComponent<TestBonesRig>();
    }
};

// The child's own keys never change, so all motion in its baked keys comes from the parent. Its x
// should run 5, 15, 25, 35 over the four frames, and its y should take over the parent's 20 with
// the sign turned.
TEST_F(SpriteRigTest, AChildStaticUnderAMovingParentBakesToTheParentsMotion)
{
    // Layer 1 moves right by 10 px a frame; layer 2, its child, sits 5 px right of it.
    Ref<Game::Core::SpriteAnimationAsset> asset = MakeAsset("walk", {{1, "body"}, {2, "arm", 1}}, 4);
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        // GetLayer takes the layer's index, here 1 or 2, while Keys is addressed by the frame from
        // zero.
        asset->Clip()->GetLayer(1)->Keys[static_cast<size_t>(frame)].SetPosition(Vector3{10.0f * static_cast<float>(frame), 20, 0});
        asset->Clip()->GetLayer(2)->Keys[static_cast<size_t>(frame)].SetPosition(Vector3{5, 0, 0});
    }
    Ref<TestBonesRig> rig = MakeRig();
    rig->Bake(asset);
    const Game::Core::SpriteLayerData& child = *asset->Clip()->GetLayer(2);
    const Game::Core::SpriteLayerData& parent = *asset->Clip()->GetLayer(1);
    // Zero is the parent index of a layer that has no parent.
    EXPECT_EQ(0, child.ParentIndex);
    ASSERT_EQ(4, child.KeyCount());
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        const SpriteKeyFrame& key = child.Keys[static_cast<size_t>(frame)];
        // At frame 3 the parent stands at 30 and the child 5 further right, which gives 35.
        EXPECT_NEAR(10.0f * static_cast<float>(frame) + 5.0f, key.FlippedPosition.x, 1e-3f) << frame;
        EXPECT_NEAR(-20.0f, key.FlippedPosition.y, 1e-3f) << frame;
        EXPECT_EQ(0.0f, key.Position.x) << "only the flipped position carries the baked position";
        EXPECT_NEAR(10.0f * static_cast<float>(frame), parent.Keys[static_cast<size_t>(frame)].FlippedPosition.x, 1e-3f)
            << "a layer without parent keeps its position";
    }
    EXPECT_TRUE(child.Keys[0].PositionChanged);
    // Between keys 0 and 1 the baked x goes from 5 to 15, so the position counts as changed
    // although the child's source keys were equal; the anchor was the same in both.
    EXPECT_TRUE(child.Keys[1].PositionChanged);
    EXPECT_FALSE(child.Keys[1].AnchorChanged) << "change flags against the previous baked key";
    EXPECT_EQ(2u, rig->m_Bones.size());
    for (const Ref<Game::Core::SpriteRigBone>& bone : rig->m_Bones)
    {
        // During the bake the child's bone hangs under its parent's follow node, so this also
        // shows that the temporary hierarchy has been taken apart again.
        EXPECT_EQ(rig->Root.Get(), bone->transform()->parent().Get()) << "every bone ends under the root";
        EXPECT_EQ(nullptr, bone->FollowNode.Get());
    }
}

// A baked rotation is the angle the engine reports, between 0 and 360, with its sign turned, so it
// may differ from the source key by a full turn while showing the same pose.
TEST_F(SpriteRigTest, BakedRotationsLieInTheEnginesRangeNegated)
{
    // The two source rotations in degrees, followed by the values expected in the keys after the
    // bake.
    struct Case
    {
        float parentRotation;
        float childRotation;
        float bakedChild;
        float bakedParent;
    };
    // A key of 90 poses the bone at -90, which the engine reports as 270 and the bake stores as
    // -270. A key of -30 gives 30 and comes back as -30. With 45 on both layers the child adds up
    // to 90 and so becomes -270, while the parent's 45 becomes -315.
    const Case cases[] = {
        {90, 0, -270, -270},
        {0, 0, 0, 0},
        {-30, 0, -30, -30},
        {45, 45, -270, -315},
    };
    for (const Case& c : cases)
    {
        // Each case needs an asset of its own, because the bake overwrites the rotations it has
        // read.
        Ref<Game::Core::SpriteAnimationAsset> asset = MakeAsset("turn", {{1, "body"}, {2, "arm", 1}}, 1);
        asset->Clip()->GetLayer(1)->Keys[0].Rotation = c.parentRotation;
        asset->Clip()->GetLayer(2)->Keys[0].Rotation = c.childRotation;
        MakeRig()->Bake(asset);
        EXPECT_NEAR(c.bakedChild, asset->Clip()->GetLayer(2)->Keys[0].Rotation, 1e-2f) << c.parentRotation << " " << c.childRotation;
        EXPECT_NEAR(c.bakedParent, asset->Clip()->GetLayer(1)->Keys[0].Rotation, 1e-2f) << c.parentRotation;
    }
}

// Frame 7 of a two-frame clip must show the last frame, 1. Only that frame is given a position and
// an anchor, so the expected numbers cannot come from frame 0.
TEST_F(SpriteRigTest, SetFrameClampsAndPosesInPixelsWithTheIndexAsDepth)
{
    Ref<Game::Core::SpriteAnimationAsset> asset = MakeAsset("pose", {{3, "body"}}, 2);
    asset->Clip()->GetLayer(3)->Keys[1].SetPosition(Vector3{30, 40, 0});
    asset->Clip()->GetLayer(3)->Keys[1].Anchor = Vector3{6, 8, 0};
    Ref<TestBonesRig> rig = MakeRig();
    // The bake comes first since it makes the bones and gives the rig the asset that SetFrame then
    // poses from.
    rig->Bake(asset);
    rig->SetFrame(7);
    EXPECT_EQ(1, rig->CurrentFrame);
    Ref<Game::Core::SpriteRigBone> bone = rig->FindBone(3);
    ASSERT_NE(nullptr, bone.Get());
    EXPECT_EQ(nullptr, rig->FindBone(4).Get());
    const Vector3 position = bone->transform()->localPosition();
    EXPECT_NEAR(30.0f, position.x, 1e-4f);
    EXPECT_NEAR(-40.0f, position.y, 1e-4f);
    const Vector3 pivot = bone->PivotTransform->localPosition();
    // The pivot is moved against the anchor, so that the anchor point lands on the bone's origin:
    // 6 right and 8 down in the image become -6 and, with y pointing up, +8.
    EXPECT_NEAR(-6.0f, pivot.x, 1e-4f);
    EXPECT_NEAR(8.0f, pivot.y, 1e-4f);
    EXPECT_NEAR(3.0f, pivot.z, 1e-4f);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::TestBonesRig, Game::Core::SpriteRig, "ScriptLoop.Tests.dll", "Game.Core.Tests", "TestBonesRig")
{
}
