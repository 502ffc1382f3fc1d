#pragma once
// A figure's level table: per level an experience range and its unlock entries (level 1
// at index 0), five further lists of unlock entries and a named list; the experience of
// a level comes from the level list or from a formula over the base, power and scale.
// The table also answers a fixed set of dice expressions.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
// An unlock (a figure's upgrade) a level or a list grants: by kind a stat upgrade (the
// amount added to the stat type), the figure's last ability, the held-item slot or the
// second slot; Enabled marks the upgrades offered.
class UnlockEntry : public ScriptRuntime::Object
{
public:
    // The kind of the entries collected per level.
    static constexpr int32_t kLevelKind = 1;
    static constexpr int32_t kStatUpgrade = 0;
    static constexpr int32_t kAbilityUpgrade = 1;
    static constexpr int32_t kHeldItemSlotUpgrade = 2;
    static constexpr int32_t kSecondSlotUpgrade = 3;

    void ctor() {}
    void ctor(int32_t id, int32_t kind)
    {
        Id = id;
        Kind = kind;
    }

    int32_t Id;
    int32_t Kind;
    bool Enabled;
    int32_t StatType;
    int32_t Amount;
};
using FigureUpgrade = UnlockEntry;

// One level of the table: its experience from XpMin (inclusive) to XpMax (exclusive) and
// the upgrades it offers.
class LevelEntry : public ScriptRuntime::Object
{
public:
    using UnlockList = System::Collections::Generic::List<ScriptRuntime::Ref<UnlockEntry>>;

    // Level 1 from 0 (inclusive) to 100 (exclusive), no unlocks.
    void ctor();
    void ctor(int32_t minXp, int32_t maxXp);

    int32_t XpMin() const { return MinXp; }
    int32_t XpMax() const { return MaxXp; }
    const ScriptRuntime::Ref<UnlockList>& Upgrades() const { return Unlocks; }
    // Whether a level without an enabled upgrade offers random stat upgrades instead.
    bool RollRandomStat() const { return Enabled; }

    int32_t Level;
    int32_t MinXp;
    int32_t MaxXp;
    int32_t Spare;
    ScriptRuntime::Ref<UnlockList> Unlocks;
    bool Enabled;
};
using FigureLevelEntry = LevelEntry;

// A dice expression: the sum of count draws of 1 to sides, plus the bonus, never below 0.
class DiceRoll : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        Count = 1;
        Sides = 6;
    }
    void ctor(int32_t count, int32_t sides, int32_t bonus)
    {
        Count = count;
        Sides = sides;
        Bonus = bonus;
    }
    // Draws from the engine's random generator.
    int32_t Roll() const;

    int32_t Count;
    int32_t Sides;
    int32_t Bonus;
};

// A record that keeps a value and a link (-1 when new).
class LootMarker : public ScriptRuntime::Object
{
public:
    void ctor(int32_t value)
    {
        Value = value;
        Link = -1;
    }

    int32_t Value;
    int32_t Link;
};

// A record ordered by its key, smaller first.
class LootOrder : public ScriptRuntime::Object
{
public:
    void ctor(int32_t key) { Key = key; }
    static int32_t Compare(const LootOrder& a, const LootOrder& b) { return a.Key < b.Key ? -1 : (a.Key > b.Key ? 1 : 0); }

    int32_t Key;
};

class LootTable : public NuvroEngine::ScriptableObject
{
public:
    using LevelList = System::Collections::Generic::List<ScriptRuntime::Ref<LevelEntry>>;
    using UnlockList = LevelEntry::UnlockList;
    using NameList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    // One default level, the formula (base 10, power 1.5, scale 1), empty unlock lists.
    void ctor();

