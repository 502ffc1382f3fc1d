/*
 * Gives new ability definitions and their nested records their defaults, works out the
 * share-of-total amount, and registers these classes with the script runtime. Creating a
 * definition runs its ctor, which in turn creates stage and sustain objects whose own ctors make
 * their empty lists, so nothing is shared between two definitions. The share is normally reached
 * through ComputeShareAmount in the header, which first checks that the ability has one. The
 * registration blocks tie each script name to a C++ member by hand, so a new field needs a default
 * in the ctor and a line in its class's block.
 */
#include "Game/Abilities/AbilityDefinition.h"

#include "Game/Abilities/AmountRounding.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

namespace
{
// Texts start empty rather than null, so they can be read without a null check. The definition's
// SoundB is the exception.
Ref<System::String> EmptyText()
{
    return System::String::New("");
}

// Makes a separate list on each call, so that adding to one field's list never shows up in
// another's.
template<typename T>
ScriptList<T> NewList()
{
    return ScriptRuntime::New<System::Collections::Generic::List<T>>();
}
} // namespace

// A stage time of 0 keeps IsStaged false, and the list of levels is empty rather than null, so it
// can be counted at once.
void AbilityStages::ctor()
{
    StageTime = 0.0f;
    Levels = NewList<Ref<AbilityStageLevel>>();
}

// A drain rate of 0 keeps IsSustained false until data raises it. There are no phases yet, so code
// that reads the first phase must check IsSustained or the count beforehand.
void SustainConfig::ctor()
{
    drainRate = 0.0f;
    phases = NewList<Ref<SustainPhase>>();
}

// Writes each field of the definition, so none depends on what the storage held before.
void AbilityDefinition::ctor()
{
    // A new definition may sit where a destroyed one was, so it counts as an id write.
    SetId(-1);
    m_DisplayName = EmptyText();
    m_NameKey = EmptyText();
    m_Subtitle = EmptyText();
    m_SubtitleKey = EmptyText();
    m_Description = EmptyText();
    m_DescriptionKey = EmptyText();
    m_IconName = EmptyText();
    m_IconSpriteId = -1;
    // Equal to kDamageKind, so a definition whose kind is never set counts as a damage ability.
    m_Kind = 0;
    m_CastTime = 0.0f;
    m_UseLimit = 0;
    // New runs AbilityStages::ctor. Modifier() returns this same object, so a change made through
    // it is also seen through Stages().
    m_Stages = ScriptRuntime::New<AbilityStages>();
    m_ExtraFloat = 0.0f;
    m_Evadable = true;
    m_AnimationState = EmptyText();
    m_BattleUseLimit = -1;
    // With the minimum and the fraction both at 0, HasShareAmount is false and ComputeShareAmount
    // returns 0 without reading the stats.
    m_ShareMinimum = 0;
    m_ShareFraction = 0.0f;
    m_TargetScope = 0;
    m_TargetSide = 0;
    // Also read as LinkedAbilityId, StatusEffectId and StatusParameterA, so a change to this
    // default reaches all of those readings.
    m_StatusId = 0;
    m_SecondMinimum = 0;
    m_StatusValueA = 0.0f;
    m_StatusValueB = 0.0f;
    m_AmountRange = IntRange(0, 0);
    m_AltAmountRange = IntRange(0, 0);
    m_StatusRange1 = FloatRange(0, 0);
    m_StatusRange2 = FloatRange(0, 0);
    m_StatusRange3 = FloatRange(0, 0);
    m_StatusRange4 = FloatRange(0, 0);
    m_StatusFlag = false;
    m_EffectOffset = NuvroEngine::Vector3{0, 0, 0};
    m_StatusObjectA = EmptyText();
    m_StatusObjectB = EmptyText();
    m_SecondNumberKind = 0;
    m_StatusMode = 0;
    m_ShareKind = 0;
    m_StatusKind = 0;
    m_SecondaryStatusKind = 0;
    // Stays null until data sets it, as m_Extra does below, so readers must test both before
    // following them.
    m_SecondaryObject = nullptr;
    m_SecondaryValue = 0;
    m_EffectList = NewList<Ref<PropChoice>>();
    m_UpgradeDescription = EmptyText();
    m_UpgradeDescriptionKey = EmptyText();
    m_Extra = nullptr;
    m_SecondaryList = NewList<int32_t>();
    m_BehaviourTypeName = EmptyText();
    m_SoundA = EmptyText();
    m_SoundADelay = 0.0f;
    m_RandomSoundsA = NewList<Ref<System::String>>();
    m_RandomSoundsADelays = NewList<float>();
    m_RandomSoundsAChance = 1.0f;
    // Null and not empty, unlike m_SoundA and m_SoundC; the defaults test relies on the
    // difference.
    m_SoundB = nullptr;
    m_SoundBDelay = 0.0f;
    m_RandomSoundsB = NewList<Ref<System::String>>();
    m_RandomSoundsBDelays = NewList<float>();
    m_RandomSoundsBChance = 1.0f;
    m_SoundC = EmptyText();
    m_SoundCDelay = 0.0f;
    m_RangeSelector = 0;
    m_ExtraInt = 0;
    m_WaitForBehaviour = true;
    m_Diminishes = true;
    m_CpuFlag = false;
    m_CpuValue = 0;
    // -1 means no alternative ability; 0 would not do, as it is the first id a fresh catalog hands
    // out.
    m_AltAbilityId = -1;
    m_Sustain = ScriptRuntime::New<SustainConfig>();
}

