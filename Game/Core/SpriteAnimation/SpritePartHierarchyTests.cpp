// The part hierarchy of a sprite animation component on the real player loop: parts
// reused by position with the surplus destroyed or hidden, the key of a frame applied to
// a part's transforms, sprite and renderer, mirroring, the pivot, child layers under
// their parent's follow node, the cached build that shares parts by sprite name, and the
// tint material.

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Core::SpriteAnimationLoopTest;
using Game::Core::SpriteLayerKind;
using Game::Core::TestLayer;
using Game::Core::TestPartsAnimationState;
using Game::Core::ToolkitSpritePart;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Adds two helpers to the loop fixture. Clips are written as lists of layers: index, sprite name,
// then optionally the parent's index and the kind, so {1, "hat", 2} is the sprite hat on layer 1
// under layer 2.
class SpritePartHierarchyTest : public SpriteAnimationLoopTest
{
protected:
    // The cast is unchecked: it fits only parts that really are toolkit parts, and the reference
    // must not be null.
    static ToolkitSpritePart& Toolkit(const Ref<Game::Core::SpritePart>& part) { return *static_cast<ToolkitSpritePart*>(part.Get()); }
    // The tolerance of 1e-5 absorbs float rounding yet stays far below the 0.001 by which
    // neighbouring layer indexes differ in depth.
    static void ExpectNear(Vector3 expected, Vector3 actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    }
};

// Runs twice, each time on a fresh component: five layers shrink to three, once with the surplus
// destroyed and once with it kept but hidden.
TEST_F(SpritePartHierarchyTest, PartsAreReusedByPositionAndTheSurplusIsDestroyedOrOnlyHidden)
{
    for (bool keep : {false, true})
    {
        Ref<TestPartsAnimationState> state = MakeState();
        state->set_Asset(MakeAsset("five", {{1, "head"}, {2, "body"}, {3, "arm"}, {4, "leg"}, {5, "tail"}}));
        ASSERT_EQ(5u, state->Parts().size());
        state->set_KeepSurplusParts(keep);
        // Held from before the change, since the list may lose its fourth entry. The reference
        // outlives the engine object, and op_Implicit then tells that the object is gone.
        const Ref<Game::Core::SpritePart> fourth = state->Parts()[3];
        const Ref<Game::Core::SpritePart> first = state->Parts()[0];
        state->set_Asset(MakeAsset("three", {{1, "body"}, {2, "arm"}, {3, "hat"}}));
        EXPECT_EQ(5, state->m_Created) << "no part is made for the smaller clip";
        EXPECT_EQ(first.Get(), state->Parts()[0].Get());
        EXPECT_EQ("body", NameOf(*first->gameObject())) << "a reused part takes the new layer's sprite name";
        if (!keep)
        {
            EXPECT_EQ(3u, state->Parts().size());
            EXPECT_FALSE(NuvroEngine::Object::op_Implicit(fourth.Get())) << "the surplus part is destroyed";
            continue;
        }
        ASSERT_EQ(5u, state->Parts().size());
        // Positions 3 and 4 have no layer in the new clip, whereas position 2 is the last one
        // still used.
        EXPECT_FALSE(state->Parts()[3]->Renderer().Enabled());
        EXPECT_FALSE(state->Parts()[4]->Renderer().Enabled());
        EXPECT_TRUE(state->Parts()[2]->Renderer().Enabled());
        state->set_KeepSurplusParts(false);
        EXPECT_EQ(3u, state->Parts().size()) << "switching it off destroys the kept surplus";
        EXPECT_FALSE(NuvroEngine::Object::op_Implicit(fourth.Get()));
    }
}

