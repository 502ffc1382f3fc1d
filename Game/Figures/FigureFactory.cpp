/*
 * Builds a figure's save record by walking the levels from 2 up and taking at most one upgrade at
 * each. The create calls differ only in the RollRules they fill. RollFigure settles which upgrade
 * index serves the roll, and RollFigureWith runs the shared loop, keeping its running state in a
 * Roll and writing stats and counts to the record once at the end. A level's own enabled upgrades
 * come first; random stat offers are gathered only when there are none. RerollStoredFigure has a
 * separate loop that changes a stored record directly and applies no caps.
 */
#include "Game/Figures/FigureFactory.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "Game/Figures/FigureRecords.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;
using UnlockList = LevelEntry::UnlockList;

// A mutable static read at each Health check, so a change acts on later draws. It includes the
// display base: with a display base of 10, the stored stat is compared with 80 - 10 = 70.
int32_t FigureFactory::RestrictedHealthCap = 80;

namespace
{
// The stat types a random level may offer, with the weights the weighted variant draws
// them by. Speed is never offered at random.
constexpr int32_t kRandomTypes[] = {kStatHealth, kStatStrength, kStatCritical, kStatDodge};
// Parallel to kRandomTypes: entry i weighs type i, so both arrays must change together and keep
// the same length, which TypeChoices relies on.
constexpr int32_t kRandomTypeWeights[] = {30, 30, 20, 20};
// One below the number of random types, so even a level that excludes nothing leaves one type out.
constexpr int32_t kMostRandomOffers = 3;

// Steers two separate choices: how a random stat type is drawn, and how one of the finished offers
// is picked.
enum class RollKind
{
    // Stat types and the final offer are both drawn uniformly.
    Plain,
    // Stat types are drawn by kRandomTypeWeights; the final offer is still drawn uniformly.
    Weighted,
    // Stat types are drawn uniformly, then RollRules::weights may decide among the offers.
    Cpu,
};

// Filled by a create call and only read during the roll, so one loop can serve all the variants.
struct RollRules
{
    RollKind kind = RollKind::Plain;
    bool restrictHealth = false;
    // Read only for RollKind::Cpu; these choose between offers and do not affect which types are
    // offered.
    StatTypeWeights weights{};
    // The last level rolled, and whether levels beyond the table repeat its last entry.
    int32_t lastLevel = 1;
    bool clampLevels = false;
};

// Guards every use of an upgrade's type as an array index, since table data may carry a type
// outside the five.
bool IsStatType(int32_t type)
{
    return type >= 0 && type < kStatTypeCount;
}

// Stored stats leave out the display base, so the cap does too: a maximum of 60 with a display
// base of 10 caps the stored stat at 50.
int32_t StatCap(const FigureDefinition& definition, int32_t type)
{
    return definition.GetStatMax(type) - definition.GetStatDisplayBase(type);
}

// A missing list counts as empty, so a caller comparing an index with the length never goes on to
// read through null.
int32_t ListLength(const Ref<UnlockList>& list)
{
    return list.Get() == nullptr ? 0 : list->Count();
}

using Offers = std::vector<const FigureUpgrade*>;

// The state of one roll: the stats, the per-type counts, the last stat type raised and
// the table's upgrades by id (dropped whenever a message is logged, since a log handler
// may run script code).
struct Roll
{
    const FigureDefinition& definition;
    const LootTable& table;
    // Either the caller's shared index or one that RollFigure made for this roll; it must outlive
    // the Roll.
    UnlockIndex& upgrades;
    int32_t stats[kStatTypeCount];
    // Also the position of the next upgrade in a type's list: after two Strength raises, entry 2
    // is offered next. Fixed stat upgrades advance it as well.
    int32_t counts[kStatTypeCount] = {};
    // Starts at -1, which matches no stat type, so the first random level excludes nothing on its
    // account.
    int32_t previous = -1;
};

void LogNoOffer(int32_t level)
{
    NuvroEngine::Debug::Log(System::String::New(std::string(FigureFactory::kNoOfferLog) + std::to_string(level)));
}

// The stat types a random level may still offer, with their weights, in their order; a
// fixed array, since a figure's roll asks for one per random level.
struct TypeChoices
{
    static constexpr int32_t kCapacity = int32_t(std::size(kRandomTypes));
    int32_t types[kCapacity];
    int32_t weights[kCapacity];
    // Entries from count on are leftovers of Erase and must not be read.
    int32_t count = kCapacity;

