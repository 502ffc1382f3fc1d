/*
 * Keeps the social data in plain objects whose setters store what they are given, and leaves the
 * real work to an ISocialPlatform implementation. A call enters at SocialAccess, or at LocalUser
 * for signing in, and goes to the platform that ActiveSocialPlatform hands out, taking along a
 * SocialCallback for the answer. The record fields have no initialisers, so a record is ready for
 * use once one of its ctor methods has run. The fields are public because the script registrations
 * take pointers to them.
 */
#pragma once
// The platform-neutral social model ("NuvroEngine.GameCenterModule.dll", namespace
// NuvroEngine.SocialPlatforms): user profiles and the local user, achievements and their
// descriptions, scores and leaderboards, the platform interface, the callback objects that
// carry a script's completion through the platform's backend and back, and the facade that
// reaches the active platform (made on first use, kept for the rest of the run).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine::SocialPlatforms
{
using ScriptRuntime::Ref;
// An array of references: the elements are separate script objects and can be null one by one.
template<typename T>
using RefArray = ScriptRuntime::Array<Ref<T>>;

enum class PlayerScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};

// The numbers double as indexes into the name table of TextOf, so they must stay gapless from 0
// and in the table's order.
enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};

// Every profile made here is Offline (3).
enum class ProfileState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4,
};

// The second number is a count, not an end: {1, 10} covers ranks 1 to 10, and {11, 10} covers 11
// to 20. Nothing here rejects negative numbers.
struct Range
{
    int32_t from;
    int32_t count;
};

// The texts a record holds until the platform fills it.
constexpr const char* kPlaceholderUserId = "0";
constexpr const char* kPlaceholderUserName = "Uninitialized";
constexpr const char* kPlaceholderLeaderboard = "unknown";
// A fixed text that is not worked out from the score's value, so it stays "0" until a constructor
// call supplies another.
constexpr const char* kPlaceholderFormattedValue = "0";
constexpr const char* kPlaceholderAchievementId = "unknown";

// Name, id and image can be replaced after construction; the friend flag and the state have no
// setter and come from the constructor or a direct field write.
class UserProfile : public ScriptRuntime::Object
{
public:
    // Placeholder name and id, not a friend, offline, a new 32 x 32 image.
    void ctor();
    void ctor(Ref<System::String> name, Ref<System::String> id, bool isFriend, ProfileState state, Ref<Texture2D> image);

    void SetUserName(Ref<System::String> name) { m_UserName = std::move(name); }
    void SetUserID(Ref<System::String> id) { m_ID = std::move(id); }
    void SetImage(Ref<Texture2D> image) { m_Image = std::move(image); }
    Ref<System::String> userName() const { return m_UserName; }
    Ref<System::String> id() const { return m_ID; }
    bool isFriend() const { return m_IsFriend; }
    ProfileState state() const { return m_State; }
    Ref<Texture2D> image() const { return m_Image; }
    Ref<System::String> ToString();

    Ref<System::String> m_UserName;
    Ref<System::String> m_ID;
    bool m_IsFriend;
    ProfileState m_State;
    Ref<Texture2D> m_Image;
};

// LocalUser names this type in a signature, while its definition needs the SocialCallback template
// further down.
class BoolCallback;

class LocalUser : public UserProfile
{
public:
    // The profile's defaults, no friends, not signed in, not underage.
    void ctor();
    // Signs in through the active platform.
    void Authenticate(Ref<BoolCallback> callback);
    // Replaces the whole list and does not add to it. friends() returns the stored reference, so
    // its caller sees the same array.
    void SetFriends(Ref<RefArray<UserProfile>> friends) { m_Friends = std::move(friends); }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    Ref<RefArray<UserProfile>> friends() const { return m_Friends; }
    bool authenticated() const { return m_Authenticated; }
    bool underage() const { return m_Underage; }

    Ref<RefArray<UserProfile>> m_Friends;
    bool m_Authenticated;
    bool m_Underage;
};

class Achievement : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> id, double percentCompleted, bool completed, bool hidden, System::DateTime lastReportedDate);
    // Not completed, not hidden, last reported at the earliest date.
    void ctor(Ref<System::String> id, double percentCompleted);
    void ctor();

    Ref<System::String> id() const { return m_Id; }
    void set_id(Ref<System::String> value) { m_Id = std::move(value); }
    double percentCompleted() const { return m_PercentCompleted; }
    // Leaves m_Completed as it was, also at 100, so the two can disagree until someone writes the
    // flag.
    void set_percentCompleted(double value) { m_PercentCompleted = value; }
    bool completed() const { return m_Completed; }
    bool hidden() const { return m_Hidden; }
    System::DateTime lastReportedDate() const { return m_LastReportedDate; }
    Ref<System::String> ToString();

    bool m_Completed;
    bool m_Hidden;
    System::DateTime m_LastReportedDate;
    Ref<System::String> m_Id;
    double m_PercentCompleted;
};

