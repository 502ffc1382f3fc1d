#pragma once
// One battle rule: the configuration asset that says how a rule battle differs from an
// ordinary one (its kind) with two tunings, whether and how often the roulette offers it,
// and its icon, name and description.

#include <cstdint>

#include "Game/Battle/Rules/BattleRuleSettings.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Battle
{
// What a rule does in battle (BattleRule::Kind); any other value does nothing.
enum class BattleRuleKind : int32_t
{
    HazardSpawns = 0,
    BonusRain = 1,
    AbilityCurse = 2,
    ChargedGuards = 3,
    AbilityMarks = 4,
    FuseBomb = 5,
    ForcedSwaps = 6,
    LoneOpponent = 7,
    RandomTeam = 8,
    AdvantageLock = 9,
};

class BattleRule : public NuvroEngine::ScriptableObject
{
public:
    void ctor();

    const ScriptRuntime::Ref<System::String>& get_IconName() const { return IconName; }
    bool get_Offered() const { return Offered; }
    int32_t get_RepeatCooldown() const { return RepeatCooldown; }
    int32_t get_Id() const { return Id; }
    const ScriptRuntime::Ref<System::String>& get_NameKey() const { return NameKey; }
    const ScriptRuntime::Ref<System::String>& get_DescriptionKey() const { return DescriptionKey; }
    int32_t get_Kind() const { return Kind; }
    const ScriptRuntime::Ref<BattleRuleSettings>& get_Settings() const { return Settings; }
    const ScriptRuntime::Ref<BattleRuleSettings>& get_AlternateSettings() const { return AlternateSettings; }

    ScriptRuntime::Ref<System::String> IconName;
    int32_t Reserved;
    bool Offered;
    // The roulette spins after the rule's last pick during which it is not offered.
    int32_t RepeatCooldown;
    int32_t Id;
    ScriptRuntime::Ref<System::String> DisplayName;
    ScriptRuntime::Ref<System::String> NameKey;
    ScriptRuntime::Ref<System::String> Description;
    ScriptRuntime::Ref<System::String> DescriptionKey;
    int32_t Kind;
    ScriptRuntime::Ref<BattleRuleSettings> AlternateSettings;
    ScriptRuntime::Ref<BattleRuleSettings> Settings;
};
} // namespace Game::Battle
