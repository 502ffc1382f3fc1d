/*
 * Registers three hub messages with the script runtime so that their fields and methods can be
 * reached by name. The trigger event takes its content through its constructor, while the two map
 * records are filled through setters after creation.
 */
#include "Game/Abilities/Shared/SharedEventRecords.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Abilities::ConversationTriggerEvent, Game::Core::GameMessage, "Game.Abilities.dll", "Game.Abilities", "ConversationTriggerEvent")
{
    using Game::Abilities::ConversationTriggerEvent;
    c.Field("Trigger", &ConversationTriggerEvent::Trigger);
    c.Method("ctor", &ConversationTriggerEvent::ctor);
}

// No constructor is registered, so First and Second are set one by one, and a handler may meet a
// pair with one side still unset.
NUVRO_SCRIPT_CLASS(Game::Abilities::MapPairEvent, Game::Core::GameMessage, "Game.Abilities.dll", "Game.Abilities", "MapPairEvent")
{
    using Game::Abilities::MapPairEvent;
    c.Field("First", &MapPairEvent::First);
    c.Field("Second", &MapPairEvent::Second);
    c.Method("get_First", &MapPairEvent::get_First);
    c.Method("set_First", &MapPairEvent::set_First);
    c.Method("get_Second", &MapPairEvent::get_Second);
    c.Method("set_Second", &MapPairEvent::set_Second);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::MapNodeEvent, Game::Core::GameMessage, "Game.Abilities.dll", "Game.Abilities", "MapNodeEvent")
{
    using Game::Abilities::MapNodeEvent;
    c.Field("Node", &MapNodeEvent::Node);
    c.Method("get_Node", &MapNodeEvent::get_Node);
    c.Method("set_Node", &MapNodeEvent::set_Node);
}
