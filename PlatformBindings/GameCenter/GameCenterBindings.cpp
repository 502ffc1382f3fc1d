/*
 * Turns script calls for the Game Center platform and leaderboard classes into calls on
 * GameCenterBridge. On the way in, script strings become UTF-8 text, script arrays become vectors
 * and callback objects become held handles. Answers travel separately, as completions that the
 * installed invoker carries to the script class. A leaderboard load also returns its native record
 * as an integer, which the script side hands back to ask about loading and to dispose of it. A
 * static registrar adds the function that registers both call tables and then installs that
 * invoker.
 */
#include "PlatformBindings/GameCenter/GameCenterBindings.h"

#include "PlatformBindings/GameCenter/GameCenterScriptInvoker.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "PlatformDependent/iPhonePlayer/GameCenterAchievements.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"
#include "PlatformDependent/iPhonePlayer/GameCenterLeaderboards.h"
#include "PlatformDependent/iPhonePlayer/GameCenterPlayers.h"
#include "PlatformDependent/iPhonePlayer/GameCenterViews.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/Calls/GameCenterModule/GameCenterPlatformCalls.h"
#include "ScriptApi/Calls/GameCenterModule/GcLeaderboardCalls.h"

#include <optional>
#include <string>
#include <vector>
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

ScriptObjectRef NewScriptText(const std::string& text)
{
    // Data and length go in together, so no terminating zero is relied on. An empty text gives an
    // empty script string, not null.
    return ScriptObjectRef(Scripting::NewStringWithLength(text.data(), int(text.size())));
}

ScriptObjectRef GameCenterPlatform_Internal_UserName()
{
    return NewScriptText(GameCenterBridge::GetLocalUserName());
}

ScriptObjectRef GameCenterPlatform_Internal_UserID()
{
    return NewScriptText(GameCenterBridge::GetLocalUserID());
}

bool GameCenterPlatform_GetIsUnderage()
{
    return GameCenterBridge::IsLocalUserUnderage();
}

// A signed-in player keeps the texture of its photo (or the placeholder handed out
// last); before sign-in every call makes a new placeholder.
ScriptObjectRef GameCenterPlatform_GetUserImage()
{
    GameCenterBridge::GetState();
    if (GameCenterBridge::IsAuthenticated())
        if (Texture2D* held = GameCenterUserImage())
            return ScriptObjectRef(Scripting::GetScriptingWrapper(held));
    // Reached before sign-in, and also after it when the remembered texture is gone, because
    // GameCenterUserImage() then finds nothing under the stored instance ID.
    Texture2D* placeholder = NewGameCenterPlaceholderTexture();
    // The placeholder is remembered before it is returned, so a signed-in player who asks again
    // gets this same texture instead of another new one.
    SetGameCenterUserImage(placeholder);
    return ScriptObjectRef(placeholder != nullptr ? Scripting::GetScriptingWrapper(placeholder) : nullptr);
}

// Friends and users: the lists arrive through the completion queue.
void GameCenterPlatform_LoadFriends(ScriptRuntime::Object* callback)
{
    GameCenterBridge::GetState();
    // The raw callback pointer would not keep the object alive until the answer. The holder does,
    // through a strong handle that is released with its last copy; a null callback gives an empty
    // holder.
    GameCenterBridge::LoadFriends(HoldGameCenterCallback(callback));
}

void GameCenterPlatform_Internal_LoadUsers(ScriptRuntime::Object* userIDs, ScriptRuntime::Object* callback)
{
    std::vector<std::string> ids;
    const int length = Scripting::GetArrayLength(userIDs);
    for (int i = 0; i < length; ++i)
    {
        System::String* id = static_cast<System::String*>(Scripting::GetArrayElementPointer(userIDs, i));
        // A null element keeps its place as an empty ID, so positions and count match the script
        // array: {"a", null, "b"} becomes {"a", "", "b"}.
        ids.push_back(id != nullptr ? id->ToUtf8() : "");
    }
    GameCenterBridge::LoadUsers(ids, HoldGameCenterCallback(callback));
}

// Achievements: every answer comes back through the completion queue.
void GameCenterPlatform_InternalLoadAchievementDescriptions(ScriptRuntime::Object* callback)
{
    GameCenterBridge::GetState();
    GameCenterBridge::LoadAchievementDescriptions(HoldGameCenterCallback(callback));
}

void GameCenterPlatform_InternalLoadAchievements(ScriptRuntime::Object* callback)
{
    GameCenterBridge::LoadAchievements(HoldGameCenterCallback(callback));
}

