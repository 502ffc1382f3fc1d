/*
 * Registers the message's two fields and its constructor by name with the script runtime, under
 * the game message base.
 */
#include "Game/Figures/ShopEventMessage.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Figures::ShopEventMessage, Game::Core::GameMessage, "Game.Figures.dll", "Game.Figures", "ShopEventMessage")
{
    using Game::Figures::ShopEventMessage;
    c.Field("Shop", &ShopEventMessage::Shop);
    c.Field("Argument", &ShopEventMessage::Argument);
    c.Method("ctor", &ShopEventMessage::ctor);
}
