/*
 * Holds the state of one figure (level, stats, abilities, upgrades, held item, variant, status
 * effects, health) and registers the type with the script runtime. A figure can be built from a
 * definition, a preset, a save record or a net record; those paths start at SetDefaults, then fill
 * stats and abilities, and take the health from ComputeTotal once the stats stand. Upgrades are
 * stored as ids and their effects are replayed on a rebuild, so base stats must be set before
 * upgrades and the held item comes after them. In battle, TakeDamage and Heal let listeners adjust
 * the info object, then both go through SetHealth, which raises the loss, gain and defeat events.
 */
#include "Game/Figures/FigureInstance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Game/Abilities/Status/StatusEffectHolders.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Figures/HealInfo.h"
#include "Game/Figures/HitArgs.h"
#include "Game/Figures/FigureSetupBonus.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Items/TraitItem.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// A null source gives an empty list, not null, so a figure built from a record without the list
// can still be walked and added to.
Ref<FigureInstance::IntList> CopyOf(const Ref<FigureInstance::IntList>& source)
{
    Ref<FigureInstance::IntList> copy = ScriptRuntime::New<FigureInstance::IntList>();
    if (source != nullptr)
    {
        // Room for all at once instead of the list growing as it is filled.
        copy->set_Capacity(source->Count());
        for (int32_t value : *source.Get())
            copy->Add(value);
    }
    return copy;
}
// The record's own list when nothing else can reach the record or the list, else a copy:
// either way the figure's list is one no one else holds.
Ref<FigureInstance::IntList> TakeOrCopy(Ref<FigureInstance::IntList>& list, bool recordUnshared)
{
    // Both conditions are needed: ToSaveData puts the figure's own lists into the record, so a
    // record with a single holder can still carry a list that a living figure holds. Such a list
    // has a count of 2 and is copied. After the move the record's field is empty.
    if (recordUnshared && list.Get() != nullptr && list->RefCount() == 1)
        return std::move(list);
    return CopyOf(list);
}
} // namespace

// Comes first in every constructor, because the later steps write into the arrays and lists made
// here. It leaves Uid, Definition, Progression and Level alone.
void FigureInstance::SetDefaults()
{
    Stats = ScriptRuntime::NewArray<int32_t>(kStatTypeCount);
    Statuses = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>>();
    StatBonus = ScriptRuntime::NewArray<int32_t>(kStatTypeCount);
    StatScale = ScriptRuntime::NewArray<float>(kStatTypeCount);
    // Scales are multiplied into a stat, so their neutral value is 1; the bonus arrays are added,
    // so theirs is 0.
    for (float& scale : *StatScale.Get())
        scale = 1.0f;
    ModifierBonus = ScriptRuntime::NewArray<int32_t>(kStatTypeCount);
    ModifierScale = ScriptRuntime::NewArray<float>(kStatTypeCount);
    for (float& scale : *ModifierScale.Get())
        scale = 1.0f;
    CurrentHealth = 0;
    HealthExtra = 0;
    StrengthExtra = 0;
    BattlePowerMultiplier = 1.0f;
    BattleBonus = 0;
    BattleAmountMultiplier = 1.0f;
    BattleDamageMultiplier = 1.0f;
    BattleChargeLevel = 0;
    BattleSpeedFactor = 1.0f;
    CurrentAbilities = ScriptRuntime::New<AbilityList>();
    AppliedUpgradeIds = ScriptRuntime::New<IntList>();
    StatUpgradeCounts = ScriptRuntime::NewArray<int32_t>(kStatTypeCount);
    // Starts at 1, not 0, and UnlockUpgrade adds one for each new id: after three unlocks on a
    // fresh figure it reads 4.
    UpgradeCounter = 1;
    TimingScale = 1.0f;
    // Zero means that no tier is forced and GetAbilityTier takes the tier from the ability's
    // entry.
    AbilityTier = 0;
    BattleFloatA = 1.0f;
    BattleFloatB = 1.0f;
    BattleFloatC = 1.0f;
    BattleFloatD = 0.0f;
    BattleFloatE = 0.0f;
    InstantChance = 0.0f;
    ChargeTimeFactor = 1.0f;
    DrainFactor = 1.0f;
    PassiveChargeFactor = 1.0f;
    SyncValue = 0.0f;
    PowerFactor = 1.0f;
    GaugeFactor = 1.0f;
    FreezeResistance = 0.0f;
    FizzleChance = 0.0f;
    HeldItemApplier = ScriptRuntime::New<HeldItemEffects>(this);
}

// Makes a placeholder: Definition stays null, which is why many methods below test it before use.
void FigureInstance::ctor(int32_t uid)
{
    SetDefaults();
    Uid = uid;
}

// Makes a new figure at level 1 with the definition's base stats. The definition must not be null,
// as it is read at once; its Progression may be, and the experience then starts at 0.
void FigureInstance::ctor(int32_t uid, Ref<FigureDefinition> definition)
{
    SetDefaults();
    Uid = uid;
    Definition = std::move(definition);
    Progression = Definition->Progression;
    Level = 1;
    Ref<LevelEntry> first = Progression != nullptr ? Progression->GetLevel(1) : nullptr;
    Xp = first != nullptr ? first->MinXp : 0;
    // A figure begins with the first two abilities of its definition; further ones come from
    // ability upgrades.
    CurrentAbilities = FirstDefinitionAbilities(2);
    AbilityIds = ScriptRuntime::New<IntList>();
    UnlockedUpgradeIds = ScriptRuntime::New<IntList>();
    OwnedPaintIds = ScriptRuntime::New<IntList>();
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        (*Stats.Get())[type] = Definition->GetBaseStat(type);
    // Has to follow the stat loop, since the figure starts at full health and the total depends on
    // the stats.
    CurrentHealth = ComputeTotal();
}

// With a null record the figure keeps its defaults. The result of LoadFrom is not passed on, so a
// failed load shows only in the error log. Loading this way copies the record's lists.
void FigureInstance::ctor(Ref<FigureSaveData> saveData)
{
    SetDefaults();
    if (saveData != nullptr)
        LoadFrom(std::move(saveData));
}

// Builds a figure from a preset whose stats are final numbers, taken as they stand instead of
// being worked out from base values and upgrades.
void FigureInstance::ctor(int32_t uid, Ref<FigurePreset> preset)
{
    SetDefaults();
    Uid = uid;
    Definition = PlayerDataSources::Current().GetFigure(preset->DefinitionId);
    // A preset with an unknown definition leaves a placeholder that has its Uid and the defaults
    // only.
    if (Definition == nullptr)
    {
        LogNotRebuilt(uid, preset->DefinitionId, "no such definition");
        return;
    }
    Progression = Definition->Progression;
    Level = preset->Level;
    Ref<LevelEntry> entry = GetLevelInfo();
    Xp = entry != nullptr ? entry->MinXp : 0;
    UnlockedAbilityCount = preset->UnlockedAbilityCount;
    PaintId = preset->PaintId;
    CurrentAbilities = FirstDefinitionAbilities(2);
    // Only ability upgrades matter here, because the preset's stats are already final. Ids that
    // the table does not list are passed over, while a save or net record with such an id is
    // rejected.
    if (preset->UpgradeIds != nullptr && Progression != nullptr)
    {
        UnlockIndex upgrades(*Progression.Get());
        for (int32_t id : *preset->UpgradeIds.Get())
            if (const FigureUpgrade* upgrade = upgrades.Find(id); upgrade != nullptr && upgrade->Kind == FigureUpgrade::kAbilityUpgrade)
                AddLastDefinitionAbility();
    }
    AbilityIds = ScriptRuntime::New<IntList>();
    if (preset->AbilityIds != nullptr)
        for (int32_t id : *preset->AbilityIds.Get())
            AbilityIds->Add(id);
    // Needs both lists ready: the chosen ids give the order, and CurrentAbilities gives the
    // abilities that may be picked, including one added by an upgrade above.
    CurrentAbilities = OrderedByChosenIds();
    // A missing or short stat array gives 0 for the types it lacks: with three values, types 3 and
    // 4 become 0.
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        (*Stats.Get())[type] = preset->Stats != nullptr && type < preset->Stats->Length() ? (*preset->Stats.Get())[type] : 0;
    CurrentHealth = ComputeTotal();
    // A negative id means no held item.
    if (preset->HeldItemId >= 0)
    {
        HeldItem = PlayerDataSources::Current().GetItem(preset->HeldItemId);
        HeldItemApplier->SetItem(HeldItem);
    }
}

