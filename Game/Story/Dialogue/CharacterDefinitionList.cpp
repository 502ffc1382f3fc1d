/*
 * Holds the character definitions as one list and looks them up by id or by id text. The id
 * look-up tries the index equal to the id first and walks the list only when that misses.
 */
#include "Game/Story/Dialogue/CharacterDefinitionList.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

void CharacterDefinitionList::ctor()
{
    entries = ScriptRuntime::New<RecordList<CharacterDefinition>>();
}

Ref<CharacterDefinition> CharacterDefinitionList::GetEntry(int32_t id) const
{
    // A negative id would pass the upper bound test below and index before the first entry.
    if (entries.Get() == nullptr || id < 0)
        return nullptr;
    if (id < entries->Count())
        if (const Ref<CharacterDefinition>& placed = (*entries.Get())[id]; placed.Get() != nullptr && placed->id == id)
            return placed;
    // With ids 0, gap, 1, a search for 1 finds null at index 1 and then the entry at index 2 here.
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (const Ref<CharacterDefinition>& entry = (*entries.Get())[i]; entry.Get() != nullptr && entry->id == id)
            return entry;
    return nullptr;
}

Ref<CharacterDefinition> CharacterDefinitionList::FindByKey(const std::string& key) const
{
    for (int32_t i = 0; entries.Get() != nullptr && i < entries->Count(); ++i)
        if (const Ref<CharacterDefinition>& entry = (*entries.Get())[i]; entry.Get() != nullptr && System::String::Utf8Of(entry->idText) == key)
            return entry;
    return nullptr;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::CharacterDefinitionList, NuvroEngine::ScriptableObject, "Game.Story.dll", "Game.Story", "CharacterDefinitionList")
{
    using Game::Story::CharacterDefinitionList;
    c.Field("entries", &CharacterDefinitionList::entries);
    c.Method("ctor", &CharacterDefinitionList::ctor);
}