    TypeChoices()
    {
        std::copy(std::begin(kRandomTypes), std::end(kRandomTypes), types);
        std::copy(std::begin(kRandomTypeWeights), std::end(kRandomTypeWeights), weights);
    }
    // Shifts both arrays together so each type keeps its weight, and keeps the order, which
    // decides where PickWeighted lands. Erasing index 1 of Health, Strength, Critical, Dodge
    // leaves Health, Critical, Dodge.
    void Erase(int32_t index)
    {
        // A plain loop over the few entries left, where a copy would call memmove.
        for (int32_t i = index; i + 1 < count; ++i)
        {
            types[i] = types[i + 1];
            weights[i] = weights[i + 1];
        }
        --count;
    }
};

// The weighted draw of FigureFactory::PickWeightedIndex over plain weights.
int32_t PickWeighted(std::span<const int32_t> weights)
{
    int32_t total = 0;
    for (int32_t weight : weights)
        total += weight;
    // Range excludes its upper bound, so total + 1 makes the total itself a possible draw. Weights
    // 30, 30, 20, 20 give 101 values, 0 to 100.
    int32_t draw = total == 0 ? 0 : NuvroEngine::Random::Range(0, total + 1);
    const int32_t count = int32_t(weights.size());
    for (int32_t i = 0; i < count; ++i)
    {
        // Strictly less, so a zero weight is never matched here. A draw of 65 passes 30 and 30,
        // leaving 5, which is below 20 and gives index 2.
        if (draw < weights[size_t(i)])
            return i;
        draw -= weights[size_t(i)];
    }
    // Reached when the draw equals the total, or when all weights are 0; both go to the last
    // entry.
    return count - 1;
}

// The type list for a random level: the last stat upgrade chosen so far takes its type off.
void RemoveLastRaisedType(UnlockIndex& upgrades, const Ref<FigureSaveData::IntList>& chosenIds, TypeChoices& choices)
{
    // Walks back from the newest id, passing over unknown ids and non-stat upgrades until it meets
    // a stat upgrade.
    for (int32_t i = chosenIds->Count() - 1; i >= 0; --i)
    {
        const FigureUpgrade* upgrade = upgrades.Find((*chosenIds.Get())[i]);
        if (upgrade == nullptr || upgrade->Kind != FigureUpgrade::kStatUpgrade)
            continue;
        const int32_t* found = std::find(choices.types, choices.types + choices.count, upgrade->StatType);
        if (found != choices.types + choices.count)
            choices.Erase(int32_t(found - choices.types));
        // Ends at the newest stat upgrade even if its type was not among the choices; going on
        // would exclude the type of an older raise instead.
        return;
    }
}

int32_t DrawTypeIndex(RollKind kind, const TypeChoices& choices)
{
    // The Cpu kind takes the uniform branch too, because its weights act later, in ChooseByWeight.
    if (kind != RollKind::Weighted)
        return NuvroEngine::Random::Range(0, choices.count);
    return PickWeighted(std::span<const int32_t>(choices.weights, size_t(choices.count)));
}

// Up to three offers of different stat types, each the type's next upgrade in its list.
void AddRandomOffers(Roll& roll, const RollRules& rules, const Ref<FigureSaveData::IntList>& chosenIds, Offers& offers)
{
    TypeChoices choices;
    // Works from ids, while roll.previous holds the type actually chosen. The two can differ when
    // an id occurs more than once in the table, and then both types are excluded.
    RemoveLastRaisedType(roll.upgrades, chosenIds, choices);
    while (int32_t(offers.size()) < kMostRandomOffers && choices.count > 0)
    {
        const int32_t index = DrawTypeIndex(rules.kind, choices);
        const int32_t type = choices.types[index];
        // Erased before the checks below, so a rejected type is not drawn again and the loop ends
        // after at most four draws.
        choices.Erase(index);
        if (type == roll.previous || !IsStatType(type))
            continue;
        UnlockList* list = roll.table.StatUpgradeList(type);
        // Once a type's list is used up the type is no longer offered; this also keeps the index
        // below in range.
        if (list == nullptr || roll.counts[type] >= list->Count())
            continue;
        int32_t limit = StatCap(roll.definition, type);
        // The restricted limit replaces the figure's own cap for the offer check only. RaiseStat
        // still works to the own cap, so Health at 50 with a limit of 70 can be offered and rise
        // to 100.
        if (rules.restrictHealth && type == kStatHealth)
            limit = FigureFactory::RestrictedHealthCap - roll.definition.GetStatDisplayBase(kStatHealth);
        if (roll.stats[type] >= limit)
            continue;
        offers.push_back((*list)[roll.counts[type]].Get());
    }
}

// The offer chosen by the weights of its stat types; uniformly when they add up to 0.
int32_t ChooseByWeight(const StatTypeWeights& weights, const Offers& offers)
{
    const int32_t count = int32_t(offers.size());
    int32_t total = 0;
    for (const FigureUpgrade* offer : offers)
        total += weights.GetWeight(offer->StatType);
    if (total <= 0)
        return NuvroEngine::Random::Range(0, count);
    // The total is excluded here, unlike in PickWeighted, so with non-negative weights an offer's
    // chance is exactly its weight over the total and a zero weight is not chosen.
    int32_t draw = NuvroEngine::Random::Range(0, total);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t weight = weights.GetWeight(offers[size_t(i)]->StatType);
        if (draw < weight)
            return i;
        draw -= weight;
    }
    return count - 1;
}

