/*
 * Gives new social records their starting values, renders them as text, hands out the run's
 * platform object and registers the whole model with the script runtime. Where a class has several
 * constructors, the shorter ones pass placeholders on to the longest, which stores them. The
 * ToString methods join the results of the TextOf overloads into a script string. Sign-in goes
 * from a LocalUser through ActiveSocialPlatform to the object kept in s_ActivePlatform. The
 * registration blocks tie script names to C++ members, so a changed member has to be followed up
 * there.
 */
#include "ScriptApi/GameCenterModule/SocialPlatforms.h"

#include <cstdio>
#include <string>

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"

namespace NuvroEngine::SocialPlatforms
{
namespace
{
constexpr const char* kFieldSeparator = " - ";

// Takes the raw pointer, hence the Get() in the callers. A plain C string would not come here: it
// converts to bool and would print as True.
std::string TextOf(const System::String* text)
{
    return System::String::Utf8Of(text);
}

std::string TextOf(bool value)
{
    return value ? "True" : "False";
}

// The enum's number is the index into the table, so the names must keep the order of the header's
// values: Offline is 3 and kNames[3] is "Offline".
std::string TextOf(ProfileState state)
{
    static const char* const kNames[] = {"Online", "OnlineAndAway", "OnlineAndBusy", "Offline", "Playing"};
    const int32_t index = int32_t(state);
    // The index is signed, so both bounds are checked before the table is read. A number outside
    // the enum prints as digits: 7 gives "7".
    return index >= 0 && index < 5 ? kNames[index] : std::to_string(index);
}

std::string TextOf(PlayerScope scope)
{
    return scope == PlayerScope::Global ? "Global" : scope == PlayerScope::FriendsOnly ? "FriendsOnly" : std::to_string(int32_t(scope));
}

std::string TextOf(TimeScope scope)
{
    static const char* const kNames[] = {"Today", "Week", "AllTime"};
    const int32_t index = int32_t(scope);
    return index >= 0 && index < 3 ? kNames[index] : std::to_string(index);
}

// The date as year-month-day hours:minutes:seconds, from the days since 0001-01-01.
std::string TextOf(System::DateTime date)
{
    const int64_t seconds = date.Ticks() / System::DateTime::kTicksPerSecond;
    int64_t days = seconds / 86400;
    const int64_t daySeconds = seconds % 86400;
    // Civil date from days, counted from 0000-03-01 so that leap days end a year.
    days += 306;
    // The Gregorian leap pattern repeats after 400 years, which are 146097 days, so the rest works
    // inside one such cycle. Take 2000-02-29: the shifted count 730484 gives era 4 and day 146096,
    // the last of its cycle.
    const int64_t era = days / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Removes the leap days before dividing by 365: one per 1460 days, given back per 36524 days
    // for century years without one, and removed again on the cycle's last day. Day 146096 gives
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year too far.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    // Subtracts the full years before this one with their leap days, so 1 March is day 0. The
    // example gives 146096 - (145635 + 99 - 3) = 365.
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // March to July and August to December each last 153 days over five months, so a linear
    // formula finds the month, counted from March as 0. Day 365 gives 1827 / 153 = 11, February.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    // The formula run backwards gives the days before this month: (1683 + 2) / 5 = 337, and 365 -
    // 337 + 1 is day 29.
    const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February belong to the shifted year that began the March before, so they add
    // one: 399 + 4 * 400 + 1 = 2000. Tick 0 becomes shifted day 306 and comes out as 0001-01-01.
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[64];
    // The casts match %lld, since int64_t is not long long on every platform. Second 45296 of a
    // day prints as 12:34:56.
    std::snprintf(text, sizeof(text), "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(daySeconds / 3600), static_cast<long long>(daySeconds / 60 % 60),
                  static_cast<long long>(daySeconds % 60));
    return text;
}

Ref<System::String> Text(const char* text)
{
    return System::String::New(text);
}

// Gives list fields an array of length zero in place of null, so a fresh record can be asked for
// its Length().
template<typename T>
Ref<RefArray<T>> EmptyArray()
{
    return ScriptRuntime::NewArray<Ref<T>>(0);
}

// Filled on demand by Instance(), its one user, so no platform is built at program start.
ScriptRuntime::RunObject<ISocialPlatform> s_ActivePlatform;
} // namespace

// ctor is an ordinary member function, so one overload can call another on the same object. Each
// default profile gets a texture of its own, even if SetImage replaces it right afterwards.
void UserProfile::ctor()
{
    ctor(Text(kPlaceholderUserName), Text(kPlaceholderUserId), false, ProfileState::Offline, ScriptRuntime::New<Texture2D>(32, 32));
}

// Stores the values without checks; a null name, id or image stays null in its field.
void UserProfile::ctor(Ref<System::String> name, Ref<System::String> id, bool isFriend, ProfileState state, Ref<Texture2D> image)
{
    m_UserName = std::move(name);
    m_ID = std::move(id);
    m_IsFriend = isFriend;
    m_State = state;
    m_Image = std::move(image);
}

// Puts the id before the name, unlike the constructor, and leaves the image out. A default profile
// reads "0 - Uninitialized - False - Offline".
Ref<System::String> UserProfile::ToString()
{
    return System::String::New(TextOf(m_ID.Get()) + kFieldSeparator + TextOf(m_UserName.Get()) + kFieldSeparator + TextOf(m_IsFriend) + kFieldSeparator +
                               TextOf(m_State));
}

void LocalUser::ctor()
{
    // Sets the inherited fields, which nothing else in this constructor does. The class name is
    // needed: a bare ctor() would call this same method again without end.
    UserProfile::ctor();
    m_Friends = EmptyArray<UserProfile>();
    m_Authenticated = false;
    m_Underage = false;
}

// Hands itself over as the user to sign in, so the platform gets this very object. The method
// leaves m_Authenticated alone and passes the callback on as it came, null included. The first use
// may also create the platform.
void LocalUser::Authenticate(Ref<BoolCallback> callback)
{
    ActiveSocialPlatform::Instance()->Authenticate(Ref<LocalUser>(this), std::move(callback));
}

// Percentage and completed flag are independent: 100.0 with completed false is stored just so, and
// the percentage is not held to a range.
void Achievement::ctor(Ref<System::String> id, double percentCompleted, bool completed, bool hidden, System::DateTime lastReportedDate)
{
    m_Id = std::move(id);
    m_PercentCompleted = percentCompleted;
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

// Zero ticks go through TextOf as 0001-01-01 00:00:00, so the record can be printed before it has
// a report date.
void Achievement::ctor(Ref<System::String> id, double percentCompleted)
{
    ctor(std::move(id), percentCompleted, false, false, System::DateTime::FromTicks(0, System::DateTime::kUnspecified));
}

void Achievement::ctor()
{
    ctor(Text(kPlaceholderAchievementId), 0.0);
}

// std::to_string writes the percentage with six decimals: a default achievement reads "unknown -
// 0.000000 - False - False - 0001-01-01 00:00:00".
Ref<System::String> Achievement::ToString()
{
    return System::String::New(TextOf(m_Id.Get()) + kFieldSeparator + std::to_string(m_PercentCompleted) + kFieldSeparator + TextOf(m_Completed) +
                               kFieldSeparator + TextOf(m_Hidden) + kFieldSeparator + TextOf(m_LastReportedDate));
}

void AchievementDescription::ctor(Ref<System::String> id, Ref<System::String> title, Ref<Texture2D> image, Ref<System::String> achievedDescription,
                                  Ref<System::String> unachievedDescription, bool hidden, int32_t points)
{
    m_Id = std::move(id);
    m_Title = std::move(title);
    m_Image = std::move(image);
    m_AchievedDescription = std::move(achievedDescription);
    m_UnachievedDescription = std::move(unachievedDescription);
    m_Hidden = hidden;
    m_Points = points;
}

// Writes the points before the hidden flag, the other way round from the constructor, and skips
// the image.
Ref<System::String> AchievementDescription::ToString()
{
    return System::String::New(TextOf(m_Id.Get()) + kFieldSeparator + TextOf(m_Title.Get()) + kFieldSeparator + TextOf(m_AchievedDescription.Get()) +
                               kFieldSeparator + TextOf(m_UnachievedDescription.Get()) + kFieldSeparator + std::to_string(m_Points) + kFieldSeparator +
                               TextOf(m_Hidden));
}

// Reads the clock at this moment, so scores made one after the other can differ in date. The
// display text does not follow the number: value 250 still gets "0".
void Score::ctor(Ref<System::String> leaderboardID, int64_t value)
{
    ctor(std::move(leaderboardID), value, Text(kPlaceholderUserId), System::DateTime::Now(), Text(kPlaceholderFormattedValue), -1);
}

void Score::ctor(Ref<System::String> leaderboardID, int64_t value, Ref<System::String> userID, System::DateTime date, Ref<System::String> formattedValue,
                 int32_t rank)
{
    m_LeaderboardID = std::move(leaderboardID);
    m_Value = value;
    m_UserID = std::move(userID);
    m_Date = date;
    m_FormattedValue = std::move(formattedValue);
    m_Rank = rank;
}

// Prints the leaderboard id under the label Category and leaves out the formatted value.
Ref<System::String> Score::ToString()
{
    return System::String::New("Rank: '" + std::to_string(m_Rank) + "' Value: '" + std::to_string(m_Value) + "' Category: '" + TextOf(m_LeaderboardID.Get()) +
                               "' PlayerID: '" + TextOf(m_UserID.Get()) + "' Date: '" + TextOf(m_Date) + "'");
}

void Leaderboard::ctor()
{
    m_Id = Text(kPlaceholderLeaderboard);
    m_Range = Range{1, 10};
    m_UserScope = PlayerScope::Global;
    m_TimeScope = TimeScope::AllTime;
    m_Loading = false;
    // Makes localUserScore() usable before any scores arrive. The object has value 0 and rank -1,
    // and its date is the time this leaderboard was made.
    m_LocalUserScore = ScriptRuntime::New<Score>(Text(kPlaceholderLeaderboard), int64_t(0));
    m_MaxRange = 0;
    // This array and m_UserIDs start out empty and not null, because ToString reads the length of
    // both.
    m_Scores = EmptyArray<Score>();
    m_Title = Text(kPlaceholderLeaderboard);
    m_UserIDs = EmptyArray<System::String>();
}

Ref<System::String> Leaderboard::ToString()
{
    // SetScores and SetUserFilter store null without a check, so the case can arise after
    // construction and is caught before the lengths are read.
    if (m_Scores.Get() == nullptr || m_UserIDs.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Shows the range as start and count, not start and end, and the two arrays by length alone. A
    // fresh board gives Range: [1,10] and Scores: '0'.
    return System::String::New("ID: '" + TextOf(m_Id.Get()) + "' Title: '" + TextOf(m_Title.Get()) + "' Loading: '" + TextOf(m_Loading) + "' Range: [" +
                               std::to_string(m_Range.from) + "," + std::to_string(m_Range.count) + "] MaxRange: '" + std::to_string(m_MaxRange) +
                               "' Scores: '" + std::to_string(m_Scores->Length()) + "' UserScope: '" + TextOf(m_UserScope) + "' TimeScope: '" +
                               TextOf(m_TimeScope) + "' UserFilter: '" + std::to_string(m_UserIDs->Length()) + "'");
}

// Passes the maker as a function pointer, so that it runs when GetOrMake has no object yet.
// LocalUser and SocialAccess both come through here and so reach the same platform.
Ref<ISocialPlatform> ActiveSocialPlatform::Instance()
{
    return s_ActivePlatform.GetOrMake(&CreateDefaultPlatform);
}

// Makes a new GameCenterPlatform on each call and does not put it into s_ActivePlatform; keeping
// it is the business of Instance(). Scripts can call this too, and then hold an object apart from
// the active one.
Ref<ISocialPlatform> ActiveSocialPlatform::CreateDefaultPlatform()
{
    return ScriptRuntime::New<GameCenter::GameCenterPlatform>();
}
} // namespace NuvroEngine::SocialPlatforms

using NuvroEngine::SocialPlatforms::Achievement;
using NuvroEngine::SocialPlatforms::AchievementDescription;
using NuvroEngine::SocialPlatforms::AchievementDescriptionsCallback;
using NuvroEngine::SocialPlatforms::AchievementsCallback;
using NuvroEngine::SocialPlatforms::ActiveSocialPlatform;
using NuvroEngine::SocialPlatforms::AuthenticateCallback;
using NuvroEngine::SocialPlatforms::BoolCallback;
using NuvroEngine::SocialPlatforms::ISocialPlatform;
using NuvroEngine::SocialPlatforms::Leaderboard;
using NuvroEngine::SocialPlatforms::LocalUser;
using NuvroEngine::SocialPlatforms::PlayerScope;
using NuvroEngine::SocialPlatforms::ProfileState;
using NuvroEngine::SocialPlatforms::ProfilesCallback;
using NuvroEngine::SocialPlatforms::Range;
using NuvroEngine::SocialPlatforms::Ref;
using NuvroEngine::SocialPlatforms::Score;
using NuvroEngine::SocialPlatforms::ScoresCallback;
using NuvroEngine::SocialPlatforms::SocialAccess;
using NuvroEngine::SocialPlatforms::TimeScope;
using NuvroEngine::SocialPlatforms::UserProfile;
namespace
{
constexpr const char* kGameCenterModule = "NuvroEngine.GameCenterModule.dll";
constexpr const char* kSocialPlatforms = "NuvroEngine.SocialPlatforms";
// These types exist to give the script interfaces a C++ type to be registered under. The C++
// classes do not derive from them; Implements makes the link, so a declaration without a body is
// enough.
struct ILocalUserTag;
struct IUserProfileTag;
struct IAchievementTag;
struct IAchievementDescriptionTag;
struct IScoreTag;
struct ILeaderboardTag;
} // namespace

// The value names are written out here and again in TextOf, so a new or renamed value needs a
// change in both places. The same goes for the next two enums.
NUVRO_SCRIPT_STRUCT(PlayerScope, kGameCenterModule, kSocialPlatforms, "PlayerScope")
{
    c.EnumValue("Global", PlayerScope::Global);
    c.EnumValue("FriendsOnly", PlayerScope::FriendsOnly);
}
NUVRO_SCRIPT_STRUCT(TimeScope, kGameCenterModule, kSocialPlatforms, "TimeScope")
{
    c.EnumValue("Today", TimeScope::Today);
    c.EnumValue("Week", TimeScope::Week);
    c.EnumValue("AllTime", TimeScope::AllTime);
}
NUVRO_SCRIPT_STRUCT(ProfileState, kGameCenterModule, kSocialPlatforms, "ProfileState")
{
    c.EnumValue("Online", ProfileState::Online);
    c.EnumValue("OnlineAndAway", ProfileState::OnlineAndAway);
    c.EnumValue("OnlineAndBusy", ProfileState::OnlineAndBusy);
    c.EnumValue("Offline", ProfileState::Offline);
    c.EnumValue("Playing", ProfileState::Playing);
}
NUVRO_SCRIPT_STRUCT(Range, kGameCenterModule, kSocialPlatforms, "Range")
{
    c.Field("from", &Range::from);
    c.Field("count", &Range::count);
}
NUVRO_SCRIPT_INTERFACE(ILocalUserTag, kGameCenterModule, kSocialPlatforms, "ILocalUser")
{
    c.AbstractMethod<void, Ref<BoolCallback>>("Authenticate");
    c.AbstractMethod<bool>("get_authenticated");
}
// This interface and the next three list no methods: they mark a type, and its members are
// registered on the class.
NUVRO_SCRIPT_INTERFACE(IUserProfileTag, kGameCenterModule, kSocialPlatforms, "IUserProfile") {}
NUVRO_SCRIPT_INTERFACE(IAchievementTag, kGameCenterModule, kSocialPlatforms, "IAchievement") {}
NUVRO_SCRIPT_INTERFACE(IAchievementDescriptionTag, kGameCenterModule, kSocialPlatforms, "IAchievementDescription") {}
NUVRO_SCRIPT_INTERFACE(IScoreTag, kGameCenterModule, kSocialPlatforms, "IScore") {}
// Lists getters alone, for the four values that Leaderboard also lets scripts set.
NUVRO_SCRIPT_INTERFACE(ILeaderboardTag, kGameCenterModule, kSocialPlatforms, "ILeaderboard")
{
    c.AbstractMethod<Ref<System::String>>("get_id");
    c.AbstractMethod<PlayerScope>("get_userScope");
    c.AbstractMethod<Range>("get_range");
    c.AbstractMethod<TimeScope>("get_timeScope");
}
// Scripts reach the state as fields and through get_ methods, the .NET naming for property
// getters. The friend flag and the state have no setter method.
NUVRO_SCRIPT_CLASS(UserProfile, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "UserProfile")
{
    c.Implements<IUserProfileTag>();
    c.Field("m_UserName", &UserProfile::m_UserName);
    c.Field("m_ID", &UserProfile::m_ID);
    c.Field("m_IsFriend", &UserProfile::m_IsFriend);
    c.Field("m_State", &UserProfile::m_State);
    c.Field("m_Image", &UserProfile::m_Image);
    // ctor is overloaded, so &UserProfile::ctor alone names no single function; the cast picks one
    // by its signature.
    c.Method(".ctor", static_cast<void (UserProfile::*)()>(&UserProfile::ctor));
    c.Method(".ctor", static_cast<void (UserProfile::*)(Ref<System::String>, Ref<System::String>, bool, ProfileState, Ref<NuvroEngine::Texture2D>)>(
                          &UserProfile::ctor));
    c.Method("SetUserName", &UserProfile::SetUserName);
    c.Method("SetUserID", &UserProfile::SetUserID);
    c.Method("SetImage", &UserProfile::SetImage);
    c.Method("get_userName", &UserProfile::userName);
    c.Method("get_id", &UserProfile::id);
    c.Method("get_isFriend", &UserProfile::isFriend);
    c.Method("get_state", &UserProfile::state);
    c.Method("get_image", &UserProfile::image);
    c.Method("ToString", &UserProfile::ToString);
}
// Names UserProfile as the base and registers what LocalUser adds. ToString is not among it, so a
// local user prints as a profile, without the signed-in flag.
NUVRO_SCRIPT_CLASS(LocalUser, UserProfile, kGameCenterModule, kSocialPlatforms, "LocalUser")
{
    c.Implements<ILocalUserTag>();
    c.Field("m_Friends", &LocalUser::m_Friends);
    c.Field("m_Authenticated", &LocalUser::m_Authenticated);
    c.Field("m_Underage", &LocalUser::m_Underage);
    c.Method(".ctor", static_cast<void (LocalUser::*)()>(&LocalUser::ctor));
    c.Method("Authenticate", &LocalUser::Authenticate);
    c.Method("SetFriends", &LocalUser::SetFriends);
    c.Method("SetAuthenticated", &LocalUser::SetAuthenticated);
    c.Method("SetUnderage", &LocalUser::SetUnderage);
    c.Method("get_friends", &LocalUser::friends);
    c.Method("get_authenticated", &LocalUser::authenticated);
    c.Method("get_underage", &LocalUser::underage);
}
// The fields id and percentCompleted are registered without the m_ prefix of their C++ members,
// and they are the two with setter methods.
NUVRO_SCRIPT_CLASS(Achievement, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "Achievement")
{
    c.Implements<IAchievementTag>();
    c.Field("m_Completed", &Achievement::m_Completed);
    c.Field("m_Hidden", &Achievement::m_Hidden);
    c.Field("m_LastReportedDate", &Achievement::m_LastReportedDate);
    c.Field("id", &Achievement::m_Id);
    c.Field("percentCompleted", &Achievement::m_PercentCompleted);
    c.Method(".ctor", static_cast<void (Achievement::*)(Ref<System::String>, double, bool, bool, System::DateTime)>(&Achievement::ctor));
    c.Method(".ctor", static_cast<void (Achievement::*)(Ref<System::String>, double)>(&Achievement::ctor));
    c.Method(".ctor", static_cast<void (Achievement::*)()>(&Achievement::ctor));
    c.Method("get_id", &Achievement::id);
    c.Method("set_id", &Achievement::set_id);
    c.Method("get_percentCompleted", &Achievement::percentCompleted);
    c.Method("set_percentCompleted", &Achievement::set_percentCompleted);
    c.Method("get_completed", &Achievement::completed);
    c.Method("get_hidden", &Achievement::hidden);
    c.Method("get_lastReportedDate", &Achievement::lastReportedDate);
    c.Method("ToString", &Achievement::ToString);
}
NUVRO_SCRIPT_CLASS(AchievementDescription, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "AchievementDescription")
{
    c.Implements<IAchievementDescriptionTag>();
    c.Field("m_Title", &AchievementDescription::m_Title);
    c.Field("m_Image", &AchievementDescription::m_Image);
    c.Field("m_AchievedDescription", &AchievementDescription::m_AchievedDescription);
    c.Field("m_UnachievedDescription", &AchievementDescription::m_UnachievedDescription);
    c.Field("m_Hidden", &AchievementDescription::m_Hidden);
    c.Field("m_Points", &AchievementDescription::m_Points);
    c.Field("id", &AchievementDescription::m_Id);
    c.Method(".ctor", &AchievementDescription::ctor);
    c.Method("SetImage", &AchievementDescription::SetImage);
    c.Method("get_image", &AchievementDescription::image);
    c.Method("get_id", &AchievementDescription::id);
    c.Method("set_id", &AchievementDescription::set_id);
    c.Method("get_title", &AchievementDescription::title);
    c.Method("get_achievedDescription", &AchievementDescription::achievedDescription);
    c.Method("get_unachievedDescription", &AchievementDescription::unachievedDescription);
    c.Method("get_hidden", &AchievementDescription::hidden);
    c.Method("get_points", &AchievementDescription::points);
    c.Method("ToString", &AchievementDescription::ToString);
}
// As with Achievement, the two fields without the prefix, leaderboardID and value, are the ones
// scripts can set by method; the others have getters.
NUVRO_SCRIPT_CLASS(Score, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "Score")
{
    c.Implements<IScoreTag>();
    c.Field("m_Date", &Score::m_Date);
    c.Field("m_FormattedValue", &Score::m_FormattedValue);
    c.Field("m_UserID", &Score::m_UserID);
    c.Field("m_Rank", &Score::m_Rank);
    c.Field("leaderboardID", &Score::m_LeaderboardID);
    c.Field("value", &Score::m_Value);
    c.Method(".ctor", static_cast<void (Score::*)(Ref<System::String>, int64_t)>(&Score::ctor));
    c.Method(".ctor", static_cast<void (Score::*)(Ref<System::String>, int64_t, Ref<System::String>, System::DateTime, Ref<System::String>, int32_t)>(
                          &Score::ctor));
    c.Method("get_leaderboardID", &Score::leaderboardID);
    c.Method("set_leaderboardID", &Score::set_leaderboardID);
    c.Method("get_value", &Score::value);
    c.Method("set_value", &Score::set_value);
    c.Method("get_date", &Score::date);
    c.Method("get_formattedValue", &Score::formattedValue);
    c.Method("get_userID", &Score::userID);
    c.Method("get_rank", &Score::rank);
    c.Method("ToString", &Score::ToString);
}
// The members fall in two groups. The id, scopes and range have get_ and set_ pairs, while scores,
// title, largest range and local user score are replaced through Set methods. The loading flag has
// a getter but no setter method.
NUVRO_SCRIPT_CLASS(Leaderboard, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "Leaderboard")
{
    c.Implements<ILeaderboardTag>();
    c.Field("m_Loading", &Leaderboard::m_Loading);
    c.Field("m_LocalUserScore", &Leaderboard::m_LocalUserScore);
    c.Field("m_MaxRange", &Leaderboard::m_MaxRange);
    c.Field("m_Scores", &Leaderboard::m_Scores);
    c.Field("m_Title", &Leaderboard::m_Title);
    c.Field("m_UserIDs", &Leaderboard::m_UserIDs);
    c.Field("id", &Leaderboard::m_Id);
    c.Field("userScope", &Leaderboard::m_UserScope);
    c.Field("range", &Leaderboard::m_Range);
    c.Field("timeScope", &Leaderboard::m_TimeScope);
    c.Method(".ctor", &Leaderboard::ctor);
    c.Method("SetLocalUserScore", &Leaderboard::SetLocalUserScore);
    c.Method("SetMaxRange", &Leaderboard::SetMaxRange);
    c.Method("SetScores", &Leaderboard::SetScores);
    c.Method("SetTitle", &Leaderboard::SetTitle);
    c.Method("GetUserFilter", &Leaderboard::GetUserFilter);
    c.Method("SetUserFilter", &Leaderboard::SetUserFilter);
    c.Method("get_id", &Leaderboard::id);
    c.Method("set_id", &Leaderboard::set_id);
    c.Method("get_userScope", &Leaderboard::userScope);
    c.Method("set_userScope", &Leaderboard::set_userScope);
    c.Method("get_range", &Leaderboard::range);
    c.Method("set_range", &Leaderboard::set_range);
    c.Method("get_timeScope", &Leaderboard::timeScope);
    c.Method("set_timeScope", &Leaderboard::set_timeScope);
    c.Method("get_loading", &Leaderboard::loading);
    c.Method("get_localUserScore", &Leaderboard::localUserScore);
    c.Method("get_maxRange", &Leaderboard::maxRange);
    c.Method("get_scores", &Leaderboard::scores);
    c.Method("get_title", &Leaderboard::title);
    c.Method("ToString", &Leaderboard::ToString);
}
// The handler is not registered with Field, so the runtime learns of the references inside it
// through Traverse. Without this, objects that the handler alone keeps reachable could be missed.
NUVRO_SCRIPT_CLASS(BoolCallback, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "BoolCallback")
{
    c.Traverse(&BoolCallback::Traverse);
}
// Each callback class has its own SocialCallback base, and the cast inside Traverse fits that one
// base, so each class registers its own Traverse.
NUVRO_SCRIPT_CLASS(AuthenticateCallback, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "AuthenticateCallback")
{
    c.Traverse(&AuthenticateCallback::Traverse);
}
NUVRO_SCRIPT_CLASS(AchievementDescriptionsCallback, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "AchievementDescriptionsCallback")
{
    c.Traverse(&AchievementDescriptionsCallback::Traverse);
}
NUVRO_SCRIPT_CLASS(AchievementsCallback, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "AchievementsCallback")
{
    c.Traverse(&AchievementsCallback::Traverse);
}
NUVRO_SCRIPT_CLASS(ScoresCallback, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "ScoresCallback")
{
    c.Traverse(&ScoresCallback::Traverse);
}
NUVRO_SCRIPT_CLASS(ProfilesCallback, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "ProfilesCallback")
{
    c.Traverse(&ProfilesCallback::Traverse);
}
// The runtime has single inheritance only: the platform interface is the abstract base
// class of the one platform.
NUVRO_SCRIPT_CLASS(ISocialPlatform, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "ISocialPlatform") {}
NUVRO_SCRIPT_CLASS(ActiveSocialPlatform, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "ActiveSocialPlatform")
{
    // There is no matching set_Instance, so scripts cannot put another platform in place through
    // this class.
    c.Method("get_Instance", &ActiveSocialPlatform::Instance);
    c.Method("CreateDefaultPlatform", &ActiveSocialPlatform::CreateDefaultPlatform);
}
// Covers the platform, the local user and the two reports. Other operations, such as loading
// scores, are not on this facade and need the object from Active().
NUVRO_SCRIPT_CLASS(SocialAccess, ScriptRuntime::Object, kGameCenterModule, kSocialPlatforms, "SocialAccess")
{
    c.Method("get_Active", &SocialAccess::Active);
    c.Method("get_localUser", &SocialAccess::localUser);
    c.Method("ReportProgress", &SocialAccess::ReportProgress);
    c.Method("ReportScore", &SocialAccess::ReportScore);
}
