#pragma once
// How many of an item the player owns: one record per item id.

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
} // namespace Game::AbilityEffects