// Weights exist only for stat types, so a single other upgrade among the offers turns the whole
// level to a uniform choice.
bool AnyNonStatOffer(const Offers& offers)
{
    return std::any_of(offers.begin(), offers.end(), [](const FigureUpgrade* offer) { return offer->Kind != FigureUpgrade::kStatUpgrade; });
}

void RaiseStat(Roll& roll, int32_t type, int32_t amount)
{
    const int32_t cap = StatCap(roll.definition, type);
    // The room left may be negative, which lowers a stat that starts above its cap: 58 with a cap
    // of 50 and an amount of 10 adds min(10, -8) and ends at 50.
    roll.stats[type] += std::min(amount, cap - roll.stats[type]);
}

Ref<FigureSaveData> RollFigureWith(const Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level, const RollRules& rules,
                                   UnlockIndex& upgrades)
{
    Ref<FigureSaveData> data = ScriptRuntime::New<FigureSaveData>();
    data->Uid = uid;
    data->DefinitionId = definitionId;
    data->Level = level;
    data->AbilityIds->Clear();
    data->UnlockedUpgradeIds->Clear();
    // At most one upgrade a level rolled: room for them all at once.
    data->UnlockedUpgradeIds->set_Capacity(std::max(0, rules.lastLevel - 1));

    const LootTable& table = *definition->Progression.Get();
    Roll roll{*definition.Get(), table, upgrades, {}};
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        roll.stats[type] = definition->GetBaseStat(type);

    // A level's offers stay listed by the table while the level is rolled, which runs no
    // script code; the list is emptied before the next level.
    Offers offers;
    offers.reserve(kMostRandomOffers + 1);
    // Level 1 gives no upgrade, so a last level of 1 or less leaves the base stats untouched.
    for (int32_t current = 2; current <= rules.lastLevel; ++current)
    {
        // With a table of 20 entries, level 22 reads entry 20 again. The inner max keeps the upper
        // bound from dropping below 1 for an empty table, as std::clamp requires. Without
        // clamping, a level past the table may have no entry and is then logged and skipped.
        const int32_t entryLevel = rules.clampLevels ? std::clamp(current, 1, std::max(1, table.get_Count())) : current;
        const LevelEntry* entry = table.LevelAt(entryLevel);
        if (entry != nullptr && entry->Upgrades().Get() != nullptr)
            for (const Ref<FigureUpgrade>& upgrade : *entry->Upgrades().Get())
                if (upgrade.Get() != nullptr && upgrade->Enabled)
                    offers.push_back(upgrade.Get());
        const bool rollsRandom = entry != nullptr && entry->RollRandomStat();
        if (offers.empty() && rollsRandom)
            AddRandomOffers(roll, rules, data->UnlockedUpgradeIds, offers);
        if (offers.empty())
        {
            LogNoOffer(current);
            // No offer pointers are held at this point, so the index is the only lookup state to
            // drop after the log call.
            roll.upgrades.Reset();
            continue;
        }
        const int32_t count = int32_t(offers.size());
        // Tests the level's flag, not where the offers came from: fixed stat upgrades on a level
        // that also rolls random stats are weighed too.
        const bool byWeight = rules.kind == RollKind::Cpu && rollsRandom && !AnyNonStatOffer(offers);
        const int32_t index = byWeight ? ChooseByWeight(rules.weights, offers) : NuvroEngine::Random::Range(0, count);
        const FigureUpgrade* chosen = offers[size_t(index)];
        // Ids are kept in level order, which RemoveLastRaisedType depends on when it searches from
        // the end.
        data->UnlockedUpgradeIds->Add(chosen->Id);
        if (chosen->Kind == FigureUpgrade::kStatUpgrade)
        {
            if (IsStatType(chosen->StatType))
            {
                RaiseStat(roll, chosen->StatType, chosen->Amount);
                ++roll.counts[chosen->StatType];
            }
            // Set outside the range check, so a stat upgrade of an unknown type raises nothing but
            // still replaces the previous type and frees it for the next random level.
            roll.previous = chosen->StatType;
        }
        offers.clear();
    }

    for (int32_t type = 0; type < kStatTypeCount; ++type)
    {
        (*data->Stats.Get())[type] = roll.stats[type];
        (*data->StatUpgradeCounts.Get())[type] = roll.counts[type];
    }
    // The requested level, not rules.lastLevel: extra levels rolled for a Cpu figure add upgrades
    // without showing in Level or here.
    data->UpgradeCounter = level;
    return data;
}
// The roll through the caller's index when it is one of the definition's table, else
// through its own.
Ref<FigureSaveData> RollFigure(const Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level, const RollRules& rules,
                               UnlockIndex* shared = nullptr)
{
    // Compared by address, so an index of another table with equal contents does not count as a
    // match.
    if (shared != nullptr && &shared->Table() == definition->Progression.Get())
        return RollFigureWith(definition, uid, definitionId, level, rules, *shared);
    UnlockIndex own(*definition->Progression.Get());
    return RollFigureWith(definition, uid, definitionId, level, rules, own);
}
} // namespace

