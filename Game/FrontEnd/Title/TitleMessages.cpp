/*
 * Registers the title's two messages with the script runtime, each with GameMessage as its base.
 */
#include "Game/FrontEnd/Title/TitleMessages.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::FrontEnd::LanguageSelectedMessage, Game::Core::GameMessage, "Game.FrontEnd.dll", "Game.FrontEnd", "LanguageSelectedMessage")
{
    c.Field("language", &Game::FrontEnd::LanguageSelectedMessage::language);
    c.Method("ctor", &Game::FrontEnd::LanguageSelectedMessage::ctor);
}

// The body is empty because the message adds no data; its arrival is the whole signal.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::TitleClosedMessage, Game::Core::GameMessage, "Game.FrontEnd.dll", "Game.FrontEnd", "TitleClosedMessage") {}
