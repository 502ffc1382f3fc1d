#pragma once
// Small records other parts of the game store and count: how many of an item the player
// owns (one record per item id), and a plain pair of ints.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::AbilityEffects
{
class OwnedItemCount : public ScriptRuntime::Object
{
public:
    using List = System::Collections::Generic::List<ScriptRuntime::Ref<OwnedItemCount>>;

    void ctor(int32_t id, int32_t count)
    {
        Id = id;
        Count = count;
    }
    static ScriptRuntime::Ref<OwnedItemCount> New(int32_t id, int32_t count);

    // Records are the same item when their ids are; the count is not compared.
    bool Equals(const OwnedItemCount& other) const { return Id == other.Id; }
    // One more of the item: the record of its id counts up, or a record (id, 1) is appended.
    static void AddById(List& items, int32_t id);

    int32_t Id;
    int32_t Count;
};

class IntPair : public ScriptRuntime::Object
{
public:
    void ctor(int32_t first, int32_t second)
    {
        First = first;
        Second = second;
    }

    int32_t First;
    int32_t Second;
};
} // namespace Game::AbilityEffects
