/*
 * Provides a tuning source for tests whose answers are plain public fields. Constructing one makes
 * it the source that BattleTuning::Current returns, and destroying it restores the earlier one. A
 * test changes a field and the next read sees the new value, since the overrides read the fields
 * at the time of the call. Settings without an override here, such as HealFraction, keep the base
 * class's answer.
 */
#pragma once
// Test support: a battle tuning with fixed answers that installs itself for its lifetime
// and puts the source it replaced back when it goes.

#include <map>
#include <string>
#include <vector>

#include "Game/Battle/Tuning/BattleTuning.h"

namespace Game::Battle
{
class TestBattleTuning : public BattleTuning
{
public:
    // The replaced source is read in the initialiser list, before the body installs this object;
    // the other way round it would remember itself.
    TestBattleTuning() : m_Replaced(Installed()) { Install(this); }
    // Nested instances have to be destroyed in reverse order of creation, so that each puts back a
    // source that is still alive.
    ~TestBattleTuning() override { Install(m_Replaced); }

    int32_t AbilityTierCount() override { return m_TierCount; }
    Abilities::FloatRange PositionFactorRange() override { return m_PositionFactors; }
    PenaltyStepList RepeatPenaltySteps() override { return m_PenaltySteps; }
    bool ShowBattleTexts() override { return m_ShowBattleTexts; }
    bool ShowOpponentAccessory() override { return m_ShowOpponentAccessory; }
    float LongPressDuration() override { return m_LongPressDuration; }
    ScriptRuntime::Ref<System::String> ClassPhrase(int32_t figureClass) override { return TextOf(m_Phrases, figureClass); }
    ScriptRuntime::Ref<System::String> ClassSound(int32_t figureClass) override { return TextOf(m_Sounds, figureClass); }

    bool FixedMeterLayout() override { return m_FixedMeterLayout; }
    int32_t DropMinActions() override { return m_DropMinActions; }
    float DropChance() override { return m_DropChance; }

    ScriptRuntime::Ref<Abilities::AbilityCatalog> AbilityCatalog() override { return m_Catalog; }
    ScriptRuntime::Ref<ArenaCatalog> Arenas() override { return m_Arenas; }
    bool OneHealthOpponents() override { return m_OneHealthOpponents; }
    ScriptRuntime::Ref<AnnouncerVoiceSet> AnnouncerVoice(int32_t index) override
    {
        // A negative index gets null here, as does one past the end; the voice for a negative
        // index is served by DefaultAnnouncerVoice instead. With two voices, 0 and 1 are found and
        // 2 gives null.
        return index >= 0 && index < static_cast<int32_t>(m_AnnouncerVoices.size()) ? m_AnnouncerVoices[index] : nullptr;
    }
    ScriptRuntime::Ref<AnnouncerVoiceSet> DefaultAnnouncerVoice() override { return m_DefaultAnnouncerVoice; }
    float OpeningMeterFill() override { return m_OpeningMeterFill; }
    int32_t HealMinimumAmount() override { return m_HealMinimumAmount; }
    // Returns a copy, so a caller can change its table without touching the field. The base
    // class's PickupBlock picks up this table and m_HealMinimumAmount through the virtual calls.
    std::vector<PickupLevelStep> PickupLevelTable() override { return m_PickupLevels; }
    float BatteryCharge() override { return m_BatteryCharge; }
    float BatteryChargeActive() override { return m_BatteryChargeActive; }
    int32_t KnockoutBatteryCount() override { return m_KnockoutBatteryCount; }
    bool SwapEmptiesMeter() override { return m_SwapEmptiesMeter; }
    int32_t VictoryCoins() override { return m_VictoryCoins; }

    int32_t ComputerRepeatLimit() override { return m_ComputerRepeatLimit; }
    float ComputerNoDecisionChance() override { return m_ComputerNoDecisionChance; }
    float ComputerSwapChance() override { return m_ComputerSwapChance; }
    Abilities::IntRange ComputerAbilitiesBeforeSwap() override { return m_ComputerAbilitiesBeforeSwap; }

    // The starting values repeat the base class's defaults wherever it has one, so an untouched
    // instance answers those settings like the base; a changed default there needs the same change
    // here.
    int32_t m_ComputerRepeatLimit = 3;
    float m_ComputerNoDecisionChance = 0.9f;
    float m_ComputerSwapChance = 0.03f;
    Abilities::IntRange m_ComputerAbilitiesBeforeSwap{2, 4};
    int32_t m_HealMinimumAmount = 30;
    int32_t m_KnockoutBatteryCount = 0;
    bool m_SwapEmptiesMeter = false;
    int32_t m_VictoryCoins = kDefaultVictoryCoins;
    std::vector<PickupLevelStep> m_PickupLevels;
    float m_BatteryCharge = 20.0f;
    float m_BatteryChargeActive = 20.0f;

    ScriptRuntime::Ref<Abilities::AbilityCatalog> m_Catalog;
    ScriptRuntime::Ref<ArenaCatalog> m_Arenas;
    bool m_OneHealthOpponents = false;
    std::vector<ScriptRuntime::Ref<AnnouncerVoiceSet>> m_AnnouncerVoices;
    ScriptRuntime::Ref<AnnouncerVoiceSet> m_DefaultAnnouncerVoice;
    float m_OpeningMeterFill = 0.0f;
    // Null until a test sets it, which stands for settings that hold no list.
    PenaltyStepList m_PenaltySteps;
    bool m_FixedMeterLayout = true;
    int32_t m_DropMinActions = 3;
    float m_DropChance = 0.5f;
    // The base class has no default for the tier count or the position factors, so these values
    // are the test's own.
    int32_t m_TierCount = 3;
    Abilities::FloatRange m_PositionFactors{};
    bool m_ShowBattleTexts = true;
    bool m_ShowOpponentAccessory = false;
    float m_LongPressDuration = 0.5f;
    std::map<int32_t, std::string> m_Phrases;
    std::map<int32_t, std::string> m_Sounds;
    // Not owned; null when nothing was installed before.
    BattleTuning* m_Replaced;

private:
    // Looks the class up without inserting it, and gives an empty string for a class the test has
    // not filled in.
    static ScriptRuntime::Ref<System::String> TextOf(const std::map<int32_t, std::string>& texts, int32_t figureClass)
    {
        auto found = texts.find(figureClass);
        return System::String::New(found != texts.end() ? found->second : std::string());
    }
};
} // namespace Game::Battle