// Builds a figure from a record received over the net. The stats are not read from the record but
// worked out from the definition's base values and the listed upgrades. The record itself must not
// be null.
void FigureInstance::ctor(int32_t uid, Ref<FigureNetRecord> record)
{
    SetDefaults();
    Uid = uid;
    std::string error;
    // The whole record is checked before anything is taken from it, so the code below can use the
    // definition, the progression, both lists and each upgrade without null tests. A refused
    // record leaves a figure with only its Uid and the defaults.
    if (!CheckNetRecord(*record.Get(), error))
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(kRefusedNetRecordError) + error));
        return;
    }
    Definition = PlayerDataSources::Current().GetFigure(record->DefinitionId);
    Progression = Definition->Progression;
    Level = record->Level;
    UnlockedAbilityCount = record->UnlockedAbilityCount;
    PaintId = record->PaintId;
    CurrentAbilities = FirstDefinitionAbilities(2);
    // Base values go in before the upgrades, because ApplyUpgrade adds to what is already in
    // Stats.
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        (*Stats.Get())[type] = Definition->GetBaseStat(type);
    UnlockIndex upgrades(*Progression.Get());
    for (int32_t id : *record->UpgradeIds.Get())
    {
        Ref<FigureUpgrade> upgrade(upgrades.Find(id));
        // Ability upgrades skip ApplyUpgrade, which would sort the whole list each time; the order
        // is settled once by OrderedByChosenIds below. The id is still recorded as applied, so
        // that a later ApplyUpgrade with it does nothing.
        if (upgrade->Kind == FigureUpgrade::kAbilityUpgrade)
        {
            AppliedUpgradeIds->Add(upgrade->Id);
            AddLastDefinitionAbility();
        }
        else
        {
            ApplyUpgrade(upgrade);
        }
    }
    AbilityIds = ScriptRuntime::New<IntList>();
    for (int32_t id : *record->AbilityIds.Get())
        AbilityIds->Add(id);
    CurrentAbilities = OrderedByChosenIds();
    // The slot flag is set by replaying the upgrades, so this test must come after the loop. A
    // held item without the slot upgrade is left off.
    if (HeldItemSlotUnlocked && record->HeldItemId >= 0)
        EquipHeldItemById(record->HeldItemId);
    CurrentHealth = ComputeTotal();
}

// Tests a record against the local data tables and changes no figure. On failure it returns false
// with the reason in error, and the first problem found is the one reported. The order matters:
// later tests use the definition and progression that earlier ones have found.
bool FigureInstance::CheckNetRecord(const FigureNetRecord& record, std::string& error)
{
    const PlayerDataSources& sources = PlayerDataSources::Current();
    Ref<FigureDefinition> definition = sources.GetFigure(record.DefinitionId);
    if (definition == nullptr)
        return error = "unknown definition " + std::to_string(record.DefinitionId), false;
    if (definition->Progression == nullptr || definition->Progression->GetLevel(record.Level) == nullptr)
        return error = "level " + std::to_string(record.Level) + " outside the level table", false;
    // Empty lists are accepted and null ones are not, since the constructor walks both without a
    // test.
    if (record.AbilityIds == nullptr || record.UpgradeIds == nullptr)
        return error = "missing ability or upgrade list", false;
    for (int32_t id : *record.AbilityIds.Get())
        if (sources.GetAbility(id) == nullptr)
            return error = "unknown ability " + std::to_string(id), false;
    // The index is built over the level table of the record's own definition, so an upgrade id
    // known only to another figure's table counts as unknown.
    UnlockIndex upgrades(*definition->Progression.Get());
    for (int32_t id : *record.UpgradeIds.Get())
        if (upgrades.Find(id) == nullptr)
            return error = "unknown upgrade " + std::to_string(id), false;
    // The full count is allowed: with four abilities, 0 to 4 pass and 5 does not.
    if (record.UnlockedAbilityCount < 0 || record.UnlockedAbilityCount > definition->Abilities->Count())
        return error = "unlocked ability count " + std::to_string(record.UnlockedAbilityCount) + " out of range", false;
    // One cast covers two cases, as an id without an item and an item of another type both give
    // null. Negative ids mean no item and pass.
    if (record.HeldItemId >= 0 && NuvroEngine::AsCast<Game::Items::TraitItem>(sources.GetItem(record.HeldItemId).Get()) == nullptr)
        return error = "held item " + std::to_string(record.HeldItemId) + " is no held item", false;
    return true;
}

// Writes what is needed to rebuild the figure. Stats and current health are not written: Rebuild
// works the stats out again from base values and upgrades, and a loaded figure starts at full
// health.
Ref<FigureSaveData> FigureInstance::ToSaveData() const
{
    Ref<FigureSaveData> record = ScriptRuntime::New<FigureSaveData>();
    record->Uid = Uid;
    record->Level = Level;
    record->Xp = Xp;
    record->AbilityProgress = AbilityProgress;
    record->UnlockedAbilityCount = UnlockedAbilityCount;
    record->PaintId = PaintId;
    // FlagA and FlagB carry Favourite and Seen; Rebuild reads them back the same way round, so the
    // two places must change together.
    record->FlagB = Seen;
    record->FlagA = Favourite;
    // These ids are copied one by one, so the record's list does not follow a later SetAbilities
    // on the figure.
    if (AbilityIds != nullptr)
        for (int32_t id : *AbilityIds.Get())
            record->AbilityIds->Add(id);
    // A placeholder is saved with definition id -1.
    record->DefinitionId = Definition != nullptr ? Definition->Id : -1;
    record->UpgradeCounter = UpgradeCounter;
    // Shared with the figure, not copied.
    if (UnlockedUpgradeIds != nullptr)
        record->UnlockedUpgradeIds = UnlockedUpgradeIds;
    if (OwnedPaintIds != nullptr)
        record->OwnedPaintIds = OwnedPaintIds;
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        (*record->StatUpgradeCounts.Get())[type] = (*StatUpgradeCounts.Get())[type];
    if (HeldItem != nullptr)
        record->HeldItemId = HeldItem->Id;
    return record;
}

// The null index tells Rebuild that the record may be in use elsewhere, so its lists are copied
// whatever its reference count.
bool FigureInstance::LoadFrom(Ref<FigureSaveData> saveData)
{
    return Rebuild(std::move(saveData), nullptr);
}

// Lets a caller that loads many figures share one upgrade index, and allows the record's lists to
// be taken over. The record has to be moved along the whole way: a second reference, even a short
// one, raises the count to 2 and brings the copying back.
bool FigureInstance::LoadFrom(Ref<FigureSaveData> saveData, UnlockIndex& upgrades)
{
    return Rebuild(std::move(saveData), &upgrades);
}