// Holds the texts for both the achieved and the unachieved case. The class does not know the
// player's progress, so its user picks the one to show.
class AchievementDescription : public ScriptRuntime::Object
{
public:
    // Mind the order of the last two arguments: bool and int32_t convert into each other, so the
    // compiler accepts them swapped. Points 10 would then become hidden = true, and hidden = true
    // would become 1 point.
    void ctor(Ref<System::String> id, Ref<System::String> title, Ref<Texture2D> image, Ref<System::String> achievedDescription,
              Ref<System::String> unachievedDescription, bool hidden, int32_t points);

    void SetImage(Ref<Texture2D> image) { m_Image = std::move(image); }
    Ref<Texture2D> image() const { return m_Image; }
    Ref<System::String> id() const { return m_Id; }
    void set_id(Ref<System::String> value) { m_Id = std::move(value); }
    Ref<System::String> title() const { return m_Title; }
    Ref<System::String> achievedDescription() const { return m_AchievedDescription; }
    Ref<System::String> unachievedDescription() const { return m_UnachievedDescription; }
    bool hidden() const { return m_Hidden; }
    int32_t points() const { return m_Points; }
    Ref<System::String> ToString();

    Ref<System::String> m_Title;
    Ref<Texture2D> m_Image;
    Ref<System::String> m_AchievedDescription;
    Ref<System::String> m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    Ref<System::String> m_Id;
};

class Score : public ScriptRuntime::Object
{
public:
    // Dated now (local time), placeholder formatted value and user, rank -1.
    void ctor(Ref<System::String> leaderboardID, int64_t value);
    void ctor(Ref<System::String> leaderboardID, int64_t value, Ref<System::String> userID, System::DateTime date, Ref<System::String> formattedValue,
              int32_t rank);

    Ref<System::String> leaderboardID() const { return m_LeaderboardID; }
    void set_leaderboardID(Ref<System::String> value) { m_LeaderboardID = std::move(value); }
    int64_t value() const { return m_Value; }
    // Does not touch m_FormattedValue: a score changed from 100 to 500 keeps the display text it
    // had.
    void set_value(int64_t value) { m_Value = value; }
    System::DateTime date() const { return m_Date; }
    Ref<System::String> formattedValue() const { return m_FormattedValue; }
    Ref<System::String> userID() const { return m_UserID; }
    int32_t rank() const { return m_Rank; }
    Ref<System::String> ToString();

    System::DateTime m_Date;
    Ref<System::String> m_FormattedValue;
    Ref<System::String> m_UserID;
    int32_t m_Rank;
    Ref<System::String> m_LeaderboardID;
    int64_t m_Value;
};

// Combines a question and its answer: id, scopes, range and user filter say which scores are
// wanted, while scores, title, largest range and local user score hold what was found. Changing
// the question does not clear the answer already stored.
class Leaderboard : public ScriptRuntime::Object
{
public:
    // Ranks 1 to 10 of everyone, all time; no scores and no user filter yet.
    void ctor();

    void SetLocalUserScore(Ref<Score> score) { m_LocalUserScore = std::move(score); }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(Ref<RefArray<Score>> scores) { m_Scores = std::move(scores); }
    void SetTitle(Ref<System::String> title) { m_Title = std::move(title); }
    Ref<RefArray<System::String>> GetUserFilter() const { return m_UserIDs; }
    // An empty array means no filter. Null is stored as well, but makes a later ToString raise an
    // exception.
    void SetUserFilter(Ref<RefArray<System::String>> userIDs) { m_UserIDs = std::move(userIDs); }

    Ref<System::String> id() const { return m_Id; }
    void set_id(Ref<System::String> value) { m_Id = std::move(value); }
    PlayerScope userScope() const { return m_UserScope; }
    void set_userScope(PlayerScope value) { m_UserScope = value; }
    Range range() const { return m_Range; }
    void set_range(Range value) { m_Range = value; }
    TimeScope timeScope() const { return m_TimeScope; }
    void set_timeScope(TimeScope value) { m_TimeScope = value; }
    bool loading() const { return m_Loading; }
    Ref<Score> localUserScore() const { return m_LocalUserScore; }
    uint32_t maxRange() const { return m_MaxRange; }
    Ref<RefArray<Score>> scores() const { return m_Scores; }
    Ref<System::String> title() const { return m_Title; }
    // A null score or user-id array raises NullReferenceException.
    Ref<System::String> ToString();

    bool m_Loading;
    Ref<Score> m_LocalUserScore;
    uint32_t m_MaxRange;
    Ref<RefArray<Score>> m_Scores;
    Ref<System::String> m_Title;
    Ref<RefArray<System::String>> m_UserIDs;
    Ref<System::String> m_Id;
    PlayerScope m_UserScope;
    Range m_Range;
    TimeScope m_TimeScope;
};

// A script's completion as an object, so that it can travel through the platform's
// backend and come back with the answer. An empty handler stands for a null callback.
template<typename Derived, typename... A>
class SocialCallback : public ScriptRuntime::Object
{
public:
    using Handler = ScriptRuntime::Delegate<void(A...)>;

