/*
 * Registers the character model with the script runtime, binding its field names to the C++
 * members. The names are separate strings, so renaming a member does not rename its script field.
 */
#include "Game/Map/MapCharacterModel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::MapCharacterModel, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapCharacterModel")
{
    using Game::Map::MapCharacterModel;
    c.Field("ModelAnimator", &MapCharacterModel::ModelAnimator);
    c.Field("SpriteAnimation", &MapCharacterModel::SpriteAnimation);
    c.Field("SecondRenderer", &MapCharacterModel::SecondRenderer);
    c.Field("Label", &MapCharacterModel::Label);
    c.Field("Indicator", &MapCharacterModel::Indicator);
    c.Field("Box", &MapCharacterModel::Box);
}