int32_t StatTypeWeights::GetWeight(int32_t type) const
{
    switch (type)
    {
    case kStatHealth:
        return Health;
    case kStatStrength:
        return Strength;
    case kStatSpeed:
        return Speed;
    case kStatCritical:
        return Critical;
    case kStatDodge:
        return Dodge;
    default:
        return 0;
    }
}

void StoredFigureRecord::ctor()
{
    DefinitionId = -1;
    Level = 1;
    AbilityIds = ScriptRuntime::New<IntList>();
    UpgradeIds = ScriptRuntime::New<IntList>();
}

// Returns a reference so the reroll can assign and add in place. Any value outside 0 to 3 lands on
// Dodge, so callers check the type first.
int32_t& StoredFigureRecord::Stat(int32_t type)
{
    switch (type)
    {
    case kStatHealth:
        return Health;
    case kStatStrength:
        return Strength;
    case kStatSpeed:
        return Speed;
    case kStatCritical:
        return Critical;
    default:
        return Dodge;
    }
}

Ref<FigureSaveData> FigureFactory::CreateFigure(const Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level)
{
    RollRules rules;
    rules.lastLevel = level;
    return RollFigure(definition, uid, definitionId, level, rules);
}

Ref<FigureSaveData> FigureFactory::CreateFigureWeighted(const Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level, bool restrictHealth)
{
    RollRules rules;
    rules.kind = RollKind::Weighted;
    rules.restrictHealth = restrictHealth;
    rules.lastLevel = level;
    return RollFigure(definition, uid, definitionId, level, rules);
}

Ref<FigureSaveData> FigureFactory::CreateFigure(const Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level, UnlockIndex& upgrades)
{
    RollRules rules;
    rules.lastLevel = level;
    return RollFigure(definition, uid, definitionId, level, rules, &upgrades);
}

