/*
 * Registers the script class with its two path fields, under the names they carry on the script
 * side.
 */
#include "Game/Missions/Model/StoryMissionPaths.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Missions::StoryMissionPaths, NuvroEngine::ScriptableObject, "Game.Missions.dll", "Game.Missions", "StoryMissionPaths")
{
    c.Field("FirstPath", &Game::Missions::StoryMissionPaths::FirstPath);
    c.Field("SecondPath", &Game::Missions::StoryMissionPaths::SecondPath);
}