// Gives the larger of the minimum and the rounded-down fraction: with a minimum of 10 and a
// fraction of 0.25, a total of 30 gives floor(7.5) = 7 and so 10, while 100 gives 25. It does not
// check that there is a share. Called directly with a minimum of -3, a fraction of -0.5 and a
// total of 500 it returns -3, where ComputeShareAmount returns 0.
int32_t AbilityDefinition::ShareOfTotal(int32_t total) const
{
    // The product is a float, so totals above 16777216 may be rounded before the multiplication.
    // FloorAmount holds a result beyond int32 to the limit, and turns one that is not finite into
    // 0 with a logged error.
    const int32_t share = FloorAmount(m_ShareFraction * float(total));
    return share > m_ShareMinimum ? share : m_ShareMinimum;
}
} // namespace Game::Abilities

// No ctor is registered for this class and none is declared, so Multiplier keeps what a new
// object's storage holds until data or code sets it.
NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityStageLevel, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "AbilityStageLevel")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Multiplier", &Game::Abilities::AbilityStageLevel::Multiplier);
}

// The class is declared in a header of its own but registered here, beside the definition whose
// EffectList holds its objects.
NUVRO_SCRIPT_CLASS(Game::Abilities::PropChoice, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "PropChoice")
{
    c.Method("ctor", &Game::Abilities::PropChoice::ctor);
    c.Field("Path", &Game::Abilities::PropChoice::Path);
    c.Field("AmountRange", &Game::Abilities::PropChoice::AmountRange);
    c.Field("Weight", &Game::Abilities::PropChoice::Weight);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityStages, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "AbilityStages")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("StageTime", &Game::Abilities::AbilityStages::StageTime);
    c.Field("Levels", &Game::Abilities::AbilityStages::Levels);
    // The script names follow the modifier's view of the class: get_Amount returns StageTime and
    // get_Steps returns Levels, the same two fields registered above.
    c.Method("get_Amount", &Game::Abilities::AbilityStages::Amount);
    c.Method("get_Steps", &Game::Abilities::AbilityStages::Steps);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::SustainPhase, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "SustainPhase")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("tickInterval", &Game::Abilities::SustainPhase::tickInterval);
    c.Field("duration", &Game::Abilities::SustainPhase::duration);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::SustainConfig, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "SustainConfig")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("drainRate", &Game::Abilities::SustainConfig::drainRate);
    c.Field("phases", &Game::Abilities::SustainConfig::phases);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::FlagRecord, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "FlagRecord")
{
    // The script name has no prefix while the C++ member is m_Flag, because Flag is already the
    // accessor's name.
    c.Field("Flag", &Game::Abilities::FlagRecord::m_Flag);
    c.Method("ctor", &Game::Abilities::FlagRecord::ctor);
    c.Method("get_Flag", &Game::Abilities::FlagRecord::Flag);
}

