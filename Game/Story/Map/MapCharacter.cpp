#include "Game/Story/Map/MapCharacter.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
void MapBattleDefinition::ctor()
{
    opponents = ScriptRuntime::New<RecordList<MapOpponent>>();
}

void MapBattleOptions::ctor()
{
    requirements = ScriptRuntime::New<RecordList<MapBattleRequirement>>();
}

void MapCharacterState::ctor()
{
    MapStoryState::ctor();
    modelPath = System::String::New("");
}

void MapCharacterState::ctor(ScriptRuntime::Ref<System::String> stateLabel)
{
    ctor();
    label = std::move(stateLabel);
}

bool MapCharacterState::get_HasBattle() const
{
    return battle.Get() != nullptr && battle->opponents.Get() != nullptr && battle->opponents->Count() > 0;
}

void MapCharacter::ctor()
{
    MapStoryObject::ctor();
    states = ScriptRuntime::New<StateList>();
}

void MapCharacter::Awake()
{
    if (CharacterCatalog* catalog = CharacterCatalog::Installed())
        definition = catalog->FindByKey(DialogueText(key));
}

bool MapCharacter::IsDailyMissionTarget() const
{
    return false;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapOpponent, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapOpponent")
{
    using Game::Story::MapOpponent;
    c.Field("figureId", &MapOpponent::figureId);
    c.Field("level", &MapOpponent::level);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapBattleDefinition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapBattleDefinition")
{
    using Game::Story::MapBattleDefinition;
    c.Field("opponents", &MapBattleDefinition::opponents);
    c.Field("arena", &MapBattleDefinition::arena);
    c.Field("rounds", &MapBattleDefinition::rounds);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapBattleRequirement, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapBattleRequirement")
{
    using Game::Story::MapBattleRequirement;
    c.Field("type", &MapBattleRequirement::type);
    c.Field("value", &MapBattleRequirement::value);
    c.Field("figureId", &MapBattleRequirement::figureId);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapBattleOptions, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapBattleOptions")
{
    using Game::Story::MapBattleOptions;
    c.Field("enabled", &MapBattleOptions::enabled);
    c.Field("requirementsNotMet", &MapBattleOptions::requirementsNotMet);
    c.Field("requirements", &MapBattleOptions::requirements);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapCharacterVisibility, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapCharacterVisibility")
{
    using Game::Story::MapCharacterVisibility;
    c.Field("flag", &MapCharacterVisibility::flag);
    c.Field("value", &MapCharacterVisibility::value);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapCharacterState, Game::Story::MapStoryState, "Game.Story.dll", "Game.Story", "MapCharacterState")
{
    using Game::Story::MapCharacterState;
    c.Field("modelPath", &MapCharacterState::modelPath);
    c.Field("arrivalConversation", &MapCharacterState::arrivalConversation);
    c.Field("conversation", &MapCharacterState::conversation);
    c.Field("altConversation", &MapCharacterState::altConversation);
    c.Field("missionConversation", &MapCharacterState::missionConversation);
    c.Field("beatenConversation", &MapCharacterState::beatenConversation);
    c.Field("battle", &MapCharacterState::battle);
    c.Field("battleOptions", &MapCharacterState::battleOptions);
    c.Field("visibility", &MapCharacterState::visibility);
    c.Method("get_Conversation", &MapCharacterState::get_Conversation);
    c.Method("get_AltConversation", &MapCharacterState::get_AltConversation);
    c.Method("get_MissionConversation", &MapCharacterState::get_MissionConversation);
    c.Method("get_BeatenConversation", &MapCharacterState::get_BeatenConversation);
    c.Method("get_Battle", &MapCharacterState::get_Battle);
    c.Method("get_BattleOptions", &MapCharacterState::get_BattleOptions);
    c.Method("get_Visibility", &MapCharacterState::get_Visibility);
    c.Method("get_HasBattle", &MapCharacterState::get_HasBattle);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapCharacter, Game::Story::MapStoryObject, "Game.Story.dll", "Game.Story", "MapCharacter")
{
    using Game::Story::MapCharacter;
    c.Field("states", &MapCharacter::states);
    c.Field("key", &MapCharacter::key);
    c.Field("placementTarget", &MapCharacter::placementTarget);
    c.Field("definition", &MapCharacter::definition);
    c.Field("hidden", &MapCharacter::hidden);
    c.Method("Awake", &MapCharacter::Awake);
    c.Method("get_Key", &MapCharacter::get_Key);
    c.Method("get_Definition", &MapCharacter::get_Definition);
    c.Method("get_Hidden", &MapCharacter::get_Hidden);
    c.Method("IsDailyMissionTarget", &MapCharacter::IsDailyMissionTarget);
    c.Method("GetStates", &MapCharacter::GetStates).Virtual();
}
