#pragma once
// What a running accessory does, as data: the accessory item with the effects it carries
// out and the visual cues it shows, each with the trigger that runs it. The effect runner
// reads them; an accessory item that is not of this class runs nothing.
//
// Trigger numbers, shared by effects and cues:
//   1 activation (again for a figure swapped in)   2 an animation event of the visual
//   3 incoming damage (an effect of it makes the runner listen; its cues run per hit)
//   4 repeating timer   5 (cues) a hit drained the charge   6 after each hit taken
//   7 one-shot timer

#include <cstdint>

#include "Game/Abilities/StatusTimer.h"
#include "Game/Abilities/ValueRanges.h"
#include "Game/Items/AccessoryItem.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Battle
{
// Replacement numbers of an effect for the figure whose definition's key matches.
class AccessoryEffectOverride : public ScriptRuntime::Object
{
public:
    void ctor() { Fraction = 1.0f; }

    int32_t FigureKey;
    float Fraction;
    int32_t IntValue;
    int32_t IntValue2;
    int32_t Mode;
    int32_t IntValue4;
    float FloatValue;
    bool FlagA;
    bool FlagB;
    bool FlagC;
    bool FlagD;
    NuvroEngine::Color FlashColour;
    int32_t IntSlot;
    int32_t FloatSlot;
    ScriptRuntime::Ref<Game::Abilities::StatusTimer> Status;
};

class AccessoryEffect : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kLastType = 16;
    using OverrideList = System::Collections::Generic::List<ScriptRuntime::Ref<AccessoryEffectOverride>>;

    // Trigger 1, fraction 1, no slot; everything else zero, false or empty.
    void ctor();
    // The record an override makes of the effect: what decides when and where it runs from
    // the effect, the numbers from the override, the run-time flags clear.
    static ScriptRuntime::Ref<AccessoryEffect> WithOverride(const AccessoryEffect& effect, const AccessoryEffectOverride& values);

    // The four flags: for damage the first is the knock-out check; for a drop they enable
    // its four weights.
    bool Flag(int32_t index) const { return index == 0 ? FlagA : index == 1 ? FlagB : index == 2 ? FlagC : FlagD; }
    bool KnockoutCheck() const { return FlagA; }

    int32_t Type;
    int32_t Stat;
    int32_t MeterTarget;
    int32_t StatusKind;
    int32_t TargetSide;
    int32_t IntValue;
    int32_t IntValue2;
    int32_t Mode;
    int32_t IntValue4;
    float FloatValue;
    bool FlagA;
    bool FlagB;
    bool FlagC;
    bool FlagD;
    NuvroEngine::Color FlashColour;
    ScriptRuntime::Ref<Game::Abilities::StatusTimer> Status;
    float Fraction;
    int32_t IntSlot;
    int32_t FloatSlot;
    ScriptRuntime::Ref<OverrideList> Overrides;
    int32_t Trigger;
    ScriptRuntime::Ref<System::String> EventName;
    Game::Abilities::FloatRange IntervalRange;
    bool StartImmediately;
    bool PlaySound;
    ScriptRuntime::Ref<System::String> WindUpState;
    ScriptRuntime::Ref<System::String> WindUpStateSecondSide;
    float WindUpLead;
    ScriptRuntime::Ref<System::String> Sound;
    float SoundDelay;
    bool Reapply;
    // Run time: set by an execution and cleared by an undo or the end of its status
    // effect; set by the first execution and cleared when the accessory ends.
    bool Applied;
    bool AppliedOnce;
};

class AccessoryVisualCue : public ScriptRuntime::Object
{
public:
    int32_t Trigger;
    ScriptRuntime::Ref<System::String> State;
    ScriptRuntime::Ref<System::String> StateSecondSide;
    ScriptRuntime::Ref<System::String> EventName;
    float Interval;
    bool PauseBattle;
    bool SwapController;
    ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> Controller;
    ScriptRuntime::Ref<System::String> SideViewState;
    bool HasWarning;
    ScriptRuntime::Ref<System::String> WarningSound;
    float WarningLead;
    bool WarningPausesSoundGroup;
};

class AccessoryDefinition : public Game::Core::AccessoryItem
{
public:
    using EffectList = System::Collections::Generic::List<ScriptRuntime::Ref<AccessoryEffect>>;
    using CueList = System::Collections::Generic::List<ScriptRuntime::Ref<AccessoryVisualCue>>;
    using NameList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    void ctor();

    ScriptRuntime::Ref<EffectList> Effects;
    ScriptRuntime::Ref<CueList> Cues;
    NuvroEngine::Vector3 VisualOffsetFirstSide;
    NuvroEngine::Vector3 VisualOffsetSecondSide;
    // Shown on a figure while a status effect the accessory made lasts; empty for none.
    ScriptRuntime::Ref<System::String> EffectPrefabPath;
    ScriptRuntime::Ref<System::String> ActivationSound;
    ScriptRuntime::Ref<NameList> ActivationSoundVariants;
    ScriptRuntime::Ref<System::String> ActivationState;
    ScriptRuntime::Ref<System::String> ActivationStateSecondSide;
};
} // namespace Game::Battle
