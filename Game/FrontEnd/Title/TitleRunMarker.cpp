/*
 * Registers the marker script class with the runtime, adding no members.
 */
#include "Game/FrontEnd/Title/TitleRunMarker.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::FrontEnd::TitleRunMarker, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "TitleRunMarker")
{
}