    int32_t Count() const { return Levels->Count(); }
    int32_t get_Count() const { return Count(); }
    // The entry of a level counted from 1; none outside the table.
    ScriptRuntime::Ref<LevelEntry> GetLevel(int32_t level) const { return LevelAt(level); }
    ScriptRuntime::Ref<LevelEntry> GetLevelEntry(int32_t level) const { return GetLevel(level); }
    // GetLevel without taking a counted reference, for loops over many levels.
    LevelEntry* LevelAt(int32_t level) const;
    // The upgrade of the id wherever the table lists it (FindUnlock), or none.
    ScriptRuntime::Ref<FigureUpgrade> FindUpgrade(int32_t id) const { return FindUnlock(id); }
    // The stat upgrades offered for a stat type (lists A to E, Health to Dodge); none for
    // another type.
    ScriptRuntime::Ref<UnlockList> StatUpgrades(int32_t type) const { return StatUpgradeList(type); }
    // StatUpgrades without taking a counted reference.
    UnlockList* StatUpgradeList(int32_t type) const;
    // The first unlock with the id: the levels' lists in level order, then lists A to E,
    // then the named list.
    ScriptRuntime::Ref<UnlockEntry> FindUnlock(int32_t id) const;
    ScriptRuntime::Ref<UnlockEntry> FindUnlockByName(const std::string& name) const;
    int32_t LevelForXp(int32_t experience) const;
    int32_t XpForLevel(int32_t level) const;
    // Every level's entries of the level kind; then, for kind 0, lists A to E; then, when
    // asked, the named entries of the kind.
    ScriptRuntime::Ref<UnlockList> CollectUnlocks(int32_t kind, bool includeNamed) const;
    // The roll of the fixed dice expression of the key (0 to 3); 0 for another key.
    static int32_t RollDice(int32_t key);

    ScriptRuntime::Ref<LevelList> Levels;
    bool UseLevelList;
    int32_t XpBase;
    float XpPower;
    float XpScale;
    ScriptRuntime::Ref<UnlockList> UnlocksA;
    ScriptRuntime::Ref<UnlockList> UnlocksB;
    ScriptRuntime::Ref<UnlockList> UnlocksC;
    ScriptRuntime::Ref<UnlockList> UnlocksD;
    ScriptRuntime::Ref<UnlockList> UnlocksE;
    ScriptRuntime::Ref<UnlockList> NamedUnlocks;
    ScriptRuntime::Ref<NameList> UnlockNames;
};

// A table's unlocks by id for one stretch of work that looks up many ids: built on the
// first Find from one walk over the table's lists in FindUnlock's order, keeping the first
// entry of each id, so Find answers what FindUnlock would. It keeps plain pointers and
// sees no later change to the table or to an entry's Id (a plain field anyone may write):
// make one inside the call that needs it, and drop it (Reset) before running anything
// that could change the table, such as script code.
class UnlockIndex
{
public:
    explicit UnlockIndex(const LootTable& table) : m_Table(table) {}
    UnlockIndex(const UnlockIndex&) = delete;
    UnlockIndex& operator=(const UnlockIndex&) = delete;

    // The first unlock with the id, or none.
    UnlockEntry* Find(int32_t id);
    // Forgets what was walked; the next Find walks the table again.
    void Reset() { m_Built = false; }
    const LootTable& Table() const { return m_Table; }

private:
    struct Slot
    {
        int32_t id;
        UnlockEntry* entry;
    };
    template<typename Visit>
    void ForEachEntry(Visit&& visit) const;
    void Build();
    void BuildHashed(size_t entries);
    void Insert(UnlockEntry* entry);
    size_t SlotOf(int32_t id) const;

    const LootTable& m_Table;
    // Ids close together (as tables number their upgrades in runs) are found by their
    // offset from the lowest, each offset holding the id's first entry or none. Ids spread
    // wider go into open addressing with linear probing, where an empty slot has no entry.
    bool m_Direct = false;
    int32_t m_Lowest = 0;
    // The offsets' slots: inside the index up to a span that a table's runs of ids fill,
    // on the heap beyond it.
    static constexpr size_t kInlineSpan = 512;
    UnlockEntry* m_InlineOffsets[kInlineSpan];
    std::vector<UnlockEntry*> m_HeapOffsets;
    UnlockEntry** m_ByOffset = nullptr;
    size_t m_Span = 0;
    std::vector<Slot> m_Slots;
    uint32_t m_Shift = 0;
    bool m_Built = false;
};
} // namespace Game::Figures
