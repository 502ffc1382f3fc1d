#include "Modules/GameCenter/Bindings/GameCenterBindings.h"

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
using ScriptObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

// Sign-in answers (0, "GameCenter is not supported") or (1, null) at once when the
// platform knows the answer already; the framework's later answers go through the
// completion queue, one per frame.
void GameCenterPlatform_Authenticate()
{
    GameCenterBridge::Authenticate();
}

bool GameCenterPlatform_GetAuthenticated()
{
    return GameCenterBridge::IsAuthenticated();
}

// The platform's player has no alias or ID to give here: both read as empty texts, as
// they do on a device without Game Center.
ScriptObjectRef GameCenterPlatform_Internal_UserName()
{
    return ScriptObjectRef(Scripting::NewStringWithLength("", 0));
}

ScriptObjectRef GameCenterPlatform_Internal_UserID()
{
    return ScriptObjectRef(Scripting::NewStringWithLength("", 0));
}

bool GameCenterPlatform_GetIsUnderage()
{
    return false;
}

#define NUVRO_GAME_CENTER_CALL(name) "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name

const InternalCallEntry kGameCenterCalls[] = {
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("Authenticate"), GameCenterPlatform_Authenticate),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("GetAuthenticated"), GameCenterPlatform_GetAuthenticated),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("Internal_UserName"), GameCenterPlatform_Internal_UserName),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("Internal_UserID"), GameCenterPlatform_Internal_UserID),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("GetIsUnderage"), GameCenterPlatform_GetIsUnderage),
};

struct GameCenterCallsRegistrar
{
    GameCenterCallsRegistrar() { AddInternalCallRegistrar(&RegisterGameCenterInternalCalls); }
} s_GameCenterCallsRegistrar;
} // namespace

void RegisterGameCenterInternalCalls()
{
    RegisterInternalCalls(kGameCenterCalls, sizeof(kGameCenterCalls) / sizeof(kGameCenterCalls[0]));
}
