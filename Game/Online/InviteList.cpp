#include "Game/Online/InviteList.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Online::InviteList, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "InviteList")
{
    c.Method("Refresh", &Game::Online::InviteList::Refresh).Virtual();
}
