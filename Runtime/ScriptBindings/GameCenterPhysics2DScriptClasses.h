/*
 * Gives native code typed, named access to script classes and methods that have been looked up
 * beforehand, so that call sites need no lookup by name. Each struct is a plain run of pointers
 * matching a table in the source file, and comes with three functions: the Build call belongs
 * before the first use of what Get returns, and Destroy after the last.
 */
#pragma once
// The class caches of the Game Center and 2D physics script assemblies.

#include "Runtime/BaseClasses/ScriptingTypes.h"

// "NuvroEngine.GameCenterModule.dll"; every entry is required.
struct GameCenterScriptingClasses
{
    // Class and method pointers are mixed in one run, so a field's position matters as much as its
    // type. Method fields carry the class name, an underscore and the method name.
    ScriptingClassPtr gameCenterPlatform;
    ScriptingMethodPtr gameCenterPlatform_AchievementCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatform_AuthenticateCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatform_ClearAchievementDescriptions;
    ScriptingMethodPtr gameCenterPlatform_ClearFriends;
    ScriptingMethodPtr gameCenterPlatform_ClearUsers;
    ScriptingMethodPtr gameCenterPlatform_LeaderboardCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatform_PopulateLocalUser;
    ScriptingMethodPtr gameCenterPlatform_ProgressCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatform_SafeSetUserImage;
    ScriptingMethodPtr gameCenterPlatform_ScoreCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatform_ScoreLoaderCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatform_SetAchievementDescription;
    ScriptingMethodPtr gameCenterPlatform_SetAchievementDescriptionImage;
    ScriptingMethodPtr gameCenterPlatform_SetFriendImage;
    ScriptingMethodPtr gameCenterPlatform_SetFriends;
    ScriptingMethodPtr gameCenterPlatform_SetUser;
    ScriptingMethodPtr gameCenterPlatform_SetUserImage;
    ScriptingMethodPtr gameCenterPlatform_TriggerAchievementDescriptionCallback;
    ScriptingMethodPtr gameCenterPlatform_TriggerFriendsCallbackWrapper;
    ScriptingMethodPtr gameCenterPlatform_TriggerResetAchievementCallback;
    ScriptingMethodPtr gameCenterPlatform_TriggerUsersCallbackWrapper;
    // These classes follow the methods because their rows come last in the table.
    ScriptingClassPtr gcAchievementData;
    ScriptingClassPtr gcAchievementDescriptionData;
    ScriptingClassPtr gcScoreData;
    ScriptingClassPtr gcUserProfileData;
};
// One class, 21 methods and four data classes make 26 pointers, 208 bytes where a pointer takes 8.
// A field added or dropped without changing the number stops the build; a changed order does not.
static_assert(sizeof(GameCenterScriptingClasses) == 26 * sizeof(void*), "one pointer per entry");
const GameCenterScriptingClasses& GetGameCenterScriptingClasses();
void BuildGameCenterScriptingClasses();
void DestroyGameCenterScriptingClasses();

// "NuvroEngine.Physics2DModule.dll".
struct Physics2DScriptingClasses
{
    // Two of these six, collision2D and contactPoint2D, are required entries; the others are
    // optional.
    ScriptingClassPtr collider2D;
    ScriptingClassPtr collision2D;
    ScriptingClassPtr contactFilter2D;
    ScriptingClassPtr contactPoint2D;
    ScriptingClassPtr physicsJobOptions2D;
    ScriptingClassPtr raycastHit2D;
};
// Six pointers, 48 bytes where a pointer takes 8.
static_assert(sizeof(Physics2DScriptingClasses) == 6 * sizeof(void*), "one pointer per entry");
const Physics2DScriptingClasses& GetPhysics2DScriptingClasses();
void BuildPhysics2DScriptingClasses();
void DestroyPhysics2DScriptingClasses();
