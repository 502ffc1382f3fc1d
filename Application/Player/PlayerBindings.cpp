// The player's own internal call: "NuvroEngine.Application::get_isFocused", whether the
// application has the focus as the player last told scripts.

#include "Application/Player/Player.h"
#include "Application/Player/PlayerBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"

namespace
{
bool Application_Get_Custom_PropIsFocused()
{
    return IsPlayerFocused();
}

} // namespace

void RegisterPlayerInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ApplicationCalls, NUVRO_APPLICATION_PLAYER_CALLS);
}

void AddPlayerBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterPlayerInternalCalls);
}
