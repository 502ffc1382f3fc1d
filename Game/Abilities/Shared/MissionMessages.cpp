/*
 * Registers the six message classes of the two included headers with the script runtime, each as a
 * subclass of the hub's base message. Their constructors, fields and accessors become reachable by
 * the names given as text. The compiler checks the member pointers but not those names, so a
 * renamed member keeps its script name until the text is changed too.
 */
#include "Game/Abilities/Shared/MissionEvents.h"
#include "Game/Abilities/Shared/SceneMessages.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

using namespace Game::Missions;

NUVRO_SCRIPT_CLASS(Game::Missions::AbilityEffectEvent, Game::Core::GameMessage, "Game.Missions.dll", "Game.Missions", "AbilityEffectEvent")
{
    c.Field("payload", &AbilityEffectEvent::payload);
    c.Method("ctor", &AbilityEffectEvent::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::TurnActionEvent, Game::Core::GameMessage, "Game.Missions.dll", "Game.Missions", "TurnActionEvent")
{
    c.Field("payload", &TurnActionEvent::payload);
    c.Field("value", &TurnActionEvent::value);
    c.Method("ctor", &TurnActionEvent::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::BattleObjectConsumedEvent, Game::Core::GameMessage, "Game.Missions.dll", "Game.Missions", "BattleObjectConsumedEvent")
{
    c.Field("payload", &BattleObjectConsumedEvent::payload);
    c.Method("ctor", &BattleObjectConsumedEvent::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Missions::TitleSignal, Game::Core::GameMessage, "Game.Missions.dll", "Game.Missions", "TitleSignal")
{
    c.Method("ctor", &TitleSignal::ctor);
}

// The accessor Payload is published as get_Payload; there is no setter, so the object is given at
// construction or through the field.
NUVRO_SCRIPT_CLASS(Game::Missions::RevealObjectMessage, Game::Core::GameMessage, "Game.Missions.dll", "Game.Missions", "RevealObjectMessage")
{
    c.Field("payload", &RevealObjectMessage::payload);
    c.Method("ctor", &RevealObjectMessage::ctor);
    c.Method("get_Payload", &RevealObjectMessage::Payload);
}

// Unlike the reveal request, the text also has a setter, so one message can be sent again with
// other words.
NUVRO_SCRIPT_CLASS(Game::Missions::TextMessage, Game::Core::GameMessage, "Game.Missions.dll", "Game.Missions", "TextMessage")
{
    c.Field("payload", &TextMessage::payload);
    c.Method("ctor", &TextMessage::ctor);
    c.Method("get_Payload", &TextMessage::Payload);
    c.Method("set_Payload", &TextMessage::set_Payload);
}
