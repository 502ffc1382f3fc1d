// The three small scene components on the real player loop: scattered copies of random
// children, the parent removed with all its children, and a sprite recoloured from a list.

#include "Game/Story/Tutorial/ParentDestroyer.h"
#include "Game/Story/Tutorial/RandomChildScatter.h"
#include "Game/Story/Tutorial/SpriteColorByIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using namespace Game::Story;
using ScriptRuntime::Ref;

// Runs the components on the fixture's player loop. Scatter draws random numbers and builds a turn
// about z, so the random and quaternion calls are registered for it during set-up.
class SmallSceneComponentsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        RegisterQuaternionInternalCalls();
        // The fixed seed makes the chosen children, places and turns repeat on each run; the check
        // that the two copies differ in x relies on it.
        NuvroEngine::Random::InitState(21);
    }
};

TEST_F(SmallSceneComponentsTest, EveryScatterAddsACopyAtTheZOfItsChild)
{
    NovaBehaviour* behaviour = AddScript<RandomChildScatter>("confetti");
    GameObject* root = behaviour->GetGameObject();
    // Each child has its own z, so the z of a copy tells which child it must have come from. The
    // map iterates by key, so "far" becomes child 0 and "near" child 1.
    const std::map<std::string, float> childZ = {{"near", -2.0f}, {"far", 7.5f}};
    for (const auto& [name, z] : childZ)
    {
        GameObject* child = MakeGameObject(name.c_str(), TransformOf(root));
        child->Activate();
        TransformOf(child)->SetLocalPosition(Vector3f(3.0f, 4.0f, z));
        // A scale of 2 is unlike the unit scale a copy must get, so a copy that merely kept its
        // source's scale would fail below.
        TransformOf(child)->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    }
    RandomChildScatter& scatter = ScriptOf<RandomChildScatter>(behaviour);
    scatter.Scatter();
    scatter.Scatter();
    Ref<NuvroEngine::Transform> own = scatter.transform();
    // Two children and two copies make four. The loop below reads indices 2 and 3, so a wrong
    // count has to stop the test here.
    ASSERT_EQ(4, own->childCount());
    for (int32_t index = 2; index < 4; ++index)
    {
        Ref<NuvroEngine::Transform> copy = own->GetChild(index);
        std::string name = copy->gameObject()->name()->ToUtf8();
        // The copy's name is cut at the first bracket to get back the source's name, so
        // "near(Clone)" gives "near". A name without a bracket stays whole, because substr then
        // runs to the end.
        const std::string source = name.substr(0, name.find('('));
        ASSERT_EQ(1u, childZ.count(source)) << name;
        const NuvroEngine::Vector3 position = copy->localPosition();
        EXPECT_FLOAT_EQ(childZ.at(source), position.z) << name;
        // The range is half open: -500 may occur and 500 may not, so with whole units the largest
        // value is 499.
        for (const float value : {position.x, position.y})
        {
            EXPECT_GE(value, -500.0f);
            EXPECT_LT(value, 500.0f);
            EXPECT_EQ(std::floor(value), value) << "whole units";
        }
        const NuvroEngine::Vector3 scale = copy->localScale();
        EXPECT_FLOAT_EQ(1.0f, scale.x);
        EXPECT_FLOAT_EQ(1.0f, scale.z);
        const NuvroEngine::Quaternion turn = copy->localRotation();
        // With x and y at zero the turn can only be about z. The angle is random, so z and w are
        // left unchecked.
        EXPECT_NEAR(0.0f, turn.x, 1e-6f) << "a turn about z only";
        EXPECT_NEAR(0.0f, turn.y, 1e-6f);
    }
    EXPECT_NE(own->GetChild(2)->localPosition().x, own->GetChild(3)->localPosition().x);
    // Both children were given x 3, so this holds whichever of them is child 0.
    EXPECT_EQ(3.0f, own->GetChild(0)->localPosition().x) << "the children stay as they were";
}

TEST_F(SmallSceneComponentsTest, DestroyingTheParentTakesEveryChildWithIt)
{
    GameObject* parent = MakeGameObject("popup");
    parent->Activate();
    NovaBehaviour* behaviour = AddScript<ParentDestroyer>("closer");
    GameObject* closer = behaviour->GetGameObject();
    // The script's object is made without this parent, so it is moved under the popup by hand; the
    // sibling gets the same parent when it is made.
    TransformOf(closer)->SetParent(TransformOf(parent));
    GameObject* sibling = MakeGameObject("panel", TransformOf(parent));
    sibling->Activate();
    // These pointers find their object anew when read and give null once it is gone. The raw
    // pointers above would dangle after the frame.
    const PPtr<GameObject> parentPointer(parent);
    const PPtr<GameObject> closerPointer(closer);
    const PPtr<GameObject> siblingPointer(sibling);
    ScriptOf<ParentDestroyer>(behaviour).DestroyParent();
    // The destruction is carried out at the end of a frame, so one frame has to run before the
    // checks.
    m_Loop.Frame(0.1);
    EXPECT_EQ(nullptr, static_cast<GameObject*>(parentPointer));
    EXPECT_EQ(nullptr, static_cast<GameObject*>(closerPointer));
    EXPECT_EQ(nullptr, static_cast<GameObject*>(siblingPointer));
}

TEST_F(SmallSceneComponentsTest, TheSpriteTakesTheChosenEntryAlphaIncluded)
{
    NovaBehaviour* behaviour = AddScript<SpriteColorByIndex>("badge");
    SpriteColorByIndex& recolour = ScriptOf<SpriteColorByIndex>(behaviour);
    Sprite2D::Sprite sprite;
    // A bare sprite is used here, so the link to the component is made by hand before the first
    // SetColor.
    recolour.SetSprite(&sprite);
    recolour.Colors = {{0.2f, 0.4f, 0.6f, 0.25f}};
    recolour.SetColor(0);
    EXPECT_FLOAT_EQ(0.2f, sprite.GetColor().r);
    EXPECT_FLOAT_EQ(0.6f, sprite.GetColor().b);
    EXPECT_FLOAT_EQ(0.25f, sprite.GetColor().a);
    // The list grows after the first call, which shows that SetColor reads it at call time. Entry
    // 1 changes green from 0.4 to 0 and alpha from 0.25 to 1.
    recolour.Colors.push_back({1.0f, 0.0f, 0.0f, 1.0f});
    recolour.SetColor(1);
    EXPECT_FLOAT_EQ(0.0f, sprite.GetColor().g);
    EXPECT_FLOAT_EQ(1.0f, sprite.GetColor().a);
}
} // namespace
