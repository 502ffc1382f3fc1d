#pragma once
// One ability as a configuration asset: its texts and icon, its kind, the ranges its
// amounts are computed from, the parameters of the status effect it applies, its
// targeting, the behaviour class that plays it out, and its sounds. Pure data; every
// field reads through an accessor of its own name, and three can be written.

#include <cstdint>

#include "Game/Abilities/AbilityExtra.h"
#include "Game/Abilities/PropChoice.h"
#include "Game/Abilities/StatusTimer.h"
#include "Game/Abilities/ValueRanges.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Abilities
{
template<typename T>
using ScriptList = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;

// One stage level of a staged ability: the factor its amounts are scaled by.
class AbilityStageLevel : public ScriptRuntime::Object
{
public:
    float Multiplier;
};

// Stage settings, the ability's modifier: an amount (the stage time) above 0 marks a staged
// ability, whose effect the steps' factors (the first level's multiplier) scale. Every
// definition makes its own, with its own empty list of steps.
class AbilityStages : public ScriptRuntime::Object
{
public:
    void ctor();

    float Amount() const { return StageTime; }
    const ScriptList<ScriptRuntime::Ref<AbilityStageLevel>>& Steps() const { return Levels; }

    float StageTime;
    ScriptList<ScriptRuntime::Ref<AbilityStageLevel>> Levels;
};
using AbilityModifier = AbilityStages;

// One phase of a sustained ability: the seconds between its ticks and the seconds before
// the next phase begins (the last phase never ends).
class SustainPhase : public ScriptRuntime::Object
{
public:
    float tickInterval;
    float duration;
};

// How a sustained ability keeps acting once used: the rate (meter units per second) at
// which its bar drains, above 0 only for a sustained ability, and its phases, at least
// one. Every definition makes its own, not sustained and without phases.
class SustainConfig : public ScriptRuntime::Object
{
public:
    void ctor();

    float drainRate;
    ScriptList<ScriptRuntime::Ref<SustainPhase>> phases;
};

// A record of one flag, false until its data sets it.
class FlagRecord : public ScriptRuntime::Object
{
public:
    void ctor() {}
    bool Flag() const { return m_Flag; }

    bool m_Flag;
};

class AbilityDefinition : public NuvroEngine::ScriptableObject
{
public:
    // Kinds the amount formulas tell apart.
    static constexpr int32_t kDamageKind = 0;
    static constexpr int32_t kStatusKind = 2;
    static constexpr int32_t kShareKind = 3;
    static constexpr int32_t kHealKind = 4;

    void ctor();

    // The share-of-total amount for a figure's battle stats: 0 when the ability has no
    // share (the stats are not read then), else the larger of the minimum and the fraction
    // of the figure's total. A template over the stats type, because the figures' records
    // sit above the ability data that they list.
    template<typename Stats>
    int32_t ComputeShareAmount(Stats& stats) const
    {
        if (!HasShareAmount())
            return 0;
        return ShareOfTotal(stats.ComputeTotal());
    }
    bool HasShareAmount() const { return m_ShareMinimum > 0 || m_ShareFraction > 0.0f; }
    int32_t ShareOfTotal(int32_t total) const;

    // Read through the generic names the rest of the game uses: the kind and the id.
    int32_t get_ValueA() const { return m_Kind; }
    int32_t get_ValueB() const { return m_Id; }

    int32_t Id() const { return m_Id; }
    // Id writes go through here, so that catalogs know their copies of the ids are stale.
    void SetId(int32_t id)
    {
        m_Id = id;
        ++s_IdWrites;
    }
    // Counts id writes and new definitions; a catalog's index is current while this
    // count is the one it was built at.
    static uint64_t IdWrites() { return s_IdWrites; }
    const ScriptRuntime::Ref<System::String>& DisplayName() const { return m_DisplayName; }
    const ScriptRuntime::Ref<System::String>& NameKey() const { return m_NameKey; }
    const ScriptRuntime::Ref<System::String>& Subtitle() const { return m_Subtitle; }
    const ScriptRuntime::Ref<System::String>& SubtitleKey() const { return m_SubtitleKey; }
    const ScriptRuntime::Ref<System::String>& Description() const { return m_Description; }
    const ScriptRuntime::Ref<System::String>& DescriptionKey() const { return m_DescriptionKey; }
    const ScriptRuntime::Ref<System::String>& IconName() const { return m_IconName; }
    int32_t IconSpriteId() const { return m_IconSpriteId; }
    int32_t Kind() const { return m_Kind; }
    float CastTime() const { return m_CastTime; }
    int32_t UseLimit() const { return m_UseLimit; }
    const ScriptRuntime::Ref<AbilityStages>& Stages() const { return m_Stages; }
    const ScriptRuntime::Ref<AbilityModifier>& Modifier() const { return m_Stages; }
    float ExtraFloat() const { return m_ExtraFloat; }
    bool Evadable() const { return m_Evadable; }
    const ScriptRuntime::Ref<System::String>& AnimationState() const { return m_AnimationState; }
    int32_t BattleUseLimit() const { return m_BattleUseLimit; }
    int32_t ShareMinimum() const { return m_ShareMinimum; }
    float ShareFraction() const { return m_ShareFraction; }
    int32_t TargetScope() const { return m_TargetScope; }
    int32_t TargetSide() const { return m_TargetSide; }
    int32_t StatusId() const { return m_StatusId; }
    int32_t SecondMinimum() const { return m_SecondMinimum; }
    float StatusValueA() const { return m_StatusValueA; }
    float StatusValueB() const { return m_StatusValueB; }
    // The four status parameters under the names that fit the kind at hand.
    int32_t LinkedAbilityId() const { return m_StatusId; }
    int32_t StatusEffectId() const { return m_StatusId; }
    int32_t StatusParameterA() const { return m_StatusId; }
    int32_t HitCount() const { return m_SecondMinimum; }
    int32_t SecondNumberMinimum() const { return m_SecondMinimum; }
    int32_t StatusParameterB() const { return m_SecondMinimum; }
    float SecondNumberRatio() const { return m_StatusValueA; }
    float StatusParameterC() const { return m_StatusValueA; }
    float StatusParameterD() const { return m_StatusValueB; }
    IntRange AmountRange() const { return m_AmountRange; }
    IntRange AltAmountRange() const { return m_AltAmountRange; }
    FloatRange StatusRange1() const { return m_StatusRange1; }
    FloatRange StatusRange2() const { return m_StatusRange2; }
    FloatRange StatusRange3() const { return m_StatusRange3; }
    FloatRange StatusRange4() const { return m_StatusRange4; }
    bool StatusFlag() const { return m_StatusFlag; }
    void set_StatusFlag(bool value) { m_StatusFlag = value; }
    NuvroEngine::Vector3 EffectOffset() const { return m_EffectOffset; }
    const ScriptRuntime::Ref<System::String>& StatusObjectA() const { return m_StatusObjectA; }
    const ScriptRuntime::Ref<System::String>& StatusObjectB() const { return m_StatusObjectB; }
    int32_t SecondNumberKind() const { return m_SecondNumberKind; }
    int32_t StatusMode() const { return m_StatusMode; }
    int32_t ShareKind() const { return m_ShareKind; }
    int32_t StatusKind() const { return m_StatusKind; }
    int32_t SecondaryStatusKind() const { return m_SecondaryStatusKind; }
    const ScriptRuntime::Ref<StatusTimer>& SecondaryObject() const { return m_SecondaryObject; }
    int32_t SecondaryValue() const { return m_SecondaryValue; }
    const ScriptList<ScriptRuntime::Ref<PropChoice>>& EffectList() const { return m_EffectList; }
    const ScriptRuntime::Ref<System::String>& UpgradeDescription() const { return m_UpgradeDescription; }
    const ScriptRuntime::Ref<System::String>& UpgradeDescriptionKey() const { return m_UpgradeDescriptionKey; }
    const ScriptRuntime::Ref<AbilityExtra>& Extra() const { return m_Extra; }
    const ScriptList<int32_t>& SecondaryList() const { return m_SecondaryList; }
    const ScriptRuntime::Ref<System::String>& BehaviourTypeName() const { return m_BehaviourTypeName; }
    const ScriptRuntime::Ref<System::String>& SoundA() const { return m_SoundA; }
    float SoundADelay() const { return m_SoundADelay; }
    const ScriptList<ScriptRuntime::Ref<System::String>>& RandomSoundsA() const { return m_RandomSoundsA; }
    const ScriptList<float>& RandomSoundsADelays() const { return m_RandomSoundsADelays; }
    float RandomSoundsAChance() const { return m_RandomSoundsAChance; }
    const ScriptRuntime::Ref<System::String>& SoundB() const { return m_SoundB; }
    float SoundBDelay() const { return m_SoundBDelay; }
    const ScriptList<ScriptRuntime::Ref<System::String>>& RandomSoundsB() const { return m_RandomSoundsB; }
    const ScriptList<float>& RandomSoundsBDelays() const { return m_RandomSoundsBDelays; }
    float RandomSoundsBChance() const { return m_RandomSoundsBChance; }
    const ScriptRuntime::Ref<System::String>& SoundC() const { return m_SoundC; }
    float SoundCDelay() const { return m_SoundCDelay; }
    int32_t RangeSelector() const { return m_RangeSelector; }
    int32_t ExtraInt() const { return m_ExtraInt; }
    bool WaitForBehaviour() const { return m_WaitForBehaviour; }
    void set_WaitForBehaviour(bool value) { m_WaitForBehaviour = value; }
    bool Diminishes() const { return m_Diminishes; }
    void set_Diminishes(bool value) { m_Diminishes = value; }
    bool CpuFlag() const { return m_CpuFlag; }
    int32_t CpuValue() const { return m_CpuValue; }
    // The ability a figure uses in this one's place while the opponent holds a conversion
    // status aimed at it; -1 for none.
    int32_t AltAbilityId() const { return m_AltAbilityId; }
    const ScriptRuntime::Ref<SustainConfig>& Sustain() const { return m_Sustain; }
    bool IsSustained() const { return m_Sustain.Get() != nullptr && m_Sustain->drainRate > 0.0f; }

    // A stage time above 0 marks a staged ability.
    bool IsStaged() const { return m_Stages.Get() != nullptr && m_Stages->StageTime > 0.0f; }

    int32_t m_Id;  // written through SetId
    ScriptRuntime::Ref<System::String> m_DisplayName;
    ScriptRuntime::Ref<System::String> m_NameKey;
    ScriptRuntime::Ref<System::String> m_Subtitle;
    ScriptRuntime::Ref<System::String> m_SubtitleKey;
    ScriptRuntime::Ref<System::String> m_Description;
    ScriptRuntime::Ref<System::String> m_DescriptionKey;
    ScriptRuntime::Ref<System::String> m_IconName;
    int32_t m_IconSpriteId;
    int32_t m_Kind;
    float m_CastTime;
    int32_t m_UseLimit;
    ScriptRuntime::Ref<AbilityStages> m_Stages;
    float m_ExtraFloat;
    bool m_Evadable;
    ScriptRuntime::Ref<System::String> m_AnimationState;
    int32_t m_BattleUseLimit;
    int32_t m_ShareMinimum;
    float m_ShareFraction;
    int32_t m_TargetScope;
    int32_t m_TargetSide;
    int32_t m_StatusId;
    int32_t m_SecondMinimum;
    float m_StatusValueA;
    float m_StatusValueB;
    IntRange m_AmountRange;
    IntRange m_AltAmountRange;
    FloatRange m_StatusRange1;
    FloatRange m_StatusRange2;
    FloatRange m_StatusRange3;
    FloatRange m_StatusRange4;
    bool m_StatusFlag;
    NuvroEngine::Vector3 m_EffectOffset;
    ScriptRuntime::Ref<System::String> m_StatusObjectA;
    ScriptRuntime::Ref<System::String> m_StatusObjectB;
    int32_t m_SecondNumberKind;
    int32_t m_StatusMode;
    int32_t m_ShareKind;
    int32_t m_StatusKind;
    int32_t m_SecondaryStatusKind;
    ScriptRuntime::Ref<StatusTimer> m_SecondaryObject;
    int32_t m_SecondaryValue;
    ScriptList<ScriptRuntime::Ref<PropChoice>> m_EffectList;
    ScriptRuntime::Ref<System::String> m_UpgradeDescription;
    ScriptRuntime::Ref<System::String> m_UpgradeDescriptionKey;
    ScriptRuntime::Ref<AbilityExtra> m_Extra;
    ScriptList<int32_t> m_SecondaryList;
    ScriptRuntime::Ref<System::String> m_BehaviourTypeName;
    ScriptRuntime::Ref<System::String> m_SoundA;
    float m_SoundADelay;
    ScriptList<ScriptRuntime::Ref<System::String>> m_RandomSoundsA;
    ScriptList<float> m_RandomSoundsADelays;
    float m_RandomSoundsAChance;
    ScriptRuntime::Ref<System::String> m_SoundB;
    float m_SoundBDelay;
    ScriptList<ScriptRuntime::Ref<System::String>> m_RandomSoundsB;
    ScriptList<float> m_RandomSoundsBDelays;
    float m_RandomSoundsBChance;
    ScriptRuntime::Ref<System::String> m_SoundC;
    float m_SoundCDelay;
    int32_t m_RangeSelector;
    int32_t m_ExtraInt;
    bool m_WaitForBehaviour;
    bool m_Diminishes;
    bool m_CpuFlag;
    int32_t m_CpuValue;
    int32_t m_AltAbilityId;
    ScriptRuntime::Ref<SustainConfig> m_Sustain;

private:
    // Only ever compared for equality, so it never needs resetting between tests.
    inline static uint64_t s_IdWrites = 0;
};
} // namespace Game::Abilities
