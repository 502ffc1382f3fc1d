#pragma once
// One figure as the player owns it and as it fights: the definition it was made from, its
// serial number, level and experience against the definition's level table, its own stat
// values with the bonuses and scales that changes add, and the flags the screens show.
// It is the event source through which screens and effects follow the figure: every
// change that shows raises Changed (and FigureChanged with the figure).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/StatChange.h"
#include "Game/Items/ItemDefinition.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Figures
{
class FigureInstance : public ScriptRuntime::Object
{
public:
    using ChangedHandler = ScriptRuntime::Delegate<void()>;
    using FigureHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<FigureInstance>)>;
    using StatChangeHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<StatChange>)>;
    // Damage and heal events carry the battle's damage or heal record.
    using InfoHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ScriptRuntime::Object>)>;
    using AbilityList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>>;
    using IntArray = ScriptRuntime::Array<int32_t>;
    using FloatArray = ScriptRuntime::Array<float>;

    // The second-number kind of a damage ability that stands for a linked ability.
    static constexpr int32_t kLinkedAbilityKind = 5;
    static constexpr const char* kMissingLinkedAbilityError = "FigureInstance: no linked ability of id ";

    // A placeholder without a definition.
    void ctor(int32_t uid);
    // A new figure of the definition at level 1 with the definition's base stats.
    void ctor(int32_t uid, ScriptRuntime::Ref<FigureDefinition> definition);

    void add_Changed(const ChangedHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangedHandler& handler) { m_Changed.Remove(handler); }
    void add_FigureChanged(const FigureHandler& handler) { m_FigureChanged.Add(handler); }
    void remove_FigureChanged(const FigureHandler& handler) { m_FigureChanged.Remove(handler); }
    void add_StatChanged(const StatChangeHandler& handler) { m_StatChanged.Add(handler); }
    void remove_StatChanged(const StatChangeHandler& handler) { m_StatChanged.Remove(handler); }
    void add_Damaged(const InfoHandler& handler) { m_Damaged.Add(handler); }
    void remove_Damaged(const InfoHandler& handler) { m_Damaged.Remove(handler); }
    void add_Healed(const InfoHandler& handler) { m_Healed.Add(handler); }
    void remove_Healed(const InfoHandler& handler) { m_Healed.Remove(handler); }
    // Raises Changed, then FigureChanged with the figure.
    void NotifyChanged();

    // The statuses on the figure in a fight, looked up by their exact type: a subclass of
    // T is not T. Ending one refreshes the figure (NotifyChanged); ending a status the
    // figure lacks does nothing.
    template<typename T>
    ScriptRuntime::Ref<T> GetStatus() const { return Game::Core::TypedLookups::FirstOfType<T>(Statuses); }
    template<typename T>
    bool HasStatus() const { return Game::Core::TypedLookups::HasOfType<T>(Statuses); }
    template<typename T>
    void EndStatus()
    {
        if (Game::Core::TypedLookups::EndFirstOfType<T>(Statuses))
            NotifyChanged();
    }

    // The figure as the holder of its status effects in a fight (see StatusEffectManager);
    // adding one also refreshes the figure (NotifyChanged).
    using StatusEffectHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Abilities::StatusEffect>)>;
    const ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>>& StatusEffects() const
    {
        return Statuses;
    }
    void AddStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void RemoveStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void add_StatusEffectAdded(const StatusEffectHandler& handler) { m_StatusEffectAdded.Add(handler); }
    void remove_StatusEffectAdded(const StatusEffectHandler& handler) { m_StatusEffectAdded.Remove(handler); }
    void add_StatusEffectRemoved(const StatusEffectHandler& handler) { m_StatusEffectRemoved.Add(handler); }
    void remove_StatusEffectRemoved(const StatusEffectHandler& handler) { m_StatusEffectRemoved.Remove(handler); }
    // Ends, last to first, the held effects of the polarity (with onlyRemovable only the
    // removable ones), or all of them.
    void EndEffectsOfPolarity(int32_t polarity, bool onlyRemovable);
    void EndAllEffects();
    bool AnyEffectNeedsAltFraming() const;

    // The serial number: unique among the player's figures, higher for later ones.
    int32_t Value() const { return Uid; }
    // The level, counted from 1.
    int32_t ValueA() const { return Level; }
    // The number of the skin option worn; 0 for the default look.
    int32_t ValueB() const { return PaintId; }
    void SetValueB(int32_t paintId);
    bool IsFavourite() const { return Favourite; }
    void SetIsFavourite(bool value);
    bool IsSeen() const { return Seen; }
    void SetIsSeen(bool value);
    // The flag a screen's toggle button shows and writes.
    bool ToggleFlag() const { return Flagged; }
    void SetToggleFlag(bool value);

    ScriptRuntime::Ref<LootTable> LevelTable() const { return Progression; }
    // Whether the level has reached the table's last entry (a figure without a table is).
    bool IsMaxLevel() const;
    // How far the experience has come from the level's start to the next level's, 0-1.
    float GetLevelProgress() const;

    // The figure's own (rolled) value of a stat; a type outside 0-3 answers the dodge stat.
    int32_t GetRolledStat(int32_t type) const;
    // The definition's shown bonus of the stat.
    int32_t GetDefinitionStatBonus(int32_t type) const;
    // The stat's total with the bonuses and scales applied.
    int32_t GetStatAtLevel(int32_t type) const;
    int32_t ComputeTotal() const { return StatTotal(kStatHealth); }
    int32_t ComputeStat1() const { return StatTotal(kStatStrength); }
    int32_t ComputeStat3() const { return StatTotal(kStatCritical); }
    int32_t ComputeStat4() const { return StatTotal(kStatDodge); }

    // Terms of the battle's amount formulas. The power at an ability position (0 to 100)
    // is the strength total scaled by the position, never negative; the base stat is the
    // strength total; the multipliers and the bonus are set up for a fight and neutral
    // (1, 1 and 0) otherwise.
    int32_t PowerAt(float position) const
    {
        const float share = std::clamp(position / 100.0f, 0.0f, 1.0f);
        // The power is the product's floor; from 1 on that is its truncation, which the
        // conversion does. Compared, not converted, first: a NaN position gives no power.
        const float power = share * static_cast<float>(ComputeStat1());
        return power >= 1.0f ? static_cast<int32_t>(std::min(power, 2147483520.0f)) : 0;
    }
    float PowerMultiplier() const { return BattlePowerMultiplier; }
    int32_t BonusAmount() const { return BattleBonus; }
    float AmountMultiplier() const { return BattleAmountMultiplier; }
    // The factor of the figure's outgoing base damage in a fight (1 otherwise); a new value
    // refreshes the figure (NotifyChanged).
    float DamageMultiplier() const { return BattleDamageMultiplier; }
    void set_DamageMultiplier(float value)
    {
        if (value == BattleDamageMultiplier)
            return;
        BattleDamageMultiplier = value;
        NotifyChanged();
    }
    int32_t BaseStat() const { return ComputeStat1(); }
    // The current health; a new figure of a definition starts at its total.
    int32_t Health() const { return CurrentHealth; }
    // The item the figure wears, or none.
    ScriptRuntime::Ref<Game::Items::ItemDefinition> EquippedItem() const { return HeldItem; }

    // The abilities the figure uses, in slot order.
    ScriptRuntime::Ref<AbilityList> Abilities() const { return CurrentAbilities; }
    // Whether the ability is unlocked for the figure: its place in the figure's abilities
    // is below the unlocked count. A damage ability that stands for a linked one asks for
    // the linked ability (found in the catalog) instead; a missing one logs an error.
    static bool AddAbilityCheck(ScriptRuntime::Ref<FigureInstance> figure, ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability,
                                ScriptRuntime::Ref<Game::Abilities::AbilityCatalog> catalog);

    // Raises the stat event with the change, then adds its amount to the bonus (or its
    // fraction to the scale) of stat types 1-4, raising Changed when that changed it.
    void ApplyStatChange(ScriptRuntime::Ref<StatChange> change);

    int32_t Uid;
    int32_t Level;
    int32_t Xp;
    int32_t PaintId;
    ScriptRuntime::Ref<FigureDefinition> Definition;
    ScriptRuntime::Ref<LootTable> Progression;
    // Per stat type: the figure's own values, the flat bonuses and the scales.
    ScriptRuntime::Ref<IntArray> Stats;
    ScriptRuntime::Ref<IntArray> StatBonus;
    ScriptRuntime::Ref<FloatArray> StatScale;
    bool Favourite;
    bool Seen;
    bool Flagged;
    int32_t CurrentHealth;
    float BattlePowerMultiplier;
    int32_t BattleBonus;
    float BattleAmountMultiplier;
    float BattleDamageMultiplier;
    ScriptRuntime::Ref<AbilityList> CurrentAbilities;
    ScriptRuntime::Ref<Game::Items::ItemDefinition> HeldItem;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>> Statuses;
    // Abilities usable from the start of the figure's list.
    int32_t UnlockedAbilityCount;

    ScriptRuntime::InterlockedEvent<> m_Changed;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<FigureInstance>> m_FigureChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<StatChange>> m_StatChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Damaged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Healed;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_StatusEffectAdded;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_StatusEffectRemoved;

private:
    void SetDefaults();
    // In the header, as the battle's amount formulas ask for it on every hit.
    int32_t StatTotal(int32_t type) const
    {
        // The product is taken in single precision and rounded up.
        const float scaled = std::max(0.0f, StatEntry(*StatScale.Get(), type)) * static_cast<float>(StatEntry(*Stats.Get(), type));
        return StatEntry(*StatBonus.Get(), type) + static_cast<int32_t>(std::ceil(scaled));
    }
    // One entry of a stat array, the bounds compared here and the array's own check (which
    // raises) called only for a type outside it, so that the read stays inline.
    template<typename T>
    static const T& StatEntry(const ScriptRuntime::Array<T>& values, int32_t type)
    {
        if (type < 0 || type >= values.Length())
            values.CheckIndex(type);
        return static_cast<const T*>(values.Data())[type];
    }
};

// The figure model's name where the figure's battle numbers are meant.
using FigureStats = FigureInstance;
} // namespace Game::Figures