// At 100 pixels per unit, position 50, 20 becomes 0.5, -0.2. The sprite offset negates the anchor
// on top of the y flip, so 10, 30 becomes -0.1, 0.3, and layer index 2 gives the depth 0.002.
TEST_F(SpritePartHierarchyTest, APartTakesTheKeyOfTheFrameInWorldUnits)
{
    Ref<TestPartsAnimationState> state = MakeState();
    Ref<Game::Core::SpriteAnimationAsset> asset = MakeAsset("arm", {{2, "arm"}});
    Game::Core::SpriteLayerData& layer = *asset->Clip()->GetLayer(2);
    // Key 1 alone is changed, so the values checked below can only come from posing frame 1.
    Game::Core::SpriteKeyFrame& key = layer.Keys[1];
    key.SetPosition(Vector3{50, 20, 0});
    key.Anchor = Vector3{10, 30, 0};
    key.Rotation = 30;
    key.Opacity = 0.25f;
    state->set_Asset(asset);
    state->SetFrame(1);
    ToolkitSpritePart& part = Toolkit(state->Parts()[0]);
    ExpectNear(Vector3{0.5f, -0.2f, 0}, part.transform()->localPosition(), "position: pixels to units, y up");
    ExpectNear(Vector3{-0.1f, 0.3f, 0.002f}, SpriteOffset(part), "sprite offset: minus the anchor, depth from the index");
    EXPECT_NEAR(330.0f, part.transform()->localEulerAngles().z, 1e-3f) << "clockwise degrees turn the other way";
    EXPECT_FLOAT_EQ(0.25f, part.ToolkitSprite().Alpha());
    EXPECT_TRUE(part.Renderer().Enabled());

    // Outside the layer's frames the renderer is off although the key is visible.
    layer.EndFrame = 2;
    // EndFrame is exclusive: with 2, frame 1 is the last one the layer shows.
    state->SetFrame(2);
    EXPECT_FALSE(part.Renderer().Enabled());
    // A hidden component keeps every renderer off at the next pose.
    layer.EndFrame = 3;
    state->set_PartsVisible(false);
    state->SetFrame(0);
    EXPECT_FALSE(part.Renderer().Enabled());
}

TEST_F(SpritePartHierarchyTest, TheChangesOnlyApplicationWritesOnlyWhatTheKeySaysChanged)
{
    Ref<TestPartsAnimationState> state = MakeState();
    Ref<Game::Core::SpriteAnimationAsset> asset = MakeAsset("blink", {{1, "head"}}, 2);
    Game::Core::SpriteLayerData& layer = *asset->Clip()->GetLayer(1);
    layer.Keys[1].SetPosition(Vector3{100, 0, 0});
    layer.Keys[1].Rotation = 90;
    layer.Keys[1].Opacity = 0.5f;
    // CompareWith marks what differs between the two keys. Two marks are then cleared by hand, so
    // that a part writing values without asking the marks would be caught.
    layer.Keys[1].CompareWith(&layer.Keys[0]);
    // Only the opacity is said to have changed: the moved position and the turn stay out.
    layer.Keys[1].PositionChanged = false;
    layer.Keys[1].RotationChanged = false;
    state->set_Asset(asset);
    ToolkitSpritePart& part = Toolkit(state->Parts()[0]);
    // Set directly rather than through SetFrame, which would pose the parts itself before the
    // changes-only call is tried.
    state->m_CurrentFrame = 1;
    state->ApplyPoseChanges();
    ExpectNear(Vector3{0, 0, 0}, part.transform()->localPosition(), "position kept");
    EXPECT_NEAR(0.0f, part.transform()->localEulerAngles().z, 1e-3f);
    EXPECT_FLOAT_EQ(0.5f, part.ToolkitSprite().Alpha());
    // The full pose does not ask the marks, so the 100 pixels held back above now arrive as 1
    // unit.
    state->ApplyPose();
    ExpectNear(Vector3{1, 0, 0}, part.transform()->localPosition(), "the full application writes everything");
}

// x and y stay at 1 while z steps by 0.1. The sequence depends on how many poses came before: one
// more ahead of the loop would swap 1.9 and 2.0.
TEST_F(SpritePartHierarchyTest, TheSpriteScaleAlternatesItsDepthFromOneApplicationToTheNext)
{
    Ref<TestPartsAnimationState> state = MakeState();
    state->set_Asset(MakeAsset("arm", {{1, "arm"}}));
    ToolkitSpritePart& part = Toolkit(state->Parts()[0]);
    const float expectedZ[] = {1.9f, 2.0f, 1.9f};
    for (float z : expectedZ)
    {
        state->ApplyPose();
        const Sprite2D::Vector3 scale = part.ToolkitSprite().Scale();
        EXPECT_FLOAT_EQ(1.0f, scale.x);
        EXPECT_FLOAT_EQ(1.0f, scale.y);
        EXPECT_NEAR(z, scale.z, 1e-5f);
    }
}

