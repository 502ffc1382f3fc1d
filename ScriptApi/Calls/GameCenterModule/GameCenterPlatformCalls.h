#pragma once
// The internal calls of the script class NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GAME_CENTER_PLATFORM_CALLS(X) \
    X(Authenticate, "()", void(), GameCenterPlatform_Authenticate) \
    X(GetAuthenticated, "()", bool(), GameCenterPlatform_GetAuthenticated) \
    X(Internal_UserName, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(), GameCenterPlatform_Internal_UserName) \
    X(Internal_UserID, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(), GameCenterPlatform_Internal_UserID) \
    X(GetIsUnderage, "()", bool(), GameCenterPlatform_GetIsUnderage) \
    X(GetUserImage, "()", ScriptRuntime::Ref<ScriptRuntime::Object>(), GameCenterPlatform_GetUserImage) \
    X(LoadFriends, "(System.Object)", void(ScriptRuntime::Object*), GameCenterPlatform_LoadFriends) \
    X(Internal_LoadUsers, "(System.String[],System.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), GameCenterPlatform_Internal_LoadUsers) \
    X(InternalLoadAchievementDescriptions, "(System.Object)", void(ScriptRuntime::Object*), GameCenterPlatform_InternalLoadAchievementDescriptions) \
    X(InternalLoadAchievements, "(System.Object)", void(ScriptRuntime::Object*), GameCenterPlatform_InternalLoadAchievements) \
    X(InternalReportProgress, "(System.String,System.Double,System.Object)", void(System::String*, double, ScriptRuntime::Object*), GameCenterPlatform_InternalReportProgress) \
    X(ResetAllAchievements, "()", void(), GameCenterPlatform_ResetAllAchievements) \
    X(ShowDefaultAchievementBanner, "(System.Boolean)", void(bool), GameCenterPlatform_ShowDefaultAchievementBanner) \
    X(Internal_ShowAchievementsUI, "()", void(), GameCenterPlatform_Internal_ShowAchievementsUI) \
    X(Internal_ShowLeaderboardUI, "()", void(), GameCenterPlatform_Internal_ShowLeaderboardUI) \
    X(ShowSpecificLeaderboardUI, "(System.String,System.Int32)", void(System::String*, int32_t), GameCenterPlatform_ShowSpecificLeaderboardUI) \
    X(InternalReportScore, "(System.Int64,System.String,System.Object)", void(int64_t, System::String*, ScriptRuntime::Object*), GameCenterPlatform_InternalReportScore) \
    X(InternalLoadScores, "(System.String,System.Object)", void(System::String*, ScriptRuntime::Object*), GameCenterPlatform_InternalLoadScores)

NUVRO_SCRIPT_CALLS(GameCenterPlatformCalls, "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform", NUVRO_GAME_CENTER_PLATFORM_CALLS)