    // Turns a script's handler into the object that the platform methods take. With an empty
    // handler no object is made, so whoever receives the result tests the Ref for null before
    // calling Invoke.
    static Ref<Derived> Of(Handler handler)
    {
        if (!handler)
            return nullptr;
        // Creates the derived class, not this template, because the derived classes are the ones
        // registered with the runtime. The handler is filled in afterwards, as New gets no
        // arguments here.
        Ref<Derived> callback = ScriptRuntime::New<Derived>();
        callback->m_Handler = std::move(handler);
        return callback;
    }
    // Calls the handler without testing it and relies on Of having turned empty ones away. The
    // object is not used up by a call, so nothing here prevents a second Invoke.
    void Invoke(A... arguments) { m_Handler(arguments...); }
    // Static and typed on Object so that the registration can take it as a plain function. The
    // cast holds only for objects of this very instantiation.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        static_cast<SocialCallback*>(object)->m_Handler.VisitReferences(visitor);
    }

    // Not visible to the runtime as a field; Traverse reports what it refers to.
    Handler m_Handler;
};
// The callback classes add no members. Their worth is in being separate types, which can be
// registered by name and tell apart overloads such as the two Authenticate methods.
class BoolCallback : public SocialCallback<BoolCallback, bool>
{
};
class AuthenticateCallback : public SocialCallback<AuthenticateCallback, bool, Ref<System::String>>
{
};
class AchievementDescriptionsCallback : public SocialCallback<AchievementDescriptionsCallback, Ref<RefArray<AchievementDescription>>>
{
};
class AchievementsCallback : public SocialCallback<AchievementsCallback, Ref<RefArray<Achievement>>>
{
};
class ScoresCallback : public SocialCallback<ScoresCallback, Ref<RefArray<Score>>>
{
};
class ProfilesCallback : public SocialCallback<ProfilesCallback, Ref<RefArray<UserProfile>>>
{
};

// What a social platform offers scripts.
class ISocialPlatform : public ScriptRuntime::Object
{
public:
    virtual Ref<LocalUser> localUser() = 0;
    virtual void ReportProgress(Ref<System::String> achievementID, double progress, Ref<BoolCallback> callback) = 0;
    virtual void ReportScore(int64_t score, Ref<System::String> board, Ref<BoolCallback> callback) = 0;
    // The two overloads differ in the callback alone: the second form also passes a string with
    // the result. A bare nullptr would fit both and not compile, so a call without a callback
    // needs a typed null Ref.
    virtual void Authenticate(Ref<LocalUser> user, Ref<BoolCallback> callback) = 0;
    virtual void Authenticate(Ref<LocalUser> user, Ref<AuthenticateCallback> callback) = 0;
    virtual void LoadFriends(Ref<LocalUser> user, Ref<BoolCallback> callback) = 0;
    virtual void LoadAchievementDescriptions(Ref<AchievementDescriptionsCallback> callback) = 0;
    virtual void LoadAchievements(Ref<AchievementsCallback> callback) = 0;
    virtual void LoadScores(Ref<System::String> leaderboardID, Ref<ScoresCallback> callback) = 0;
    // The board comes as a plain Object, so the signature does not promise a Leaderboard, and an
    // implementation has to find out what it was given. GetLoading takes its board the same way.
    virtual void LoadScores(Ref<ScriptRuntime::Object> board, Ref<BoolCallback> callback) = 0;
    virtual bool GetLoading(Ref<ScriptRuntime::Object> board) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void LoadUsers(Ref<RefArray<System::String>> userIDs, Ref<ProfilesCallback> callback) = 0;
    virtual Ref<Leaderboard> CreateLeaderboard() = 0;
    virtual Ref<Achievement> CreateAchievement() = 0;
};

class ActiveSocialPlatform : public ScriptRuntime::Object
{
public:
    // The run's platform, made on first use.
    static Ref<ISocialPlatform> Instance();
    static Ref<ISocialPlatform> CreateDefaultPlatform();
};

// The facade game scripts use; every call asks for the active platform anew.
class SocialAccess : public ScriptRuntime::Object
{
public:
    // Keeps no platform of its own. The three methods below go through here, so they reach the
    // same object as LocalUser::Authenticate.
    static Ref<ISocialPlatform> Active() { return ActiveSocialPlatform::Instance(); }
    static Ref<LocalUser> localUser() { return Active()->localUser(); }
    static void ReportProgress(Ref<System::String> achievementID, double progress, Ref<BoolCallback> callback)
    {
        Active()->ReportProgress(std::move(achievementID), progress, std::move(callback));
    }
    static void ReportScore(int64_t score, Ref<System::String> board, Ref<BoolCallback> callback)
    {
        Active()->ReportScore(score, std::move(board), std::move(callback));
    }
};
} // namespace NuvroEngine::SocialPlatforms
