#pragma once
// The character definitions of the game's configuration as one asset. An entry's place in
// the list is its id, the id the conversations' speaker ids name, so a list may hold gaps
// (none) where no character has that id; the look-ups fall back to a walk for a list
// whose entries are not in their places.

#include <cstdint>
#include <string>

#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Story
{
class CharacterDefinitionList : public NuvroEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/CharacterDefinitions";

    void ctor();

    // The entry at the id's place when it has that id, else the first entry of the id;
    // none when no entry has it.
    ScriptRuntime::Ref<CharacterDefinition> GetEntry(int32_t id) const;
    // The first entry whose id text equals the key; none for no match.
    ScriptRuntime::Ref<CharacterDefinition> FindByKey(const std::string& key) const;

    ScriptRuntime::Ref<RecordList<CharacterDefinition>> entries;
};
} // namespace Game::Story
