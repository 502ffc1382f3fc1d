/*
 * Gives a new subtitle track an empty line list and registers the class with the script runtime.
 */
#include "Game/Map/SubtitleTrack.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void SubtitleTrack::ctor()
{
    // Empty rather than null until lines are assigned.
    lines = ScriptRuntime::New<SubtitleLine::List>();
    NuvroEngine::ScriptableObject::ctor();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::SubtitleTrack, NuvroEngine::ScriptableObject, "Game.Map.dll", "Game.Map", "SubtitleTrack")
{
    c.Field("lines", &Game::Map::SubtitleTrack::lines);
    c.Method("ctor", &Game::Map::SubtitleTrack::ctor);
}