void GameCenterPlatform_InternalReportProgress(System::String* identifier, double percent, ScriptRuntime::Object* callback)
{
    // A null identifier goes on as a null pointer, which keeps it distinct from an empty string.
    if (identifier == nullptr)
    {
        GameCenterBridge::ReportProgress(nullptr, percent, HoldGameCenterCallback(callback));
        return;
    }
    // The local string owns the characters, so the pointer passed below is good until this
    // function returns.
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

// The framework's screens, shown over the application on the main thread.
void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    GameCenterBridge::GetState();
    GameCenterBridge::ShowAchievementsUI();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    GameCenterBridge::GetState();
    GameCenterBridge::ShowLeaderboardUI();
}

void GameCenterPlatform_ShowSpecificLeaderboardUI(System::String* identifier, int32_t timeScope)
{
    GameCenterBridge::GetState();
    // Null is passed through here as well; the screen then carries an empty identifier, not a
    // missing one.
    if (identifier == nullptr)
    {
        GameCenterBridge::ShowSpecificLeaderboardUI(nullptr, timeScope);
        return;
    }
    const std::string text = identifier->ToUtf8();
    GameCenterBridge::ShowSpecificLeaderboardUI(text.c_str(), timeScope);
}

// A script string as text; null stays null.
std::optional<std::string> TextOf(System::String* text)
{
    if (text == nullptr)
        return std::nullopt;
    return text->ToUtf8();
}

// The pointer leads into the optional, so the caller keeps that optional in a named local for as
// long as the pointer is used. Present but empty text gives a pointer to "", and null is returned
// just for absent text.
const char* CharsOf(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

// Scores and leaderboards.
void GameCenterPlatform_InternalReportScore(int64_t score, System::String* identifier, ScriptRuntime::Object* callback)
{
    const std::optional<std::string> id = TextOf(identifier);
    GameCenterBridge::ReportScore(score, CharsOf(id), HoldGameCenterCallback(callback));
}

void GameCenterPlatform_InternalLoadScores(System::String* identifier, ScriptRuntime::Object* callback)
{
    const std::optional<std::string> id = TextOf(identifier);
    GameCenterBridge::LoadScores(CharsOf(id), HoldGameCenterCallback(callback));
}

intptr_t GcLeaderboard_CUSTOM_LoadScores(ScriptRuntime::Object* leaderboard, System::String* identifier, int32_t from, int32_t count, ScriptRuntime::Object* userIDs,
                                  int32_t playerScope, int32_t timeScope, ScriptRuntime::Object* callback)
{
    const std::optional<std::string> id = TextOf(identifier);
    // Null and empty arrays stay different: null leaves the optional unset and passes no list,
    // while an array of length 0 passes an empty list.
    std::optional<std::vector<std::string>> ids;
    if (userIDs != nullptr)
    {
        ids.emplace();
        const int length = Scripting::GetArrayLength(userIDs);
        for (int i = 0; i < length; ++i)
        {
            // A null element asks for the empty ID.
            std::optional<std::string> element = TextOf(static_cast<System::String*>(Scripting::GetArrayElementPointer(userIDs, i)));
            ids->push_back(element.value_or(""));
        }
    }
    // The leaderboard object gets a hold of its own, apart from the callback's, because the loaded
    // scores, range and title are delivered to it before the callback is answered.
    GameCenterBridge::NativeLeaderboard* record = GameCenterBridge::CreateNativeLeaderboard(HoldGameCenterCallback(leaderboard));
    GameCenterBridge::StartLeaderboardLoad(record, ids ? &*ids : nullptr, CharsOf(id), from, count, playerScope, timeScope, HoldGameCenterCallback(callback));
    // The record's address is the script side's handle. The two calls below cast it back, so it
    // has to return unchanged and must not be used after it was disposed of.
    return reinterpret_cast<intptr_t>(record);
}

bool GcLeaderboard_CUSTOM_Loading(intptr_t record)
{
    // Zero stands for no record and reads as not loading, without asking the bridge.
    return record != 0 && GameCenterBridge::IsLeaderboardLoading(reinterpret_cast<GameCenterBridge::NativeLeaderboard*>(record));
}

void GcLeaderboard_CUSTOM_Dispose(intptr_t record)
{
    if (record != 0)
        GameCenterBridge::ReleaseLeaderboard(reinterpret_cast<GameCenterBridge::NativeLeaderboard*>(record));
}


// The calls, and the queue's answers reaching the script class.
void RegisterGameCenterScripting()
{
    RegisterGameCenterInternalCalls();
    InstallGameCenterScriptInvoker();
}

struct GameCenterCallsRegistrar
{
    // Runs during static initialization and hands over the function's address without calling it,
    // so no script class is touched that early.
    GameCenterCallsRegistrar() { AddInternalCallRegistrar(&RegisterGameCenterScripting); }
} s_GameCenterCallsRegistrar;
} // namespace

// Registers the call tables alone and leaves the queue's invoker as it is, which lets a caller
// keep an invoker of its own.
void RegisterGameCenterInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GameCenterPlatformCalls, NUVRO_GAME_CENTER_PLATFORM_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GcLeaderboardCalls, NUVRO_GC_LEADERBOARD_CALLS);
}
