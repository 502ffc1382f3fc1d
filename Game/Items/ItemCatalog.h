#pragma once
// The item catalog asset: every item of the game in one list, found by id (the first
// match wins; the list holds no null entries), the items of each class, and the ids it
// hands out. The asset registry loads it on first use.

#include <cstdint>

#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Game/Items/ItemDefinition.h"
#include "Game/Items/TraitItem.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class ItemCatalog : public NuvroEngine::ScriptableObject
{
public:
    using ItemList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Items::ItemDefinition>>;
    using IdList = System::Collections::Generic::List<int32_t>;
    using TraitItemList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Items::TraitItem>>;

    // An empty list, no id handed out yet (-1).
    void ctor();

    ScriptRuntime::Ref<Game::Items::ItemDefinition> GetItem(int32_t id) const;
    // One result per id, in the ids' order; none in the place of an unknown id.
    ScriptRuntime::Ref<ItemList> GetItems(const ScriptRuntime::Ref<IdList>& ids) const;
    ScriptRuntime::Ref<TraitItemList> GetFigureItems() const;
    ScriptRuntime::Ref<ItemList> GetLoadoutItems() const;
    const ScriptRuntime::Ref<ItemList>& get_Items() const { return Items; }
    // The next id: one more than the last handed out (0 first).
    int32_t NextId() { return ++LastId; }
    void EnsureItems();

    // A new list of the items of exactly type T, in catalog order.
    template<typename T>
    ScriptRuntime::Ref<ItemList> GetItemsOfType() const
    {
        return Game::Core::TypedLookups::AllOfTypeAsBase<T>(Items);
    }

    ScriptRuntime::Ref<ItemList> Items;
    int32_t LastId;
};
} // namespace Game::Core
