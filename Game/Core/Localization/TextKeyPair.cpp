/*
 * Registers the pair's two fields by name with the script runtime; ResolvedKey is not among the
 * registered members.
 */
#include "Game/Core/Localization/TextKeyPair.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::TextKeyPair, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "TextKeyPair")
{
    c.Field("Text", &Game::Core::TextKeyPair::Text);
    c.Field("Key", &Game::Core::TextKeyPair::Key);
}
