/*
 * Answers two kinds of question about a table of levels and unlocks: which level an amount of
 * experience reaches (and the reverse), and which unlock entry has a given id or name.
 * UseLevelList decides whether level answers come from the listed ranges or from a power curve.
 * Ids are found by FindUnlock's plain scan or through UnlockIndex, which builds a lookup on its
 * first Find and reuses it; both must pick the same entry when an id repeats. The index keeps
 * plain pointers, so the entries must outlive it.
 */
#include "Game/Figures/LootTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// The sum of count dice with faces 1 to sides, plus bonus: {1, 2, -1} rolls 1 or 2 and takes 1
// off, giving 0 or 1.
struct DiceExpression
{
    int32_t count;
    int32_t sides;
    int32_t bonus;
};

// The fixed dice table, by key: always 0; 0 or 1; 1 or 2; 2 to 4.
constexpr DiceExpression kDiceTable[] = {{0, 6, 0}, {1, 2, -1}, {1, 2, 0}, {2, 2, 0}};

// A count of zero or less rolls nothing and leaves just the bonus. The integer Range leaves out
// its upper end, hence sides + 1.
int32_t RollExpression(int32_t count, int32_t sides, int32_t bonus)
{
    // Even the largest count times the largest sides fits in 64 bits, so the sum cannot wrap
    // before it is clamped. The clamp also turns a total below zero, from a negative bonus, into
    // 0.
    int64_t total = bonus;
    for (int32_t i = 0; i < count; ++i)
        total += NuvroEngine::Random::Range(1, sides + 1);
    return static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

// Scans without taking a reference: only the entry found is counted, once.
UnlockEntry* FirstWithId(LootTable::UnlockList* list, int32_t id)
{
    // A null list counts as empty and null entries are passed over. Of several entries with the
    // same id the first wins.
    if (list != nullptr)
        for (const Ref<UnlockEntry>& entry : *list)
            if (UnlockEntry* candidate = entry.Get(); candidate != nullptr && candidate->Id == id)
                return candidate;
    return nullptr;
}

Ref<LootTable::UnlockList> NewUnlockList()
{
    return ScriptRuntime::New<LootTable::UnlockList>();
}
} // namespace

void LevelEntry::ctor()
{
    Level = 1;
    MinXp = 0;
    MaxXp = 100;
    Unlocks = NewUnlockList();
    Enabled = true;
}

void LevelEntry::ctor(int32_t minXp, int32_t maxXp)
{
    // The defaults must come first, or they would overwrite the given range. Level stays 1 here
    // whatever the range is.
    ctor();
    MinXp = minXp;
    MaxXp = maxXp;
}

int32_t DiceRoll::Roll() const
{
    return RollExpression(Count, Sides, Bonus);
}

void LootTable::ctor()
{
    // Levels must hold a list from here on: the lookups walk it without a null check, whereas they
    // test the unlock lists first.
    Levels = ScriptRuntime::New<LevelList>();
    Levels->Add(ScriptRuntime::New<LevelEntry>());
    XpBase = 10;
    XpPower = 1.5f;
    XpScale = 1.0f;
    UnlocksA = NewUnlockList();
    UnlocksB = NewUnlockList();
    UnlocksC = NewUnlockList();
    UnlocksD = NewUnlockList();
    UnlocksE = NewUnlockList();
    NamedUnlocks = NewUnlockList();
    UnlockNames = ScriptRuntime::New<NameList>();
}

// Levels count from 1 but are stored from 0: with three levels, 1 to 3 read slots 0 to 2, while 0
// and 4 give null.
LevelEntry* LootTable::LevelAt(int32_t level) const
{
    if (level < 1 || level > Levels->Count())
        return nullptr;
    return (*Levels.Get())[level - 1].Get();
}

// The order of the walk decides which entry a repeated id gives: level lists first, then A to E,
// then the named list. UnlockIndex::ForEachEntry repeats this order, so the two must change
// together.
Ref<UnlockEntry> LootTable::FindUnlock(int32_t id) const
{
    for (const Ref<LevelEntry>& level : *Levels.Get())
        if (level.Get() != nullptr)
            if (UnlockEntry* found = FirstWithId(level->Unlocks.Get(), id))
                return Ref<UnlockEntry>(found);
    for (UnlockList* list : {UnlocksA.Get(), UnlocksB.Get(), UnlocksC.Get(), UnlocksD.Get(), UnlocksE.Get(), NamedUnlocks.Get()})
        if (UnlockEntry* found = FirstWithId(list, id))
            return Ref<UnlockEntry>(found);
    return nullptr;
}

