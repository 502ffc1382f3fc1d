#include "Game/Battle/RecordingRosterEvents.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::RecordingRosterEvents, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "RecordingRosterEvents") {}
