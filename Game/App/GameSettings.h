#pragma once
// The game's main tuning asset: the values designers set in the inspector, read through
// get-only properties (the screen texts and the last five fields can be set too), and
// the per-class battle phrases with their random picks.

#include <cstdint>
#include <utility>

#include "Game/Abilities/RepeatPenaltyStep.h"
#include "Game/Abilities/ValueRanges.h"
#include "Game/App/BattleEntry.h"
#include "Game/App/ClassPhraseEntry.h"
#include "Game/App/ExtraBattleValues.h"
#include "Game/App/InspectorNote.h"
#include "Game/App/SettingAlias.h"
#include "Game/Battle/Drops/DropSettings.h"
#include "Game/Battle/Tuning/AnnouncerVoiceSet.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Core
{
class GameSettings : public NuvroEngine::ScriptableObject
{
public:
    using PhraseKeyList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<ClassPhraseEntry>>>;
    using PhraseList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>>;
    using BattleEntryList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<BattleEntry>>>;
    using PenaltyStepList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Abilities::RepeatPenaltyStep>>>;
    using VoiceSetList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Battle::AnnouncerVoiceSet>>>;

    static constexpr const char* kDefaultMapSceneName = "DistrictMap";
    // The two values of an opened link's gift claim; the first gives the first gift figure.
    static constexpr const char* kDefaultGiftLinkFirstValue = "spring-gift";
    static constexpr const char* kDefaultGiftLinkSecondValue = "autumn-gift";
    static constexpr int32_t kClassCount = 6;
    static const InspectorNote kInspectorNotes[];
    static const int32_t kInspectorNoteCount;
    static const SettingAlias kSettingAliases[];
    static const int32_t kSettingAliasCount;

    void ctor();
    void Awake() {}
    void OnEnable() {}

    // A random phrase text of the class (0 to 5) from the fixed text table, "" for
    // other classes; an empty list raises argument-out-of-range, a missing one
    // null-reference.
    ScriptRuntime::Ref<System::String> RandomClassPhraseText(int32_t figureClass);
    // A random plain phrase of the class, "" for other classes and for an empty phrase.
    ScriptRuntime::Ref<System::String> RandomClassPhrase(int32_t figureClass);
    // The first battle entry of the id, or none.
    ScriptRuntime::Ref<BattleEntry> FindBattleEntry(int32_t id);
    // A random battle entry, none when there are none.
    ScriptRuntime::Ref<BattleEntry> RandomBattleEntry();

    // The battle code's names of settings, each reading the field the alias table names.
    int32_t AbilityTierCount() const { return m_ActionMeterSteps; }
    float LongPressDuration() const { return m_LongPressSeconds; }
    float BatteryCharge() const { return m_AccessoryChargeFromBatteries; }
    float BatteryChargeActive() const { return m_AccessoryChargeWhileActive; }
    float BatteryPerPosition() const { return m_BatteryChargeModifier; }
    float BatteryPerPositionActive() const { return m_BatteryChargeModifierWhileActive; }
    float DiminishStep() const { return m_ActionDelayOffset; }
    float DiminishFloor() const { return m_MinActionDelay; }
    int32_t DropMinActions() const { return m_MaxBatteries; }
    float DropChance() const { return m_BatteryDropChance; }
    bool showTouchTrails() const { return m_TouchEffectsEnabled; }
    int32_t MaxPawnValue() const { return m_MaxPawnCurrency; }
    const ScriptRuntime::Ref<Battle::DropSettings>& DropSettings() const { return m_DropBlock; }
    // The online layer's names: the players a room holds and the heartbeat's interval.
    int32_t get_PlayersPerRoom() const { return m_OnlineCompatibilityNumber; }
    float get_HeartbeatInterval() const { return m_OnlineTimeoutSeconds; }
    ScriptRuntime::Ref<System::String> GetClassPhrase(int32_t figureClass) { return RandomClassPhraseText(figureClass); }
    // A random sound name of the class (0 to 5); "" for other classes and for a class
    // without sounds.
    ScriptRuntime::Ref<System::String> RandomClassSound(int32_t figureClass);
    PhraseList& ClassSounds(int32_t figureClass);
    // Whether the battle shows its floating texts (hits, amounts, notices).
    bool ShowBattleTexts() const { return m_ShowBattleTexts; }
    // Whether the opponent's accessory gauge slides in as the player's does.
    bool ShowOpponentAccessory() const { return m_ShowOpponentAccessory; }
    // The battery pickups a knock-out hands out, whether every swap empties the side's
    // meter, whether every opponent enters with 1 health, and the meter fraction a side
    // opens with when its player skipped the start banner.
    int32_t KnockoutBatteryCount() const { return m_KnockoutBatteryCount; }
    bool SwapEmptiesMeter() const { return m_SwapEmptiesMeter; }
    bool OneHealthOpponents() const { return m_OneHealthOpponents; }
    float OpeningMeterFill() const { return m_OpeningMeterFill; }
    // The announcer's voice set at the index of the list; none outside the list, for an
    // empty entry and without a list.
    ScriptRuntime::Ref<Battle::AnnouncerVoiceSet> AnnouncerVoice(int32_t index) const;
    const ScriptRuntime::Ref<Battle::AnnouncerVoiceSet>& DefaultAnnouncerVoice() const { return m_DefaultAnnouncerVoice; }
    // The sound names the district map's avatar picks one of at random for a swipe it
    // takes; empty for none.
    const PhraseList& SwipeSounds() const { return m_SwipeSounds; }
    // The chance (0 to 1) that the district map's avatar speaks a voice line it is asked for.
    float VoiceChance() const { return m_VoiceChance; }
    // The real seconds a queued timed task of the district map waits after the last one
    // finished.
    float get_TaskPause() const { return m_TaskPause; }

    PhraseKeyList& ClassPhraseKeys(int32_t figureClass);
    PhraseList& ClassPhrases(int32_t figureClass);

    const ScriptRuntime::Ref<NuvroEngine::Object>& StarterPreset() const { return m_StarterPreset; }
    bool StarterFlag() const { return m_StarterFlag; }
    const ScriptRuntime::Ref<System::String>& DefaultMapSceneName() const { return m_DefaultMapSceneName; }
    float LongPressSeconds() const { return m_LongPressSeconds; }
    float CommunicatorThreshold() const { return m_CommunicatorThreshold; }
    int32_t DialogueCost() const { return m_DialogueCost; }
    int32_t FigureViewerCost() const { return m_FigureViewerCost; }
    int32_t MaxPawnCurrency() const { return m_MaxPawnCurrency; }
    bool BattleOption() const { return m_BattleOption; }
    float BattleScaleFactor() const { return m_BattleScaleFactor; }
    int32_t VictoryRewardAmount() const { return m_VictoryRewardAmount; }
    bool UseComputedStats() const { return m_UseComputedStats; }
    const ScriptRuntime::Ref<NuvroEngine::Object>& BattleTeamConfig() const { return m_BattleTeamConfig; }
    const ScriptRuntime::Ref<NuvroEngine::Object>& BattleInterfacePrefab() const { return m_BattleInterfacePrefab; }
    float ActionDelayOffset() const { return m_ActionDelayOffset; }
    float MinActionDelay() const { return m_MinActionDelay; }
    bool BattleFeatureEnabled() const { return m_BattleFeatureEnabled; }
    bool PresentationOption() const { return m_PresentationOption; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& AbilityLookupList() const { return m_AbilityLookupList; }
    Game::Core::ExtraBattleValues ExtraBattleValues() const { return m_ExtraBattleValues; }
    float BonusDamageFactor() const { return m_BonusDamageFactor; }
    float BonusDamageMultiplier() const { return m_BonusDamageMultiplier; }
    bool UseActionMeterFormula() const { return m_UseActionMeterFormula; }
    bool ActionMeterOption() const { return m_ActionMeterOption; }
    int32_t ActionMeterSteps() const { return m_ActionMeterSteps; }
    NuvroEngine::Vector2 ActionMeterRange() const { return m_ActionMeterRange; }
    // The action meter range as the two-float range the power and status formulas lerp.
    Abilities::FloatRange PositionFactorRange() const { return Abilities::FloatRange(m_ActionMeterRange.x, m_ActionMeterRange.y); }
    NuvroEngine::Vector2 ActionMeterFillRange() const { return m_ActionMeterFillRange; }
    float DropChanceA() const { return m_DropChanceA; }
    float DropChanceB() const { return m_DropChanceB; }
    float DropChanceC() const { return m_DropChanceC; }
    float AccessoryChargeFromBatteries() const { return m_AccessoryChargeFromBatteries; }
    float BatteryChargeModifier() const { return m_BatteryChargeModifier; }
    float AccessoryChargeWhileActive() const { return m_AccessoryChargeWhileActive; }
    float BatteryChargeModifierWhileActive() const { return m_BatteryChargeModifierWhileActive; }
    int32_t MaxBatteries() const { return m_MaxBatteries; }
    float BatteryDropChance() const { return m_BatteryDropChance; }
    float AccessoryTuningA() const { return m_AccessoryTuningA; }
    float AccessoryTuningB() const { return m_AccessoryTuningB; }
    float AccessoryTuningC() const { return m_AccessoryTuningC; }
    float AccessoryTuningD() const { return m_AccessoryTuningD; }
    int32_t BattleHelperCount() const { return m_BattleHelperCount; }
    int32_t BattleSetupCount() const { return m_BattleSetupCount; }
    const PhraseKeyList& ClassPhraseKeys0() const { return m_ClassPhraseKeys0; }
    const PhraseList& ClassPhrases0() const { return m_ClassPhrases0; }
    const PhraseKeyList& ClassPhraseKeys1() const { return m_ClassPhraseKeys1; }
    const PhraseList& ClassPhrases1() const { return m_ClassPhrases1; }
    const PhraseKeyList& ClassPhraseKeys2() const { return m_ClassPhraseKeys2; }
    const PhraseList& ClassPhrases2() const { return m_ClassPhrases2; }
    const PhraseKeyList& ClassPhraseKeys3() const { return m_ClassPhraseKeys3; }
    const PhraseList& ClassPhrases3() const { return m_ClassPhrases3; }
    const PhraseKeyList& ClassPhraseKeys4() const { return m_ClassPhraseKeys4; }
    const PhraseList& ClassPhrases4() const { return m_ClassPhrases4; }
    const PhraseKeyList& ClassPhraseKeys5() const { return m_ClassPhraseKeys5; }
    const PhraseList& ClassPhrases5() const { return m_ClassPhrases5; }
    int32_t StartingCurrencyA() const { return m_StartingCurrencyA; }
    int32_t StartingCurrencyB() const { return m_StartingCurrencyB; }
    const ScriptRuntime::Ref<NuvroEngine::Object>& StarterCollection() const { return m_StarterCollection; }
    const BattleEntryList& BattleEntries() const { return m_BattleEntries; }
    float VersusChance() const { return m_VersusChance; }
    float MapEventChance() const { return m_MapEventChance; }
    int32_t MapActionCost() const { return m_MapActionCost; }
    int32_t AbilityBarLimit() const { return m_AbilityBarLimit; }
    const ScriptRuntime::Ref<System::String>& ScreenText0() const { return m_ScreenText0; }
    void set_ScreenText0(ScriptRuntime::Ref<System::String> value) { m_ScreenText0 = std::move(value); }
    const ScriptRuntime::Ref<System::String>& ScreenText1() const { return m_ScreenText1; }
    void set_ScreenText1(ScriptRuntime::Ref<System::String> value) { m_ScreenText1 = std::move(value); }
    const ScriptRuntime::Ref<System::String>& ScreenText2() const { return m_ScreenText2; }
    void set_ScreenText2(ScriptRuntime::Ref<System::String> value) { m_ScreenText2 = std::move(value); }
    const ScriptRuntime::Ref<System::String>& ScreenText3() const { return m_ScreenText3; }
    void set_ScreenText3(ScriptRuntime::Ref<System::String> value) { m_ScreenText3 = std::move(value); }
    const ScriptRuntime::Ref<System::String>& ScreenText4() const { return m_ScreenText4; }
    void set_ScreenText4(ScriptRuntime::Ref<System::String> value) { m_ScreenText4 = std::move(value); }
    const ScriptRuntime::Ref<System::String>& ScreenText5() const { return m_ScreenText5; }
    void set_ScreenText5(ScriptRuntime::Ref<System::String> value) { m_ScreenText5 = std::move(value); }
    const ScriptRuntime::Ref<System::String>& ScreenText6() const { return m_ScreenText6; }
    void set_ScreenText6(ScriptRuntime::Ref<System::String> value) { m_ScreenText6 = std::move(value); }
    const ScriptRuntime::Ref<System::String>& ScreenText7() const { return m_ScreenText7; }
    void set_ScreenText7(ScriptRuntime::Ref<System::String> value) { m_ScreenText7 = std::move(value); }
    const ScriptRuntime::Ref<NuvroEngine::Object>& MapSoundSet() const { return m_MapSoundSet; }
    void set_MapSoundSet(ScriptRuntime::Ref<NuvroEngine::Object> value) { m_MapSoundSet = std::move(value); }
    const ScriptRuntime::Ref<NuvroEngine::Object>& SpareReference() const { return m_SpareReference; }
    void set_SpareReference(ScriptRuntime::Ref<NuvroEngine::Object> value) { m_SpareReference = std::move(value); }
    bool TouchEffectsEnabled() const { return m_TouchEffectsEnabled; }
    void set_TouchEffectsEnabled(bool value) { m_TouchEffectsEnabled = value; }
    int32_t OnlineCompatibilityNumber() const { return m_OnlineCompatibilityNumber; }
    void set_OnlineCompatibilityNumber(int32_t value) { m_OnlineCompatibilityNumber = value; }
    float OnlineTimeoutSeconds() const { return m_OnlineTimeoutSeconds; }
    void set_OnlineTimeoutSeconds(float value) { m_OnlineTimeoutSeconds = value; }
    // The repeated-use penalty's steps, read in list order.
    const PenaltyStepList& RepeatPenaltySteps() const { return m_RepeatPenaltySteps; }
    const ScriptRuntime::Ref<System::String>& GiftLinkFirstValue() const { return m_GiftLinkFirstValue; }
    const ScriptRuntime::Ref<System::String>& GiftLinkSecondValue() const { return m_GiftLinkSecondValue; }

    ScriptRuntime::Ref<NuvroEngine::Object> m_StarterPreset;
    bool m_StarterFlag;
    ScriptRuntime::Ref<System::String> m_DefaultMapSceneName;
    float m_LongPressSeconds;
    float m_CommunicatorThreshold;
    int32_t m_DialogueCost;
    int32_t m_FigureViewerCost;
    int32_t m_MaxPawnCurrency;
    bool m_BattleOption;
    float m_BattleScaleFactor;
    int32_t m_VictoryRewardAmount;
    bool m_UseComputedStats;
    ScriptRuntime::Ref<NuvroEngine::Object> m_BattleTeamConfig;
    ScriptRuntime::Ref<NuvroEngine::Object> m_BattleInterfacePrefab;
    float m_ActionDelayOffset;
    float m_MinActionDelay;
    bool m_BattleFeatureEnabled;
    bool m_PresentationOption;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_AbilityLookupList;
    Game::Core::ExtraBattleValues m_ExtraBattleValues;
    float m_BonusDamageFactor;
    float m_BonusDamageMultiplier;
    bool m_UseActionMeterFormula;
    bool m_ActionMeterOption;
    int32_t m_ActionMeterSteps;
    NuvroEngine::Vector2 m_ActionMeterRange;
    NuvroEngine::Vector2 m_ActionMeterFillRange;
    float m_DropChanceA;
    float m_DropChanceB;
    float m_DropChanceC;
    float m_AccessoryChargeFromBatteries;
    float m_BatteryChargeModifier;
    float m_AccessoryChargeWhileActive;
    float m_BatteryChargeModifierWhileActive;
    int32_t m_MaxBatteries;
    float m_BatteryDropChance;
    float m_AccessoryTuningA;
    float m_AccessoryTuningB;
    float m_AccessoryTuningC;
    float m_AccessoryTuningD;
    int32_t m_BattleHelperCount;
    int32_t m_BattleSetupCount;
    PhraseKeyList m_ClassPhraseKeys0;
    PhraseList m_ClassPhrases0;
    PhraseKeyList m_ClassPhraseKeys1;
    PhraseList m_ClassPhrases1;
    PhraseKeyList m_ClassPhraseKeys2;
    PhraseList m_ClassPhrases2;
    PhraseKeyList m_ClassPhraseKeys3;
    PhraseList m_ClassPhrases3;
    PhraseKeyList m_ClassPhraseKeys4;
    PhraseList m_ClassPhrases4;
    PhraseKeyList m_ClassPhraseKeys5;
    PhraseList m_ClassPhrases5;
    int32_t m_StartingCurrencyA;
    int32_t m_StartingCurrencyB;
    ScriptRuntime::Ref<NuvroEngine::Object> m_StarterCollection;
    BattleEntryList m_BattleEntries;
    float m_VersusChance;
    float m_MapEventChance;
    int32_t m_MapActionCost;
    int32_t m_AbilityBarLimit;
    ScriptRuntime::Ref<System::String> m_ScreenText0;
    ScriptRuntime::Ref<System::String> m_ScreenText1;
    ScriptRuntime::Ref<System::String> m_ScreenText2;
    ScriptRuntime::Ref<System::String> m_ScreenText3;
    ScriptRuntime::Ref<System::String> m_ScreenText4;
    ScriptRuntime::Ref<System::String> m_ScreenText5;
    ScriptRuntime::Ref<System::String> m_ScreenText6;
    ScriptRuntime::Ref<System::String> m_ScreenText7;
    ScriptRuntime::Ref<NuvroEngine::Object> m_MapSoundSet;
    ScriptRuntime::Ref<NuvroEngine::Object> m_SpareReference;
    bool m_TouchEffectsEnabled;
    int32_t m_OnlineCompatibilityNumber;
    float m_OnlineTimeoutSeconds;
    PenaltyStepList m_RepeatPenaltySteps;
    ScriptRuntime::Ref<System::String> m_GiftLinkFirstValue;
    ScriptRuntime::Ref<System::String> m_GiftLinkSecondValue;
    bool m_ShowBattleTexts;
    bool m_ShowOpponentAccessory;
    PhraseList m_ClassSounds0;
    PhraseList m_ClassSounds1;
    PhraseList m_ClassSounds2;
    PhraseList m_ClassSounds3;
    PhraseList m_ClassSounds4;
    PhraseList m_ClassSounds5;
    // The drops' rewards and the weights of the capsule's draw.
    ScriptRuntime::Ref<Battle::DropSettings> m_DropBlock;
    int32_t m_KnockoutBatteryCount;
    bool m_SwapEmptiesMeter;
    bool m_OneHealthOpponents;
    float m_OpeningMeterFill;
    VoiceSetList m_AnnouncerVoices;
    ScriptRuntime::Ref<Battle::AnnouncerVoiceSet> m_DefaultAnnouncerVoice;
    PhraseList m_SwipeSounds;
    float m_VoiceChance;
    float m_TaskPause;
};
} // namespace Game::Core