UnlockEntry* UnlockIndex::Find(int32_t id)
{
    if (!m_Built)
        Build();
    if (m_Direct)
    {
        // Subtracted in 64 bits, as two distant ids can differ by more than an int32_t holds. With
        // a lowest id of 100 and a span of 10, id 109 reads offset 9 and id 110 gives null.
        const int64_t offset = int64_t(id) - m_Lowest;
        return offset >= 0 && offset < int64_t(m_Span) ? m_ByOffset[size_t(offset)] : nullptr;
    }
    // Follows the same path as Insert, so an empty slot proves that the id is absent. The mask
    // wraps past the last slot, which works because the capacity is a power of two.
    for (size_t slot = SlotOf(id);; slot = (slot + 1) & (m_Slots.size() - 1))
    {
        if (m_Slots[slot].entry == nullptr)
            return nullptr;
        if (m_Slots[slot].id == id)
            return m_Slots[slot].entry;
    }
}

// The table's entries in FindUnlock's order: the levels' lists, then lists A to E and the
// named list.
template<typename Visit>
void UnlockIndex::ForEachEntry(Visit&& visit) const
{
    auto walk = [&visit](LootTable::UnlockList* list) {
        if (list != nullptr)
            for (const Ref<UnlockEntry>& entry : *list)
                if (UnlockEntry* unlock = entry.Get(); unlock != nullptr)
                    visit(*unlock);
    };
    for (const Ref<LevelEntry>& level : *m_Table.Levels.Get())
        if (level.Get() != nullptr)
            walk(level->Unlocks.Get());
    for (LootTable::UnlockList* list : {m_Table.UnlocksA.Get(), m_Table.UnlocksB.Get(), m_Table.UnlocksC.Get(), m_Table.UnlocksD.Get(),
                                        m_Table.UnlocksE.Get(), m_Table.NamedUnlocks.Get()})
        walk(list);
}

void UnlockIndex::Build()
{
    // The first walk counts the entries and finds the range of their ids; the choice of layout
    // depends on both.
    size_t entries = 0;
    int32_t lowest = INT32_MAX;
    int32_t highest = INT32_MIN;
    ForEachEntry([&](const UnlockEntry& entry) {
        ++entries;
        lowest = std::min(lowest, entry.Id);
        highest = std::max(highest, entry.Id);
    });
    // An offset table while it stays within a few times the entries' count; the second
    // walk finds the entries already fetched by the first.
    const int64_t span = entries == 0 ? 0 : int64_t(highest) - lowest + 1;
    // Ten entries allow a span of 104: ids from 1 to 104 use offsets, from 1 to 105 hashing. An
    // empty table has span 0 and takes the offset path, where every Find gives null.
    m_Direct = span <= int64_t(4 * entries + 64);
    if (m_Direct)
    {
        m_Lowest = lowest;
        m_Span = size_t(span);
        // A small span needs no allocation; m_ByOffset then points into the index object itself.
        if (m_Span <= kInlineSpan)
            m_ByOffset = m_InlineOffsets;
        else
        {
            m_HeapOffsets.resize(m_Span);
            m_ByOffset = m_HeapOffsets.data();
        }
        // Null means that no entry has the id. The second walk also relies on it to tell a free
        // slot from a taken one.
        std::fill(m_ByOffset, m_ByOffset + m_Span, nullptr);
        ForEachEntry([this](UnlockEntry& entry) {
            // An id already listed keeps its earlier entry, as the scan finds that one first.
            UnlockEntry*& slot = m_ByOffset[size_t(int64_t(entry.Id) - m_Lowest)];
            if (slot == nullptr)
                slot = &entry;
        });
    }
    else
        BuildHashed(entries);
    m_Built = true;
}

void UnlockIndex::BuildHashed(size_t entries)
{
    // At most two thirds full, so that a probe ends soon; at least one slot stays empty.
    size_t capacity = 16;
    // The shift is 32 less the number of bits in a slot number: 16 slots take the top 4 bits. Each
    // doubling takes one bit more, so 20 entries, which need 31 slots, end with capacity 32 and
    // shift 27.
    m_Shift = 28;
    while (capacity < entries + entries / 2 + 1)
    {
        capacity *= 2;
        --m_Shift;
    }
    // A null entry marks a free slot; the id cannot, since 0 may be a real id.
    m_Slots.assign(capacity, Slot{0, nullptr});
    ForEachEntry([this](UnlockEntry& entry) { Insert(&entry); });
}

