/*
 * Reads a character's portrait data out of its script fields as plain strings, with the right-hand
 * pose and face falling back to the left-hand ones. It also holds the one catalogue pointer shared
 * by the whole program. Install sets that pointer, and Find sends its id through it, so look-ups
 * give nothing until a catalogue is installed. The blocks at the end register the records' fields
 * with the script runtime under quoted names.
 */
#include "Game/Story/Dialogue/CharacterDefinition.h"

#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
namespace
{
CharacterCatalog* s_CharacterCatalog = nullptr;
}

// An empty path returns null at once and never reaches the loader.
const Sprite2D::SpriteCollection* CharacterDefinition::SpriteCollection() const
{
    const std::string path = SpriteCollectionPath();
    return path.empty() ? nullptr : Sprite2DToolkit::LoadSpriteCollection(path);
}

std::string CharacterDefinition::SpriteCollectionPath() const
{
    return System::String::Utf8Of(spriteCollectionPath);
}

std::string CharacterDefinition::LeftPose() const
{
    return System::String::Utf8Of(leftPose);
}

std::string CharacterDefinition::RightPose() const
{
    const std::string right = System::String::Utf8Of(rightPose);
    // The fallback runs one way only: with left "idle" and right empty this gives "idle", while
    // LeftPose never looks at the right pose.
    return right.empty() ? System::String::Utf8Of(leftPose) : right;
}

std::string CharacterDefinition::FirstLeftFace() const
{
    // The tests run from the list to its count to record 0, each making the next one valid. Only
    // record 0 counts, so a null there gives "" even when later records are filled.
    if (faces.Get() == nullptr || faces->Count() == 0 || (*faces.Get())[0].Get() == nullptr)
        return std::string();
    return System::String::Utf8Of((*faces.Get())[0]->leftFace);
}

std::string CharacterDefinition::FirstRightFace() const
{
    if (faces.Get() == nullptr || faces->Count() == 0 || (*faces.Get())[0].Get() == nullptr)
        return std::string();
    const std::string right = System::String::Utf8Of((*faces.Get())[0]->rightFace);
    return right.empty() ? System::String::Utf8Of((*faces.Get())[0]->leftFace) : right;
}

CharacterCatalog* CharacterCatalog::Installed()
{
    return s_CharacterCatalog;
}

void CharacterCatalog::Install(CharacterCatalog* catalog)
{
    // The old pointer is overwritten, not deleted. Whoever installed a catalogue must replace it
    // or pass null before destroying it, as Find calls through this pointer.
    s_CharacterCatalog = catalog;
}

ScriptRuntime::Ref<CharacterDefinition> CharacterCatalog::Find(int32_t id)
{
    return s_CharacterCatalog != nullptr ? s_CharacterCatalog->FindById(id) : ScriptRuntime::Ref<CharacterDefinition>();
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::CharacterFace, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "CharacterFace")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Story::CharacterFace;
    c.Field("leftFace", &CharacterFace::leftFace);
    c.Field("rightFace", &CharacterFace::rightFace);
}

NUVRO_SCRIPT_CLASS(Game::Story::CharacterDefinition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "CharacterDefinition")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Story::CharacterDefinition;
    c.Field("id", &CharacterDefinition::id);
    c.Field("idText", &CharacterDefinition::idText);
    c.Field("options", &CharacterDefinition::options);
    c.Field("spriteCollectionPath", &CharacterDefinition::spriteCollectionPath);
    c.Field("leftPose", &CharacterDefinition::leftPose);
    c.Field("rightPose", &CharacterDefinition::rightPose);
    c.Field("faces", &CharacterDefinition::faces);
    c.Field("boxFaceColour", &CharacterDefinition::boxFaceColour);
    c.Field("boxOutlineColour", &CharacterDefinition::boxOutlineColour);
    c.Field("boxSprite", &CharacterDefinition::boxSprite);
    c.Field("modelPath", &CharacterDefinition::modelPath);
    c.Field("groups", &CharacterDefinition::groups);
}
