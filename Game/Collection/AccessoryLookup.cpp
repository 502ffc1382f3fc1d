/*
 * Finds accessories by id in the shared item catalogue and builds their display texts; class tests
 * through AsInstanceOf decide whether an id counts and which text builder runs.
 */
#include "Game/Collection/AccessoryLookup.h"

#include "Game/App/AssetRegistry.h"
#include "Game/Battle/AccessoryDefinition.h"
#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"
#include "Game/Core/Localization/LocalizationService.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

Ref<Game::Core::AccessoryItem> FindAccessory(int32_t id)
{
    const Ref<Game::Core::ItemCatalog> catalog = Game::Core::AssetRegistry::Instance()->ItemCatalog();
    if (catalog == nullptr)
        return nullptr;
    // A null item from the catalogue ends as null here too, since AsInstanceOf tests for null
    // before it asks for a class.
    return AsInstanceOf<Game::Core::AccessoryItem>(catalog->GetItem(id).Get());
}

Ref<System::String> AccessoryName(const Ref<Game::Items::ItemDefinition>& item)
{
    // The item must not be null: its key is read directly.
    return System::String::New(Game::Core::LocalizationService::GetText(System::String::Utf8Of(item->NameKey)));
}

Ref<System::String> AccessoryDescription(const Ref<Game::Items::ItemDefinition>& item)
{
    if (const Ref<Game::Battle::AccessoryDefinition> accessory = AsInstanceOf<Game::Battle::AccessoryDefinition>(item.Get()); accessory != nullptr)
        return Game::Abilities::AbilityInfoBuilder::DescribeAccessory(accessory);
    return Game::Abilities::AbilityInfoBuilder::BuildItemText(item);
}
} // namespace Game::Collection
