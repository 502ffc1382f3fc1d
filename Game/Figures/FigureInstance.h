#pragma once
// One figure as the player owns it and as it fights: the definition it was made from, its
// serial number, level and experience against the definition's level table, its own stat
// values with the bonuses and scales that changes add, and the flags the screens show.
// It is the event source through which screens and effects follow the figure: every
// change that shows raises Changed (and FigureChanged with the figure).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/FigureRecords.h"
#include "Game/Figures/FigureSaveData.h"
#include "Game/Figures/HeldItemEffects.h"
#include "Game/Figures/StatChange.h"
#include "Game/Items/ItemDefinition.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

// The damage and heal records name the figure, so the figure names them ahead.
namespace Game::Battle
{
class DamageInfo;
class InterruptInfo;
class AmountNotice;
class ValueNotice;
}
namespace Game::AbilityEffects
{
class HealInfo;
}

namespace Game::Figures
{
class HitArgs;

class FigureInstance : public ScriptRuntime::Object
{
public:
    using ChangedHandler = ScriptRuntime::Delegate<void()>;
    using FigureHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<FigureInstance>)>;
    using StatChangeHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<StatChange>)>;
    using DamageHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Battle::DamageInfo>)>;
    using HealHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::AbilityEffects::HealInfo>)>;
    using HitHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<HitArgs>)>;
    using ItemHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Items::ItemDefinition>)>;
    using InterruptHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Battle::InterruptInfo>)>;
    using AmountNoticeHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Battle::AmountNotice>)>;
    using ValueNoticeHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Battle::ValueNotice>)>;
    using AbilityList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>>;
    using IntArray = ScriptRuntime::Array<int32_t>;
    using FloatArray = ScriptRuntime::Array<float>;

    // The second-number kind of a damage ability that stands for a linked ability.
    static constexpr int32_t kLinkedAbilityKind = 5;
    static constexpr const char* kMissingLinkedAbilityError = "FigureInstance: no linked ability of id ";

    using IntList = System::Collections::Generic::List<int32_t>;

    static constexpr const char* kNotRebuiltError = "FigureInstance: the saved figure cannot be rebuilt: uid ";
    static constexpr const char* kShortVariantError = "FigureInstance: the variant lists fewer abilities than its figure: ";
    static constexpr const char* kRefusedNetRecordError = "FigureInstance: the other player's figure is refused: ";

    // Whether the other player's figure can be built: its definition is in the catalog,
    // its level in the table, every ability and upgrade id known, its unlocked count
    // between 0 and its number of abilities, its held item (if any) of the held-item kind.
    // A refused record says why in error.
    static bool CheckNetRecord(const FigureNetRecord& record, std::string& error);

    // A placeholder without a definition.
    void ctor(int32_t uid);
    // A new figure of the definition at level 1 with the definition's base stats and the
    // abilities of its first two entries.
    void ctor(int32_t uid, ScriptRuntime::Ref<FigureDefinition> definition);
    // A figure rebuilt from its save record (see LoadFrom); defaults only without one.
    void ctor(ScriptRuntime::Ref<FigureSaveData> saveData);
    // A figure fixed by the game's data: its level, its chosen abilities, the ability
    // upgrades among its upgrades, its five stats and its held item.
    void ctor(int32_t uid, ScriptRuntime::Ref<FigurePreset> preset);
    // The other player's figure in an online battle. The record is checked first (see
    // FigureNetRecord::Check); a record that fails leaves a placeholder without a
    // definition, which the battle refuses.
    void ctor(int32_t uid, ScriptRuntime::Ref<FigureNetRecord> record);

    // The figure's save record: the stats stay unset (-1), and the upgrade and paint lists
    // are the figure's own lists.
    ScriptRuntime::Ref<FigureSaveData> ToSaveData() const;
    // Rebuilds the figure from a save record: the definition from the catalog, its base
    // stats with the unlocked upgrades applied (the record's own stats where it holds
    // them), the experience kept inside its level, the saved ability order, the held item
    // when its slot is open. A record whose definition, level or upgrades are unknown, or
    // whose held item is of another kind, logs an error naming the uid and definition and
    // answers false, the figure then left unusable.
    bool LoadFrom(ScriptRuntime::Ref<FigureSaveData> saveData);
    // LoadFrom looking the upgrades up through the caller's index of the table of the
    // record's definition, still valid (nothing that could change the table run since it
    // was walked); an index of another table is left alone. For a record made for this
    // figure: when nothing else holds it, its lists become the figure's instead of copies.
    bool LoadFrom(ScriptRuntime::Ref<FigureSaveData> saveData, UnlockIndex& upgrades);

    // The figure's events. Handlers are added and removed from any thread (each change
    // swaps the whole handler list); only the figure raises them, each with the list
    // present when the raise starts, in subscription order.
    void add_Changed(const ChangedHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangedHandler& handler) { m_Changed.Remove(handler); }
    void add_FigureChanged(const FigureHandler& handler) { m_FigureChanged.Add(handler); }
    void remove_FigureChanged(const FigureHandler& handler) { m_FigureChanged.Remove(handler); }
    void add_Defeated(const ChangedHandler& handler) { m_Defeated.Add(handler); }
    void remove_Defeated(const ChangedHandler& handler) { m_Defeated.Remove(handler); }
    void add_FigureDefeated(const FigureHandler& handler) { m_FigureDefeated.Add(handler); }
    void remove_FigureDefeated(const FigureHandler& handler) { m_FigureDefeated.Remove(handler); }
    void add_TurnStarted(const ChangedHandler& handler) { m_TurnStarted.Add(handler); }
    void remove_TurnStarted(const ChangedHandler& handler) { m_TurnStarted.Remove(handler); }
    void add_DamageIncoming(const DamageHandler& handler) { m_DamageIncoming.Add(handler); }
    void remove_DamageIncoming(const DamageHandler& handler) { m_DamageIncoming.Remove(handler); }
    void add_DamageTaken(const DamageHandler& handler) { m_DamageTaken.Add(handler); }
    void remove_DamageTaken(const DamageHandler& handler) { m_DamageTaken.Remove(handler); }
    void add_DamageDealing(const DamageHandler& handler) { m_DamageDealing.Add(handler); }
    void remove_DamageDealing(const DamageHandler& handler) { m_DamageDealing.Remove(handler); }
    void add_DamageDealt(const DamageHandler& handler) { m_DamageDealt.Add(handler); }
    void remove_DamageDealt(const DamageHandler& handler) { m_DamageDealt.Remove(handler); }
    void add_HealthLost(const ChangedHandler& handler) { m_HealthLost.Add(handler); }
    void remove_HealthLost(const ChangedHandler& handler) { m_HealthLost.Remove(handler); }
    void add_HealIncoming(const HealHandler& handler) { m_HealIncoming.Add(handler); }
    void remove_HealIncoming(const HealHandler& handler) { m_HealIncoming.Remove(handler); }
    void add_Healed(const HealHandler& handler) { m_Healed.Add(handler); }
    void remove_Healed(const HealHandler& handler) { m_Healed.Remove(handler); }
    void add_HealGiving(const HealHandler& handler) { m_HealGiving.Add(handler); }
    void remove_HealGiving(const HealHandler& handler) { m_HealGiving.Remove(handler); }
    void add_HealGiven(const HealHandler& handler) { m_HealGiven.Add(handler); }
    void remove_HealGiven(const HealHandler& handler) { m_HealGiven.Remove(handler); }
    void add_HealthGained(const ChangedHandler& handler) { m_HealthGained.Add(handler); }
    void remove_HealthGained(const ChangedHandler& handler) { m_HealthGained.Remove(handler); }
    void add_ModifierApplying(const StatChangeHandler& handler) { m_ModifierApplying.Add(handler); }
    void remove_ModifierApplying(const StatChangeHandler& handler) { m_ModifierApplying.Remove(handler); }
    void add_ModifierApplied(const StatChangeHandler& handler) { m_ModifierApplied.Add(handler); }
    void remove_ModifierApplied(const StatChangeHandler& handler) { m_ModifierApplied.Remove(handler); }
    void add_DamageDodged(const DamageHandler& handler) { m_DamageDodged.Add(handler); }
    void remove_DamageDodged(const DamageHandler& handler) { m_DamageDodged.Remove(handler); }
    void add_Hit(const HitHandler& handler) { m_Hit.Add(handler); }
    void remove_Hit(const HitHandler& handler) { m_Hit.Remove(handler); }
    void add_HitLate(const HitHandler& handler) { m_HitLate.Add(handler); }
    void remove_HitLate(const HitHandler& handler) { m_HitLate.Remove(handler); }
    // StatusEffectAdded and StatusEffectRemoved are with the status effects below.
    void add_AbilitiesChanged(const ChangedHandler& handler) { m_AbilitiesChanged.Add(handler); }
    void remove_AbilitiesChanged(const ChangedHandler& handler) { m_AbilitiesChanged.Remove(handler); }
    void add_XpChanged(const ChangedHandler& handler) { m_XpChanged.Add(handler); }
    void remove_XpChanged(const ChangedHandler& handler) { m_XpChanged.Remove(handler); }
    void add_LevelChanged(const ChangedHandler& handler) { m_LevelChanged.Add(handler); }
    void remove_LevelChanged(const ChangedHandler& handler) { m_LevelChanged.Remove(handler); }
    void add_HeldItemChanged(const ItemHandler& handler) { m_HeldItemChanged.Add(handler); }
    void remove_HeldItemChanged(const ItemHandler& handler) { m_HeldItemChanged.Remove(handler); }
    // An interruption of the figure's running action (a charge or a sustain); the side's
    // action manager listens while such an action runs. The battle code that interrupts
    // raises it (m_Interrupted), as the record it passes is the battle's.
    void add_Interrupted(const InterruptHandler& handler) { m_Interrupted.Add(handler); }
    void remove_Interrupted(const InterruptHandler& handler) { m_Interrupted.Remove(handler); }
    // The notices shown over the figure in a fight (an amount, a value or fixed text),
    // raised by the battle code that has them (m_AmountNotice, m_ValueNotice), and the
    // switch to another variant of the definition (SetVariant raises it).
    void add_AmountNotice(const AmountNoticeHandler& handler) { m_AmountNotice.Add(handler); }
    void remove_AmountNotice(const AmountNoticeHandler& handler) { m_AmountNotice.Remove(handler); }
    void add_ValueNotice(const ValueNoticeHandler& handler) { m_ValueNotice.Add(handler); }
    void remove_ValueNotice(const ValueNoticeHandler& handler) { m_ValueNotice.Remove(handler); }
    void add_VariantChanged(const ChangedHandler& handler) { m_VariantChanged.Add(handler); }
    void remove_VariantChanged(const ChangedHandler& handler) { m_VariantChanged.Remove(handler); }
    // The figure is about to leave the field in a swap; the battle's swap raises it.
    void add_SwappingOut(const ChangedHandler& handler) { m_SwappingOut.Add(handler); }
    void remove_SwappingOut(const ChangedHandler& handler) { m_SwappingOut.Remove(handler); }
    void RaiseSwappingOut() { RaiseEvent(m_SwappingOut); }
    // The knocked-out figure has vanished from the field; the battle's swap raises it.
    void add_Vanished(const ChangedHandler& handler) { m_Vanished.Add(handler); }
    void remove_Vanished(const ChangedHandler& handler) { m_Vanished.Remove(handler); }
    void RaiseVanished() { RaiseEvent(m_Vanished); }
    // Raises Changed, then FigureChanged with the figure.
    void NotifyChanged();

    // Health. A figure is defeated at 0 or below. The ratio of a figure without maximum
    // health is 0.
    bool IsDefeated() const { return CurrentHealth <= 0; }
    bool IsAlive() const { return CurrentHealth > 0; }
    float HealthRatio() const;
    // Sets the health, kept at 0 or above (and, with the settings' health cap on, at the
    // maximum or below), and raises Changed; a loss raises HealthLost and, when the health
    // is then gone, ends every status effect and raises Defeated and FigureDefeated; a
    // gain raises HealthGained. The same value changes nothing.
    void SetHealth(int32_t value);
    // A hit on the figure: the source hears DamageDealing first and DamageDealt last; the
    // figure hears DamageIncoming, then DamageDodged or the loss of the total (with Hit
    // and HitLate when it is above 0), then DamageTaken. Listeners of the earlier events
    // may still change the record.
    void TakeDamage(ScriptRuntime::Ref<Game::Battle::DamageInfo> info);
    // A heal: the healer hears HealGiving first and HealGiven last; the figure hears
    // HealIncoming, gains the amount, then hears Healed.
    void Heal(ScriptRuntime::Ref<Game::AbilityEffects::HealInfo> info);
    // Hit then HitLate, for abilities that hit without damage.
    void RaiseHit(ScriptRuntime::Ref<HitArgs> args);
    void RaiseTurnStarted() { RaiseEvent(m_TurnStarted); }

    // The statuses on the figure in a fight, looked up by their exact type: a subclass of
    // T is not T. Ending one refreshes the figure (NotifyChanged); ending a status the
    // figure lacks does nothing.
    template<typename T>
    ScriptRuntime::Ref<T> GetStatusEffectOfType() const { return Game::Core::TypedLookups::FirstOfType<T>(Statuses); }
    template<typename T>
    bool HasStatusEffectOfType() const { return Game::Core::TypedLookups::HasOfType<T>(Statuses); }
    template<typename T>
    void EndStatusEffectOfType()
    {
        if (Game::Core::TypedLookups::EndFirstOfType<T>(Statuses))
            NotifyChanged();
    }
    template<typename T>
    ScriptRuntime::Ref<T> GetStatus() const { return GetStatusEffectOfType<T>(); }
    template<typename T>
    bool HasStatus() const { return HasStatusEffectOfType<T>(); }
    template<typename T>
    void EndStatus() { EndStatusEffectOfType<T>(); }

    // The figure as the holder of its status effects in a fight (see StatusEffectManager).
    // Adding one subscribes the figure to its end, which removes it again; both raise
    // their event (StatusEffectAdded, StatusEffectRemoved) and then Changed.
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
    // removable ones). The walk runs backwards because each ended effect takes itself out.
    void EndEffectsOfPolarity(int32_t polarity, bool onlyRemovable);
    // The same over the effects of the kind (their polarity), or over all of them, and
    // then Changed.
    void EndStatusEffectsOfKind(int32_t kind);
    void EndAllStatusEffects();
    void EndAllEffects() { EndAllStatusEffects(); }
    bool HasStatusEffectOfKind(int32_t kind) const;
    bool HasFlaggedStatusEffect() const { return AnyEffectNeedsAltFraming(); }
    bool AnyEffectNeedsAltFraming() const;
    // A held status of the alternate-framing class has its flag set.
    bool UsesAlternateFraming() const;

    // Progression. Experience is cumulative; each level owns [XpMin, XpMax) of its entry.
    ScriptRuntime::Ref<LevelEntry> GetLevelInfo() const { return Progression != nullptr ? Progression->GetLevelEntry(Level) : nullptr; }
    float XpProgress() const { return GetLevelProgress(); }
    // Adds experience (nothing at the last level), raising XpChanged, then gains every
    // level the experience reaches, raising LevelChanged for each and offering the
    // player the level-5 and level-10 milestone keys from those levels on.
    void AddXp(int32_t amount);
    // Unlocks an upgrade once: applies it, counts a stat upgrade for its type, raises the
    // upgrade counter and Changed.
    void UnlockUpgrade(ScriptRuntime::Ref<FigureUpgrade> upgrade);
    // Applies an upgrade's effect once (no event): a stat upgrade up to the definition's
    // cap less its shown base, the last definition ability, or one of the two slots.
    void ApplyUpgrade(ScriptRuntime::Ref<FigureUpgrade> upgrade);
    // The player's chosen abilities, in slot order; raises Changed.
    void SetAbilities(ScriptRuntime::Ref<AbilityList> abilities);
    // Whether the figure may use the ability: its place in the sorted ability list (the
    // variant's when one is worn) is below the unlocked count. A damage ability standing
    // for a linked ability asks for that one; a linked ability missing from the catalog
    // logs and answers false.
    bool IsAbilityUnlocked(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    // The entry of the ability in the current sorted list, or none; its tier (1 without
    // one); its power by the ability's slot (-1 when the figure lacks it); its damage by
    // the current entry list (0 without an entry); the strength modifier bonus when it
    // has an entry.
    ScriptRuntime::Ref<FigureAbilityEntry> FindAbilityEntry(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);
    int32_t GetAbilityTier(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);
    // Puts every ability of the figure at the tier (kept within the game's tiers) whatever
    // its entry says, and notifies on a new value; 0 or below gives each entry's own tier
    // back. Opponents made stronger for a battle use it.
    void SetAbilityTier(int32_t tier);
    int32_t GetAbilityPower(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);
    int32_t GetAbilityDamage(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const;
    int32_t GetAbilityFlatBonus(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const;
    // The sorted ability entries and the entries in data order, of the variant when one
    // is worn.
    ScriptRuntime::Ref<FigureDefinition::EntryList> CurrentSortedAbilities();
    ScriptRuntime::Ref<FigureDefinition::EntryList> CurrentAbilityEntries() const;
    // Wears the definition's variant of that name (none for an unknown name): the
    // abilities at the chosen positions become the variant's; raises AbilitiesChanged,
    // then VariantChanged.
    // The same variant changes nothing.
    void SetVariant(ScriptRuntime::Ref<System::String> name);
    // Back to the definition's own form, silently.
    void ClearVariant();
    ScriptRuntime::Ref<FigureVariant> Variant() const { return CurrentVariant; }
    // Variant-aware looks: the variant's prefab, icon, battle value and poses 1, 2, 5 and 6
    // while one is worn.
    ScriptRuntime::Ref<System::String> BattlePrefabName() const;
    ScriptRuntime::Ref<System::String> IconSpriteName() const;
    int32_t BattleValue() const;
    ScriptRuntime::Ref<FigurePlacement> GetPose(int32_t index) const;
    // Equips an item when the held-item slot is open (never removes one): Changed, then
    // HeldItemChanged.
    void SetHeldItem(ScriptRuntime::Ref<Game::Items::ItemDefinition> item);
    // Shows the item of the id on the figure (a figure item of the catalog): Changed and
    // HeldItemChanged when it differs from the one shown; nothing for an unknown id.
    void ApplyItem(int32_t itemId);
    int32_t get_EquippedItem() const { return HeldItem.Get() != nullptr ? HeldItem->Id : 0; }
    // The items the figure itself owns (granted to it), by id.
    const ScriptRuntime::Ref<IntList>& get_OwnItemIds() const { return OwnedPaintIds; }
    // The skin options the figure may wear besides its default look.
    const ScriptRuntime::Ref<IntList>& get_UnlockedSkins() const { return OwnedPaintIds; }
    // The star count (1-3) and the two features the detail page opens.
    int32_t get_Bonus() const { return StarCount; }
    bool get_FeatureAUnlocked() const { return FeatureAUnlocked; }
    bool get_FeatureCUnlocked() const { return FeatureCUnlocked; }
    // What releasing the figure pays: its definition's value of its level (the last one
    // past the table's end), or the nearest lower level's value that is not 0.
    int32_t ReleaseValue() const;
    void SetPaintId(int32_t paintId) { SetValueB(paintId); }
    const ScriptRuntime::Ref<HeldItemEffects>& GetHeldItemEffects() const { return HeldItemApplier; }

    // Setters that notify: the scale, bonus and modifier ones only on a new value, the
    // ability counters on every call; the battle floats never.
    void SetStatScale(int32_t type, float value);
    void SetStatBonus(int32_t type, int32_t value);
    void SetModifierScale(int32_t type, float value);
    void SetModifierBonus(int32_t type, int32_t value);
    void SetTimingScale(float value);
    bool IsStunned() const { return Stunned; }
    void SetIsStunned(bool value);
    bool FlagA() const { return Favourite; }
    void SetFlagA(bool value) { SetIsFavourite(value); }
    bool FlagB() const { return Seen; }
    void SetFlagB(bool value) { SetIsSeen(value); }
    void SetAbilityProgress(int32_t value);
    void SetUnlockedAbilityCount(int32_t value);

    // The serial number: unique among the player's figures, higher for later ones.
    int32_t Value() const { return Uid; }
    // The level, counted from 1.
    int32_t ValueA() const { return Level; }
    // The number of the skin option worn; 0 for the default look.
    int32_t ValueB() const { return PaintId; }
    // The figure's second stored value: how many of its abilities are unlocked.
    int32_t ValueC() const { return UnlockedAbilityCount; }
    void SetValueB(int32_t paintId);
    bool IsFavourite() const { return Favourite; }
    void SetIsFavourite(bool value);
    bool IsSeen() const { return Seen; }
    void SetIsSeen(bool value);
    // The flag a screen's toggle button shows and writes.
    bool ToggleFlag() const { return Flagged; }
    void SetToggleFlag(bool value);
    // Set for a while by effects that keep the figure from the team pickers; a change
    // raises Changed.
    bool IsUnavailable() const { return Unavailable; }
    void SetIsUnavailable(bool value);

    ScriptRuntime::Ref<LootTable> LevelTable() const { return Progression; }
    // Whether the level has reached the table's last entry (a figure without a table is).
    bool IsMaxLevel() const;
    // How far the experience has come from the level's start to the next level's, 0-1.
    float GetLevelProgress() const;

    // The figure's own (rolled) value of a stat; a type outside 0-3 answers the dodge stat.
    int32_t GetRolledStat(int32_t type) const;
    // The definition's shown bonus of the stat.
    int32_t GetDefinitionStatBonus(int32_t type) const;
    // The stat's total with the bonuses and scales applied: 0 health, 1 strength, 2 speed,
    // 3 critical, any other type dodge.
    int32_t GetStatAtLevel(int32_t type) const;
    int32_t GetStatTotal(int32_t type) const { return GetStatAtLevel(type); }
    int32_t MaxHealth() const { return StatTotal(kStatHealth); }
    int32_t StrengthTotal() const { return StatTotal(kStatStrength); }
    int32_t SpeedTotal() const { return StatTotal(kStatSpeed); }
    int32_t CriticalTotal() const { return StatTotal(kStatCritical); }
    int32_t DodgeTotal() const { return StatTotal(kStatDodge); }
    // The figure's own stat plus the definition's shown base; the same switch as GetStat.
    int32_t GetShownStat(int32_t type) const;
    int32_t GetStat(int32_t type) const { return GetRolledStat(type); }
    // The flat bonus of the type; any other type answers the dodge bonus.
    int32_t GetFlatBonus(int32_t type) const;
    // What the current battle's set-up grants the figure for the stat type; 0 outside a
    // battle.
    int32_t SetupBonus(int32_t type) const;
    // The damage of an ability of that power (percent of the game's damage range): the
    // range's point for the power, rounded down and kept below the range's top, times the
    // figure's own strength with the set-up's strength bonus, scaled, plus the flat bonus
    // and extra, never below 0.
    int32_t ComputeDamage(int32_t power) const;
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
    // The figure's charge level and the factor of its speed in a fight (0 and 1 on a new
    // record; every battle's start puts them back). Stored without notification.
    int32_t ChargeLevel() const { return BattleChargeLevel; }
    void SetChargeLevel(int32_t level) { BattleChargeLevel = level; }
    float SpeedFactor() const { return BattleSpeedFactor; }
    void SetSpeedFactor(float factor) { BattleSpeedFactor = factor; }
    int32_t BaseStat() const { return ComputeStat1(); }
    // The current health; a new figure of a definition starts at its total.
    int32_t Health() const { return CurrentHealth; }
    // The item the figure wears, or none.
    ScriptRuntime::Ref<Game::Items::ItemDefinition> EquippedItem() const { return HeldItem; }

    // The abilities the figure uses, in slot order.
    ScriptRuntime::Ref<AbilityList> Abilities() const { return CurrentAbilities; }
    // IsAbilityUnlocked with the linked ability looked up in the given catalog.
    static bool AddAbilityCheck(const ScriptRuntime::Ref<FigureInstance>& figure, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability,
                                const ScriptRuntime::Ref<Game::Abilities::AbilityCatalog>& catalog);

    // Applies a stat modifier between ModifierApplying and ModifierApplied: to the
    // modifier bonus (integer form) or modifier scale (float form) of stat types 1-4,
    // raising Changed when that changed it; a float Critical modifier also logs its
    // amount and the new scale. Health and other types change nothing.
    void ApplyModifier(ScriptRuntime::Ref<StatChange> modifier);
    void ApplyStatChange(ScriptRuntime::Ref<StatChange> change) { ApplyModifier(std::move(change)); }
    int32_t GetModifierBonus(int32_t type) const { return StatEntry(*ModifierBonus.Get(), type); }
    float GetModifierScale(int32_t type) const { return StatEntry(*ModifierScale.Get(), type); }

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
    // Per stat type, what stat modifiers add in a fight: flat amounts and scales.
    ScriptRuntime::Ref<IntArray> ModifierBonus;
    ScriptRuntime::Ref<FloatArray> ModifierScale;
    bool Favourite;
    bool Seen;
    bool Flagged;
    bool Unavailable;
    int32_t CurrentHealth;
    // Added to the maximum health and to the strength total.
    int32_t HealthExtra;
    int32_t StrengthExtra;
    float BattlePowerMultiplier;
    int32_t BattleBonus;
    float BattleAmountMultiplier;
    float BattleDamageMultiplier;
    int32_t BattleChargeLevel;
    float BattleSpeedFactor;
    ScriptRuntime::Ref<AbilityList> CurrentAbilities;
    ScriptRuntime::Ref<Game::Items::ItemDefinition> HeldItem;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>> Statuses;
    // Abilities usable from the start of the figure's sorted list.
    int32_t UnlockedAbilityCount;
    // The player's choices and unlocks (saved), and the upgrades whose effect is applied.
    ScriptRuntime::Ref<IntList> AbilityIds;
    ScriptRuntime::Ref<IntList> UnlockedUpgradeIds;
    ScriptRuntime::Ref<IntList> OwnedPaintIds;
    int32_t StarCount;
    bool FeatureAUnlocked;
    bool FeatureCUnlocked;
    ScriptRuntime::Ref<IntList> AppliedUpgradeIds;
    ScriptRuntime::Ref<IntArray> StatUpgradeCounts;
    // One more than the upgrades unlocked.
    int32_t UpgradeCounter;
    int32_t AbilityProgress;
    bool HeldItemSlotUnlocked;
    bool SecondSlotUnlocked;
    bool Stunned;
    float TimingScale;
    // The tier every ability is put at, or 0 for each entry's own.
    int32_t AbilityTier;
    // Battle values without change notification.
    float BattleFloatA;
    float BattleFloatB;
    float BattleFloatC;
    float BattleFloatD;
    float BattleFloatE;
    // In a fight: the chance that a use skips its charge (0 never), and the factor of
    // every charge time (1 unchanged).
    float InstantChance;
    float ChargeTimeFactor;
    // The factor of the drain of the figure's sustained abilities (1 unchanged).
    float DrainFactor;
    // The factor of the passive charging interval of the side's accessory (1 unchanged).
    float PassiveChargeFactor;
    // Sent with each of the figure's ability uses in an online battle.
    float SyncValue;
    // What the traits of a worn item change in a fight: the factor of the value of the
    // figure's abilities and of the gauge gain of its actions (1 unchanged), the draw a
    // freeze on it must reach to land (0 always lands), and the chance that an ability's
    // value comes to nothing (0 never).
    float PowerFactor;
    float GaugeFactor;
    float FreezeResistance;
    float FizzleChance;
    ScriptRuntime::Ref<FigureVariant> CurrentVariant;
    ScriptRuntime::Ref<HeldItemEffects> HeldItemApplier;

    ScriptRuntime::InterlockedEvent<> m_Changed;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<FigureInstance>> m_FigureChanged;
    ScriptRuntime::InterlockedEvent<> m_Defeated;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<FigureInstance>> m_FigureDefeated;
    ScriptRuntime::InterlockedEvent<> m_TurnStarted;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Battle::DamageInfo>> m_DamageIncoming;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Battle::DamageInfo>> m_DamageTaken;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Battle::DamageInfo>> m_DamageDealing;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Battle::DamageInfo>> m_DamageDealt;
    ScriptRuntime::InterlockedEvent<> m_HealthLost;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::AbilityEffects::HealInfo>> m_HealIncoming;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::AbilityEffects::HealInfo>> m_Healed;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::AbilityEffects::HealInfo>> m_HealGiving;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::AbilityEffects::HealInfo>> m_HealGiven;
    ScriptRuntime::InterlockedEvent<> m_HealthGained;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<StatChange>> m_ModifierApplying;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<StatChange>> m_ModifierApplied;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Battle::DamageInfo>> m_DamageDodged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<HitArgs>> m_Hit;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<HitArgs>> m_HitLate;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_StatusEffectAdded;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_StatusEffectRemoved;
    ScriptRuntime::InterlockedEvent<> m_AbilitiesChanged;
    ScriptRuntime::InterlockedEvent<> m_XpChanged;
    ScriptRuntime::InterlockedEvent<> m_LevelChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Items::ItemDefinition>> m_HeldItemChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Battle::InterruptInfo>> m_Interrupted;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Battle::AmountNotice>> m_AmountNotice;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Game::Battle::ValueNotice>> m_ValueNotice;
    ScriptRuntime::InterlockedEvent<> m_VariantChanged;
    ScriptRuntime::InterlockedEvent<> m_SwappingOut;
    ScriptRuntime::InterlockedEvent<> m_Vanished;

private:
    void SetDefaults();
    // LoadFrom through the shared index when it is one of the definition's table.
    bool Rebuild(ScriptRuntime::Ref<FigureSaveData> saveData, UnlockIndex* shared);
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> AbilityOfEntry(const ScriptRuntime::Ref<FigureAbilityEntry>& entry) const;
    // The abilities of the definition's first entries (data order), count at most.
    ScriptRuntime::Ref<AbilityList> FirstDefinitionAbilities(int32_t count) const;
    // The abilities in the order of the chosen ids, the rest in the sorted order; each
    // ability once.
    ScriptRuntime::Ref<AbilityList> OrderedByChosenIds();
    void AddLastDefinitionAbility();
    // Resolves and equips a held item by id; false for an id of another kind of item.
    bool EquipHeldItemById(int32_t itemId);
    void LogNotRebuilt(int32_t uid, int32_t definitionId, const char* reason) const;
    // Whether the ability's place in the current sorted list is below the unlocked count.
    bool IsUnlockedInSortedList(const Game::Abilities::AbilityDefinition& ability);
    // The ability a damage ability stands for when it is linked (found by find; none,
    // logged, when missing), else the ability itself.
    template<typename Find>
    static ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ResolveLinked(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, Find&& find);
    // A raise reads the handler list once and does nothing when it is empty.
    template<typename... A>
    static void RaiseEvent(const ScriptRuntime::InterlockedEvent<A...>& event, const A&... arguments)
    {
        event.Invoke(arguments...);
    }
    // In the header, as the battle's amount formulas ask for it on every hit. The flat
    // bonus, the scaled stat (the product taken in single precision and rounded up, a
    // negative scale counting as none), the extras of health and strength, and the
    // current battle's set-up bonus for every type but strength (the damage adds that).
    int32_t StatTotal(int32_t type) const
    {
        const float scaled = std::max(0.0f, StatEntry(*StatScale.Get(), type)) * static_cast<float>(StatEntry(*Stats.Get(), type));
        int32_t total = StatEntry(*StatBonus.Get(), type) + static_cast<int32_t>(std::ceil(scaled));
        if (type == kStatHealth)
            total += HealthExtra;
        if (type == kStatStrength)
            total += StrengthExtra;
        else
            total += SetupBonus(type);
        return total;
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

// The records the figure's events carry, complete for every reader of the figure (they
// name the figure themselves, so they come after it).
#include "Game/Figures/DamageInfo.h"
#include "Game/Figures/HealInfo.h"
#include "Game/Figures/HitArgs.h"
