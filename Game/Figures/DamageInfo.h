#pragma once
// The record the battle hands a figure when it is hit: the base amount, the critical and
// type bonuses, the attacker's type, whether the hit was dodged, the kind of its source
// and the parties of the hit, with the flags the battle's presentation reads.
//
// The presentation names some fields by their role; the table below maps those names:
//   base amount        amount
//   bonus amount       criticalBonus
//   extra amount       typeBonus
//   extra class        attackerType    (6, no type, by default)
//   avoided            dodged
//   kind               sourceKind      (2, an ability hit, by default; 1 a behaviour's own)
//   ability            source
//   scatter            flagA           (cleared for the shares of a hit spread over a team)
//   showNumbers        flagB           (cleared for a share that deals nothing)
// showText (the avoid text rather than the avoid effect) and knockout (a defeating hit
// plays the knock-out) are the record's own flags, both set by default.
//
// The ability behaviours build the record by the names of their damage rules:
//   Amount = amount             CriticalBonus = criticalBonus    AdvantageBonus = typeBonus
//   SourceElement = attackerType                                 Evaded = dodged
//   Kind = sourceKind           AllowAdvantage = sourceFlag      Source = attacker
//   Receiver = target           Definition = source              GetTotal = Total
//   FlagA = flagA               FlagB = flagB                    IsCounter = isReaction
// directHit (a hit of the source itself, cleared for damage over time), suppressesReactions
// (counters and guards let it pass), isReaction (damage a counter or guard deals back) and
// forcedMiss (an evasion forced by a stance, set with dodged) are read by the status effects.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class DamageInfo : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kNoType = 6;
    static constexpr int32_t kAbilityHit = 2;

    void ctor(int32_t amount, int32_t sourceKind, bool sourceFlag);
    void ctor(ScriptRuntime::Ref<Figures::FigureStats> attacker, ScriptRuntime::Ref<Figures::FigureStats> target);
    void ctor(int32_t amount, int32_t typeBonus, int32_t attackerType, ScriptRuntime::Ref<Figures::FigureStats> attacker,
              ScriptRuntime::Ref<Figures::FigureStats> target);

    // The record made afresh for another hit: every field back at its default, the parties
    // and the source then set; a reference that stays the same is not taken again.
    void Renew(const ScriptRuntime::Ref<Figures::FigureStats>& attackerValue, const ScriptRuntime::Ref<Figures::FigureStats>& targetValue,
               const ScriptRuntime::Ref<ScriptRuntime::Object>& sourceValue);

    // The three amounts' 32-bit sum (wrapping as the record's integers do).
    int32_t Total() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(amount) + static_cast<uint32_t>(criticalBonus) + static_cast<uint32_t>(typeBonus));
    }
    int32_t GetTotal() const { return Total(); }
    bool IsCounter() const { return isReaction; }

    int32_t baseAmount() const { return amount; }
    int32_t bonusAmount() const { return criticalBonus; }
    int32_t extraAmount() const { return typeBonus; }
    int32_t extraClass() const { return attackerType; }
    bool avoided() const { return dodged; }
    int32_t kind() const { return sourceKind; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& ability() const { return source; }
    bool scatter() const { return flagA; }
    bool showNumbers() const { return flagB; }

    int32_t amount;
    int32_t criticalBonus;
    int32_t typeBonus;
    int32_t attackerType;
    bool dodged;
    int32_t sourceKind;
    bool sourceFlag;
    ScriptRuntime::Ref<Figures::FigureStats> attacker;
    ScriptRuntime::Ref<Figures::FigureStats> target;
    ScriptRuntime::Ref<ScriptRuntime::Object> source;
    int32_t count;
    bool flagA;
    bool flagB;
    bool showText;
    bool knockout;
    bool directHit;
    bool suppressesReactions;
    bool isReaction;
    bool forcedMiss;

private:
    void SetDefaults();
    void SetValueDefaults();
};

using HitResult = DamageInfo;
} // namespace Game::Battle
