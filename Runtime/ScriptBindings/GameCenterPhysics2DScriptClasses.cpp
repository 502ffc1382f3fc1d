/*
 * Supplies the lookup tables behind the script class caches of two assemblies. A row gives a
 * namespace, a class, an optional method and a flag for whether the entry is required; a null
 * method asks for the class itself. The macro lines at the end tie each table to its assembly
 * name, its cache struct and a record private to this file, and so provide the functions the
 * header declares.
 */
#include "Runtime/ScriptBindings/GameCenterPhysics2DScriptClasses.h"

#include "Runtime/ScriptBindings/ScriptingClassCache.h"

namespace
{
// Rows stand in the order of the fields of GameCenterScriptingClasses: row 0 is
// gameCenterPlatform, rows 1 to 21 are its methods and rows 22 to 25 are the data classes. Add,
// move or remove a row and its field together. The header's size check compares the struct with a
// literal count and does not look at this table, so it cannot notice two rows exchanged.
const ScriptingClassCacheEntry kGameCenterEntries[] = {
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr, true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "AchievementCallbackWrapper", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "AuthenticateCallbackWrapper", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearAchievementDescriptions", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearFriends", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearUsers", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "LeaderboardCallbackWrapper", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "PopulateLocalUser", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ProgressCallbackWrapper", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SafeSetUserImage", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreCallbackWrapper", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreLoaderCallbackWrapper", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescription", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescriptionImage", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriendImage", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriends", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUser", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUserImage", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerAchievementDescriptionCallback", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerFriendsCallbackWrapper", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerResetAchievementCallback", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerUsersCallbackWrapper", true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr, true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr, true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr, true},
    {"NuvroEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr, true},
};
// Classes only, in the field order of Physics2DScriptingClasses. Just Collision2D and
// ContactPoint2D are marked required, so code that reads one of the other four fields should not
// take it for granted that the class was found.
const ScriptingClassCacheEntry kPhysics2DEntries[] = {
    {"NuvroEngine", "Collider2D", nullptr, false},
    {"NuvroEngine", "Collision2D", nullptr, true},
    {"NuvroEngine", "ContactFilter2D", nullptr, false},
    {"NuvroEngine", "ContactPoint2D", nullptr, true},
    {"NuvroEngine", "PhysicsJobOptions2D", nullptr, false},
    {"NuvroEngine", "RaycastHit2D", nullptr, false},
};
// Each cache has its own record, so building or destroying one leaves the other alone.
ScriptingClassCacheRecord s_GameCenter;
ScriptingClassCacheRecord s_Physics2D;
}

// The four arguments must belong together: a table paired with another struct would describe
// fields that struct does not have.
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(GameCenterScriptingClasses, "NuvroEngine.GameCenterModule.dll", kGameCenterEntries, s_GameCenter)
NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(Physics2DScriptingClasses, "NuvroEngine.Physics2DModule.dll", kPhysics2DEntries, s_Physics2D)