Ref<FigureSaveData> FigureFactory::CreateFigureWeighted(const Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level, bool restrictHealth,
                                                        UnlockIndex& upgrades)
{
    RollRules rules;
    rules.kind = RollKind::Weighted;
    rules.restrictHealth = restrictHealth;
    rules.lastLevel = level;
    return RollFigure(definition, uid, definitionId, level, rules, &upgrades);
}

Ref<FigureSaveData> FigureFactory::CreateCpuFigure(const Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level, StatTypeWeights weights,
                                                   int32_t overLevels)
{
    RollRules rules;
    rules.kind = RollKind::Cpu;
    rules.weights = weights;
    rules.clampLevels = true;
    // With a table of 20 entries and overLevels 2, level 19 rolls to 19, level 20 to 22 and level
    // 25 to 27.
    rules.lastLevel = level >= definition->Progression->get_Count() ? level + overLevels : level;
    return RollFigure(definition, uid, definitionId, level, rules);
}

// Level is read but not changed, and previous stats and ids are discarded. A level of 1 or less
// leaves base stats and empty lists.
void FigureFactory::RerollStoredFigure(const Ref<StoredFigureRecord>& record)
{
    const Ref<FigureDefinition> definition = PlayerDataSources::Current().GetFigure(record->DefinitionId);
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        record->Stat(type) = definition->GetBaseStat(type);
    record->AbilityIds->Clear();
    record->UpgradeIds->Clear();

    const LootTable& table = *definition->Progression.Get();
    int32_t counts[kStatTypeCount] = {};
    int32_t previous = -1;
    // One list serves all levels and must be empty at the start of each, as its count decides
    // whether random offers are needed.
    Ref<UnlockList> offers = ScriptRuntime::New<UnlockList>();
    for (int32_t level = 2; level <= record->Level; ++level)
    {
        const Ref<LevelEntry> entry = table.GetLevelEntry(level);
        if (entry.Get() != nullptr && entry->Upgrades().Get() != nullptr)
            for (const Ref<FigureUpgrade>& upgrade : *entry->Upgrades().Get())
                if (upgrade.Get() != nullptr && upgrade->Enabled)
                    offers->Add(upgrade);
        if (offers->Count() == 0 && entry.Get() != nullptr && entry->RollRandomStat())
        {
            std::vector<int32_t> types(std::begin(kRandomTypes), std::end(kRandomTypes));
            while (offers->Count() < kMostRandomOffers && !types.empty())
            {
                const int32_t index = NuvroEngine::Random::Range(0, int32_t(types.size()));
                const int32_t type = types[index];
                // Removed before the checks, so each type is tried once per level and the loop
                // always ends.
                types.erase(types.begin() + index);
                const Ref<UnlockList> list = table.StatUpgrades(type);
                // Only the previous type and the list length exclude a type here; caps are not
                // consulted.
                if (type == previous || counts[type] >= ListLength(list))
                    continue;
                offers->Add((*list.Get())[counts[type]]);
            }
        }
        if (offers->Count() == 0)
        {
            LogNoOffer(level);
            continue;
        }
        const Ref<FigureUpgrade> chosen = (*offers.Get())[NuvroEngine::Random::Range(0, offers->Count())];
        record->UpgradeIds->Add(chosen->Id);
        if (chosen->Kind == FigureUpgrade::kStatUpgrade)
        {
            // Without this check a type such as 9 would be added to Dodge by Stat and would index
            // past counts.
            if (IsStatType(chosen->StatType))
            {
                record->Stat(chosen->StatType) += chosen->Amount;
                ++counts[chosen->StatType];
            }
            previous = chosen->StatType;
        }
        offers->Clear();
    }
}

int32_t FigureFactory::PickWeightedIndex(const Ref<IntArray>& weights)
{
    return PickWeighted(std::span<const int32_t>(weights->begin(), size_t(weights->Length())));
}

int32_t FigureFactory::SumWeights(const Ref<IntArray>& weights)
{
    int32_t total = 0;
    for (int32_t weight : *weights.Get())
        total += weight;
    return total;
}

int32_t FigureFactory::RandomInclusive(int32_t a, int32_t b)
{
    // Equal bounds return without a draw, leaving the generator's state alone. The + 1 makes b
    // reachable, since Range excludes its upper bound.
    return a == b ? a : NuvroEngine::Random::Range(a, b + 1);
}

