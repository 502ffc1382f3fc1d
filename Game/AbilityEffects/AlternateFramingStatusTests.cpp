// The alternate-framing status on the code-built battle scene, with the battle camera
// reading the figure data: while the figure holds it with its flag set, its side's camera
// frames the figure in the definition's alternate form (idle, or action while a flagged
// status asks for that), and once it ends, as before.

#include "Game/AbilityEffects/AlternateFramingStatus.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Figures/FigureDefinition.h"

namespace
{
using Game::AbilityEffects::AlternateFramingStatus;
using Game::Battle::CameraFramingSet;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// One set's first-side vectors: positions (mark, 1 idle or 2 action, 0) and rotations
// about y of 10 × mark plus 1 idle or 2 action.
Ref<CameraFramingSet> FirstSideSet(float mark)
{
    Ref<CameraFramingSet> set = ScriptRuntime::New<CameraFramingSet>();
    // Each pose names its set and form: mark 5 gives idle at (5, 1, 0) with yaw 51 and action at
    // (5, 2, 0) with yaw 52. The marks used keep the yaw well below 360, so it reads back as it
    // was set.
    set->m_FirstIdlePosition = {mark, 1, 0};
    set->m_FirstIdleRotation = {0, 10 * mark + 1, 0};
    set->m_FirstActionPosition = {mark, 2, 0};
    set->m_FirstActionRotation = {0, 10 * mark + 2, 0};
    return set;
}

// The first figure's definition carries two framing sets, mark 1 as the normal one and mark 5 as
// the alternate. The tests put statuses on its record and read from the rig which set the camera
// chose.
class AlternateFramingStatusTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Abilities.dll");
        m_MoreImages.push_back("Game.AbilityEffects.dll");
        BattleVisualsTest::SetUp();
        // The status manager is reached through statics, which outlast a test. They are reset here
        // and again in TearDown so that no status carries over.
        Game::Abilities::StatusEffectManager::ResetStatics();
        BuildVisualBattle();
        m_Camera = m_Battle->m_FirstCamera;
        m_Camera->m_Rig = Made("rig")->transform();
        m_Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        Ref<Game::Battle::FigureBattleData> data = ScriptRuntime::New<Game::Battle::FigureBattleData>();
        data->framing = FirstSideSet(1);
        data->alternateFraming = FirstSideSet(5);
        m_Definition->BattleData = data;
        m_Record = m_Battle->FirstFigure()->Stats();
        m_Record->Definition = m_Definition;
        // The camera gets the record only once its definition and framing data are complete.
        m_Camera->set_Stats(m_Record);
        Step(1.0 / 60.0);
    }
    void TearDown() override
    {
        // There may be no live manager, hence the check. A live one is destroyed before the
        // statics that lead to it are reset.
        if (Game::Abilities::StatusEffectManager* live = Game::Abilities::StatusEffectManager::Existing())
            NuvroEngine::Object::DestroyImmediate(live->gameObject().Get());
        Game::Abilities::StatusEffectManager::ResetStatics();
        if (NuvroEngine::Object::op_Implicit(m_Definition.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Definition.Get());
        m_Definition = nullptr;
        m_Record = nullptr;
        m_Camera = nullptr;
        BattleVisualsTest::TearDown();
    }
    // The status goes through the manager, so the record learns of it in the usual way. It is
    // returned so that the test can end it.
    Ref<AlternateFramingStatus> Apply(bool flag)
    {
        Ref<AlternateFramingStatus> status = ScriptRuntime::New<AlternateFramingStatus>();
        status->ctor(nullptr, flag);
        Game::Abilities::StatusEffectManager::Instance()->ApplyToStats(m_Record, status);
        return status;
    }
    // Where the camera's rig has come to rest after a re-frame of one second.
    void ExpectFramedAt(Vector3 position, float yaw, const std::string& what)
    {
        // The extra 0.05 seconds lets the move finish before the pose is read.
        StepFor(1.05);
        const Vector3 at = m_Camera->m_Rig->localPosition();
        EXPECT_NEAR(position.x, at.x, 1e-4f) << what;
        EXPECT_NEAR(position.y, at.y, 1e-4f) << what;
        EXPECT_NEAR(yaw, m_Camera->m_Rig->localEulerAngles().y, 1e-3f) << what;
    }

    Ref<Game::Battle::BattleCamera> m_Camera;
    Ref<Game::Figures::FigureDefinition> m_Definition;
    Ref<Game::Figures::FigureStats> m_Record;
};

// The camera is told to move only once, at the start. The later changes of framing come from the
// statuses' arrival and end alone.
TEST_F(AlternateFramingStatusTest, ItsFlagSwitchesTheCameraToTheAlternateFramingUntilItEnds)
{
    m_Camera->MoveToFramed(true, 0.0f);
    ExpectFramedAt({1, 1, 0}, 11, "the normal idle framing");

    Ref<AlternateFramingStatus> status = Apply(true);
    EXPECT_TRUE(m_Record->UsesAlternateFraming());
    ExpectFramedAt({5, 1, 0}, 51, "its arrival re-frames in the alternate form");
    status->End();
    EXPECT_FALSE(m_Record->UsesAlternateFraming());
    ExpectFramedAt({1, 1, 0}, 11, "its end restores the normal framing");

    // This status is held like the first one but its flag is clear, which shows that the flag
    // decides and not the mere presence of the class.
    Ref<AlternateFramingStatus> unflagged = Apply(false);
    EXPECT_FALSE(m_Record->UsesAlternateFraming());
    ExpectFramedAt({1, 1, 0}, 11, "a clear flag keeps the normal framing");
    unflagged->End();
}

// The two statuses choose separately, one between idle and action and the other between the sets.
// The steps pass through all four combinations, and ending the flagged status first shows that the
// alternate set stays without it.
TEST_F(AlternateFramingStatusTest, AFlaggedStatusBesideItTakesTheAlternateActionFraming)
{
    Ref<Game::Abilities::TestStatusEffect> flagged = ScriptRuntime::New<Game::Abilities::TestStatusEffect>();
    flagged->ctor();
    flagged->m_AltFraming = true;
    Game::Abilities::StatusEffectManager::Instance()->ApplyToStats(m_Record, flagged);
    ExpectFramedAt({1, 2, 0}, 12, "the normal action framing");
    Ref<AlternateFramingStatus> status = Apply(true);
    ExpectFramedAt({5, 2, 0}, 52, "the alternate action framing");
    flagged->End();
    ExpectFramedAt({5, 1, 0}, 51, "back to the alternate idle framing");
    status->End();
    ExpectFramedAt({1, 1, 0}, 11, "and to the normal one");
}
} // namespace