// Fields are registered under their member names without the m_ prefix. The names are plain
// strings, so renaming a C++ member does not rename the script field, and changing a string
// changes the name that scripts and data see.
NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityDefinition, NuvroEngine::ScriptableObject, "Game.Abilities.dll", "Game.Abilities", "AbilityDefinition")
{
    using Game::Abilities::AbilityDefinition;
    c.Field("Id", &AbilityDefinition::m_Id);
    c.Field("DisplayName", &AbilityDefinition::m_DisplayName);
    c.Field("NameKey", &AbilityDefinition::m_NameKey);
    c.Field("Subtitle", &AbilityDefinition::m_Subtitle);
    c.Field("SubtitleKey", &AbilityDefinition::m_SubtitleKey);
    c.Field("Description", &AbilityDefinition::m_Description);
    c.Field("DescriptionKey", &AbilityDefinition::m_DescriptionKey);
    c.Field("IconName", &AbilityDefinition::m_IconName);
    c.Field("IconSpriteId", &AbilityDefinition::m_IconSpriteId);
    c.Field("Kind", &AbilityDefinition::m_Kind);
    c.Field("CastTime", &AbilityDefinition::m_CastTime);
    c.Field("UseLimit", &AbilityDefinition::m_UseLimit);
    c.Field("Stages", &AbilityDefinition::m_Stages);
    c.Field("ExtraFloat", &AbilityDefinition::m_ExtraFloat);
    c.Field("Evadable", &AbilityDefinition::m_Evadable);
    c.Field("AnimationState", &AbilityDefinition::m_AnimationState);
    c.Field("BattleUseLimit", &AbilityDefinition::m_BattleUseLimit);
    c.Field("ShareMinimum", &AbilityDefinition::m_ShareMinimum);
    c.Field("ShareFraction", &AbilityDefinition::m_ShareFraction);
    c.Field("TargetScope", &AbilityDefinition::m_TargetScope);
    c.Field("TargetSide", &AbilityDefinition::m_TargetSide);
    c.Field("StatusId", &AbilityDefinition::m_StatusId);
    c.Field("SecondMinimum", &AbilityDefinition::m_SecondMinimum);
    c.Field("StatusValueA", &AbilityDefinition::m_StatusValueA);
    c.Field("StatusValueB", &AbilityDefinition::m_StatusValueB);
    c.Field("AmountRange", &AbilityDefinition::m_AmountRange);
    c.Field("AltAmountRange", &AbilityDefinition::m_AltAmountRange);
    c.Field("StatusRange1", &AbilityDefinition::m_StatusRange1);
    c.Field("StatusRange2", &AbilityDefinition::m_StatusRange2);
    c.Field("StatusRange3", &AbilityDefinition::m_StatusRange3);
    c.Field("StatusRange4", &AbilityDefinition::m_StatusRange4);
    c.Field("StatusFlag", &AbilityDefinition::m_StatusFlag);
    c.Field("EffectOffset", &AbilityDefinition::m_EffectOffset);
    c.Field("StatusObjectA", &AbilityDefinition::m_StatusObjectA);
    c.Field("StatusObjectB", &AbilityDefinition::m_StatusObjectB);
    c.Field("SecondNumberKind", &AbilityDefinition::m_SecondNumberKind);
    c.Field("StatusMode", &AbilityDefinition::m_StatusMode);
    c.Field("ShareKind", &AbilityDefinition::m_ShareKind);
    c.Field("StatusKind", &AbilityDefinition::m_StatusKind);
    c.Field("SecondaryStatusKind", &AbilityDefinition::m_SecondaryStatusKind);
    c.Field("SecondaryObject", &AbilityDefinition::m_SecondaryObject);
    c.Field("SecondaryValue", &AbilityDefinition::m_SecondaryValue);
    c.Field("EffectList", &AbilityDefinition::m_EffectList);
    c.Field("UpgradeDescription", &AbilityDefinition::m_UpgradeDescription);
    c.Field("UpgradeDescriptionKey", &AbilityDefinition::m_UpgradeDescriptionKey);
    c.Field("Extra", &AbilityDefinition::m_Extra);
    c.Field("SecondaryList", &AbilityDefinition::m_SecondaryList);
    c.Field("BehaviourTypeName", &AbilityDefinition::m_BehaviourTypeName);
    c.Field("SoundA", &AbilityDefinition::m_SoundA);
    c.Field("SoundADelay", &AbilityDefinition::m_SoundADelay);
    c.Field("RandomSoundsA", &AbilityDefinition::m_RandomSoundsA);
    c.Field("RandomSoundsADelays", &AbilityDefinition::m_RandomSoundsADelays);
    c.Field("RandomSoundsAChance", &AbilityDefinition::m_RandomSoundsAChance);
    c.Field("SoundB", &AbilityDefinition::m_SoundB);
    c.Field("SoundBDelay", &AbilityDefinition::m_SoundBDelay);
    c.Field("RandomSoundsB", &AbilityDefinition::m_RandomSoundsB);
    c.Field("RandomSoundsBDelays", &AbilityDefinition::m_RandomSoundsBDelays);
    c.Field("RandomSoundsBChance", &AbilityDefinition::m_RandomSoundsBChance);
    c.Field("SoundC", &AbilityDefinition::m_SoundC);
    c.Field("SoundCDelay", &AbilityDefinition::m_SoundCDelay);
    c.Field("RangeSelector", &AbilityDefinition::m_RangeSelector);
    c.Field("ExtraInt", &AbilityDefinition::m_ExtraInt);
    c.Field("WaitForBehaviour", &AbilityDefinition::m_WaitForBehaviour);
    c.Field("Diminishes", &AbilityDefinition::m_Diminishes);
    c.Field("CpuFlag", &AbilityDefinition::m_CpuFlag);
    c.Field("CpuValue", &AbilityDefinition::m_CpuValue);
    c.Field("AltAbilityId", &AbilityDefinition::m_AltAbilityId);
    c.Field("Sustain", &AbilityDefinition::m_Sustain);
    // Only these accessors are registered as methods; the other values are registered as fields
    // alone.
    c.Method("get_AltAbilityId", &AbilityDefinition::AltAbilityId);
    c.Method("get_Sustain", &AbilityDefinition::Sustain);
    // The generic names hide what is read: get_ValueA returns the kind and get_ValueB the id.
    c.Method("get_ValueA", &AbilityDefinition::get_ValueA);
    c.Method("get_ValueB", &AbilityDefinition::get_ValueB);
    c.Method("get_StatusFlag", &AbilityDefinition::StatusFlag);
    c.Method("set_StatusFlag", &AbilityDefinition::set_StatusFlag);
    c.Method("get_WaitForBehaviour", &AbilityDefinition::WaitForBehaviour);
    c.Method("set_WaitForBehaviour", &AbilityDefinition::set_WaitForBehaviour);
    c.Method("get_Diminishes", &AbilityDefinition::Diminishes);
    c.Method("set_Diminishes", &AbilityDefinition::set_Diminishes);
}