// Fills the figure from a record and returns false, with a logged reason, when the definition,
// level, an upgrade or the held item does not fit. Nothing is rolled back on failure: the fields
// set before the failing step keep their new values, so the caller has to look at the result.
bool FigureInstance::Rebuild(Ref<FigureSaveData> saveData, UnlockIndex* shared)
{
    const PlayerDataSources& sources = PlayerDataSources::Current();
    // Only a caller that made the record for this figure alone (the roll's callers, which
    // pass their index) lets its lists go to the figure, and only while nothing else holds
    // the record.
    const bool recordUnshared = shared != nullptr && saveData->RefCount() == 1;
    Uid = saveData->Uid;
    Level = saveData->Level;
    PaintId = saveData->PaintId;
    Xp = saveData->Xp;
    AbilityProgress = saveData->AbilityProgress;
    UnlockedAbilityCount = saveData->UnlockedAbilityCount;
    Favourite = saveData->FlagA;
    Seen = saveData->FlagB;
    UpgradeCounter = saveData->UpgradeCounter;
    OwnedPaintIds = TakeOrCopy(saveData->OwnedPaintIds, recordUnshared);
    Definition = sources.GetFigure(saveData->DefinitionId);
    if (Definition == nullptr)
        return LogNotRebuilt(Uid, saveData->DefinitionId, "no such definition"), false;
    Progression = Definition->Progression;
    Ref<LevelEntry> entry = GetLevelInfo();
    // Rejecting an unknown level here also covers a definition without a level table, which is why
    // Progression can be used below without a test.
    if (entry == nullptr)
        return LogNotRebuilt(Uid, saveData->DefinitionId, "no such level"), false;
    UnlockedUpgradeIds = TakeOrCopy(saveData->UnlockedUpgradeIds, recordUnshared);
    CurrentAbilities = FirstDefinitionAbilities(2);
    // The stats return to base values first because the upgrades below add to them; loading twice
    // into one figure would otherwise count each upgrade twice.
    for (int32_t type = 0; type < kStatTypeCount; ++type)
    {
        (*Stats.Get())[type] = Definition->GetBaseStat(type);
        // A record with fewer counters than there are stat types gives 0 for the rest.
        const bool saved = saveData->StatUpgradeCounts != nullptr && type < saveData->StatUpgradeCounts->Length();
        (*StatUpgradeCounts.Get())[type] = saved ? (*saveData->StatUpgradeCounts.Get())[type] : 0;
    }
    HealthExtra = 0;
    StrengthExtra = 0;
    // Experience outside the saved level's range falls back to the start of that level. MaxXp
    // already belongs to the next level: in a range from 100 to 200, 199 is kept, while 200 and
    // 250 both become 100.
    if (Xp < entry->MinXp || Xp >= entry->MaxXp)
        Xp = entry->MinXp;
    // Without this, ApplyUpgrade would take the ids left from an earlier load as already applied
    // and skip them.
    AppliedUpgradeIds->Clear();
    // False at the first id the table does not list.
    auto applyUpgrades = [this](UnlockIndex& upgrades) {
        for (int32_t id : *UnlockedUpgradeIds.Get())
        {
            Ref<FigureUpgrade> upgrade(upgrades.Find(id));
            if (upgrade == nullptr)
                return false;
            // As for a net record, the ability is only appended here and the order is made once,
            // after all upgrades are in.
            if (upgrade->Kind == FigureUpgrade::kAbilityUpgrade)
            {
                AppliedUpgradeIds->Add(upgrade->Id);
                AddLastDefinitionAbility();
            }
            else
            {
                ApplyUpgrade(upgrade);
            }
        }
        return true;
    };
    bool known;
    // The caller's index is used only if it was built over this figure's own level table, compared
    // by address. A figure with another table gets an index of its own, since its upgrade ids
    // would not be found in the shared one.
    if (shared != nullptr && &shared->Table() == Progression.Get())
        known = applyUpgrades(*shared);
    else
    {
        UnlockIndex own(*Progression.Get());
        known = applyUpgrades(own);
    }
    if (!known)
        return LogNotRebuilt(Uid, saveData->DefinitionId, "unknown upgrade"), false;
    AbilityIds = TakeOrCopy(saveData->AbilityIds, recordUnshared);
    // Runs after the upgrades, so that a chosen id can match an ability which an upgrade has just
    // added.
    CurrentAbilities = OrderedByChosenIds();
    // The slot flag comes from the replayed upgrades. Without the slot a saved item is ignored and
    // the load still succeeds; with it, an id that is no held item fails the load.
    if (HeldItemSlotUnlocked && saveData->HeldItemId >= 0 && !EquipHeldItemById(saveData->HeldItemId))
        return LogNotRebuilt(Uid, saveData->DefinitionId, "the held item is of another kind"), false;
    // Saved stats win over the worked-out ones, type by type. A negative entry means that the
    // worked-out value stands: with 52 worked out, a saved -1 keeps 52 and a saved 60 replaces it.
    if (saveData->Stats != nullptr)
        for (int32_t type = 0; type < kStatTypeCount && type < saveData->Stats->Length(); ++type)
            if ((*saveData->Stats.Get())[type] >= 0)
                (*Stats.Get())[type] = (*saveData->Stats.Get())[type];
    CurrentHealth = ComputeTotal();
    return true;
}

void FigureInstance::LogNotRebuilt(int32_t uid, int32_t definitionId, const char* reason) const
{
    NuvroEngine::Debug::LogError(System::String::New(std::string(kNotRebuiltError) + std::to_string(uid) + ", definition " + std::to_string(definitionId) +
                                                     ": " + reason));
}

// Looks the item up and wears it only if it is a TraitItem; otherwise it returns false and the
// former item stays. It raises no event, so that constructors and Rebuild can use it quietly;
// ApplyItem adds the events. HeldItem and HeldItemApplier must always be set together.
bool FigureInstance::EquipHeldItemById(int32_t itemId)
{
    Ref<Game::Items::ItemDefinition> item = PlayerDataSources::Current().GetItem(itemId);
    // The held-item kind is the item worn by a figure.
    if (NuvroEngine::AsCast<Game::Items::TraitItem>(item.Get()) == nullptr)
        return false;
    HeldItem = item;
    HeldItemApplier->SetItem(item);
    return true;
}

// The result may be null, for a null entry or an ability id without a definition, so callers test
// it before they use it.
Ref<Game::Abilities::AbilityDefinition> FigureInstance::AbilityOfEntry(const Ref<FigureAbilityEntry>& entry) const
{
    return entry != nullptr ? PlayerDataSources::Current().GetAbility(entry->AbilityId) : nullptr;
}

// Takes at most count entries from the front of the definition's list. An entry without an ability
// is skipped but still uses up its place: with a count of 2 and an empty second entry, one ability
// comes back. The list is always a new one that the caller may keep.
Ref<FigureInstance::AbilityList> FigureInstance::FirstDefinitionAbilities(int32_t count) const
{
    Ref<AbilityList> abilities = ScriptRuntime::New<AbilityList>();
    if (Definition == nullptr)
        return abilities;
    for (int32_t i = 0; i < count && i < Definition->Abilities->Count(); ++i)
        if (Ref<Game::Abilities::AbilityDefinition> ability = AbilityOfEntry((*Definition->Abilities.Get())[i]); ability != nullptr)
            abilities->Add(ability);
    return abilities;
}

// Orders CurrentAbilities by the player's chosen ids and returns a new list. If every chosen id is
// found, the result holds just those. Otherwise the found ones come first and the rest follow in
// the definition's sorted order. With abilities 1, 2 and 3 sorted that way, chosen ids 3, 1 give
// 3, 1, while 3, 9 give 3, 1, 2, because 9 is unknown. Definition must not be null.
Ref<FigureInstance::AbilityList> FigureInstance::OrderedByChosenIds()
{
    Ref<AbilityList> ordered = ScriptRuntime::New<AbilityList>();
    bool allFound = true;
    if (AbilityIds != nullptr)
        for (int32_t id : *AbilityIds.Get())
        {
            Ref<Game::Abilities::AbilityDefinition> found;
            for (const Ref<Game::Abilities::AbilityDefinition>& ability : *CurrentAbilities.Get())
                if (ability != nullptr && ability->Id() == id)
                {
                    found = ability;
                    break;
                }
            if (found != nullptr)
                ordered->Add(found);
            else
                allFound = false;
        }
    // An empty or null list of chosen ids counts as no choice and falls through to the sorted
    // pass, which then yields the whole list.
    if (allFound && AbilityIds != nullptr && AbilityIds->Count() > 0)
        return ordered;
    // The sorted pass appends only what the chosen ids left out, so that no ability
    // comes twice.
    for (const Ref<FigureAbilityEntry>& entry : *Definition->GetSortedAbilities().Get())
        for (const Ref<Game::Abilities::AbilityDefinition>& ability : *CurrentAbilities.Get())
            if (ability != nullptr && entry != nullptr && ability->Id() == entry->AbilityId && !ordered->Contains(ability))
            {
                ordered->Add(ability);
                break;
            }
    return ordered;
}

// An ability upgrade unlocks the last entry of the definition's list. The ability is added at most
// once, so a second ability upgrade changes nothing here.
void FigureInstance::AddLastDefinitionAbility()
{
    if (Definition == nullptr || Definition->Abilities->Count() == 0)
        return;
    Ref<Game::Abilities::AbilityDefinition> last = AbilityOfEntry((*Definition->Abilities.Get())[Definition->Abilities->Count() - 1]);
    if (last != nullptr && !CurrentAbilities->Contains(last))
        CurrentAbilities->Add(last);
}

// Adds experience and climbs as many levels as it pays for. Xp is a running total that is not
// reset at a level: if level 1 ends at 100 and level 2 at 250, a figure with 90 that gains 200 has
// 290 and reaches level 3, with one level event for each step. At the top level the gain is
// dropped without an event.
void FigureInstance::AddXp(int32_t amount)
{
    if (IsMaxLevel())
        return;
    // The sum is made in 64 bits and then held to the 32-bit range, so that a huge gain cannot
    // wrap to a negative total.
    Xp = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(Xp) + amount, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    RaiseEvent(m_XpChanged);
    for (;;)
    {
        Ref<LevelEntry> entry = GetLevelInfo();
        if (entry == nullptr || Xp < entry->MaxXp)
            return;
        ++Level;
        // Runs for every level from 5 upwards, so the unlock can be added again at 6, 7 and so on.
        // From level 10 both keys are added.
        if (Level >= 5)
        {
            Ref<PlayerData> player = PlayerData::Instance();
            player->AddUnlock(PlayerData::kFigureLevel5Key);
            if (Level >= 10)
                player->AddUnlock(PlayerData::kFigureLevel10Key);
        }
        RaiseEvent(m_LevelChanged);
        // Ends the climb at the top level, however much experience is left over.
        if (IsMaxLevel())
            return;
    }
}