TEST_F(SpritePartHierarchyTest, MirroringTurnsTheComponentAndNegatesEverySpriteDepth)
{
    Ref<TestPartsAnimationState> state = MakeState();
    state->set_Asset(MakeAsset("two", {{1, "head"}, {3, "arm"}}));
    state->set_FlipX(true);
    state->ApplyPose();
    EXPECT_NEAR(180.0f, state->transform()->localEulerAngles().y, 1e-3f);
    EXPECT_NEAR(-0.001f, SpriteOffset(*state->Parts()[0]).z, 1e-6f);
    // The second part belongs to layer index 3; the depth follows that index, not the position in
    // the list.
    EXPECT_NEAR(-0.003f, SpriteOffset(*state->Parts()[1]).z, 1e-6f);
    state->set_FlipX(false);
    state->ApplyPose();
    EXPECT_NEAR(0.0f, state->transform()->localEulerAngles().y, 1e-3f);
    EXPECT_NEAR(0.003f, SpriteOffset(*state->Parts()[1]).z, 1e-6f);
}

// The root sits at minus pivot x times the width, and at pivot y times the height. Half of 2 units
// gives -1 and half of 1 unit gives 0.5; pivot 0, 1 gives 0 and 1.
TEST_F(SpritePartHierarchyTest, ThePivotPlacesTheRootAndTheRootIsDroppedWithTheAsset)
{
    Ref<TestPartsAnimationState> state = MakeState();
    state->set_Asset(MakeAsset("wide", {{1, "body"}}, 3, 200, 100));
    ExpectNear(Vector3{-1, 0.5f, 0}, state->Root()->localPosition(), "pivot 0.5, 0.5 of 200 x 100 at 100 px per unit");
    state->set_PivotX(0);
    state->set_PivotY(1);
    ExpectNear(Vector3{0, 1, 0}, state->Root()->localPosition(), "pivot 0, 1");
    EXPECT_EQ(Game::Core::SpriteAnimationState::kRootName, NameOf(*state->Root()->gameObject()));

    // Taken while the root exists: afterwards Root() is null and could not show that the object
    // itself was destroyed.
    const Ref<NuvroEngine::GameObject> root = state->Root()->gameObject();
    state->set_Asset(nullptr);
    EXPECT_EQ(nullptr, state->Root().Get());
    EXPECT_TRUE(state->Parts().empty());
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(root.Get()));
}

// The chain checked is head, its follow node, then hat. Hat is listed before its parent, so a
// build that linked layers while reading the list in order would not find head yet.
TEST_F(SpritePartHierarchyTest, AChildLayerHangsUnderItsParentsFollowNodeWhichTracksTheSpriteOffset)
{
    Ref<TestPartsAnimationState> state = MakeState();
    Ref<Game::Core::SpriteAnimationAsset> asset = MakeAsset("rig", {{1, "hat", 2}, {2, "head"}});
    // The anchor 40, 20 gives the node -0.4, 0.2. Head's own depth of 0.002 is left out of the
    // node, so it does not add to the depth of hat.
    asset->Clip()->GetLayer(2)->Keys[1].Anchor = Vector3{40, 20, 0};
    state->set_Asset(asset);
    Ref<Game::Core::SpritePart> hat = state->GetPart(1);
    Ref<Game::Core::SpritePart> head = state->GetPart(2);
    ASSERT_NE(nullptr, head->FollowNode().Get());
    EXPECT_EQ(head->FollowNode().Get(), hat->transform()->parent().Get());
    EXPECT_EQ(head->transform().Get(), head->FollowNode()->parent().Get());
    EXPECT_EQ(ToolkitSpritePart::kFollowNodeName, NameOf(*head->FollowNode()->gameObject()));
    state->SetFrame(1);
    ExpectNear(Vector3{-0.4f, 0.2f, 0}, head->FollowNode()->localPosition(), "the follow node takes the sprite offset without its depth");
}

