// The character definitions the dialogue screen and the map's characters read, answered
// from the configuration's character list as the resources hold it. Installed when the
// game's entry library loads.

#include <string>

#include "Game/Story/Dialogue/CharacterDefinitionList.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

class AppCharacterCatalog final : public Story::CharacterCatalog
{
public:
    Ref<Story::CharacterDefinition> FindById(int32_t id) override
    {
        Ref<Story::CharacterDefinitionList> list = List();
        return list.Get() != nullptr ? list->GetEntry(id) : nullptr;
    }
    Ref<Story::CharacterDefinition> FindByKey(const std::string& key) override
    {
        Ref<Story::CharacterDefinitionList> list = List();
        return list.Get() != nullptr ? list->FindByKey(key) : nullptr;
    }

private:
    // Looked up on every read, so that a list loaded later or again is the one answered.
    static Ref<Story::CharacterDefinitionList> List()
    {
        return NuvroEngine::Resources::Load<Story::CharacterDefinitionList>(System::String::New(Story::CharacterDefinitionList::kResourcePath));
    }
};

AppCharacterCatalog s_AppCharacterCatalog;

struct CharacterSourcesInstaller
{
    CharacterSourcesInstaller() { Story::CharacterCatalog::Install(&s_AppCharacterCatalog); }
};
const CharacterSourcesInstaller s_CharacterSourcesInstaller;
} // namespace
} // namespace Game::Core