// Unlocks an upgrade for good: the id goes into the saved list, the effect is applied and the
// counters move. A second call with the same id returns before any of that. ApplyUpgrade alone has
// the effect without the saved id, so its result would be gone after a reload.
void FigureInstance::UnlockUpgrade(Ref<FigureUpgrade> upgrade)
{
    if (UnlockedUpgradeIds == nullptr)
        UnlockedUpgradeIds = ScriptRuntime::New<IntList>();
    if (UnlockedUpgradeIds->Contains(upgrade->Id))
        return;
    UnlockedUpgradeIds->Add(upgrade->Id);
    ApplyUpgrade(upgrade);
    if (upgrade->Kind == FigureUpgrade::kStatUpgrade && upgrade->StatType >= 0 && upgrade->StatType < kStatTypeCount)
    {
        // Indexed by stat type, so the names must keep the order of the stat constants; the range
        // test above guards the access.
        static constexpr const char* kStatNames[] = {"Health", "Strength", "Speed", "Critical", "Dodge"};
        ++(*StatUpgradeCounts.Get())[upgrade->StatType];
        NuvroEngine::Debug::Log(System::String::New(std::string("Stat upgrade unlocked: ") + kStatNames[upgrade->StatType]));
    }
    ++UpgradeCounter;
    NuvroEngine::Debug::Log(System::String::New("Upgrade counter: " + std::to_string(UpgradeCounter)));
    NotifyChanged();
}

