#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"

#include "Game/Core/Localization/LocalizationService.h"

namespace Game::Abilities
{
ScriptRuntime::Ref<System::String> AbilityInfoBuilder::BuildItemText(ScriptRuntime::Ref<Game::Items::ItemDefinition> item)
{
    return System::String::New(Game::Core::LocalizationService::GetText(item->DescriptionKey->ToUtf8()));
}
} // namespace Game::Abilities
