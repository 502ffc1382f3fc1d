/*
 * Counts items by a linear search over the ids. A list built only through AddById therefore holds
 * one record per id, in the order the ids first came.
 */
#include "Game/AbilityEffects/OwnedItemCount.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
ScriptRuntime::Ref<OwnedItemCount> OwnedItemCount::New(int32_t id, int32_t count)
{
    ScriptRuntime::Ref<OwnedItemCount> record = ScriptRuntime::New<OwnedItemCount>();
    record->ctor(id, count);
    return record;
}

void OwnedItemCount::AddById(List& items, int32_t id)
{
    // Null entries are passed over. Adding ids 7, 9, 7 to an empty list leaves (7, 2) and (9, 1).
    for (ScriptRuntime::Ref<OwnedItemCount>& held : items)
        if (held.Get() != nullptr && held->Id == id)
        {
            ++held->Count;
            return;
        }
    items.Add(New(id, 1));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::OwnedItemCount, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "OwnedItemCount")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &Game::AbilityEffects::OwnedItemCount::Id);
    c.Field("Count", &Game::AbilityEffects::OwnedItemCount::Count);
}
