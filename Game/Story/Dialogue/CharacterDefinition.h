#pragma once
// What the dialogue screen and the map's characters read of a character's definition in
// the shared configuration: its id and id text, the actions it offers, the sprite
// collection of its portraits with the poses and faces for either side, the colours and
// sprite of its speech boxes, the model shown on the map and the groups it belongs to.
// The application layer installs the catalogue that answers from the configuration;
// without one no character has a definition.

#include <cstdint>
#include <string>

#include "Game/Story/Dialogue/Conversation.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/Sprite2D/SpriteCollection.h"

namespace Game::Story
{
// One facial expression, drawn left-facing and right-facing.
class CharacterFace : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> leftFace;
    ScriptRuntime::Ref<System::String> rightFace;
};

class CharacterDefinition : public ScriptRuntime::Object
{
public:
    // The sprite collection of the portraits; null when the path names none.
    const Sprite2D::SpriteCollection* SpriteCollection() const;
    // The resource path the portraits' collection loads from ("" for none).
    std::string SpriteCollectionPath() const;
    // The right-facing pose, else the left one; likewise for the first face record.
    std::string RightPose() const;
    std::string LeftPose() const;
    std::string FirstLeftFace() const;
    std::string FirstRightFace() const;

    int32_t id;
    ScriptRuntime::Ref<System::String> idText;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<DialogueItem>>> options;
    ScriptRuntime::Ref<System::String> spriteCollectionPath;
    ScriptRuntime::Ref<System::String> leftPose;
    ScriptRuntime::Ref<System::String> rightPose;
    ScriptRuntime::Ref<RecordList<CharacterFace>> faces;
    NuvroEngine::Color boxFaceColour;
    NuvroEngine::Color boxOutlineColour;
    ScriptRuntime::Ref<System::String> boxSprite;
    ScriptRuntime::Ref<System::String> modelPath;
    ScriptRuntime::Ref<RecordList<System::String>> groups;
};

class CharacterCatalog
{
public:
    virtual ~CharacterCatalog() = default;
    virtual ScriptRuntime::Ref<CharacterDefinition> FindById(int32_t id) = 0;
    // The first definition whose id text equals the key.
    virtual ScriptRuntime::Ref<CharacterDefinition> FindByKey(const std::string& key) = 0;

    // Null when nothing is installed.
    static CharacterCatalog* Installed();
    // Installs the catalogue (null removes it); the caller keeps ownership.
    static void Install(CharacterCatalog* catalog);
    // The installed catalogue's answer, or null.
    static ScriptRuntime::Ref<CharacterDefinition> Find(int32_t id);
};
} // namespace Game::Story
