/*
 * Registers the message class with the script runtime, exposing its target as a field.
 */
#include "Game/App/ObjectMessage.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::ObjectMessage, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "ObjectMessage")
{
    c.Field("Target", &Game::Core::ObjectMessage::Target);
}