// Parts are matched by sprite name, not by position: walk needs body and leg, wave adds only arm,
// so two clips of two layers make three parts.
TEST_F(SpritePartHierarchyTest, TheCachedBuildSharesOnePartPerSpriteNameAndHidesTheOtherAssetsParts)
{
    Ref<TestPartsAnimationState> state = MakeState();
    // Set before the first asset, since it decides how the parts are built and matched.
    state->UseCache = true;
    Ref<Game::Core::SpriteAnimationAsset> walk = MakeAsset("walk", {{1, "body"}, {2, "leg"}});
    Ref<Game::Core::SpriteAnimationAsset> wave = MakeAsset("wave", {{1, "body"}, {2, "arm"}});
    state->set_Asset(walk);
    state->set_Asset(wave);
    ASSERT_EQ(3u, state->Parts().size()) << "body is shared, leg and arm are one part each";
    EXPECT_EQ(3, state->m_Created);
    // Both are held across the switch back to walk, so the same two objects can be checked as
    // their clips come and go.
    Ref<Game::Core::SpritePart> leg = state->GetPartByName("leg");
    Ref<Game::Core::SpritePart> arm = state->GetPartByName("arm");
    EXPECT_FALSE(leg->Renderer().Enabled()) << "the other asset's part is hidden";
    EXPECT_TRUE(arm->Renderer().Enabled());
    EXPECT_EQ(2u, state->ActiveParts().size());

    state->set_Asset(walk);
    EXPECT_EQ(3, state->m_Created) << "a cached asset makes no part";
    EXPECT_TRUE(leg->Renderer().Enabled());
    EXPECT_FALSE(arm->Renderer().Enabled());
    // The active parts are those of the current clip in layer order, so leg, the second layer of
    // walk, stands second.
    EXPECT_EQ(leg.Get(), state->ActiveParts()[1].Get());
}

// The steps run in order on one component: red makes the clone, a clear tint shows the base
// material, and two equal greens must find the same clone again.
TEST_F(SpritePartHierarchyTest, AClearTintPutsTheBaseMaterialBackAndLaterTintsReuseOneClone)
{
    Ref<TestPartsAnimationState> state = MakeState();
    state->set_Asset(MakeAsset("two", {{1, "head"}, {2, "body"}}));
    EXPECT_EQ(m_BaseMaterial.Get(), state->Parts()[0]->Renderer().SharedMaterial()) << "parts keep their material while the component has none";
    // The start message of a component whose parts exist takes the first part's material.
    state->Start();
    ASSERT_EQ(m_BaseMaterial.Get(), state->BaseMaterial());
    struct Step
    {
        NuvroEngine::Color tint;
        bool tinted;
        // Clones counted since the test began, not in this step alone, which is why the number
        // stays at 1.
        int clones;
    };
    const Step steps[] = {
        {{1, 0, 0, 1}, true, 1},
        {{0, 0, 0, 0}, false, 1},
        {{0, 1, 0, 0.5f}, true, 1},
        {{0, 1, 0, 0.5f}, true, 1},
    };
    NuvroEngine::Material* clone = nullptr;
    for (const Step& step : steps)
    {
        state->SetTint(step.tint);
        EXPECT_EQ(step.clones, m_Materials->m_Clones);
        NuvroEngine::Material* shown = state->Material();
        if (!step.tinted)
        {
            EXPECT_EQ(m_BaseMaterial.Get(), shown);
            EXPECT_EQ(m_BaseMaterial.Get(), state->Parts()[1]->Renderer().SharedMaterial());
            continue;
        }
        // The first tinted step fixes the clone that the later tinted steps are compared with.
        if (clone == nullptr)
            clone = shown;
        EXPECT_EQ(clone, shown) << "one clone for every tint";
        EXPECT_NE(m_BaseMaterial.Get(), shown);
        EXPECT_EQ(clone, state->Parts()[0]->Renderer().SharedMaterial());
        // Green tells the tints apart: 0 for the red step, 1 for the two green ones.
        EXPECT_FLOAT_EQ(step.tint.g, m_Materials->GetColor(clone).g);
    }
    EXPECT_FLOAT_EQ(1.0f, m_Materials->GetColor(m_BaseMaterial.Get()).g) << "the base material keeps its colour";
}

