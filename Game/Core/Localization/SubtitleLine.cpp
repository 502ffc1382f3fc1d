/*
 * Registers the subtitle line with the script runtime as a serializable class, binding each script
 * field name to its C++ member.
 */
#include "Game/Core/Localization/SubtitleLine.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::SubtitleLine, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "SubtitleLine")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("startTime", &Game::Map::SubtitleLine::startTime);
    c.Field("endTime", &Game::Map::SubtitleLine::endTime);
    c.Field("textKey", &Game::Map::SubtitleLine::textKey);
}
