// The team stage: each district's own environment spawned from the pool at the stage's
// origin, turned about the vertical axis and inactive, with its stand points given to the
// slots and its extra object hidden; a district without an environment leaves the stage
// bare; the empty-slot markers.

#include "Game/Online/Screen/TeamStage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/FigureTestSupport.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Online::StageEnvironment;
using Game::Online::TeamSlot;
using Game::Online::TeamStage;
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds one stage with three slots and a pooled environment for districts 1, 2, 4, 8 and 16. No
// other district gets one, which the bare-stage test relies on.
class TeamStageTest : public Game::Figures::FigureLoopTest
{
protected:
    void SetUp() override
    {
        FigureLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        // The pool is shared static state, so it is reset before this test registers its
        // environments and again in TearDown.
        Game::Core::ObjectPool::ResetStatics();
        m_Stage = Made("stage")->AddComponent<TeamStage>();
        m_Stage->transform()->set_position(Vector3{5, 1, 2});
        // Markers start inactive, so a marker seen active later was switched on by the stage.
        for (Ref<TeamSlot>* slot : {&m_Stage->SlotA, &m_Stage->SlotB, &m_Stage->SlotC})
        {
            *slot = Made("slot")->AddComponent<TeamSlot>();
            (*slot)->Marker = Made("marker")->transform();
            (*slot)->Marker->gameObject()->SetActive(false);
        }
        for (int32_t district : {1, 2, 4, 8, 16})
            AddEnvironment(TeamStage::EnvironmentName(district));
    }
    void TearDown() override
    {
        // The source is static and would otherwise carry over into the next test.
        TeamStage::SetDistrictSource(nullptr);
        m_Stage = nullptr;
        m_Objects.clear();
        Game::Core::ObjectPool::ResetStatics();
        FigureLoopTest::TearDown();
    }
    // m_Objects keeps a reference to each object until TearDown, so callers may keep only a
    // component or transform.
    Ref<GameObject> Made(const std::string& name, const Ref<GameObject>& parent = nullptr)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform());
        m_Objects.push_back(made);
        return made;
    }
    void AddEnvironment(const std::string& name)
    {
        Ref<GameObject> root = Made(name);
        root->SetActive(false);
        Ref<StageEnvironment> environment = root->AddComponent<StageEnvironment>();
        environment->StandA = Made("standA", root)->transform();
        environment->StandB = Made("standB", root)->transform();
        environment->StandC = Made("standC", root)->transform();
        // Nothing here deactivates the extra object, so finding it inactive after Setup shows that
        // the stage hid it.
        environment->ExtraObject = Made("extra", root);
        environment->IdleObject = Made("idle", root);
        Game::Core::ObjectPool::Instance()->CreatePool(root, 1);
    }
    static std::string NameOf(const Ref<NuvroEngine::Component>& component) { return component->gameObject()->name()->ToUtf8(); }

    Ref<TeamStage> m_Stage;
    std::vector<Ref<GameObject>> m_Objects;
};

TEST_F(TeamStageTest, EachDistrictSpawnsItsOwnEnvironmentTurnedAtTheStagesOrigin)
{
    // One stage goes through all five districts, so each pass after the first also checks that
    // Setup replaces the previous environment and stand points.
    for (int32_t district : {1, 2, 4, 8, 16})
    {
        SCOPED_TRACE(district);
        TeamStage::SetDistrictSource([district] { return district; });
        m_Stage->Setup();
        Ref<StageEnvironment> environment = m_Stage->get_Environment();
        ASSERT_NE(nullptr, environment.Get());
        EXPECT_EQ(TeamStage::EnvironmentName(district), NameOf(environment));
        Ref<NuvroEngine::Transform> placed = environment->transform();
        EXPECT_EQ(m_Stage->transform().Get(), placed->parent().Get());
        const Vector3 at = placed->localPosition();
        // With the stage at (5, 1, 2), an environment parented there but left at the world origin
        // would have local position (-5, -1, -2) and a sum of -8.
        EXPECT_EQ(0.0f, at.x + at.y + at.z);
        // The angle between the rotations is compared, not their components, since a quaternion
        // and its negation are the same turn.
        EXPECT_NEAR(0.0f, NuvroEngine::Quaternion::Angle(NuvroEngine::Quaternion::Euler(0, 180, 0), placed->localRotation()), 1e-3f);
        EXPECT_FALSE(environment->gameObject()->activeSelf());
        EXPECT_FALSE(environment->ExtraObject->activeSelf());

        // B and C are crossed: slot B takes stand point C and slot C takes stand point B.
        EXPECT_EQ(environment->StandA.Get(), m_Stage->SlotA->StandPoint.Get());
        EXPECT_EQ(environment->StandC.Get(), m_Stage->SlotB->StandPoint.Get());
        EXPECT_EQ(environment->StandB.Get(), m_Stage->SlotC->StandPoint.Get());
        EXPECT_EQ(m_Stage->SlotA.Get(), environment->HeldSlotA.Get());
        EXPECT_EQ(m_Stage->SlotC.Get(), environment->HeldSlotC.Get());
        // The team order is B, A, C; the last place is checked in the next test. The length must
        // hold before indexing.
        ASSERT_EQ(3, m_Stage->get_Slots()->Length());
        EXPECT_EQ(m_Stage->SlotB.Get(), (*m_Stage->get_Slots())[0].Get());
        EXPECT_EQ(m_Stage->SlotA.Get(), (*m_Stage->get_Slots())[1].Get());
    }
    // A set drops duplicates, so a size of five proves that no two districts share a name.
    EXPECT_EQ(5u, std::set<std::string>({TeamStage::EnvironmentName(1), TeamStage::EnvironmentName(2), TeamStage::EnvironmentName(4),
                                         TeamStage::EnvironmentName(8), TeamStage::EnvironmentName(16)})
                      .size());
}

TEST_F(TeamStageTest, ADistrictWithoutAnEnvironmentLeavesTheStageBare)
{
    // SetUp pools nothing for district 3.
    TeamStage::SetDistrictSource([] { return 3; });
    m_Stage->Setup();
    EXPECT_EQ(nullptr, m_Stage->get_Environment().Get());
    EXPECT_EQ(nullptr, m_Stage->SlotA->StandPoint.Get());
    ASSERT_NE(nullptr, m_Stage->get_Slots().Get()) << "the team order is set before the look-up";
    EXPECT_EQ(m_Stage->SlotC.Get(), (*m_Stage->get_Slots())[2].Get());
}

TEST_F(TeamStageTest, OnlyTheMarkersOfEmptySlotsShow)
{
    // Slots A and B get a figure and C stays empty; Setup is not called here.
    m_Stage->SlotA->Figure = m_Figures.Owned(m_Figures.Definition(1), 1);
    m_Stage->SlotB->Figure = m_Figures.Owned(m_Figures.Definition(2), 2);
    m_Stage->ShowEmptySlotMarkers();
    EXPECT_FALSE(m_Stage->SlotA->Marker->gameObject()->activeSelf());
    EXPECT_FALSE(m_Stage->SlotB->Marker->gameObject()->activeSelf());
    EXPECT_TRUE(m_Stage->SlotC->Marker->gameObject()->activeSelf());
    m_Stage->HideSlotMarkers();
    EXPECT_FALSE(m_Stage->SlotC->Marker->gameObject()->activeSelf());
}
} // namespace
