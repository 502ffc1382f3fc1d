#include "Modules/GameCenter/Bindings/GameCenterBindings.h"

#include "Modules/GameCenter/Bindings/GameCenterScriptInvoker.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "PlatformDependent/iPhonePlayer/GameCenterAchievements.h"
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

// Achievements: every answer comes back through the completion queue.
void GameCenterPlatform_InternalLoadAchievements(ScriptRuntime::Object* callback)
{
    GameCenterBridge::LoadAchievements(HoldGameCenterCallback(callback));
}

void GameCenterPlatform_InternalReportProgress(System::String* identifier, double percent, ScriptRuntime::Object* callback)
{
    if (identifier == nullptr)
    {
        GameCenterBridge::ReportProgress(nullptr, percent, HoldGameCenterCallback(callback));
        return;
    }
    const std::string text = identifier->ToUtf8();
    GameCenterBridge::ReportProgress(text.c_str(), percent, HoldGameCenterCallback(callback));
}

void GameCenterPlatform_ResetAllAchievements()
{
    GameCenterBridge::ResetAllAchievements();
}

void GameCenterPlatform_ShowDefaultAchievementBanner(bool value)
{
    GameCenterBridge::SetShowDefaultAchievementBanner(value);
}

#define NUVRO_GAME_CENTER_CALL(name) "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name

const InternalCallEntry kGameCenterCalls[] = {
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("Authenticate"), GameCenterPlatform_Authenticate),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("GetAuthenticated"), GameCenterPlatform_GetAuthenticated),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("Internal_UserName"), GameCenterPlatform_Internal_UserName),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("Internal_UserID"), GameCenterPlatform_Internal_UserID),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("GetIsUnderage"), GameCenterPlatform_GetIsUnderage),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("InternalLoadAchievements"), GameCenterPlatform_InternalLoadAchievements),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("InternalReportProgress"), GameCenterPlatform_InternalReportProgress),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("ResetAllAchievements"), GameCenterPlatform_ResetAllAchievements),
    NUVRO_INTERNAL_CALL(NUVRO_GAME_CENTER_CALL("ShowDefaultAchievementBanner"), GameCenterPlatform_ShowDefaultAchievementBanner),
};

// The calls, and the queue's answers reaching the script class.
void RegisterGameCenterScripting()
{
    RegisterGameCenterInternalCalls();
    InstallGameCenterScriptInvoker();
}

struct GameCenterCallsRegistrar
{
    GameCenterCallsRegistrar() { AddInternalCallRegistrar(&RegisterGameCenterScripting); }
} s_GameCenterCallsRegistrar;
} // namespace

void RegisterGameCenterInternalCalls()
{
    RegisterInternalCalls(kGameCenterCalls, sizeof(kGameCenterCalls) / sizeof(kGameCenterCalls[0]));
}
