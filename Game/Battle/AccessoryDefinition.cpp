/*
 * Builds the data records of an accessory and registers them with the script runtime. The
 * constructors give lists and the definition's texts real empty objects, so the runner can walk or
 * read a new definition. WithOverride merges an effect with the numbers meant for one figure into
 * a temporary record, which the runner hands to the effect logic in place of the effect. The
 * registrations list the fields that are data; the two run-time flags of an effect are left out of
 * them.
 */
#include "Game/Battle/AccessoryDefinition.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

void AccessoryEffect::ctor()
{
    Fraction = 1.0f;
    IntSlot = -1;
    Trigger = 1;
    // An empty list means the effect runs with its own numbers; ExecuteEffect tests both null and
    // a count of 0 before it looks for a match.
    Overrides = ScriptRuntime::New<OverrideList>();
}

// Copies field by field into a new record, so the effect in the definition stays unchanged. An
// effect with Trigger 4 and Fraction 0.5 and an override with Fraction 0.8 give Trigger 4 and
// Fraction 0.8. The sound fields and the override list are not carried over: ExecuteEffect takes
// the sound and the override list from the effect itself, and sets the applied flags there too. A
// new field of the effect must be placed in one of the two groups below, or it keeps its starting
// value in the copy.
Ref<AccessoryEffect> AccessoryEffect::WithOverride(const AccessoryEffect& effect, const AccessoryEffectOverride& values)
{
    Ref<AccessoryEffect> copy = ScriptRuntime::New<AccessoryEffect>();
    copy->Type = effect.Type;
    copy->Stat = effect.Stat;
    copy->MeterTarget = effect.MeterTarget;
    copy->StatusKind = effect.StatusKind;
    copy->TargetSide = effect.TargetSide;
    copy->Trigger = effect.Trigger;
    copy->EventName = effect.EventName;
    copy->IntervalRange = effect.IntervalRange;
    copy->StartImmediately = effect.StartImmediately;
    copy->WindUpState = effect.WindUpState;
    copy->WindUpStateSecondSide = effect.WindUpStateSecondSide;
    copy->WindUpLead = effect.WindUpLead;
    copy->Reapply = effect.Reapply;
    // From here the override's values replace the effect's outright, with no marker for an unset
    // one. An override whose Fraction was left at its starting 1 turns an effect's 0.5 into 1, and
    // a zero IntValue replaces a nonzero one.
    copy->Fraction = values.Fraction;
    copy->IntValue = values.IntValue;
    copy->IntValue2 = values.IntValue2;
    copy->Mode = values.Mode;
    copy->IntValue4 = values.IntValue4;
    copy->FloatValue = values.FloatValue;
    copy->FlagA = values.FlagA;
    copy->FlagB = values.FlagB;
    copy->FlagC = values.FlagC;
    copy->FlagD = values.FlagD;
    copy->FlashColour = values.FlashColour;
    // The reference is assigned, not the object: the copy and the override point to the same
    // status timer.
    copy->Status = values.Status;
    return copy;
}

void AccessoryDefinition::ctor()
{
    // The base part is set up first, then the members this class adds.
    AccessoryItem::ctor();
    Effects = ScriptRuntime::New<EffectList>();
    Cues = ScriptRuntime::New<CueList>();
    EffectPrefabPath = System::String::Empty();
    ActivationSound = System::String::Empty();
    ActivationSoundVariants = ScriptRuntime::New<NameList>();
    // Empty rather than null. An empty second-side state makes the runner use ActivationState for
    // both sides.
    ActivationState = System::String::Empty();
    ActivationStateSecondSide = System::String::Empty();
}
} // namespace Game::Battle

// FigureKey is what ExecuteEffect compares with the id of the target figure's definition, and the
// first matching entry wins.
NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryEffectOverride, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AccessoryEffectOverride")
{
    using Game::Battle::AccessoryEffectOverride;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("FigureKey", &AccessoryEffectOverride::FigureKey);
    c.Field("Fraction", &AccessoryEffectOverride::Fraction);
    c.Field("IntValue", &AccessoryEffectOverride::IntValue);
    c.Field("IntValue2", &AccessoryEffectOverride::IntValue2);
    c.Field("Mode", &AccessoryEffectOverride::Mode);
    c.Field("IntValue4", &AccessoryEffectOverride::IntValue4);
    c.Field("FloatValue", &AccessoryEffectOverride::FloatValue);
    c.Field("FlagA", &AccessoryEffectOverride::FlagA);
    c.Field("FlagB", &AccessoryEffectOverride::FlagB);
    c.Field("FlagC", &AccessoryEffectOverride::FlagC);
    c.Field("FlagD", &AccessoryEffectOverride::FlagD);
    c.Field("FlashColour", &AccessoryEffectOverride::FlashColour);
    c.Field("IntSlot", &AccessoryEffectOverride::IntSlot);
    c.Field("FloatSlot", &AccessoryEffectOverride::FloatSlot);
    c.Field("Status", &AccessoryEffectOverride::Status);
    c.Method("ctor", &AccessoryEffectOverride::ctor);
}