TEST_F(SpritePartHierarchyTest, AppearanceReachesEveryPartAndFailuresAreLogged)
{
    Ref<TestPartsAnimationState> state = MakeState();
    // Opened before the asset is assigned, because the error for the unknown kind is logged while
    // the parts are built.
    LogCapture log;
    // A third value of 0 means no parent; here it is given only to reach the kind that follows it.
    state->set_Asset(MakeAsset("mixed", {{1, "head"}, {2, "body"}, {3, "arm", 0, static_cast<SpriteLayerKind>(7)}, {4, "hat", 0, SpriteLayerKind::Composition}}));
    EXPECT_EQ(2u, state->Parts().size()) << "no part for a composition layer or an unknown kind";
    EXPECT_EQ(1, log.Count("layer kind not supported: 7")) << "a composition layer is no error";
    state->SetColor(NuvroEngine::Color{0.5f, 0.5f, 0.5f, 1});
    state->SetSortingOrder(7);
    state->SetSortingLayer("Front");
    for (const Ref<Game::Core::SpritePart>& part : state->Parts())
    {
        EXPECT_FLOAT_EQ(0.5f, Toolkit(part).ToolkitSprite().GetColor().r);
        EXPECT_EQ(7, Toolkit(part).ToolkitSprite().SortingOrder());
        EXPECT_EQ("Front", part->Renderer().SortingLayerName());
    }

    EXPECT_EQ(nullptr, state->GetPart(9).Get());
    EXPECT_TRUE(log.Contains("has no part for layer index 9"));

    // A part whose sprite the collection lacks keeps its renderer off through the poses,
    // so it never shows the sprite it had before; a known sprite brings it back.
    state->set_Asset(MakeAsset("unknown", {{1, "cape"}}));
    EXPECT_FALSE(state->Parts()[0]->Renderer().Enabled());
    // A pose also sets the renderer from the key and the frame range, so this checks that a
    // missing sprite outweighs a frame that would be shown.
    state->SetFrame(1);
    EXPECT_FALSE(state->Parts()[0]->Renderer().Enabled());
    state->set_Asset(MakeAsset("known", {{1, "hat"}}));
    EXPECT_TRUE(state->Parts()[0]->Renderer().Enabled());
}

// Assigning an asset before the start only marks the rebuild as pending. The start then runs on a
// component that has no part yet, and the list stays empty.
TEST_F(SpritePartHierarchyTest, ARebuildBeforeTheStartWaitsForItAndNeedsAPart)
{
    // Built by hand so that the component has not had its start message when the asset arrives.
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("late"));
    m_Objects.push_back(host);
    Ref<TestPartsAnimationState> state = host->AddComponent<TestPartsAnimationState>();
    state->set_SpriteCollection(m_Collection.get());
    state->set_Asset(MakeAsset("one", {{1, "head"}}));
    EXPECT_TRUE(state->RebuildPending);
    EXPECT_TRUE(state->Parts().empty());
    // One pass of the loop delivers the start message.
    m_Loop.Frame(0.0);
    EXPECT_TRUE(state->Initialized);
    EXPECT_TRUE(state->Parts().empty()) << "a component without parts does not carry out the rebuild at its start";

    // Opened after the loop frame, so that only the error of the tint call is counted.
    LogCapture log;
    state->SetTint(NuvroEngine::Color{1, 0, 0, 1});
    EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "no base material to tint";
}

TEST_F(SpritePartHierarchyTest, DefaultsOfTheComponentAndItsParts)
{
    Ref<TestPartsAnimationState> state = MakeState();
    EXPECT_EQ(100, state->PixelsPerUnit);
    EXPECT_EQ(Game::Core::SpriteAnimationState::kDefaultSortingLayer, state->SortingLayerName());
    EXPECT_TRUE(state->PartsVisible());
    // Matches the clear tint, which leaves the parts on the base material.
    EXPECT_FLOAT_EQ(0.0f, state->Tint().a);
    // Made directly, without an asset or Init, so the values below are those a part has before it
    // takes a layer.
    Ref<Game::Core::SpritePart> made = state->CreatePart();
    m_Objects.push_back(made->gameObject());
    ToolkitSpritePart& part = Toolkit(made);
    EXPECT_FLOAT_EQ(-0.1f, part.ScaleNudge);
    EXPECT_FLOAT_EQ(0.0f, part.BaseScale.x);
    EXPECT_FLOAT_EQ(1.0f, part.BaseScale.z);
    EXPECT_FLOAT_EQ(1.0f, part.DepthSign);
    EXPECT_TRUE(part.Visible);
}
} // namespace
