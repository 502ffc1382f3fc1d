// Both sides of a local battle over a timeline of taps on the engine's clock: the meters
// fill, a tap on a marker the fill has not reached is refused, a ready marker's use
// consumes its share (the second side's after its charge), the charge-use count runs up
// to its limit and back to 0, and the battle's pause for each use is lifted as the battle
// would lift it.

#include "Game/Battle/ActionManager.h"

#include <gtest/gtest.h>

#include "Game/Battle/ActionMarkerTestSupport.h"

namespace
{
using Game::Battle::ActionManager;

class ActionFlowTest : public ActionMarkerTest
{
protected:
    void SetUp() override
    {
        ActionMarkerTest::SetUp();
        SetUpFirstSideMarker(41);
        SetUpSecondSideMarker(42);
        m_SecondAbility->m_CastTime = 0.25f;
        m_SecondAbility->m_UseLimit = 2;
        // One log for both sides: the abilities' ids tell them apart.
        m_Second->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnAbility));
        m_Second->add_ActionStarted(ActionManager::ManagerEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnStarted));
        m_Second->add_UseCountChanged(ActionManager::UseCountEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnUseCount));
        m_Manager->SetMeterFraction(0.0f);
        m_Second->SetMeterFraction(0.0f);
        m_Sounds->m_Requests.clear();
    }

    struct Tap
    {
        int frame;
        bool firstSide;
    };
    // Runs the frames, tapping each side's marker at its frames; a marker is ready once its
    // side's fill has reached its position.
    void Run(const std::vector<Tap>& taps, int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            for (const Tap& tap : taps)
            {
                if (tap.frame != frame)
                    continue;
                const Ref<ActionManager>& side = tap.firstSide ? m_Manager : m_Second;
                const Ref<Game::Abilities::RecordingAbilityBar>& marker = tap.firstSide ? m_Marker : m_SecondMarker;
                marker->set_IsReady(side->MeterFraction() * 100.0f >= marker->Position());
                side->OnMarkerTapped(marker);
            }
            Step(1.0 / 60.0);
            if (m_Battle->IsPaused() && !m_Manager->IsActing() && !m_Second->IsActing())
                m_Battle->Resume();
        }
    }
};

TEST_F(ActionFlowTest, BothSidesFillUseAndCountOverATimelineOfTaps)
{
    // A whole meter fills in 10 s: 0.1 of it a second.
    Run({{120, true}, {330, true}, {360, false}, {700, false}}, 900);
    EXPECT_EQ((std::vector<std::string>{"ability 41", "started", "ability 42", "count 1", "started", "ability 42", "count 2", "count 0"}), m_Events->m_Log);
    int refusals = 0;
    for (const std::string& sound : PlayedSounds())
        refusals += sound == ActionManager::kRefusalSound ? 1 : 0;
    EXPECT_EQ(1, refusals) << "the first tap, at a fifth of the meter";
    EXPECT_EQ(0, m_Second->GetUseCount(m_Battle->m_SecondFigure->Stats(), m_SecondAbility));
    // The first side used half its meter at 0.55 and has filled since its consumption played.
    EXPECT_GT(m_Manager->MeterFraction(), 0.85f);
    EXPECT_LT(m_Manager->MeterFraction(), 0.97f);
    // The second side used half twice, the last at about 0.52, and held its fill while
    // charging and consuming.
    EXPECT_GT(m_Second->MeterFraction(), 0.1f);
    EXPECT_LT(m_Second->MeterFraction(), 0.3f);
}
} // namespace
