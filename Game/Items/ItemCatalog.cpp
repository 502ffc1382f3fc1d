/*
 * Answers item look-ups by walking one list from the front, and registers the catalog class with
 * the script runtime. The look-ups leave Items unchanged; those for several items build new lists
 * that share the item objects with the catalog. GetItem and GetFigureItems take a missing list as
 * an empty one.
 */
#include "Game/Items/ItemCatalog.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void ItemCatalog::ctor()
{
    Items = ScriptRuntime::New<ItemList>();
    LastId = -1;
}

Ref<Game::Items::ItemDefinition> ItemCatalog::GetItem(int32_t id) const
{
    if (Items.Get() == nullptr)
        return nullptr;
    for (const Ref<Game::Items::ItemDefinition>& item : *Items.Get())
        if (item.Get() != nullptr && item->Id == id)
            return item;
    return nullptr;
}

Ref<ItemCatalog::ItemList> ItemCatalog::GetItems(const Ref<IdList>& ids) const
{
    Ref<ItemList> found = ScriptRuntime::New<ItemList>();
    // Each id is searched for from the start of the catalog. A null from GetItem is added as well,
    // so result i belongs to id i.
    if (ids.Get() != nullptr)
        for (int32_t id : *ids.Get())
            found->Add(GetItem(id));
    return found;
}

Ref<ItemCatalog::TraitItemList> ItemCatalog::GetFigureItems() const
{
    Ref<TraitItemList> found = ScriptRuntime::New<TraitItemList>();
    // The class must be exactly TraitItem, so an item of a derived class is left out; the static
    // cast relies on this test.
    if (Items.Get() != nullptr)
        for (const Ref<Game::Items::ItemDefinition>& item : *Items.Get())
            if (item.Get() != nullptr && ScriptRuntime::GetObjectClass(item.Get()) == ScriptRuntime::ClassOf<Game::Items::TraitItem>())
                found->Add(ScriptRuntime::StaticRefCast<Game::Items::TraitItem>(item));
    return found;
}

Ref<ItemCatalog::ItemList> ItemCatalog::GetLoadoutItems() const
{
    return GetItemsOfType<Game::Items::LoadoutItem>();
}

void ItemCatalog::EnsureItems()
{
    // LastId is left alone, so ids go on from the last one handed out.
    if (Items.Get() == nullptr)
        Items = ScriptRuntime::New<ItemList>();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::ItemCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "ItemCatalog")
{
    using Game::Core::ItemCatalog;
    c.Field("Items", &ItemCatalog::Items);
    c.Field("LastId", &ItemCatalog::LastId);
    c.Method("ctor", &ItemCatalog::ctor);
    c.Method("GetItem", &ItemCatalog::GetItem);
    c.Method("NextId", &ItemCatalog::NextId);
    c.Method("EnsureItems", &ItemCatalog::EnsureItems);
}