void UnlockIndex::Insert(UnlockEntry* entry)
{
    if (entry == nullptr)
        return;
    // Tries the next slot while another id holds this one. The loop ends because BuildHashed
    // always leaves a slot empty.
    for (size_t slot = SlotOf(entry->Id);; slot = (slot + 1) & (m_Slots.size() - 1))
    {
        if (m_Slots[slot].entry == nullptr)
        {
            m_Slots[slot] = Slot{entry->Id, entry};
            return;
        }
        // An id already listed keeps its earlier entry, as the scan finds that one first.
        if (m_Slots[slot].id == entry->Id)
            return;
    }
}

// With 16 slots, ids 1, 2 and 3 land in slots 9, 3 and 13. The unsigned cast lets the product wrap
// and gives negative ids a slot too.
size_t UnlockIndex::SlotOf(int32_t id) const
{
    // Fibonacci hashing (the product's top bits) spreads the runs of neighbouring ids
    // tables use.
    return size_t((uint32_t(id) * 2654435769u) >> m_Shift);
}

// Hands out the table's own list, not a copy, so changes made through the pointer change the
// table.
LootTable::UnlockList* LootTable::StatUpgradeList(int32_t type) const
{
    switch (type)
    {
    case 0:
        return UnlocksA.Get();
    case 1:
        return UnlocksB.Get();
    case 2:
        return UnlocksC.Get();
    case 3:
        return UnlocksD.Get();
    case 4:
        return UnlocksE.Get();
    default:
        return nullptr;
    }
}

Ref<UnlockEntry> LootTable::FindUnlockByName(const std::string& name) const
{
    if (UnlockNames.Get() == nullptr || NamedUnlocks.Get() == nullptr)
        return nullptr;
    // Names and entries are paired by position. The first equal name settles the answer, even when
    // it lies past the end of NamedUnlocks and so gives null.
    for (int32_t i = 0; i < UnlockNames->Count(); ++i)
        if ((*UnlockNames.Get())[i].Get() != nullptr && (*UnlockNames.Get())[i]->ToUtf8() == name)
            return i < NamedUnlocks->Count() ? (*NamedUnlocks.Get())[i] : nullptr;
    return nullptr;
}

int32_t LootTable::LevelForXp(int32_t experience) const
{
    const int32_t x = std::max(experience, XpBase);
    // Reaching the last level's MinXp gives the last level in both modes; its MaxXp plays no part.
    const Ref<LevelEntry> last = GetLevel(Count());
    if (last.Get() != nullptr && x >= last->MinXp)
        return Count();
    if (!UseLevelList)
    {
        // In single precision and in this order: scale times experience, over the base,
        // to the power of one over the exponent.
        const float ratio = (XpScale * static_cast<float>(x)) / static_cast<float>(XpBase);
        // With base 10, power 1.5 and scale 1, 100 experience gives 10 to the power 2/3, about
        // 4.64, so level 4.
        const float level = std::floor(std::pow(ratio, 1.0f / XpPower));
        // The cast is defined only for values an int32_t can hold. Larger ones become INT32_MAX; a
        // value below 1, or not a number, fails both tests and gives 0.
        return level >= 1.0f && level < 2147483520.0f ? static_cast<int32_t>(level) : (level >= 1.0f ? INT32_MAX : 0);
    }
    // A gap between two ranges belongs to the level below it.
    int32_t below = 0;
    // MaxXp is exclusive, so a range ending at 100 leaves 100 to the next one. With ranges 0 to
    // 100, 150 to 200 and 300 to 400, 120 gives the first level. Such gaps need the entries in
    // rising MinXp order, as the last one passed wins.
    for (const Ref<LevelEntry>& entry : *Levels.Get())
    {
        if (entry.Get() == nullptr)
            continue;
        if (entry->MinXp <= x && x < entry->MaxXp)
            return entry->Level;
        if (entry->MinXp <= x)
            below = entry->Level;
    }
    return below;
}

int32_t LootTable::XpForLevel(int32_t level) const
{
    if (level < 1 || level > Count())
        return 0;
    if (UseLevelList)
        return GetLevel(level)->MinXp;
    // The inverse of LevelForXp's curve, rounded up where that rounds down, so the result is
    // enough to reach the level. With base 10, power 1.5 and scale 1, level 2 needs 28.28, so 29;
    // 28 would still give level 1.
    const float experience = std::ceil(std::pow(static_cast<float>(level), XpPower) * static_cast<float>(XpBase) / XpScale);
    return experience >= 0.0f && experience < 2147483520.0f ? static_cast<int32_t>(experience) : (experience >= 0.0f ? INT32_MAX : 0);
}

