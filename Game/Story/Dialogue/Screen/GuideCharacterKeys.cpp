// The guide's character keys, answered from the dialogue's character definitions: an
// entry's key is its definition's id text, "" for an entry without a definition (or while
// no catalogue is installed). Installed when the dialogue screen's library loads.

#include <string>

#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "Game/Story/Guide/ConversationManager.h"

namespace Game::Story
{
namespace
{
std::string CharacterKeyOf(int32_t entry)
{
    const ScriptRuntime::Ref<CharacterDefinition> character = CharacterCatalog::Find(entry);
    return character != nullptr ? System::String::Utf8Of(character->idText) : std::string();
}

struct GuideCharacterKeysInstaller
{
    GuideCharacterKeysInstaller() { ConversationManager::SetCharacterKeySource(&CharacterKeyOf); }
};
const GuideCharacterKeysInstaller s_GuideCharacterKeysInstaller;
} // namespace
} // namespace Game::Story