// Gives the figure an upgrade's effect once. AppliedUpgradeIds remembers what already took effect
// on this object, apart from the saved UnlockedUpgradeIds.
void FigureInstance::ApplyUpgrade(Ref<FigureUpgrade> upgrade)
{
    if (AppliedUpgradeIds->Contains(upgrade->Id))
        return;
    switch (upgrade->Kind)
    {
    case FigureUpgrade::kStatUpgrade:
        if (upgrade->StatType >= 0 && upgrade->StatType < kStatTypeCount && Definition != nullptr)
        {
            const int32_t type = upgrade->StatType;
            const int64_t raised = static_cast<int64_t>((*Stats.Get())[type]) + upgrade->Amount;
            // The cap is the definition's maximum less its display base. With a maximum of 60 and
            // a display base of 10 the cap is 50, so a stat of 40 raised by 15 ends at 50, not 55.
            // The sums are 64-bit so that extreme table values cannot overflow on the way.
            const int64_t cap = static_cast<int64_t>(Definition->GetStatMax(type)) - Definition->GetStatDisplayBase(type);
            (*Stats.Get())[type] = static_cast<int32_t>(std::clamp<int64_t>(std::min(raised, cap), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
        break;
    case FigureUpgrade::kAbilityUpgrade:
    {
        if (Definition == nullptr || Definition->Abilities->Count() == 0)
            break;
        // The entry may have no ability, and a null is then added for a moment; the sorted pass
        // below leaves nulls out again.
        CurrentAbilities->Add(AbilityOfEntry((*Definition->Abilities.Get())[Definition->Abilities->Count() - 1]));
        Ref<AbilityList> sorted = ScriptRuntime::New<AbilityList>();
        for (const Ref<FigureAbilityEntry>& entry : *Definition->GetSortedAbilities().Get())
            for (const Ref<Game::Abilities::AbilityDefinition>& ability : *CurrentAbilities.Get())
                if (ability != nullptr && entry != nullptr && ability->Id() == entry->AbilityId)
                    sorted->Add(ability);
        CurrentAbilities = sorted;
        break;
    }
    case FigureUpgrade::kHeldItemSlotUpgrade:
        HeldItemSlotUnlocked = true;
        break;
    case FigureUpgrade::kSecondSlotUpgrade:
        SecondSlotUnlocked = true;
        break;
    default:
        break;
    }
    // Recorded whatever the kind, so that a repeated id stops at the first test and cannot raise a
    // stat twice.
    AppliedUpgradeIds->Add(upgrade->Id);
}

// Replaces the abilities and stores their ids as the chosen order that OrderedByChosenIds uses
// later. The list passed in must be another object than CurrentAbilities, which is emptied before
// the walk, and must hold no null entries.
void FigureInstance::SetAbilities(Ref<AbilityList> abilities)
{
    CurrentAbilities->Clear();
    if (AbilityIds == nullptr)
        AbilityIds = ScriptRuntime::New<IntList>();
    AbilityIds->Clear();
    int32_t position = 0;
    for (const Ref<Game::Abilities::AbilityDefinition>& ability : *abilities.Get())
    {
        NuvroEngine::Debug::Log(System::String::New("Ability " + std::to_string(++position) + ": " + ability->DisplayName()->ToUtf8()));
        CurrentAbilities->Add(ability);
        AbilityIds->Add(ability->Id());
    }
    NotifyChanged();
}

Ref<FigureDefinition::EntryList> FigureInstance::CurrentSortedAbilities()
{
    if (CurrentVariant != nullptr)
        return CurrentVariant->GetSortedAbilities();
    // A placeholder without a definition has no entries.
    return Definition != nullptr ? Definition->GetSortedAbilities() : ScriptRuntime::New<FigureDefinition::EntryList>();
}

// Gives the entries in their stored order, for lookups by id where the order does not matter. Like
// the sorted form it returns an empty list rather than null, so callers can walk the result
// directly.
Ref<FigureDefinition::EntryList> FigureInstance::CurrentAbilityEntries() const
{
    if (CurrentVariant != nullptr)
        return CurrentVariant->AbilityEntries();
    return Definition != nullptr ? Definition->Abilities : ScriptRuntime::New<FigureDefinition::EntryList>();
}

namespace
{
// An ability that stands for another one by its id; null raises System.NullReferenceException.
bool IsLinkedAbility(const Ref<Game::Abilities::AbilityDefinition>& ability)
{
    return ability->get_ValueA() == 0 && ability->SecondNumberKind() == FigureInstance::kLinkedAbilityKind;
}
} // namespace

// Swaps an ability that stands for another for the one it names, and returns other abilities
// unchanged. The lookup is passed in because callers use different sources. Only one link is
// followed. A linked id that is not found is logged and gives null.
template<typename Find>
Ref<Game::Abilities::AbilityDefinition> FigureInstance::ResolveLinked(Ref<Game::Abilities::AbilityDefinition> ability, Find&& find)
{
    if (!IsLinkedAbility(ability))
        return ability;
    const int32_t linkedId = ability->LinkedAbilityId();
    Ref<Game::Abilities::AbilityDefinition> linked = find(linkedId);
    if (linked == nullptr)
        NuvroEngine::Debug::LogError(System::String::New(std::string(kMissingLinkedAbilityError) + std::to_string(linkedId)));
    return linked;
}

// An ability is unlocked when its place in the sorted list lies below UnlockedAbilityCount. With a
// count of 2, places 0 and 1 are unlocked and place 2 is not. An ability that is not in the list
// counts as locked.
bool FigureInstance::IsUnlockedInSortedList(const Game::Abilities::AbilityDefinition& ability)
{
    // The variant's or definition's sorted list is its own field, refreshed by the call and
    // walked without counting it (the walk runs no code); a placeholder has no entries.
    FigureDefinition::EntryList* sorted = CurrentVariant != nullptr ? CurrentVariant->GetSortedAbilities().Get()
                                                : Definition != nullptr        ? Definition->GetSortedAbilities().Get()
                                                                               : nullptr;
    if (sorted == nullptr)
        return false;
    for (int32_t i = 0; i < sorted->Count(); ++i)
        if ((*sorted)[i] != nullptr && (*sorted)[i]->AbilityId == ability.Id())
            return i < UnlockedAbilityCount;
    return false;
}

bool FigureInstance::IsAbilityUnlocked(Ref<Game::Abilities::AbilityDefinition> ability)
{
    ability = ResolveLinked(std::move(ability), [](int32_t id) { return PlayerDataSources::Current().GetAbility(id); });
    return ability != nullptr && IsUnlockedInSortedList(*ability.Get());
}

// Answers the same question as IsAbilityUnlocked, but looks a linked ability up in the given
// catalog. With a null catalog a linked ability cannot be found, so an error is logged and the
// answer is false.
bool FigureInstance::AddAbilityCheck(const Ref<FigureInstance>& figure, const Ref<Game::Abilities::AbilityDefinition>& ability,
                                     const Ref<Game::Abilities::AbilityCatalog>& catalog)
{
    // Most abilities are not linked: those are checked as given, without a counted copy.
    if (!IsLinkedAbility(ability))
        return ability != nullptr && figure->IsUnlockedInSortedList(*ability.Get());
    const Ref<Game::Abilities::AbilityDefinition> linked =
        ResolveLinked(ability, [&catalog](int32_t id) { return catalog != nullptr ? catalog->GetAbility(id) : nullptr; });
    return linked != nullptr && figure->IsUnlockedInSortedList(*linked.Get());
}

Ref<FigureAbilityEntry> FigureInstance::FindAbilityEntry(const Ref<Game::Abilities::AbilityDefinition>& ability)
{
    // The sorted list may be made for this call alone: it is held for the walk.
    const Ref<FigureDefinition::EntryList> sorted = CurrentSortedAbilities();
    for (const Ref<FigureAbilityEntry>& entry : *sorted.Get())
        if (entry != nullptr && entry->AbilityId == ability->Id())
            return entry;
    return nullptr;
}

// A forced AbilityTier wins over the entry's own tier. An ability without an entry has tier 1.
int32_t FigureInstance::GetAbilityTier(const Ref<Game::Abilities::AbilityDefinition>& ability)
{
    const int32_t tierCount = PlayerDataSources::Current().AbilityTierCount();
    // The upper bound is at least 1 because std::clamp needs its lower bound not to exceed the
    // upper one, even with no tiers at all. With 5 tiers, a forced tier of 7 gives 5.
    if (AbilityTier > 0)
        return std::clamp(AbilityTier, 1, std::max(1, tierCount));
    Ref<FigureAbilityEntry> entry = FindAbilityEntry(ability);
    return entry != nullptr ? entry->GetTier(tierCount) : 1;
}

// Negative values become 0, which takes the forced tier away again.
void FigureInstance::SetAbilityTier(int32_t tier)
{
    const int32_t value = std::max(0, tier);
    if (AbilityTier == value)
        return;
    AbilityTier = value;
    NotifyChanged();
}

// Returns -1 when the figure does not have the ability or no entry stands at its position, which
// keeps that case apart from a power of 0.
int32_t FigureInstance::GetAbilityPower(const Ref<Game::Abilities::AbilityDefinition>& ability)
{
    const int32_t position = CurrentAbilities->IndexOf(ability);
    if (position < 0)
        return -1;
    const Ref<FigureDefinition::EntryList> sorted = CurrentSortedAbilities();
    return position < sorted->Count() && (*sorted.Get())[position] != nullptr ? (*sorted.Get())[position]->Power : -1;
}

// Matches by id in the variant's entries while a variant is active, else in the definition's. An
// ability without an entry does 0 damage.
int32_t FigureInstance::GetAbilityDamage(const Ref<Game::Abilities::AbilityDefinition>& ability) const
{
    const Ref<FigureDefinition::EntryList> entries = CurrentAbilityEntries();
    for (const Ref<FigureAbilityEntry>& entry : *entries.Get())
        if (entry != nullptr && entry->AbilityId == ability->Id())
            return ComputeDamage(entry->Power);
    return 0;
}

int32_t FigureInstance::GetAbilityFlatBonus(const Ref<Game::Abilities::AbilityDefinition>& ability) const
{
    const Ref<FigureDefinition::EntryList> entries = CurrentAbilityEntries();
    for (const Ref<FigureAbilityEntry>& entry : *entries.Get())
        if (entry != nullptr && entry->AbilityId == ability->Id())
            return (*ModifierBonus.Get())[kStatStrength];
    return 0;
}

// Switches to the named variant, or back to the plain figure when the name finds none. Each chosen
// ability is replaced by the variant's ability at the same place in the sorted lists. With own ids
// 10, 20, 30, variant ids 11, 21 and a choice of 30, 10, the result is 30, 11: place 2 is missing
// in the variant, so 30 stays and an error is logged. Definition must not be null.
void FigureInstance::SetVariant(Ref<System::String> name)
{
    Ref<FigureVariant> variant = Definition->FindVariant(std::move(name));
    if (variant.Get() == CurrentVariant.Get())
        return;
    CurrentVariant = variant;
    // CurrentAbilities may still hold a former variant's abilities, whose ids the chosen ids would
    // not match, so the list is first refilled from the definition at the same length.
    CurrentAbilities = FirstDefinitionAbilities(CurrentAbilities->Count());
    Ref<AbilityList> chosen = OrderedByChosenIds();
    if (CurrentVariant == nullptr)
    {
        CurrentAbilities = chosen;
    }
    else
    {
        const Ref<FigureDefinition::EntryList> own = Definition->GetSortedAbilities();
        const Ref<FigureVariant::EntryList> replacing = CurrentVariant->GetSortedAbilities();
        bool shortLogged = false;
        for (int32_t k = 0; k < chosen->Count(); ++k)
        {
            int32_t w = -1;
            for (int32_t i = 0; i < own->Count(); ++i)
                if ((*own.Get())[i] != nullptr && (*own.Get())[i]->AbilityId == (*chosen.Get())[k]->Id())
                {
                    w = i;
                    break;
                }
            // A variant with fewer entries than the definition keeps the definition's
            // ability at the positions it lacks.
            Ref<Game::Abilities::AbilityDefinition> replacement =
                w >= 0 && w < replacing->Count() ? AbilityOfEntry((*replacing.Get())[w]) : nullptr;
            if (replacement == nullptr)
            {
                // One error for each switch is enough, however many places the variant lacks.
                if (!shortLogged)
                    NuvroEngine::Debug::LogError(System::String::New(std::string(kShortVariantError) + CurrentVariant->Key()->ToUtf8()));
                shortLogged = true;
                replacement = (*chosen.Get())[k];
            }
            if (k < CurrentAbilities->Count())
                (*CurrentAbilities.Get())[k] = replacement;
            else
                CurrentAbilities->Add(replacement);
        }
    }
    RaiseEvent(m_AbilitiesChanged);
    RaiseEvent(m_VariantChanged);
}

// Puts the definition's abilities back in the chosen order. It raises no events, unlike
// SetVariant.
void FigureInstance::ClearVariant()
{
    if (CurrentVariant == nullptr)
        return;
    CurrentAbilities = FirstDefinitionAbilities(CurrentAbilities->Count());
    CurrentAbilities = OrderedByChosenIds();
    CurrentVariant = nullptr;
}

// An active variant's value goes before the definition's, as in the two getters that follow.
// Without a variant the definition must be there.
Ref<System::String> FigureInstance::BattlePrefabName() const
{
    return CurrentVariant != nullptr ? CurrentVariant->BattleModelPath() : Definition->BattlePrefabName;
}

Ref<System::String> FigureInstance::IconSpriteName() const
{
    return CurrentVariant != nullptr ? CurrentVariant->IconSpriteName() : Definition->IconSpriteName;
}

int32_t FigureInstance::BattleValue() const
{
    return CurrentVariant != nullptr ? CurrentVariant->LookupKey() : Definition->BattleValue;
}

// A variant replaces only the poses 1, 2, 5 and 6, and only if it has a placement; the same
// placement then serves all four. Other indices come from the definition.
Ref<FigurePlacement> FigureInstance::GetPose(int32_t index) const
{
    const bool replaced = index == 1 || index == 2 || index == 5 || index == 6;
    if (CurrentVariant != nullptr && replaced && CurrentVariant->Placement() != nullptr)
        return CurrentVariant->Placement();
    return Definition->GetPose(index);
}

// Does nothing for a null item or while the slot is locked, so it cannot be used to take an item
// off.
void FigureInstance::SetHeldItem(Ref<Game::Items::ItemDefinition> item)
{
    if (item == nullptr || !HeldItemSlotUnlocked)
        return;
    HeldItem = item;
    HeldItemApplier->SetItem(item);
    NotifyChanged();
    RaiseEvent(m_HeldItemChanged, item);
}

// Wearing the same item again raises no events, and neither does an id that is no held item.
void FigureInstance::ApplyItem(int32_t itemId)
{
    if (HeldItem.Get() != nullptr && HeldItem->Id == itemId)
        return;
    if (!EquipHeldItemById(itemId))
        return;
    NotifyChanged();
    RaiseEvent(m_HeldItemChanged, HeldItem);
}

// Listeners are told only when the value really changes, as in the setters that follow. The type
// indexes the array directly and must lie from 0 to kStatTypeCount - 1; the wrapping of unknown
// types to dodge in GetFlatBonus does not happen here.
void FigureInstance::SetStatScale(int32_t type, float value)
{
    float& scale = (*StatScale.Get())[type];
    if (scale == value)
        return;
    scale = value;
    NotifyChanged();
}

void FigureInstance::SetStatBonus(int32_t type, int32_t value)
{
    int32_t& bonus = (*StatBonus.Get())[type];
    if (bonus == value)
        return;
    bonus = value;
    NotifyChanged();
}

void FigureInstance::SetModifierScale(int32_t type, float value)
{
    float& scale = (*ModifierScale.Get())[type];
    if (scale == value)
        return;
    scale = value;
    NotifyChanged();
}

void FigureInstance::SetModifierBonus(int32_t type, int32_t value)
{
    int32_t& bonus = (*ModifierBonus.Get())[type];
    if (bonus == value)
        return;
    bonus = value;
    NotifyChanged();
}

void FigureInstance::SetTimingScale(float value)
{
    if (TimingScale == value)
        return;
    TimingScale = value;
    NotifyChanged();
}

void FigureInstance::SetIsStunned(bool value)
{
    if (Stunned == value)
        return;
    Stunned = value;
    NotifyChanged();
}

// Notifies even when the value stays the same, as does SetUnlockedAbilityCount below.
void FigureInstance::SetAbilityProgress(int32_t value)
{
    AbilityProgress = value;
    NotifyChanged();
}

void FigureInstance::SetUnlockedAbilityCount(int32_t value)
{
    UnlockedAbilityCount = value;
    NotifyChanged();
}

// The figure subscribes to the effect's end, so an effect that ends by itself leaves the list
// through RemoveStatusEffect without the figure asking. The effect must not be null.
void FigureInstance::AddStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect)
{
    effect->add_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &FigureInstance::RemoveStatusEffect));
    Statuses->Add(effect);
    RaiseEvent(m_StatusEffectAdded, effect);
    NotifyChanged();
}

