#pragma once
// What the battle reads of the game's settings: the number of tiers an ability's levels
// split into, the position factor range of the amount formulas, the steps of the
// repeated-use penalty, the battle-text switch and the figure classes' phrases and sounds. The game's application layer installs the source when it loads
// (it reads the settings asset the asset registry hands out); a read raises a null
// reference when no source is installed or the source finds no settings asset.

#include <cstdint>
#include <vector>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/RepeatPenaltyStep.h"
#include "Game/Abilities/ValueRanges.h"
#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Battle/Tuning/AnnouncerVoiceSet.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class BattleTuning
{
public:
    // One step of the pickups' level table: from this average level on, this boost level.
    struct PickupLevelStep
    {
        int32_t threshold;
        int32_t value;
    };
    // The settings' pickup block: the least a heal restores, the heal item's share and the
    // level table.
    struct PickupSettings
    {
        int32_t minimumAmount = 0;
        float healFraction = 0.0f;
        std::vector<PickupLevelStep> levelTable;
    };

    using PenaltyStepList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Abilities::RepeatPenaltyStep>>>;

    virtual ~BattleTuning() = default;

    virtual int32_t AbilityTierCount() = 0;
    virtual Abilities::FloatRange PositionFactorRange() = 0;
    // The penalty's steps in list order; none when the settings hold no list.
    virtual PenaltyStepList RepeatPenaltySteps() = 0;
    // Whether the floating battle texts are shown (the settings' switch); they are unless
    // a source says not.
    virtual bool ShowBattleTexts() { return true; }
    // Whether the second side's accessory gauge slides in (its charge runs either way),
    // and how long a gauge is held for a long press, in scaled seconds.
    virtual bool ShowOpponentAccessory() { return false; }
    virtual float LongPressDuration() { return 0.5f; }
    // A random phrase and a random sound name of a figure class (0-5); "" for any other
    // class, and "" from a source that holds none.
    virtual ScriptRuntime::Ref<System::String> ClassPhrase(int32_t figureClass);
    virtual ScriptRuntime::Ref<System::String> ClassSound(int32_t figureClass);

    // The action meter: the fixed layout switch, the finished actions before a battery
    // may drop and its chance, the diminishing multiplier's step and floor, and the
    // accessory charge per marker position point of a use.
    virtual bool FixedMeterLayout() { return true; }
    virtual int32_t DropMinActions() { return 3; }
    virtual float DropChance() { return 0.5f; }
    virtual float DiminishStep() { return -0.1f; }
    virtual float DiminishFloor() { return 0.5f; }
    virtual float BatteryPerPosition() { return 0.2f; }
    // The ability catalogue the markers' ability ids are looked up in; none without one.
    virtual ScriptRuntime::Ref<Abilities::AbilityCatalog> AbilityCatalog() { return nullptr; }
    // The arena catalogue a battle's arena is chosen from; none without one.
    virtual ScriptRuntime::Ref<ArenaCatalog> Arenas() { return nullptr; }
    // The one-hit switch: every opponent enters with 1 health.
    virtual bool OneHealthOpponents() { return false; }
    // The announcer's voice set of the index, and the one used for a negative index; none
    // when the settings hold none.
    virtual ScriptRuntime::Ref<AnnouncerVoiceSet> AnnouncerVoice(int32_t index)
    {
        (void)index;
        return nullptr;
    }
    virtual ScriptRuntime::Ref<AnnouncerVoiceSet> DefaultAnnouncerVoice() { return nullptr; }
    // The meter fraction side one opens with when its player skipped the start banner.
    virtual float OpeningMeterFill() { return 0.0f; }
    // The heal item: the least it heals and the share of the maximum health it heals.
    virtual int32_t HealMinimumAmount() { return 30; }
    virtual float HealFraction() { return 0.1f; }
    // The pickups: the level table in the settings' order, and the accessory charge (a
    // percentage) a battery gives while the accessory is not running and while it is.
    virtual std::vector<PickupLevelStep> PickupLevelTable() { return {}; }
    virtual float BatteryCharge() { return 20.0f; }
    virtual float BatteryChargeActive() { return 20.0f; }
    // The batteries a knock-out hands out, and whether every swap empties the meter of the
    // side (a knock-out always does).
    virtual int32_t KnockoutBatteryCount() { return 0; }
    virtual bool SwapEmptiesMeter() { return false; }
    PickupSettings PickupBlock() { return PickupSettings{HealMinimumAmount(), HealFraction(), PickupLevelTable()}; }
    // The hit records' bonuses: a critical hit adds the amount times the first (rounded
    // up), an element advantage the amount times the second (at least 1, truncated).
    virtual float CriticalBonusFactor() { return 1.5f; }
    virtual float AdvantageBonusFactor() { return 0.25f; }
    // The drops of a hit: the chances of the bonus, the coins and the extras, and the most
    // extras one roll throws.
    virtual float BonusDropChance() { return 0.4f; }
    virtual float CoinDropChance() { return 0.8f; }
    virtual float ExtraDropChance() { return 0.4f; }
    virtual int32_t MaxExtraDrops() { return 3; }
    // The computer player: how many times in a row an ability may follow itself, the
    // seconds between decisions, the chance a decision is skipped, the wait after an
    // ability, the health share below which a teammate counts as hurt, the abilities
    // before a swap may happen, and the chance of a swap once it may.
    virtual int32_t ComputerRepeatLimit() { return 3; }
    virtual float ComputerDecisionInterval() { return 0.5f; }
    virtual float ComputerNoDecisionChance() { return 0.9f; }
    virtual Abilities::FloatRange ComputerPostAbilityDelay() { return Abilities::FloatRange{2.0f, 2.0f}; }
    virtual float ComputerHealThreshold() { return 0.3f; }
    virtual Abilities::IntRange ComputerAbilitiesBeforeSwap() { return Abilities::IntRange{2, 4}; }
    virtual float ComputerSwapChance() { return 0.03f; }
    // The coins a confirmed rearrangement of a figure's abilities costs.
    static constexpr int32_t kDefaultAbilityRearrangeCost = 500;
    virtual int32_t AbilityRearrangeCost() { return kDefaultAbilityRearrangeCost; }
    // The coins of a won battle whose set-up names none.
    static constexpr int32_t kDefaultVictoryCoins = 500;
    virtual int32_t VictoryCoins() { return kDefaultVictoryCoins; }

    // The installed source; raises a null reference when none is.
    static BattleTuning& Current();
    // Installs the source (none uninstalls it); it must outlive its use.
    static void Install(BattleTuning* source);
    // The installed source, or none.
    static BattleTuning* Installed();
};
} // namespace Game::Battle