// An empty list gives false.
bool FigureFactory::IsNonStatUpgrade(const Ref<UnlockList>& offers)
{
    for (const Ref<FigureUpgrade>& offer : *offers.Get())
        if (offer->Kind != FigureUpgrade::kStatUpgrade)
            return true;
    return false;
}

// Options starts as an empty list, which Clone relies on when it adds to the copy. The two flags
// are not assigned here.
void FigureRewardSpec::ctor(int32_t figureId)
{
    FigureId = figureId;
    Level = 1;
    Options = ScriptRuntime::New<OptionList>();
}

// A deep copy, so editing the copy's options leaves the original alone. Null options keep their
// position as null, and a null Options becomes an empty list.
Ref<FigureRewardSpec> FigureRewardSpec::Clone() const
{
    Ref<FigureRewardSpec> copy = ScriptRuntime::New<FigureRewardSpec>(FigureId);
    copy->Level = Level;
    copy->PickRandomOption = PickRandomOption;
    copy->PassThroughFlag = PassThroughFlag;
    if (Options.Get() != nullptr)
        for (const Ref<FigureRewardOption>& option : *Options.Get())
            copy->Options->Add(option.Get() == nullptr ? nullptr : option->Clone());
    return copy;
}
} // namespace Game::Figures

// The strings are the names the fields are registered under, so renaming a C++ member leaves them
// unchanged unless edited here too.
NUVRO_SCRIPT_STRUCT(Game::Figures::StatTypeWeights, "Game.Figures.dll", "Game.Figures", "StatTypeWeights")
{
    using Game::Figures::StatTypeWeights;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Health", &StatTypeWeights::Health);
    c.Field("Strength", &StatTypeWeights::Strength);
    c.Field("Speed", &StatTypeWeights::Speed);
    c.Field("Critical", &StatTypeWeights::Critical);
    c.Field("Dodge", &StatTypeWeights::Dodge);
}

NUVRO_SCRIPT_CLASS(Game::Figures::StoredFigureRecord, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "StoredFigureRecord")
{
    using Game::Figures::StoredFigureRecord;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("DefinitionId", &StoredFigureRecord::DefinitionId);
    c.Field("Level", &StoredFigureRecord::Level);
    c.Field("AbilityIds", &StoredFigureRecord::AbilityIds);
    c.Field("UpgradeIds", &StoredFigureRecord::UpgradeIds);
    c.Field("Health", &StoredFigureRecord::Health);
    c.Field("Strength", &StoredFigureRecord::Strength);
    c.Field("Speed", &StoredFigureRecord::Speed);
    c.Field("Critical", &StoredFigureRecord::Critical);
    c.Field("Dodge", &StoredFigureRecord::Dodge);
    c.Method("ctor", &StoredFigureRecord::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigureRewardOption, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureRewardOption")
{
    using Game::Figures::FigureRewardOption;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("FigureId", &FigureRewardOption::FigureId);
    c.Field("Level", &FigureRewardOption::Level);
    // ctor is overloaded, so the cast is needed to name one overload. The two-argument form is not
    // registered and is used from C++ by Clone.
    c.Method("ctor", static_cast<void (FigureRewardOption::*)()>(&FigureRewardOption::ctor));
    c.Method("Clone", &FigureRewardOption::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigureRewardSpec, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureRewardSpec")
{
    using Game::Figures::FigureRewardSpec;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("FigureId", &FigureRewardSpec::FigureId);
    c.Field("Level", &FigureRewardSpec::Level);
    c.Field("PickRandomOption", &FigureRewardSpec::PickRandomOption);
    c.Field("PassThroughFlag", &FigureRewardSpec::PassThroughFlag);
    c.Field("Options", &FigureRewardSpec::Options);
    // Both overloads are registered under one name and told apart by their parameters.
    c.Method("ctor", static_cast<void (FigureRewardSpec::*)()>(&FigureRewardSpec::ctor));
    c.Method("ctor", static_cast<void (FigureRewardSpec::*)(int32_t)>(&FigureRewardSpec::ctor));
    c.Method("Clone", &FigureRewardSpec::Clone);
}
