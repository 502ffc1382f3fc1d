#include "Game/Online/Invites/FlagToggle.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Online::FlagToggle, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "FlagToggle")
{
    c.Field("Value", &Game::Online::FlagToggle::Value);
    c.Method("Flip", &Game::Online::FlagToggle::Flip);
}
