/*
 * Registers the message under its script class name and base type, exposing both fields and ctor
 * by name to the script runtime.
 */
#include "Game/Battle/Drops/DropCollectedEvent.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::DropCollectedEvent, Game::Core::GameMessage, "Game.Battle.dll", "Game.Battle", "DropCollectedEvent")
{
    using Game::Battle::DropCollectedEvent;
    c.Field("record", &DropCollectedEvent::record);
    c.Field("type", &DropCollectedEvent::type);
    c.Method("ctor", &DropCollectedEvent::ctor);
}
