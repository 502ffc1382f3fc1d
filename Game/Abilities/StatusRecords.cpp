/*
 * Sets the starting values of the status records, copies a StatusTimer, turns an int range into a
 * count and registers three serializable classes with the script runtime. A StatusTimer is either
 * filled with defaults or built from another one, which hands over its values but not its chance
 * and evasion gate. AbilityExtra carries similar amounts and ranges beside its own gate fields,
 * with defaults of its own.
 */
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Abilities/AmountRounding.h"
#include "Game/Abilities/RepeatPenaltyStep.h"
#include "Game/Abilities/StatusTimer.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
void StatusTimer::ctor()
{
    Chance = 1.0f;
    ApplyOnEvade = true;
    Value = 0;
    Mode = 0;
    Duration = 0.0f;
    Strength = 0.0f;
    // Null, not an empty string as in AbilityExtra's ctor, so a reader of a new record has to
    // allow for null texts.
    ObjectA = nullptr;
    ObjectB = nullptr;
    AmountRange = IntRange(0, 0);
    AltAmountRange = IntRange(0, 0);
    Range1 = FloatRange(0, 0);
    Range2 = FloatRange(0, 0);
    Range3 = FloatRange(0, 0);
    Range4 = FloatRange(0, 0);
    Flag = false;
}

// Needs a non-null source, whose fields are read without a check. The two text references are
// taken over as they are, so both records then share the same string objects. A field added to the
// class needs a line in both ctors, or the copy loses it.
void StatusTimer::ctor(ScriptRuntime::Ref<StatusTimer> other)
{
    // Set afresh instead of read from the source: copying a record with chance 0.25 gives one with
    // chance 1.
    Chance = 1.0f;
    ApplyOnEvade = true;
    Value = other->Value;
    Mode = other->Mode;
    Duration = other->Duration;
    Strength = other->Strength;
    ObjectA = other->ObjectA;
    ObjectB = other->ObjectB;
    AmountRange = other->AmountRange;
    AltAmountRange = other->AltAmountRange;
    Range1 = other->Range1;
    Range2 = other->Range2;
    Range3 = other->Range3;
    Range4 = other->Range4;
    Flag = other->Flag;
}

int32_t StatusTimer::ResolveCount(IntRange range, float t)
{
    return NearestAmount(range.Lerp(t));
}

void AbilityExtra::ctor()
{
    ApplyAtStart = 0;
    Kind = 0;
    Chance = 1.0f;
    OnOpposingSide = false;
    StatusCode = 0;
    Status = nullptr;
    Evadable = true;
    StatusId = 0;
    SecondMinimum = 0;
    StatusValueA = 0.0f;
    StatusValueB = 0.0f;
    // Both texts start as empty strings, while the Status reference above starts as null.
    StatusObjectA = System::String::New("");
    StatusObjectB = System::String::New("");
    AmountRange = IntRange(0, 0);
    AltAmountRange = IntRange(0, 0);
    StatusRange1 = FloatRange(0, 0);
    StatusRange2 = FloatRange(0, 0);
    StatusRange3 = FloatRange(0, 0);
    StatusRange4 = FloatRange(0, 0);
    StatusFlag = false;
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::StatusTimer, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "StatusTimer")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Abilities::StatusTimer;
    // Fields are registered under their stored names; the accessor names, such as Count for Value,
    // are not registered here.
    c.Field("Chance", &StatusTimer::Chance);
    c.Field("ApplyOnEvade", &StatusTimer::ApplyOnEvade);
    c.Field("Value", &StatusTimer::Value);
    c.Field("Mode", &StatusTimer::Mode);
    c.Field("Duration", &StatusTimer::Duration);
    c.Field("Strength", &StatusTimer::Strength);
    c.Field("ObjectA", &StatusTimer::ObjectA);
    c.Field("ObjectB", &StatusTimer::ObjectB);
    c.Field("AmountRange", &StatusTimer::AmountRange);
    c.Field("AltAmountRange", &StatusTimer::AltAmountRange);
    c.Field("Range1", &StatusTimer::Range1);
    c.Field("Range2", &StatusTimer::Range2);
    c.Field("Range3", &StatusTimer::Range3);
    c.Field("Range4", &StatusTimer::Range4);
    c.Field("Flag", &StatusTimer::Flag);
    // The copying ctor is the one registered, and the cast selects it from the two overloads.
    c.Method("ctor", static_cast<void (StatusTimer::*)(ScriptRuntime::Ref<StatusTimer>)>(&StatusTimer::ctor));
}

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityExtra, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "AbilityExtra")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Abilities::AbilityExtra;
    c.Field("ApplyAtStart", &AbilityExtra::ApplyAtStart);
    c.Field("Kind", &AbilityExtra::Kind);
    c.Field("Chance", &AbilityExtra::Chance);
    c.Field("OnOpposingSide", &AbilityExtra::OnOpposingSide);
    c.Field("StatusCode", &AbilityExtra::StatusCode);
    c.Field("Status", &AbilityExtra::Status);
    c.Field("Evadable", &AbilityExtra::Evadable);
    c.Field("StatusId", &AbilityExtra::StatusId);
    c.Field("SecondMinimum", &AbilityExtra::SecondMinimum);
    c.Field("StatusValueA", &AbilityExtra::StatusValueA);
    c.Field("StatusValueB", &AbilityExtra::StatusValueB);
    c.Field("StatusObjectA", &AbilityExtra::StatusObjectA);
    c.Field("StatusObjectB", &AbilityExtra::StatusObjectB);
    c.Field("AmountRange", &AbilityExtra::AmountRange);
    c.Field("AltAmountRange", &AbilityExtra::AltAmountRange);
    c.Field("StatusRange1", &AbilityExtra::StatusRange1);
    c.Field("StatusRange2", &AbilityExtra::StatusRange2);
    c.Field("StatusRange3", &AbilityExtra::StatusRange3);
    c.Field("StatusRange4", &AbilityExtra::StatusRange4);
    c.Field("StatusFlag", &AbilityExtra::StatusFlag);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::RepeatPenaltyStep, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "RepeatPenaltyStep")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Uses", &Game::Abilities::RepeatPenaltyStep::Uses);
    c.Field("Reduction", &Game::Abilities::RepeatPenaltyStep::Reduction);
}