// Runs as the effect's Ended handler and can also be called directly. The handler is built from
// the same object and method as in AddStatusEffect, so that the right subscription is dropped; the
// effect would otherwise keep calling this figure.
void FigureInstance::RemoveStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect)
{
    effect->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &FigureInstance::RemoveStatusEffect));
    Statuses->Remove(effect);
    RaiseEvent(m_StatusEffectRemoved, effect);
    NotifyChanged();
}

// Sends no change notice of its own, while EndStatusEffectsOfKind does the same work with
// onlyRemovable off and then notifies.
void FigureInstance::EndEffectsOfPolarity(int32_t polarity, bool onlyRemovable)
{
    Game::Abilities::StatusHolders::EndEffectsOfPolarity(Statuses, polarity, onlyRemovable);
}

void FigureInstance::EndStatusEffectsOfKind(int32_t kind)
{
    Game::Abilities::StatusHolders::EndEffectsOfPolarity(Statuses, kind, false);
    NotifyChanged();
}

void FigureInstance::EndAllStatusEffects()
{
    Game::Abilities::StatusHolders::EndAllEffects(Statuses);
    NotifyChanged();
}

bool FigureInstance::HasStatusEffectOfKind(int32_t kind) const
{
    for (const Ref<Game::Abilities::StatusEffect>& effect : *Statuses.Get())
        if (effect->Polarity() == kind)
            return true;
    return false;
}

bool FigureInstance::UsesAlternateFraming() const
{
    return Game::Abilities::StatusHolders::AnyAsksAlternateFraming(Statuses);
}

bool FigureInstance::AnyEffectNeedsAltFraming() const
{
    return Game::Abilities::StatusHolders::AnyNeedsAltFraming(Statuses);
}

// Raises two events for one change: a plain one, and one that passes the figure for listeners that
// watch several.
void FigureInstance::NotifyChanged()
{
    RaiseEvent(m_Changed);
    RaiseEvent(m_FigureChanged, Ref<FigureInstance>(this));
}

// A maximum of 0 gives 0 instead of a division by zero. The ratio can exceed 1 where the data
// sources do not cap health.
float FigureInstance::HealthRatio() const
{
    const int32_t maximum = ComputeTotal();
    if (maximum == 0)
        return 0.0f;
    return static_cast<float>(CurrentHealth) / static_cast<float>(maximum);
}

// All damage and healing ends here. Health never falls below 0, and the upper limit applies only
// if the data sources ask for it. The change notice comes before the loss or gain event.
void FigureInstance::SetHealth(int32_t value)
{
    if (value == CurrentHealth)
        return;
    const int32_t before = CurrentHealth;
    if (PlayerDataSources::Current().CapsHealth())
        CurrentHealth = std::clamp(value, 0, std::max(0, ComputeTotal()));
    else
        CurrentHealth = std::max(value, 0);
    NotifyChanged();
    // Compares the stored value, not the requested one. A request of -5 at health 0 leaves 0,
    // which is neither loss nor gain, so a figure that is already down is not reported as defeated
    // again.
    if (CurrentHealth < before)
    {
        RaiseEvent(m_HealthLost);
        // Listeners of the loss may have changed the health again.
        if (CurrentHealth <= 0)
        {
            // The effects end before the defeat events, so listeners of those find the effects
            // already told to end.
            EndAllStatusEffects();
            RaiseEvent(m_Defeated);
            RaiseEvent(m_FigureDefeated, Ref<FigureInstance>(this));
        }
    }
    else if (CurrentHealth > before)
    {
        RaiseEvent(m_HealthGained);
    }
}

