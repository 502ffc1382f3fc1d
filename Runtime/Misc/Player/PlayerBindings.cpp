// The player's own internal call: "NuvroEngine.Application::get_isFocused", whether the
// application has the focus as the player last told scripts.

#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/Player/PlayerBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
bool Application_Get_Custom_PropIsFocused()
{
    return IsPlayerFocused();
}

const InternalCallEntry kPlayerCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Application::get_isFocused", Application_Get_Custom_PropIsFocused),
};
} // namespace

void RegisterPlayerInternalCalls()
{
    RegisterInternalCalls(kPlayerCalls, sizeof(kPlayerCalls) / sizeof(kPlayerCalls[0]));
}

void AddPlayerBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterPlayerInternalCalls);
}
