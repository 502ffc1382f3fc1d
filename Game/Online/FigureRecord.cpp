/*
 * Fills the records with their defaults, copies the id lists handed to a figure record, and
 * registers both classes and their fields with the script runtime. After construction and after
 * either setter, a figure record holds lists of its own, so code that reads it can count and index
 * them directly.
 */
#include "Game/Online/FigureRecord.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
namespace
{
// The result is a new list in every case, and null gives an empty one, so the setters never store
// null or share the caller's list.
ScriptRuntime::Ref<FigureRecord::IntList> CopyOf(FigureRecord::IntList* items)
{
    ScriptRuntime::Ref<FigureRecord::IntList> copy = ScriptRuntime::New<FigureRecord::IntList>();
    if (items != nullptr)
        for (int32_t i = 0; i < items->Count(); ++i)
            copy->Add((*items)[i]);
    return copy;
}
} // namespace

void InventoryStackRecord::ctor()
{
    ItemId = -1;
    Count = 1;
}

// Takes both values as they are, without a range check.
void InventoryStackRecord::ctor(int32_t itemId, int32_t count)
{
    ItemId = itemId;
    Count = count;
}

void FigureRecord::ctor()
{
    DefinitionId = -1;
    ValueA = 1;
    ListA = ScriptRuntime::New<IntList>();
    ListB = ScriptRuntime::New<IntList>();
    Bonus = 0;
    EquippedItemId = -1;
    ValueB = -1;
}

void FigureRecord::SetListA(IntList* items)
{
    ListA = CopyOf(items);
}

void FigureRecord::SetListB(IntList* items)
{
    ListB = CopyOf(items);
}
} // namespace Game::Online

NUVRO_SCRIPT_CLASS(Game::Online::InventoryStackRecord, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "InventoryStackRecord")
{
    c.Field("ItemId", &Game::Online::InventoryStackRecord::ItemId);
    c.Field("Count", &Game::Online::InventoryStackRecord::Count);
}

NUVRO_SCRIPT_CLASS(Game::Online::FigureRecord, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "FigureRecord")
{
    using Game::Online::FigureRecord;
    // A field added to the class needs its own line here as well, or the runtime is not told of
    // it.
    c.Field("DefinitionId", &FigureRecord::DefinitionId);
    c.Field("ValueA", &FigureRecord::ValueA);
    c.Field("ListA", &FigureRecord::ListA);
    c.Field("ListB", &FigureRecord::ListB);
    c.Field("Bonus", &FigureRecord::Bonus);
    c.Field("EquippedItemId", &FigureRecord::EquippedItemId);
    c.Field("ValueB", &FigureRecord::ValueB);
}
