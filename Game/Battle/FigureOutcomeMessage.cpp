/*
 * Registers the message with the script runtime under Game.Battle in Game.Battle.dll, binding both
 * public fields and their accessors by name, so a field binding and its getter reach the same
 * storage.
 */
#include "Game/Battle/FigureOutcomeMessage.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::FigureOutcomeMessage, Game::Core::GameMessage, "Game.Battle.dll", "Game.Battle", "FigureOutcomeMessage")
{
    using Game::Battle::FigureOutcomeMessage;
    c.Field("Figure", &FigureOutcomeMessage::Figure);
    c.Field("Kind", &FigureOutcomeMessage::Kind);
    c.Method("get_Figure", &FigureOutcomeMessage::get_Figure);
    c.Method("set_Figure", &FigureOutcomeMessage::set_Figure);
    c.Method("get_Kind", &FigureOutcomeMessage::get_Kind);
    c.Method("set_Kind", &FigureOutcomeMessage::set_Kind);
}
