/*
 * Registers TestInviteList with the script runtime as a subclass of InviteList, exposing its
 * refresh counter and virtual Refresh.
 */
#include "Game/Online/Invites/TestInviteList.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Online::TestInviteList, Game::Online::InviteList, "Game.Online.dll", "Game.Online", "TestInviteList")
{
    c.Field("refreshes", &Game::Online::TestInviteList::refreshes);
    c.Method("Refresh", &Game::Online::TestInviteList::Refresh).Virtual();
}
