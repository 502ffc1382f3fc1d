/*
 * Answers the catalogue's lookups from a map that a test fills through Add. Definitions are held
 * by reference, so a test can go on changing the one Add returned and later lookups will see the
 * change.
 */
#pragma once
// Test support: character definitions kept in memory, installed as the catalogue for the
// catalogue's lifetime.

#include <map>
#include <string>

#include "Game/Story/Dialogue/CharacterDefinition.h"

namespace Game::Story
{
class TestCharacterCatalog final : public CharacterCatalog
{
public:
    TestCharacterCatalog() { Install(this); }
    ~TestCharacterCatalog() override
    {
        // Withdraws only itself: a catalogue installed later stays in place. One installed earlier
        // is not put back.
        if (Installed() == this)
            Install(nullptr);
    }
    // The installed catalogue is known by its address, and a copy would not have gone through the
    // installing constructor.
    TestCharacterCatalog(const TestCharacterCatalog&) = delete;
    TestCharacterCatalog& operator=(const TestCharacterCatalog&) = delete;

    ScriptRuntime::Ref<CharacterDefinition> FindById(int32_t id) override
    {
        auto found = m_Definitions.find(id);
        return found != m_Definitions.end() ? found->second : ScriptRuntime::Ref<CharacterDefinition>();
    }
    // Searches in ascending id order, so the lowest id wins if two definitions share a key.
    ScriptRuntime::Ref<CharacterDefinition> FindByKey(const std::string& key) override
    {
        for (const auto& [id, definition] : m_Definitions)
            if (System::String::Utf8Of(definition->idText) == key)
                return definition;
        return nullptr;
    }
    // A definition of the id whose portraits come from the collection at the path, posed
    // "<id>L" and "<id>R" with one face record "<id>FaceL", "<id>FaceR".
    ScriptRuntime::Ref<CharacterDefinition> Add(int32_t id, const std::string& collectionPath)
    {
        ScriptRuntime::Ref<CharacterDefinition> definition = ScriptRuntime::New<CharacterDefinition>();
        definition->id = id;
        // For id 7 the key is "Character7", the poses are "7L" and "7R" and the faces "7FaceL" and
        // "7FaceR".
        definition->idText = System::String::New("Character" + std::to_string(id));
        definition->spriteCollectionPath = System::String::New(collectionPath);
        definition->leftPose = System::String::New(std::to_string(id) + "L");
        definition->rightPose = System::String::New(std::to_string(id) + "R");
        definition->faces = ScriptRuntime::New<RecordList<CharacterFace>>();
        ScriptRuntime::Ref<CharacterFace> face = ScriptRuntime::New<CharacterFace>();
        face->leftFace = System::String::New(std::to_string(id) + "FaceL");
        face->rightFace = System::String::New(std::to_string(id) + "FaceR");
        definition->faces->Add(face);
        // Adding an id again replaces its earlier definition.
        m_Definitions[id] = definition;
        return definition;
    }
    void Clear() { m_Definitions.clear(); }

    std::map<int32_t, ScriptRuntime::Ref<CharacterDefinition>> m_Definitions;
};
} // namespace Game::Story
