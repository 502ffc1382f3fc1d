#pragma once
// The small records the player data keeps and saves: an item stack's saved form, an item
// credit, a statistic, a district map entry, a key recorded with its day, the shop's
// per-key record and the four persistent tallies. Plain serializable records.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Figures
{
// An item stack as the save record keeps it; a new record has id -1 and count 1.
class ItemRecord : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        Id = -1;
        Count = 1;
    }
    void ctor(int32_t id, int32_t count)
    {
        Id = id;
        Count = count;
    }

    int32_t Id;
    int32_t Count;
};

// Credits that pay for the item of the id; the count is at least 1 while it exists.
class ItemCredit : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(int32_t id, int32_t count)
    {
        Id = id;
        Count = count;
    }

    int32_t Id;
    int32_t Count;
};

// One statistic: a value under an int key.
class StatPair : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(int32_t key, int32_t value)
    {
        Key = key;
        Value = value;
    }

    int32_t Key;
    int32_t Value;
};

class DistrictEntry : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t Id;
    bool Marked;
};

class DatedKey : public ScriptRuntime::Object
{
public:
    void ctor() { Key = System::String::Empty(); }

    ScriptRuntime::Ref<System::String> Key;
    int32_t Day;
};

class ShopRecord : public ScriptRuntime::Object
{
public:
    using StringList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    void ctor()
    {
        Key = System::String::Empty();
        Values = ScriptRuntime::New<StringList>();
    }

    ScriptRuntime::Ref<System::String> Key;
    int32_t Day;
    // Each value at most once.
    ScriptRuntime::Ref<StringList> Values;
};

class PlayerTallies : public ScriptRuntime::Object
{
public:
    void ctor() {}
    // A new record with the same four counters.
    ScriptRuntime::Ref<PlayerTallies> Copy() const;

    int32_t Counter1;
    int32_t Counter2;
    int32_t Counter3;
    int32_t DailyMissionsDone;
};
} // namespace Game::Figures