// Applied and AppliedOnce are members of the class but are not registered, because they describe a
// running accessory and not its data. The runner clears them at each start, so values left on the
// shared definition do not carry into the next activation.
NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryEffect, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AccessoryEffect")
{
    using Game::Battle::AccessoryEffect;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Type", &AccessoryEffect::Type);
    c.Field("Stat", &AccessoryEffect::Stat);
    c.Field("MeterTarget", &AccessoryEffect::MeterTarget);
    c.Field("StatusKind", &AccessoryEffect::StatusKind);
    c.Field("TargetSide", &AccessoryEffect::TargetSide);
    c.Field("IntValue", &AccessoryEffect::IntValue);
    c.Field("IntValue2", &AccessoryEffect::IntValue2);
    c.Field("Mode", &AccessoryEffect::Mode);
    c.Field("IntValue4", &AccessoryEffect::IntValue4);
    c.Field("FloatValue", &AccessoryEffect::FloatValue);
    c.Field("FlagA", &AccessoryEffect::FlagA);
    c.Field("FlagB", &AccessoryEffect::FlagB);
    c.Field("FlagC", &AccessoryEffect::FlagC);
    c.Field("FlagD", &AccessoryEffect::FlagD);
    c.Field("FlashColour", &AccessoryEffect::FlashColour);
    c.Field("Status", &AccessoryEffect::Status);
    c.Field("Fraction", &AccessoryEffect::Fraction);
    c.Field("IntSlot", &AccessoryEffect::IntSlot);
    c.Field("FloatSlot", &AccessoryEffect::FloatSlot);
    c.Field("Overrides", &AccessoryEffect::Overrides);
    c.Field("Trigger", &AccessoryEffect::Trigger);
    c.Field("EventName", &AccessoryEffect::EventName);
    c.Field("IntervalRange", &AccessoryEffect::IntervalRange);
    c.Field("StartImmediately", &AccessoryEffect::StartImmediately);
    c.Field("PlaySound", &AccessoryEffect::PlaySound);
    c.Field("WindUpState", &AccessoryEffect::WindUpState);
    c.Field("WindUpStateSecondSide", &AccessoryEffect::WindUpStateSecondSide);
    c.Field("WindUpLead", &AccessoryEffect::WindUpLead);
    c.Field("Sound", &AccessoryEffect::Sound);
    c.Field("SoundDelay", &AccessoryEffect::SoundDelay);
    c.Field("Reapply", &AccessoryEffect::Reapply);
    c.Method("ctor", &AccessoryEffect::ctor);
}

// No constructor is registered, as the class declares none; the runner therefore tests a cue's
// EventName for null before it compares it.
NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryVisualCue, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AccessoryVisualCue")
{
    using Game::Battle::AccessoryVisualCue;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Trigger", &AccessoryVisualCue::Trigger);
    c.Field("State", &AccessoryVisualCue::State);
    c.Field("StateSecondSide", &AccessoryVisualCue::StateSecondSide);
    c.Field("EventName", &AccessoryVisualCue::EventName);
    c.Field("Interval", &AccessoryVisualCue::Interval);
    c.Field("PauseBattle", &AccessoryVisualCue::PauseBattle);
    c.Field("SwapController", &AccessoryVisualCue::SwapController);
    c.Field("Controller", &AccessoryVisualCue::Controller);
    c.Field("SideViewState", &AccessoryVisualCue::SideViewState);
    c.Field("HasWarning", &AccessoryVisualCue::HasWarning);
    c.Field("WarningSound", &AccessoryVisualCue::WarningSound);
    c.Field("WarningLead", &AccessoryVisualCue::WarningLead);
    c.Field("WarningPausesSoundGroup", &AccessoryVisualCue::WarningPausesSoundGroup);
}

// Registered with the accessory item as its base, so just the members this class adds are listed.
// The runner tells a definition from a plain item by a cast to this class.
NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryDefinition, Game::Core::AccessoryItem, "Game.Battle.dll", "Game.Battle", "AccessoryDefinition")
{
    using Game::Battle::AccessoryDefinition;
    c.Field("Effects", &AccessoryDefinition::Effects);
    c.Field("Cues", &AccessoryDefinition::Cues);
    c.Field("VisualOffsetFirstSide", &AccessoryDefinition::VisualOffsetFirstSide);
    c.Field("VisualOffsetSecondSide", &AccessoryDefinition::VisualOffsetSecondSide);
    c.Field("EffectPrefabPath", &AccessoryDefinition::EffectPrefabPath);
    c.Field("ActivationSound", &AccessoryDefinition::ActivationSound);
    c.Field("ActivationSoundVariants", &AccessoryDefinition::ActivationSoundVariants);
    c.Field("ActivationState", &AccessoryDefinition::ActivationState);
    c.Field("ActivationStateSecondSide", &AccessoryDefinition::ActivationStateSecondSide);
    c.Method("ctor", &AccessoryDefinition::ctor);
}