// Three groups with different rules: level lists give their kLevelKind entries whatever kind is
// asked for, lists A to E join whole for kind 0 only, and named entries must match kind. The new
// list shares the entries with the table, and an entry listed twice appears twice.
Ref<LootTable::UnlockList> LootTable::CollectUnlocks(int32_t kind, bool includeNamed) const
{
    Ref<UnlockList> collected = NewUnlockList();
    for (const Ref<LevelEntry>& level : *Levels.Get())
        if (level.Get() != nullptr && level->Unlocks.Get() != nullptr)
            for (const Ref<UnlockEntry>& entry : *level->Unlocks.Get())
                if (entry.Get() != nullptr && entry->Kind == UnlockEntry::kLevelKind)
                    collected->Add(entry);
    if (kind == 0)
        for (const Ref<UnlockList>& list : {UnlocksA, UnlocksB, UnlocksC, UnlocksD, UnlocksE})
            if (list.Get() != nullptr)
                for (const Ref<UnlockEntry>& entry : *list.Get())
                    collected->Add(entry);
    if (includeNamed && NamedUnlocks.Get() != nullptr)
        for (const Ref<UnlockEntry>& entry : *NamedUnlocks.Get())
            if (entry.Get() != nullptr && entry->Kind == kind)
                collected->Add(entry);
    return collected;
}

int32_t LootTable::RollDice(int32_t key)
{
    // Keys 0 to 3 pick a row; any other key gives 0, which is also what key 0 always rolls.
    if (key < 0 || key >= static_cast<int32_t>(std::size(kDiceTable)))
        return 0;
    const DiceExpression& dice = kDiceTable[key];
    return RollExpression(dice.count, dice.sides, dice.bonus);
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::UnlockEntry, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "UnlockEntry")
{
    // This class and the four after it carry the serializable flag; LootTable, a ScriptableObject,
    // is registered without it.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &Game::Figures::UnlockEntry::Id);
    c.Field("Kind", &Game::Figures::UnlockEntry::Kind);
    c.Field("Enabled", &Game::Figures::UnlockEntry::Enabled);
    c.Field("StatType", &Game::Figures::UnlockEntry::StatType);
    c.Field("Amount", &Game::Figures::UnlockEntry::Amount);
}

NUVRO_SCRIPT_CLASS(Game::Figures::DiceRoll, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "DiceRoll")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Count", &Game::Figures::DiceRoll::Count);
    c.Field("Sides", &Game::Figures::DiceRoll::Sides);
    c.Field("Bonus", &Game::Figures::DiceRoll::Bonus);
    c.Method("Roll", &Game::Figures::DiceRoll::Roll);
}

NUVRO_SCRIPT_CLASS(Game::Figures::LootMarker, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "LootMarker")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Value", &Game::Figures::LootMarker::Value);
    c.Field("Link", &Game::Figures::LootMarker::Link);
}

NUVRO_SCRIPT_CLASS(Game::Figures::LootOrder, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "LootOrder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Key", &Game::Figures::LootOrder::Key);
}

// Neither ctor overload is listed here, unlike LootTable's ctor below.
NUVRO_SCRIPT_CLASS(Game::Figures::LevelEntry, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "LevelEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::LevelEntry;
    c.Field("Level", &LevelEntry::Level);
    c.Field("MinXp", &LevelEntry::MinXp);
    c.Field("MaxXp", &LevelEntry::MaxXp);
    c.Field("Spare", &LevelEntry::Spare);
    c.Field("Unlocks", &LevelEntry::Unlocks);
    c.Field("Enabled", &LevelEntry::Enabled);
}

NUVRO_SCRIPT_CLASS(Game::Figures::LootTable, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "LootTable")
{
    using Game::Figures::LootTable;
    c.Field("Levels", &LootTable::Levels);
    c.Field("UseLevelList", &LootTable::UseLevelList);
    c.Field("XpBase", &LootTable::XpBase);
    c.Field("XpPower", &LootTable::XpPower);
    c.Field("XpScale", &LootTable::XpScale);
    c.Field("UnlocksA", &LootTable::UnlocksA);
    c.Field("UnlocksB", &LootTable::UnlocksB);
    c.Field("UnlocksC", &LootTable::UnlocksC);
    c.Field("UnlocksD", &LootTable::UnlocksD);
    c.Field("UnlocksE", &LootTable::UnlocksE);
    c.Field("NamedUnlocks", &LootTable::NamedUnlocks);
    c.Field("UnlockNames", &LootTable::UnlockNames);
    // Only level, experience and dice calls are listed; the unlock lookups and CollectUnlocks are
    // left to C++ callers.
    c.Method("ctor", &LootTable::ctor);
    c.Method("get_Count", &LootTable::get_Count);
    c.Method("GetLevel", &LootTable::GetLevel);
    c.Method("LevelForXp", &LootTable::LevelForXp);
    c.Method("XpForLevel", &LootTable::XpForLevel);
    c.Method("RollDice", &LootTable::RollDice);
}
