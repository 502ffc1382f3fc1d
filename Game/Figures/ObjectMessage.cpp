/*
 * Registers the one-object message with the script runtime under Game.Core, exposing the Target
 * field as well as the accessors that read and write it.
 */
#include "Game/Figures/ObjectMessage.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::ObjectMessage, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "ObjectMessage")
{
    using Game::Core::ObjectMessage;
    c.Field("Target", &ObjectMessage::Target);
    c.Method("ctor", &ObjectMessage::ctor);
    c.Method("get_Target", &ObjectMessage::get_Target);
    c.Method("set_Target", &ObjectMessage::set_Target);
}