// Runs one hit from start to end: first the attacker's event, then the target's, then the dodge or
// the loss of health, and at last the two closing events, which come for a dodged hit as well.
// Info must not be null; a hit without an attacker just skips the attacker's events.
void FigureInstance::TakeDamage(Ref<Game::Battle::DamageInfo> info)
{
    const Ref<FigureInstance> source = info->attacker;
    if (source != nullptr)
        RaiseEvent(source->m_DamageDealing, info);
    RaiseEvent(m_DamageIncoming, info);
    // Read only after both early events, so that their listeners can still mark the hit as dodged
    // or change what Total gives.
    if (info->dodged)
    {
        RaiseEvent(m_DamageDodged, info);
    }
    else
    {
        const int32_t total = info->Total();
        // The text is made only for a logger that keeps it: a fight takes many hits.
        if (NuvroEngine::Debug::IsLogTypeAllowed(NuvroEngine::LogType::Log))
        {
            const System::String* name = Definition != nullptr ? Definition->Name.Get() : nullptr;
            NuvroEngine::Debug::Log(System::String::New(System::String::Utf8Of(name) + " takes " + std::to_string(total) + " damage"));
        }
        // Worked out wide: a large hit on low health must not wrap to a gain.
        const int64_t remaining = static_cast<int64_t>(CurrentHealth) - total;
        SetHealth(static_cast<int32_t>(std::clamp<int64_t>(remaining, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
        // A hit that costs nothing raises no hit event, though it still counts as damage taken.
        if (total > 0)
            RaiseHit(ScriptRuntime::New<HitArgs>(true, true));
    }
    RaiseEvent(m_DamageTaken, info);
    if (source != nullptr)
        RaiseEvent(source->m_DamageDealt, info);
}

// The counterpart of TakeDamage: the amount is read after the healer's and the target's early
// events, so listeners can change it. The closing events carry the info as it stands, even if the
// cap let only part through: 30 healed at 90 of 100 gives 100, and the info still says 30.
void FigureInstance::Heal(Ref<Game::AbilityEffects::HealInfo> info)
{
    const Ref<FigureInstance> healer = info->Source;
    if (healer != nullptr)
        RaiseEvent(healer->m_HealGiving, info);
    RaiseEvent(m_HealIncoming, info);
    // Summed in 64 bits so that a large amount on high health cannot wrap to a loss.
    const int64_t healed = static_cast<int64_t>(CurrentHealth) + info->Amount;
    SetHealth(static_cast<int32_t>(std::clamp<int64_t>(healed, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    RaiseEvent(m_Healed, info);
    if (healer != nullptr)
        RaiseEvent(healer->m_HealGiven, info);
}

void FigureInstance::RaiseHit(Ref<HitArgs> args)
{
    RaiseEvent(m_Hit, args);
    RaiseEvent(m_HitLate, args);
}

void FigureInstance::SetValueB(int32_t paintId)
{
    if (PaintId == paintId)
        return;
    PaintId = paintId;
    NotifyChanged();
}

void FigureInstance::SetIsFavourite(bool value)
{
    if (Favourite == value)
        return;
    Favourite = value;
    NotifyChanged();
}

void FigureInstance::SetToggleFlag(bool value)
{
    if (Flagged == value)
        return;
    Flagged = value;
    NotifyChanged();
}

void FigureInstance::SetIsUnavailable(bool value)
{
    if (Unavailable == value)
        return;
    Unavailable = value;
    NotifyChanged();
}

void FigureInstance::SetIsSeen(bool value)
{
    if (Seen == value)
        return;
    Seen = value;
    NotifyChanged();
}

// Takes the value for the figure's level and, where the table holds 0, the nearest lower level
// with a value. With 5, 0, 0, 20, level 3 gives 5, and level 9 uses the last entry, 20. An empty
// table or one without a value so far gives 0.
int32_t FigureInstance::ReleaseValue() const
{
    if (Definition == nullptr || Definition->LevelValuesA == nullptr)
        return 0;
    const Ref<FigureDefinition::IntArray>& values = Definition->LevelValuesA;
    int32_t value = 0;
    for (int32_t at = std::min(Level - 1, values->Length() - 1); at >= 0 && value == 0; --at)
        value = (*values)[at];
    return value;
}

// A figure without a level table counts as being at the top, so AddXp ignores it.
bool FigureInstance::IsMaxLevel() const
{
    const int32_t count = Progression != nullptr ? Progression->Count() : 0;
    return Level >= count;
}

// The share of the current level already earned: with a level from 100 to 200, 150 gives 0.5. A
// level without width counts as full, which also avoids dividing by zero.
float FigureInstance::GetLevelProgress() const
{
    Ref<LevelEntry> entry = Progression != nullptr ? Progression->GetLevel(Level) : nullptr;
    if (entry == nullptr)
        return 0.0f;
    const int32_t span = entry->MaxXp - entry->MinXp;
    if (span <= 0)
        return 1.0f;
    const float progress = static_cast<float>(Xp - entry->MinXp) / static_cast<float>(span);
    return std::clamp(progress, 0.0f, 1.0f);
}

// Types outside the known range fall back to dodge instead of reading past the array: -1 and 9
// both give the dodge value.
int32_t FigureInstance::GetRolledStat(int32_t type) const
{
    const int32_t index = type >= 0 && type <= kStatCritical ? type : kStatDodge;
    return (*Stats.Get())[index];
}

int32_t FigureInstance::GetShownStat(int32_t type) const
{
    return GetDefinitionStatBonus(type) + GetRolledStat(type);
}

int32_t FigureInstance::GetFlatBonus(int32_t type) const
{
    return (*StatBonus.Get())[type >= 0 && type <= kStatCritical ? type : kStatDodge];
}

// The bonus source is optional; without one installed the bonus is 0.
int32_t FigureInstance::SetupBonus(int32_t type) const
{
    const FigureSetupBonus* setup = FigureSetupBonus::Installed();
    return setup != nullptr ? setup->BonusFor(*this, type) : 0;
}

// Turns an ability's power into damage. Power 0 to 100 picks a point in the damage range, which
// multiplies the strength; the stat scale follows, then the flat bonuses are added. With a range
// of 2 to 6, power 50, strength 10, scale 1.25, a bonus of 3 and no extra, the steps are 4, 40, 50
// and 53. Power 100 multiplies by 5, not 6.
int32_t FigureInstance::ComputeDamage(int32_t power) const
{
    const PlayerDataSources::DamageRange range = PlayerDataSources::Current().AbilityDamageRange();
    const float share = std::clamp(static_cast<float>(power) / 100.0f, 0.0f, 1.0f);
    const float point = range.Min + (range.Max - range.Min) * share;
    // The top of the range is never reached: the point stays one below it.
    const float multiplier = std::min(range.Max - 1.0f, std::floor(point));
    const float strength = static_cast<float>(GetRolledStat(kStatStrength) + SetupBonus(kStatStrength));
    // Rounded down after each product, so fractions are lost at both steps and joining the two
    // would change results. A negative scale counts as 0.
    const float scaled = std::floor(std::max(0.0f, (*StatScale.Get())[kStatStrength]) * std::floor(multiplier * strength));
    // Compared, not converted, first: a NaN product gives nothing, a huge one stops at
    // the integer range.
    const int64_t product = scaled > 0.0f ? static_cast<int64_t>(std::min(scaled, 2147483520.0f)) : 0;
    // The flat parts are added after scaling and are not multiplied. A negative sum ends as 0, so
    // an attack never heals.
    const int64_t damage = static_cast<int64_t>((*StatBonus.Get())[kStatStrength]) + product + StrengthExtra;
    return static_cast<int32_t>(std::clamp<int64_t>(damage, 0, std::numeric_limits<int32_t>::max()));
}

int32_t FigureInstance::GetDefinitionStatBonus(int32_t type) const
{
    return Definition->GetStatBonus(type);
}

// Each stat has its own total; a type that is not listed gets the dodge total, in line with
// GetRolledStat.
int32_t FigureInstance::GetStatAtLevel(int32_t type) const
{
    switch (type)
    {
    case kStatHealth:
        return ComputeTotal();
    case kStatStrength:
        return ComputeStat1();
    case kStatSpeed:
        return StatTotal(kStatSpeed);
    case kStatCritical:
        return ComputeStat3();
    default:
        return ComputeStat4();
    }
}

// Listeners of the first event can still change the modifier, as it is read afterwards. Health
// lies outside the accepted range, so a health modifier raises both events but changes nothing
// here.
void FigureInstance::ApplyModifier(Ref<StatChange> modifier)
{
    RaiseEvent(m_ModifierApplying, modifier);
    const int32_t type = modifier->StatType;
    if (type >= kStatStrength && type <= kStatDodge)
    {
        bool changed;
        if (modifier->IsInteger())
        {
            (*ModifierBonus.Get())[type] += modifier->IntAmount();
            changed = modifier->IntAmount() != 0;
        }
        else
        {
            float& scale = (*ModifierScale.Get())[type];
            const float before = scale;
            // Fractions add up and do not compound: starting from 1, modifiers of 0.2 and 0.3 give
            // 1.5, not 1.56. Applying the negated amount therefore takes a modifier back, apart
            // from rounding.
            scale += modifier->FloatAmount();
            // Compares the result rather than the amount, because an amount too small to alter the
            // float leaves nothing to report.
            changed = scale != before;
            if (type == kStatCritical)
                NuvroEngine::Debug::Log(System::String::New("Critical modifier " + std::to_string(modifier->FloatAmount()) + ", scale now " +
                                                            std::to_string(scale)));
        }
        if (changed)
            NotifyChanged();
    }
    RaiseEvent(m_ModifierApplied, modifier);
}
} // namespace Game::Figures

namespace
{
// Shows the runtime the references held by the event fields, which are not among the registered
// fields below. An event member added to the class needs a line here too, or what its handlers
// refer to stays hidden from the visitor.
void TraverseFigureInstance(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* figure = static_cast<Game::Figures::FigureInstance*>(object);
    figure->m_Changed.VisitReferences(visitor);
    figure->m_FigureChanged.VisitReferences(visitor);
    figure->m_Defeated.VisitReferences(visitor);
    figure->m_FigureDefeated.VisitReferences(visitor);
    figure->m_TurnStarted.VisitReferences(visitor);
    figure->m_DamageIncoming.VisitReferences(visitor);
    figure->m_DamageTaken.VisitReferences(visitor);
    figure->m_DamageDealing.VisitReferences(visitor);
    figure->m_DamageDealt.VisitReferences(visitor);
    figure->m_HealthLost.VisitReferences(visitor);
    figure->m_HealIncoming.VisitReferences(visitor);
    figure->m_Healed.VisitReferences(visitor);
    figure->m_HealGiving.VisitReferences(visitor);
    figure->m_HealGiven.VisitReferences(visitor);
    figure->m_HealthGained.VisitReferences(visitor);
    figure->m_ModifierApplying.VisitReferences(visitor);
    figure->m_ModifierApplied.VisitReferences(visitor);
    figure->m_DamageDodged.VisitReferences(visitor);
    figure->m_Hit.VisitReferences(visitor);
    figure->m_HitLate.VisitReferences(visitor);
    figure->m_StatusEffectAdded.VisitReferences(visitor);
    figure->m_StatusEffectRemoved.VisitReferences(visitor);
    figure->m_AbilitiesChanged.VisitReferences(visitor);
    figure->m_XpChanged.VisitReferences(visitor);
    figure->m_LevelChanged.VisitReferences(visitor);
    figure->m_HeldItemChanged.VisitReferences(visitor);
    figure->m_Interrupted.VisitReferences(visitor);
    figure->m_AmountNotice.VisitReferences(visitor);
    figure->m_ValueNotice.VisitReferences(visitor);
    figure->m_VariantChanged.VisitReferences(visitor);
    figure->m_SwappingOut.VisitReferences(visitor);
    figure->m_Vanished.VisitReferences(visitor);
}
} // namespace

// Binds fields and methods to the names scripts use. Some differ from the C++ members, such as
// Abilities for CurrentAbilities, Variant for CurrentVariant and HeldItemEffects for
// HeldItemApplier, so renaming a member must leave the string as it is.
NUVRO_SCRIPT_CLASS(Game::Figures::FigureInstance, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureInstance")
{
    using Game::Figures::FigureInstance;
    c.Traverse(&TraverseFigureInstance);
    c.Field("Uid", &FigureInstance::Uid);
    c.Field("Level", &FigureInstance::Level);
    c.Field("Xp", &FigureInstance::Xp);
    c.Field("PaintId", &FigureInstance::PaintId);
    c.Field("StarCount", &FigureInstance::StarCount);
    c.Field("FeatureAUnlocked", &FigureInstance::FeatureAUnlocked);
    c.Field("FeatureCUnlocked", &FigureInstance::FeatureCUnlocked);
    c.Field("Definition", &FigureInstance::Definition);
    c.Field("Progression", &FigureInstance::Progression);
    c.Field("Stats", &FigureInstance::Stats);
    c.Field("StatBonus", &FigureInstance::StatBonus);
    c.Field("StatScale", &FigureInstance::StatScale);
    c.Field("ModifierBonus", &FigureInstance::ModifierBonus);
    c.Field("ModifierScale", &FigureInstance::ModifierScale);
    c.Field("Favourite", &FigureInstance::Favourite);
    c.Field("Seen", &FigureInstance::Seen);
    c.Field("CurrentHealth", &FigureInstance::CurrentHealth);
    c.Field("BattlePowerMultiplier", &FigureInstance::BattlePowerMultiplier);
    c.Field("BattleBonus", &FigureInstance::BattleBonus);
    c.Field("BattleAmountMultiplier", &FigureInstance::BattleAmountMultiplier);
    c.Field("BattleDamageMultiplier", &FigureInstance::BattleDamageMultiplier);
    c.Field("BattleChargeLevel", &FigureInstance::BattleChargeLevel);
    c.Field("BattleSpeedFactor", &FigureInstance::BattleSpeedFactor);
    c.Field("Abilities", &FigureInstance::CurrentAbilities);
    c.Field("HeldItem", &FigureInstance::HeldItem);
    c.Field("UnlockedAbilityCount", &FigureInstance::UnlockedAbilityCount);
    c.Field("HealthExtra", &FigureInstance::HealthExtra);
    c.Field("StrengthExtra", &FigureInstance::StrengthExtra);
    c.Field("AbilityIds", &FigureInstance::AbilityIds);
    c.Field("UnlockedUpgradeIds", &FigureInstance::UnlockedUpgradeIds);
    c.Field("OwnedPaintIds", &FigureInstance::OwnedPaintIds);
    c.Field("AppliedUpgradeIds", &FigureInstance::AppliedUpgradeIds);
    c.Field("StatUpgradeCounts", &FigureInstance::StatUpgradeCounts);
    c.Field("UpgradeCounter", &FigureInstance::UpgradeCounter);
    c.Field("AbilityProgress", &FigureInstance::AbilityProgress);
    c.Field("HeldItemSlotUnlocked", &FigureInstance::HeldItemSlotUnlocked);
    c.Field("SecondSlotUnlocked", &FigureInstance::SecondSlotUnlocked);
    c.Field("TimingScale", &FigureInstance::TimingScale);
    c.Field("BattleFloatA", &FigureInstance::BattleFloatA);
    c.Field("BattleFloatB", &FigureInstance::BattleFloatB);
    c.Field("BattleFloatC", &FigureInstance::BattleFloatC);
    c.Field("BattleFloatD", &FigureInstance::BattleFloatD);
    c.Field("BattleFloatE", &FigureInstance::BattleFloatE);
    c.Field("InstantChance", &FigureInstance::InstantChance);
    c.Field("ChargeTimeFactor", &FigureInstance::ChargeTimeFactor);
    c.Field("DrainFactor", &FigureInstance::DrainFactor);
    c.Field("PassiveChargeFactor", &FigureInstance::PassiveChargeFactor);
    c.Field("SyncValue", &FigureInstance::SyncValue);
    c.Field("PowerFactor", &FigureInstance::PowerFactor);
    c.Field("GaugeFactor", &FigureInstance::GaugeFactor);
    c.Field("FreezeResistance", &FigureInstance::FreezeResistance);
    c.Field("FizzleChance", &FigureInstance::FizzleChance);
    c.Field("IsStunned", &FigureInstance::Stunned);
    c.Field("Variant", &FigureInstance::CurrentVariant);
    c.Field("HeldItemEffects", &FigureInstance::HeldItemApplier);
    c.Method("get_Value", &FigureInstance::Value);
    c.Method("get_ValueA", &FigureInstance::ValueA);
    c.Method("get_ValueB", &FigureInstance::ValueB);
    // Despite the neutral name this setter writes PaintId.
    c.Method("set_ValueB", &FigureInstance::SetValueB);
    c.Method("get_IsFavourite", &FigureInstance::IsFavourite);
    c.Method("set_IsFavourite", &FigureInstance::SetIsFavourite);
    c.Method("get_IsSeen", &FigureInstance::IsSeen);
    c.Method("set_IsSeen", &FigureInstance::SetIsSeen);
    c.Method("get_ToggleFlag", &FigureInstance::ToggleFlag);
    c.Method("set_ToggleFlag", &FigureInstance::SetToggleFlag);
    c.Method("get_IsUnavailable", &FigureInstance::IsUnavailable);
    c.Method("set_IsUnavailable", &FigureInstance::SetIsUnavailable);
    c.Method("get_LevelTable", &FigureInstance::LevelTable);
    c.Method("IsMaxLevel", &FigureInstance::IsMaxLevel);
    c.Method("GetLevelProgress", &FigureInstance::GetLevelProgress);
    c.Method("GetRolledStat", &FigureInstance::GetRolledStat);
    c.Method("GetDefinitionStatBonus", &FigureInstance::GetDefinitionStatBonus);
    c.Method("GetStatAtLevel", &FigureInstance::GetStatAtLevel);
    c.Method("ComputeTotal", &FigureInstance::ComputeTotal);
    c.Method("ComputeStat1", &FigureInstance::ComputeStat1);
    c.Method("ComputeStat3", &FigureInstance::ComputeStat3);
    c.Method("ComputeStat4", &FigureInstance::ComputeStat4);
    c.Method("ApplyStatChange", &FigureInstance::ApplyStatChange);
    c.Method("ApplyModifier", &FigureInstance::ApplyModifier);
    c.Method("SetHealth", &FigureInstance::SetHealth);
    c.Method("TakeDamage", &FigureInstance::TakeDamage);
    c.Method("Heal", &FigureInstance::Heal);
    c.Method("RaiseHit", &FigureInstance::RaiseHit);
    c.Method("RaiseTurnStarted", &FigureInstance::RaiseTurnStarted);
    c.Method("get_IsDefeated", &FigureInstance::IsDefeated);
    c.Method("get_IsAlive", &FigureInstance::IsAlive);
    c.Method("get_HealthRatio", &FigureInstance::HealthRatio);
    c.Method("get_MaxHealth", &FigureInstance::MaxHealth);
    c.Method("get_StrengthTotal", &FigureInstance::StrengthTotal);
    c.Method("get_SpeedTotal", &FigureInstance::SpeedTotal);
    c.Method("get_CriticalTotal", &FigureInstance::CriticalTotal);
    c.Method("get_DodgeTotal", &FigureInstance::DodgeTotal);
    c.Method("GetStatTotal", &FigureInstance::GetStatTotal);
    c.Method("GetStat", &FigureInstance::GetStat);
    c.Method("GetShownStat", &FigureInstance::GetShownStat);
    c.Method("GetFlatBonus", &FigureInstance::GetFlatBonus);
    c.Method("SetupBonus", &FigureInstance::SetupBonus);
    c.Method("ComputeDamage", &FigureInstance::ComputeDamage);
    c.Method("ToSaveData", &FigureInstance::ToSaveData);
    // LoadFrom has two overloads, and the cast picks the one that takes just the record. Scripts
    // thus always get the loading that copies the record's lists.
    c.Method("LoadFrom", static_cast<bool (FigureInstance::*)(ScriptRuntime::Ref<Game::Figures::FigureSaveData>)>(&FigureInstance::LoadFrom));
    c.Method("AddXp", &FigureInstance::AddXp);
    c.Method("UnlockUpgrade", &FigureInstance::UnlockUpgrade);
    c.Method("ApplyUpgrade", &FigureInstance::ApplyUpgrade);
    c.Method("SetAbilities", &FigureInstance::SetAbilities);
    c.Method("IsAbilityUnlocked", &FigureInstance::IsAbilityUnlocked);
    c.Method("SetVariant", &FigureInstance::SetVariant);
    c.Method("ClearVariant", &FigureInstance::ClearVariant);
    c.Method("SetHeldItem", &FigureInstance::SetHeldItem);
    c.Method("SetPaintId", &FigureInstance::SetPaintId);
    c.Method("get_IsStunned", &FigureInstance::IsStunned);
    c.Method("set_IsStunned", &FigureInstance::SetIsStunned);
    c.Method("get_FlagA", &FigureInstance::FlagA);
    c.Method("set_FlagA", &FigureInstance::SetFlagA);
    c.Method("get_FlagB", &FigureInstance::FlagB);
    c.Method("set_FlagB", &FigureInstance::SetFlagB);
    c.Method("set_AbilityProgress", &FigureInstance::SetAbilityProgress);
    c.Method("set_UnlockedAbilityCount", &FigureInstance::SetUnlockedAbilityCount);
    c.Method("get_ChargeLevel", &FigureInstance::ChargeLevel);
    c.Method("SetChargeLevel", &FigureInstance::SetChargeLevel);
    c.Method("get_SpeedFactor", &FigureInstance::SpeedFactor);
    c.Method("SetSpeedFactor", &FigureInstance::SetSpeedFactor);
    c.Method("PowerAt", &FigureInstance::PowerAt);
    c.Method("get_PowerMultiplier", &FigureInstance::PowerMultiplier);
    c.Method("get_BonusAmount", &FigureInstance::BonusAmount);
    c.Method("get_AmountMultiplier", &FigureInstance::AmountMultiplier);
    c.Method("get_BaseStat", &FigureInstance::BaseStat);
    c.Method("get_Health", &FigureInstance::Health);
    c.Method("get_Abilities", &FigureInstance::Abilities);
    c.Method("get_EquippedItem", &FigureInstance::EquippedItem);
    c.Method("NotifyChanged", &FigureInstance::NotifyChanged);
    c.Field("Statuses", &FigureInstance::Statuses);
}
