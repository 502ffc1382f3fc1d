#pragma once
// The Game Center social platform ("NuvroEngine.GameCenterModule.dll", namespace
// NuvroEngine.SocialPlatforms.GameCenter): the platform operations as calls of the native
// backend, and the methods the backend calls by name with its answers, which the platform
// keeps in its static caches and hands to the callers' callbacks. Operations other than
// sign-in, reset, the banner switch and the one-leaderboard screen need a signed-in local
// user; without one they answer at once (false or an empty array) without the backend.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/GameCenterModule/SocialPlatforms.h"

namespace NuvroEngine::SocialPlatforms::GameCenter
{
// The records the backend fills, laid out as it writes them.
struct GcUserProfileData
{
    Ref<System::String> userName;
    Ref<System::String> userID;
    int32_t isFriend;
    Ref<Texture2D> image;

    Ref<UserProfile> ToUserProfile() const;
};

struct GcAchievementDescriptionData
{
    Ref<System::String> m_Identifier;
    Ref<System::String> m_Title;
    Ref<Texture2D> m_Image;
    Ref<System::String> m_AchievedDescription;
    Ref<System::String> m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;

    Ref<AchievementDescription> ToAchievementDescription() const;
};

struct GcAchievementData
{
    Ref<System::String> m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    // Seconds since 1970-01-01 00:00:00.
    int32_t m_LastReportedDate;

    Ref<Achievement> ToAchievement() const;
};

struct GcScoreData
{
    Ref<System::String> m_Category;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    // Seconds since 1970-01-01 00:00:00.
    int32_t m_Date;
    Ref<System::String> m_FormattedValue;
    Ref<System::String> m_PlayerID;
    int32_t m_Rank;

    Ref<Score> ToScore() const;
};

// One native load of a leaderboard's scores, and the leaderboard it fills.
class GcLeaderboard : public ScriptRuntime::Object
{
public:
    void ctor(Ref<Leaderboard> board) { m_GenericLeaderboard = std::move(board); }
    // Releases a native load still held.
    ~GcLeaderboard() override;

    bool Contains(const Leaderboard* board) const { return m_GenericLeaderboard.Get() == board; }
    void StartLoad(Ref<System::String> id, int32_t from, int32_t count, Ref<RefArray<System::String>> userIDs, PlayerScope playerScope, TimeScope timeScope,
                   Ref<BoolCallback> callback);
    bool Loading();
    void Dispose();

    // The backend's answers.
    void SetScores(Ref<ScriptRuntime::Array<GcScoreData>> scoreData);
    void SetLocalScore(GcScoreData scoreData);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(Ref<System::String> title);

    intptr_t m_InternalLeaderboard;
    Ref<Leaderboard> m_GenericLeaderboard;
};

class GameCenterPlatform : public ISocialPlatform
{
public:
    Ref<LocalUser> localUser() override;
    void ReportProgress(Ref<System::String> achievementID, double progress, Ref<BoolCallback> callback) override;
    void ReportScore(int64_t score, Ref<System::String> board, Ref<BoolCallback> callback) override;
    // A null callback is skipped when the answer comes.
    void Authenticate(Ref<LocalUser> user, Ref<BoolCallback> callback) override;
    void Authenticate(Ref<LocalUser> user, Ref<AuthenticateCallback> callback) override;
    void LoadFriends(Ref<LocalUser> user, Ref<BoolCallback> callback) override;
    void LoadAchievementDescriptions(Ref<AchievementDescriptionsCallback> callback) override;
    void LoadAchievements(Ref<AchievementsCallback> callback) override;
    void LoadScores(Ref<System::String> leaderboardID, Ref<ScoresCallback> callback) override;
    // The board must be a Leaderboard (InvalidCastException otherwise).
    void LoadScores(Ref<ScriptRuntime::Object> board, Ref<BoolCallback> callback) override;
    // Whether the oldest load of the board still runs; loads that finished are released.
    bool GetLoading(Ref<ScriptRuntime::Object> board) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void LoadUsers(Ref<RefArray<System::String>> userIDs, Ref<ProfilesCallback> callback) override;
    Ref<Leaderboard> CreateLeaderboard() override;
    Ref<Achievement> CreateAchievement() override;

    static void ResetAllAchievements(Ref<BoolCallback> callback);
    static void SetShowsDefaultAchievementBanner(bool value);
    static void ShowLeaderboardUI(Ref<System::String> leaderboardID, TimeScope timeScope);

    // The backend's answers, by name.
    static void AuthenticateCallbackWrapper(int32_t result, Ref<System::String> error);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Ref<Texture2D> texture, int32_t index);
    static void TriggerFriendsCallbackWrapper(Ref<BoolCallback> callback, int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetUserImage(Ref<Texture2D> texture, int32_t index);
    static void TriggerUsersCallbackWrapper(Ref<ProfilesCallback> callback);
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t index);
    static void TriggerAchievementDescriptionCallback(Ref<AchievementDescriptionsCallback> callback);
    static void AchievementCallbackWrapper(Ref<AchievementsCallback> callback, Ref<ScriptRuntime::Array<GcAchievementData>> result);
    static void ProgressCallbackWrapper(Ref<BoolCallback> callback, bool success);
    static void ScoreCallbackWrapper(Ref<BoolCallback> callback, bool success);
    static void LeaderboardCallbackWrapper(Ref<BoolCallback> callback, bool success);
    static void ScoreLoaderCallbackWrapper(Ref<ScoresCallback> callback, Ref<ScriptRuntime::Array<GcScoreData>> result);
    static void TriggerResetAchievementCallback(bool result);

    // The signed-in state, name, id, underage flag and image from the backend into the
    // local user.
    static void RefreshLocalUser();
    // Reads the local user; false, with a log line, when it is not signed in.
    static bool RequireAuthentication();
};

// The platform's static caches, one object per run.
class GameCenterStatics : public ScriptRuntime::Object
{
public:
    static GameCenterStatics& Get();
    // Lets go of this run's caches (and the native loads they hold).
    static void Reset();

    Ref<AuthenticateCallback> s_AuthCallback;
    Ref<RefArray<AchievementDescription>> s_AchievementDescriptions;
    Ref<RefArray<UserProfile>> s_Friends;
    Ref<RefArray<UserProfile>> s_Users;
    Ref<BoolCallback> s_ResetCallback;
    Ref<LocalUser> s_LocalUser;
    Ref<System::Collections::Generic::List<Ref<GcLeaderboard>>> s_Leaderboards;
};

// Calls the one-argument sign-in callback with the result alone.
class AuthenticateAdapter : public ScriptRuntime::Object
{
public:
    void Call(bool success, Ref<System::String> error);

    Ref<BoolCallback> m_Callback;
};
} // namespace NuvroEngine::SocialPlatforms::GameCenter
