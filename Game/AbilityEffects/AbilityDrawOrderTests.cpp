// The order of the random draws in one scripted use, kept as a golden log: both devices of
// an online battle replay a use from one seed, so a draw added, dropped or moved anywhere
// in the use shows up here as a changed count at the step where it happens.
//
// The use: an evadable damage ability with a random voice, a second status effect (the
// freeze) of chance 0.5, aimed at the second team's figure so that the hit throws drops.

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"

namespace
{
using Game::AbilityEffects::RecordingRecords;

class AbilityDrawOrderTest : public AbilityBehaviourTest
{
};

TEST_F(AbilityDrawOrderTest, OneScriptedUseDrawsInItsGoldenOrder)
{
    BuildAbilityBattle();
    AddBattlePools();
    Ref<AbilityDefinition> ability = Ability(0, 10, 1);
    ability->m_Evadable = true;
    ability->m_RandomSoundsB = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    ability->m_RandomSoundsB->Add(Text("VoiceA"));
    ability->m_RandomSoundsB->Add(Text("VoiceB"));
    ability->m_RandomSoundsBChance = 1.0f;
    ability->m_SecondaryStatusKind = 1;
    ability->m_SecondaryObject = ScriptRuntime::New<Game::Abilities::StatusTimer>();
    ability->m_SecondaryObject->Chance = 0.5f;
    ability->m_SecondaryObject->Range1 = Game::Abilities::FloatRange(1.0f, 1.0f);

    constexpr int32_t kSeed = 1234;
    NuvroEngine::Random::InitState(kSeed);
    m_Records->m_DrawSeed = kSeed;
    m_Records->ListenForStatuses(m_SecondActions);
    Use(ability);
    m_Records->m_Log.push_back("set up" + m_Records->AfterDraws());
    m_Behaviour->Resolve();
    m_Records->m_Log.push_back("resolved" + m_Records->AfterDraws());
    m_Records->m_DrawSeed = -1;
    m_Records->m_Added.clear();

    // Set-up: the voice's chance and its pick. The hit: the critical roll, the evasion
    // roll, then the record lands. The second status effect: its chance, the freeze's
    // resist roll. Then the hit's drops: seven draws.
    const std::vector<std::string> golden = {
        "set up after 2 draws",
        "damage 10 after 4 draws",
        "status FreezeStatus after 6 draws",
        "resolved after 13 draws",
    };
    EXPECT_EQ(golden, m_Records->m_Log);
}
} // namespace
