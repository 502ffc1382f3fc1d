#pragma once
// The card of one item in the item grids: the item it shows. Its button item sits on the
// same object.

#include <utility>

#include "Game/Items/ItemDefinition.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class ItemCard : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Game::Items::ItemDefinition> get_Item() const { return Item; }
    void SetItem(ScriptRuntime::Ref<Game::Items::ItemDefinition> item) { Item = std::move(item); }

    ScriptRuntime::Ref<Game::Items::ItemDefinition> Item;
};
} // namespace Game::Collection
