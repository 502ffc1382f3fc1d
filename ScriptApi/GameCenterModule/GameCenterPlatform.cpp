/*
 * Connects the script-side social API to the native Game Center backend, in both directions.
 * Requests go out through the ScriptCall objects; those that need a signed-in player first pass
 * RequireAuthentication and, when refused, answer their callback with false or an empty array.
 * Answers come back through the methods registered by name at the end: for friends, users and
 * achievement descriptions a Clear call sizes a shared array, Set calls fill it by index and a
 * Trigger call reports it. That shared state sits in one GameCenterStatics object, together with
 * the leaderboard loads, which stay listed there until a sweep finds them finished.
 */
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/GameCenterModule/GameCenterPlatformCalls.h"
#include "ScriptApi/Calls/GameCenterModule/GcLeaderboardCalls.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine::SocialPlatforms::GameCenter
{
namespace
{
using ScriptRuntime::ScriptCall;
using ScriptObject = ScriptRuntime::Object;

#define NUVRO_GAME_CENTER_CALL(name) "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name
// The template argument fixes each call's signature. The wrappers below pass raw pointers taken
// with Get() and turn enums into int32_t on the way out.
ScriptCall<GameCenterPlatformCalls::Authenticate> s_Authenticate;
ScriptCall<GameCenterPlatformCalls::GetAuthenticated> s_GetAuthenticated;
ScriptCall<GameCenterPlatformCalls::Internal_UserName> s_UserName;
ScriptCall<GameCenterPlatformCalls::Internal_UserID> s_UserID;
ScriptCall<GameCenterPlatformCalls::GetIsUnderage> s_GetIsUnderage;
ScriptCall<GameCenterPlatformCalls::GetUserImage> s_GetUserImage;
ScriptCall<GameCenterPlatformCalls::LoadFriends> s_LoadFriends;
ScriptCall<GameCenterPlatformCalls::InternalLoadAchievementDescriptions> s_LoadAchievementDescriptions;
ScriptCall<GameCenterPlatformCalls::InternalLoadAchievements> s_LoadAchievements;
ScriptCall<GameCenterPlatformCalls::InternalReportProgress> s_ReportProgress;
ScriptCall<GameCenterPlatformCalls::InternalReportScore> s_ReportScore;
ScriptCall<GameCenterPlatformCalls::InternalLoadScores> s_LoadScores;
ScriptCall<GameCenterPlatformCalls::Internal_ShowAchievementsUI> s_ShowAchievementsUI;
ScriptCall<GameCenterPlatformCalls::Internal_ShowLeaderboardUI> s_ShowLeaderboardUI;
ScriptCall<GameCenterPlatformCalls::Internal_LoadUsers> s_LoadUsers;
ScriptCall<GameCenterPlatformCalls::ResetAllAchievements> s_ResetAllAchievements;
ScriptCall<GameCenterPlatformCalls::ShowDefaultAchievementBanner> s_ShowDefaultAchievementBanner;
ScriptCall<GameCenterPlatformCalls::ShowSpecificLeaderboardUI> s_ShowSpecificLeaderboardUI;
#undef NUVRO_GAME_CENTER_CALL
// LoadScores returns the native handle that the other two calls take; GcLeaderboard keeps it
// between them.
ScriptCall<GcLeaderboardCalls::GcLeaderboard_LoadScores> s_LeaderboardLoadScores;
ScriptCall<GcLeaderboardCalls::GcLeaderboard_Loading> s_LeaderboardLoading;
ScriptCall<GcLeaderboardCalls::GcLeaderboard_Dispose> s_LeaderboardDispose;

constexpr const char* kNotAuthenticated = "Not authenticated";
constexpr const char* kNoAchievementDescriptions = "No achievement descriptions returned";
constexpr const char* kNoAchievements = "No achievements returned";
constexpr const char* kIndexOutOfRange = "Index out of bounds";

// Filled by the first GameCenterStatics::Get and emptied by Reset, after which the next Get builds
// a fresh object.
ScriptRuntime::RunObject<GameCenterStatics> s_Statics;

void LogInfo(const char* message)
{
    Debug::Log(System::String::New(message));
}

// Counts forward from the Unix epoch in DateTime ticks: 90 seconds gives the epoch plus 90 *
// kTicksPerSecond. The seconds are widened first because a tick is 100 nanoseconds, so 215 seconds
// would already exceed a 32-bit product. The kind stays unspecified, and no time zone is applied.
System::DateTime FromUnixSeconds(int32_t seconds)
{
    return System::DateTime::FromTicks(System::DateTime::kUnixEpochTicks + int64_t(seconds) * System::DateTime::kTicksPerSecond,
                                       System::DateTime::kUnspecified);
}

// Gives refused requests and new statics an array of length zero, so that receivers can read its
// length without a null test.
template<typename T>
Ref<RefArray<T>> EmptyArray()
{
    return ScriptRuntime::NewArray<Ref<T>>(0);
}

// Takes the reference itself, so that a replacement array lands in the statics. An array that
// already has the wanted length is kept with its entries: going from 3 to 3 leaves the old
// profiles in place until they are overwritten, while going from 3 to 2 starts with a new array.
void ResizeProfileArray(Ref<RefArray<UserProfile>>& array, int32_t size)
{
    if (array.Get() == nullptr || array->Length() != size)
        array = ScriptRuntime::NewArray<Ref<UserProfile>>(size);
}

// A missing array throws, but a bad index is only logged and the record dropped. With a length of
// 2, indices 0 and 1 are stored, and 2 or -1 are not. The test comes before the conversion, so no
// profile is built for a dropped record.
void StoreInArray(const GcUserProfileData& data, RefArray<UserProfile>* array, int32_t index)
{
    if (array == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (index < 0 || index >= array->Length())
    {
        LogInfo(kIndexOutOfRange);
        return;
    }
    (*array)[index] = data.ToUserProfile();
}

// The image goes onto the profile already in the slot, so StoreInArray has to have filled that
// index first. Index errors are logged and ignored as they are there, with a second line saying
// what was lost.
void SetProfileImage(RefArray<UserProfile>* array, Ref<Texture2D> texture, int32_t index)
{
    if (array == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (index < 0 || index >= array->Length())
    {
        LogInfo(kIndexOutOfRange);
        LogInfo("Could not set the image of a profile that is not in the list");
        return;
    }
    (*array)[index]->SetImage(std::move(texture));
}

// Null passes through as null, leaving each caller to decide what that means. An object of an
// unrelated class raises InvalidCastException, as a script cast would; subclasses of Leaderboard
// are accepted.
Ref<Leaderboard> AsLeaderboard(const Ref<ScriptObject>& board)
{
    if (board.Get() != nullptr && ScriptRuntime::ClassOf<Leaderboard>() != nullptr &&
        !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(board.Get()), ScriptRuntime::ClassOf<Leaderboard>()))
        ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
    return ScriptRuntime::StaticRefCast<Leaderboard>(board);
}

// Builds a new array of the same length and order, so record i becomes object i and an empty input
// gives an empty array. Null records throw. The input is a raw pointer, so the caller has to hold
// its reference until this returns.
template<typename Record, typename Result, typename Convert>
Ref<RefArray<Result>> ConvertAll(const ScriptRuntime::Array<Record>* records, Convert convert)
{
    if (records == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<RefArray<Result>> converted = ScriptRuntime::NewArray<Ref<Result>>(records->Length());
    for (int32_t i = 0; i < records->Length(); ++i)
        (*converted)[i] = convert((*records)[i]);
    return converted;
}

// Whether the oldest load of the board still runs (false without one); every load that
// finished releases its native record and leaves the list.
bool AnswerLoadingAndReleaseFinished(const Leaderboard* board)
{
    // A reference to the shared list, not a copy, so the removals below take effect in the
    // statics.
    System::Collections::Generic::List<Ref<GcLeaderboard>>& loads = *GameCenterStatics::Get().s_Leaderboards;
    bool answered = false;
    bool loading = false;
    // The header has no increment, because removing an entry moves the next one into the same
    // index. With one finished and one running load, index 0 is removed, the running load slides
    // into 0, and only then does the index advance to 1 and end the loop.
    for (int32_t i = 0; i < loads.Count();)
    {
        // An own reference, which keeps the load alive after RemoveAt has dropped the list's.
        Ref<GcLeaderboard> load = loads[i];
        // Asked once and before Dispose, which zeroes the handle this query needs. The same answer
        // then serves both the board's result and the decision to release.
        const bool stillLoading = load->Loading();
        // The first match settles the answer, but the loop goes on so that finished loads further
        // along are released too. If a board has a finished load followed by a running one, the
        // result is false.
        if (!answered && board != nullptr && load->Contains(board))
        {
            answered = true;
            loading = stillLoading;
        }
        if (stillLoading)
        {
            ++i;
            continue;
        }
        load->Dispose();
        loads.RemoveAt(i);
    }
    return loading;
}
} // namespace

// Here only the value 1 means friend, whereas the achievement flags below count any nonzero value
// as set. The record carries no presence, so the profile starts as Offline.
Ref<UserProfile> GcUserProfileData::ToUserProfile() const
{
    return ScriptRuntime::New<UserProfile>(userName, userID, isFriend == 1, ProfileState::Offline, image);
}

Ref<AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    return ScriptRuntime::New<AchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden != 0, m_Points);
}

// The report date arrives as Unix seconds and becomes a DateTime; the two integer flags become
// booleans, with any nonzero value true.
Ref<Achievement> GcAchievementData::ToAchievement() const
{
    return ScriptRuntime::New<Achievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0, FromUnixSeconds(m_LastReportedDate));
}

Ref<Score> GcScoreData::ToScore() const
{
    // Joins the two 32-bit halves. Each goes through uint32_t first, since a negative low half
    // would otherwise be sign-extended and overwrite the high bits. For example, high 1 and low -1
    // give 0x1FFFFFFFF, which is 8589934591, and -1 in both halves gives -1.
    const int64_t value = int64_t(uint64_t(uint32_t(m_ValueHigh)) << 32 | uint64_t(uint32_t(m_ValueLow)));
    return ScriptRuntime::New<Score>(m_Category, value, m_PlayerID, FromUnixSeconds(m_Date), m_FormattedValue, m_Rank);
}

// Makes the object on first use with empty arrays and an empty load list, so users of the list
// need no null test. The local user and the two callbacks are not set here; localUser creates the
// user when it is first asked for.
GameCenterStatics& GameCenterStatics::Get()
{
    return *s_Statics.GetOrMake([] {
        Ref<GameCenterStatics> statics = ScriptRuntime::New<GameCenterStatics>();
        statics->s_AchievementDescriptions = EmptyArray<AchievementDescription>();
        statics->s_Friends = EmptyArray<UserProfile>();
        statics->s_Users = EmptyArray<UserProfile>();
        statics->s_Leaderboards = ScriptRuntime::New<System::Collections::Generic::List<Ref<GcLeaderboard>>>();
        return statics;
    });
}

void GameCenterStatics::Reset()
{
    s_Statics.Clear();
}

// Releases a native record that nobody disposed of by hand; after an explicit Dispose the handle
// is zero and nothing is left to do. The catch is needed because a destructor is noexcept by
// default, so an escaping script exception would end the process.
GcLeaderboard::~GcLeaderboard()
{
    try
    {
        Dispose();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        // A finaliser has no caller to hand the error to.
    }
}

// Passes this object along with the query and keeps the returned handle, on which Loading and
// Dispose depend. The board's name, range, filter and scopes are read by the caller; this method
// only forwards them.
void GcLeaderboard::StartLoad(Ref<System::String> id, int32_t from, int32_t count, Ref<RefArray<System::String>> userIDs, PlayerScope playerScope,
                              TimeScope timeScope, Ref<BoolCallback> callback)
{
    m_InternalLeaderboard =
        s_LeaderboardLoadScores(this, id.Get(), from, count, userIDs.Get(), int32_t(playerScope), int32_t(timeScope), callback.Get());
}

bool GcLeaderboard::Loading()
{
    return s_LeaderboardLoading(m_InternalLeaderboard);
}

// Zero marks a record that was never obtained or is already released. Clearing the handle after
// the release makes a second call harmless, which matters because both the sweep and the
// destructor call this.
void GcLeaderboard::Dispose()
{
    if (m_InternalLeaderboard == 0)
        return;
    s_LeaderboardDispose(m_InternalLeaderboard);
    m_InternalLeaderboard = 0;
}

// Without a board the scores are dropped before the data is looked at, so null data throws only
// when there is a board to fill. The board receives a new array holding the scores in the order
// they came.
void GcLeaderboard::SetScores(Ref<ScriptRuntime::Array<GcScoreData>> scoreData)
{
    if (m_GenericLeaderboard.Get() == nullptr)
        return;
    m_GenericLeaderboard->SetScores(ConvertAll<GcScoreData, Score>(scoreData.Get(), [](const GcScoreData& data) { return data.ToScore(); }));
}

// Like the other setters, does nothing without a board; the record is converted only when there is
// somewhere to put it.
void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(scoreData.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(Ref<System::String> title)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetTitle(std::move(title));
}

// Narrows the two-argument sign-in answer to a plain success flag. The error text is dropped,
// since a BoolCallback has no parameter for it.
void AuthenticateAdapter::Call(bool success, Ref<System::String>)
{
    if (m_Callback.Get() != nullptr)
        m_Callback->Invoke(success);
}

// One user object is made and then updated in place, so references handed out earlier see later
// changes. The full refresh runs only while the player is signed in and the id is still the
// placeholder; once a real id is stored, a call costs a single native query. A null id does not
// trigger a refresh.
Ref<LocalUser> GameCenterPlatform::localUser()
{
    GameCenterStatics& statics = GameCenterStatics::Get();
    if (statics.s_LocalUser.Get() == nullptr)
        statics.s_LocalUser = ScriptRuntime::New<LocalUser>();
    if (s_GetAuthenticated())
    {
        const System::String* id = statics.s_LocalUser->id().Get();
        if (id != nullptr && id->ToUtf8() == kPlaceholderUserId)
            RefreshLocalUser();
    }
    return statics.s_LocalUser;
}

// Copies the native player's state into the existing user object. It does not create one, so
// localUser must have run before, or this throws a null reference.
void GameCenterPlatform::RefreshLocalUser()
{
    LocalUser* user = GameCenterStatics::Get().s_LocalUser.Get();
    if (user == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    user->SetAuthenticated(s_GetAuthenticated());
    user->SetUserName(ScriptRuntime::StaticRefCast<System::String>(s_UserName()));
    user->SetUserID(ScriptRuntime::StaticRefCast<System::String>(s_UserID()));
    user->SetUnderage(s_GetIsUnderage());
    user->SetImage(CastTo<Texture2D>(s_GetUserImage().Get()));
}

// Asks the active platform's local user, not the native side directly. When this class is the
// active platform, that passes through localUser and may refresh the user first. A refusal is only
// logged here; answering the callback is left to the caller.
bool GameCenterPlatform::RequireAuthentication()
{
    Ref<LocalUser> user = ActiveSocialPlatform::Instance()->localUser();
    if (user->authenticated())
        return true;
    LogInfo(kNotAuthenticated);
    return false;
}

// The native call takes no callback, so it is parked in the statics for
// AuthenticateCallbackWrapper. It is stored before the call, so that an answer arriving during the
// call already finds it. There is one slot: a second request before the answer replaces the first
// callback.
void GameCenterPlatform::Authenticate(Ref<LocalUser>, Ref<AuthenticateCallback> callback)
{
    GameCenterStatics::Get().s_AuthCallback = std::move(callback);
    s_Authenticate();
}

// Wraps the simple callback in an adapter so both overloads share one path. A null callback is
// fine, because the adapter tests for it when the answer comes.
void GameCenterPlatform::Authenticate(Ref<LocalUser> user, Ref<BoolCallback> callback)
{
    Ref<AuthenticateAdapter> adapter = ScriptRuntime::New<AuthenticateAdapter>();
    adapter->m_Callback = std::move(callback);
    Authenticate(std::move(user), AuthenticateCallback::Of(AuthenticateCallback::Handler(adapter, &AuthenticateAdapter::Call)));
}

// When refused, the callback hears false at once, before this method returns, so the caller is not
// left waiting. When allowed, the callback travels with the native request.
void GameCenterPlatform::LoadFriends(Ref<LocalUser>, Ref<BoolCallback> callback)
{
    if (RequireAuthentication())
        s_LoadFriends(callback.Get());
    else if (callback.Get() != nullptr)
        callback->Invoke(false);
}

// A refused request answers with an empty array and not null, so handlers can loop over the result
// without a test.
void GameCenterPlatform::LoadAchievementDescriptions(Ref<AchievementDescriptionsCallback> callback)
{
    if (RequireAuthentication())
        s_LoadAchievementDescriptions(callback.Get());
    else if (callback.Get() != nullptr)
        callback->Invoke(EmptyArray<AchievementDescription>());
}

void GameCenterPlatform::ReportProgress(Ref<System::String> achievementID, double progress, Ref<BoolCallback> callback)
{
    if (RequireAuthentication())
        s_ReportProgress(achievementID.Get(), progress, callback.Get());
    else if (callback.Get() != nullptr)
        callback->Invoke(false);
}

void GameCenterPlatform::LoadAchievements(Ref<AchievementsCallback> callback)
{
    if (RequireAuthentication())
        s_LoadAchievements(callback.Get());
    else if (callback.Get() != nullptr)
        callback->Invoke(EmptyArray<Achievement>());
}

// Follows the same pattern as ReportProgress: the native side gets the score and the callback only
// when signed in, otherwise the callback hears false.
void GameCenterPlatform::ReportScore(int64_t score, Ref<System::String> board, Ref<BoolCallback> callback)
{
    if (RequireAuthentication())
        s_ReportScore(score, board.Get(), callback.Get());
    else if (callback.Get() != nullptr)
        callback->Invoke(false);
}

// This overload works from an id alone and delivers Score objects to the callback. It makes no
// GcLeaderboard, so GetLoading does not know of it.
void GameCenterPlatform::LoadScores(Ref<System::String> leaderboardID, Ref<ScoresCallback> callback)
{
    if (RequireAuthentication())
        s_LoadScores(leaderboardID.Get(), callback.Get());
    else if (callback.Get() != nullptr)
        callback->Invoke(EmptyArray<Score>());
}

// Fills a given board through a GcLeaderboard. The sign-in test comes before the cast, so an
// object of the wrong class raises nothing while signed out.
void GameCenterPlatform::LoadScores(Ref<ScriptObject> board, Ref<BoolCallback> callback)
{
    if (!RequireAuthentication())
    {
        if (callback.Get() != nullptr)
            callback->Invoke(false);
        return;
    }
    Ref<Leaderboard> leaderboard = AsLeaderboard(board);
    // Loads that finished have handed over their scores: their native records go now
    // instead of living for the rest of the run.
    AnswerLoadingAndReleaseFinished(nullptr);
    Ref<GcLeaderboard> load = ScriptRuntime::New<GcLeaderboard>(leaderboard);
    // The list's reference keeps the load alive after this method returns, while the native side
    // is still working, and it is what lets GetLoading find the load by its board.
    GameCenterStatics::Get().s_Leaderboards->Add(load);
    if (leaderboard.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<RefArray<System::String>> filter = leaderboard->GetUserFilter();
    if (filter.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // An empty filter is sent as null: two ids pass as an array of two, no ids as nullptr. A
    // filter that is itself null has already thrown above.
    load->StartLoad(leaderboard->id(), leaderboard->range().from, leaderboard->range().count, filter->Length() > 0 ? filter : nullptr,
                    leaderboard->userScope(), leaderboard->timeScope(), std::move(callback));
}

// Besides answering, this query releases the finished loads of every board. A null board gives
// false but still runs that sweep; when signed out, neither happens.
bool GameCenterPlatform::GetLoading(Ref<ScriptObject> board)
{
    if (!RequireAuthentication())
        return false;
    Ref<Leaderboard> leaderboard = AsLeaderboard(board);
    return AnswerLoadingAndReleaseFinished(leaderboard.Get());
}

// There is no callback to answer, so a refusal shows only as the logged message.
void GameCenterPlatform::ShowAchievementsUI()
{
    if (RequireAuthentication())
        s_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    if (RequireAuthentication())
        s_ShowLeaderboardUI();
}

void GameCenterPlatform::LoadUsers(Ref<RefArray<System::String>> userIDs, Ref<ProfilesCallback> callback)
{
    if (RequireAuthentication())
        s_LoadUsers(userIDs.Get(), callback.Get());
    else if (callback.Get() != nullptr)
        callback->Invoke(EmptyArray<UserProfile>());
}

Ref<Leaderboard> GameCenterPlatform::CreateLeaderboard()
{
    return ScriptRuntime::New<Leaderboard>();
}

Ref<Achievement> GameCenterPlatform::CreateAchievement()
{
    return ScriptRuntime::New<Achievement>();
}

// As with sign-in, the callback waits in the statics, because TriggerResetAchievementCallback is
// given nothing but the result.
void GameCenterPlatform::ResetAllAchievements(Ref<BoolCallback> callback)
{
    GameCenterStatics::Get().s_ResetCallback = std::move(callback);
    s_ResetAllAchievements();
}

void GameCenterPlatform::SetShowsDefaultAchievementBanner(bool value)
{
    s_ShowDefaultAchievementBanner(value);
}

void GameCenterPlatform::ShowLeaderboardUI(Ref<System::String> leaderboardID, TimeScope timeScope)
{
    s_ShowSpecificLeaderboardUI(leaderboardID.Get(), int32_t(timeScope));
}

// Refreshes the user before calling back, so a handler that reads localUser sees the new state.
// That state is queried from the native side and not taken from the result, of which only the
// value 1 counts as success.
void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, Ref<System::String> error)
{
    RefreshLocalUser();
    GameCenterStatics& statics = GameCenterStatics::Get();
    // A reference of its own keeps the callback alive while it runs, even if the handler changes
    // the stored one.
    Ref<AuthenticateCallback> callback = statics.s_AuthCallback;
    if (callback.Get() != nullptr)
        callback->Invoke(result == 1, std::move(error));
    statics.s_AuthCallback = nullptr;
}

// Opens a delivery of friends: this sets the length, SetFriends fills the slots, SetFriendImage
// adds pictures to filled slots, and TriggerFriendsCallbackWrapper ends it.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    ResizeProfileArray(GameCenterStatics::Get().s_Friends, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    StoreInArray(data, GameCenterStatics::Get().s_Friends.Get(), index);
}

void GameCenterPlatform::SetFriendImage(Ref<Texture2D> texture, int32_t index)
{
    SetProfileImage(GameCenterStatics::Get().s_Friends.Get(), std::move(texture), index);
}

// Hands the collected friends to the local user before the callback runs, so a handler can read
// them from the user. This happens whatever the result is. The user must exist by then, or a null
// reference is thrown.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(Ref<BoolCallback> callback, int32_t result)
{
    GameCenterStatics& statics = GameCenterStatics::Get();
    if (statics.s_Friends.Get() != nullptr)
    {
        if (statics.s_LocalUser.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        statics.s_LocalUser->SetFriends(statics.s_Friends);
    }
    if (callback.Get() != nullptr)
        callback->Invoke(result == 1);
}

// Users follow the same sequence as friends but in their own array, so the two deliveries do not
// disturb each other.
void GameCenterPlatform::ClearUsers(int32_t size)
{
    ResizeProfileArray(GameCenterStatics::Get().s_Users, size);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    StoreInArray(data, GameCenterStatics::Get().s_Users.Get(), index);
}

void GameCenterPlatform::SetUserImage(Ref<Texture2D> texture, int32_t index)
{
    SetProfileImage(GameCenterStatics::Get().s_Users.Get(), std::move(texture), index);
}

// The users reach the caller only through the callback; unlike friends, they are not attached to
// the local user.
void GameCenterPlatform::TriggerUsersCallbackWrapper(Ref<ProfilesCallback> callback)
{
    if (callback.Get() != nullptr)
        callback->Invoke(GameCenterStatics::Get().s_Users);
}

// Keeps a cache of matching length, so descriptions from an earlier load stay until
// SetAchievementDescription replaces them slot by slot.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    Ref<RefArray<AchievementDescription>>& cache = GameCenterStatics::Get().s_AchievementDescriptions;
    if (cache.Get() == nullptr || cache->Length() != size)
        cache = ScriptRuntime::NewArray<Ref<AchievementDescription>>(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    RefArray<AchievementDescription>* cache = GameCenterStatics::Get().s_AchievementDescriptions.Get();
    if (cache == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    (*cache)[index] = data.ToAchievementDescription();
}

// The description has to be stored before its image, since an empty slot throws a null reference.
// An index outside the cache is only logged.
void GameCenterPlatform::SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t index)
{
    RefArray<AchievementDescription>* cache = GameCenterStatics::Get().s_AchievementDescriptions.Get();
    if (cache == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (index < 0 || index >= cache->Length())
    {
        LogInfo(kIndexOutOfRange);
        return;
    }
    if ((*cache)[index].Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    (*cache)[index]->SetImage(std::move(texture));
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback(Ref<AchievementDescriptionsCallback> callback)
{
    // Holds the array itself, so it survives a handler that starts a new load and thereby replaces
    // the cache.
    Ref<RefArray<AchievementDescription>> cache = GameCenterStatics::Get().s_AchievementDescriptions;
    if (callback.Get() == nullptr || cache.Get() == nullptr)
        return;
    // An empty result is logged but still delivered, so the caller learns that the load has ended.
    if (cache->Length() == 0)
        LogInfo(kNoAchievementDescriptions);
    callback->Invoke(cache);
}

// Without a callback nothing is converted, and even a null result passes unnoticed. With one, a
// null result throws, while an empty one is logged and delivered as an empty array.
void GameCenterPlatform::AchievementCallbackWrapper(Ref<AchievementsCallback> callback, Ref<ScriptRuntime::Array<GcAchievementData>> result)
{
    if (callback.Get() == nullptr)
        return;
    if (result.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (result->Length() == 0)
        LogInfo(kNoAchievements);
    callback->Invoke(ConvertAll<GcAchievementData, Achievement>(result.Get(), [](const GcAchievementData& data) { return data.ToAchievement(); }));
}

void GameCenterPlatform::ProgressCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    if (callback.Get() != nullptr)
        callback->Invoke(success);
}

void GameCenterPlatform::ScoreCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    if (callback.Get() != nullptr)
        callback->Invoke(success);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    if (callback.Get() != nullptr)
        callback->Invoke(success);
}

// Converts only when someone listens. ConvertAll throws on a null result, and an empty one reaches
// the callback as an empty array without a log line.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<ScoresCallback> callback, Ref<ScriptRuntime::Array<GcScoreData>> result)
{
    if (callback.Get() == nullptr)
        return;
    callback->Invoke(ConvertAll<GcScoreData, Score>(result.Get(), [](const GcScoreData& data) { return data.ToScore(); }));
}

// Works on a local reference, so the callback stays alive if its handler starts another reset and
// replaces the stored one.
void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    Ref<BoolCallback> callback = GameCenterStatics::Get().s_ResetCallback;
    if (callback.Get() != nullptr)
        callback->Invoke(result);
}
} // namespace NuvroEngine::SocialPlatforms::GameCenter

using NuvroEngine::SocialPlatforms::ISocialPlatform;
using NuvroEngine::SocialPlatforms::GameCenter::AuthenticateAdapter;
using NuvroEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using NuvroEngine::SocialPlatforms::GameCenter::GameCenterStatics;
using NuvroEngine::SocialPlatforms::GameCenter::GcAchievementData;
using NuvroEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData;
using NuvroEngine::SocialPlatforms::GameCenter::GcLeaderboard;
using NuvroEngine::SocialPlatforms::GameCenter::GcScoreData;
using NuvroEngine::SocialPlatforms::GameCenter::GcUserProfileData;
namespace
{
constexpr const char* kGameCenterPlatformModule = "NuvroEngine.GameCenterModule.dll";
constexpr const char* kGameCenterNamespace = "NuvroEngine.SocialPlatforms.GameCenter";
} // namespace

// Registered names are strings of their own, so renaming a C++ member leaves the script-visible
// name unchanged. The same holds for the tables below.
NUVRO_SCRIPT_STRUCT(GcUserProfileData, kGameCenterPlatformModule, kGameCenterNamespace, "GcUserProfileData")
{
    c.Field("userName", &GcUserProfileData::userName);
    c.Field("userID", &GcUserProfileData::userID);
    c.Field("isFriend", &GcUserProfileData::isFriend);
    c.Field("image", &GcUserProfileData::image);
}
NUVRO_SCRIPT_STRUCT(GcAchievementDescriptionData, kGameCenterPlatformModule, kGameCenterNamespace, "GcAchievementDescriptionData")
{
    c.Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier);
    c.Field("m_Title", &GcAchievementDescriptionData::m_Title);
    c.Field("m_Image", &GcAchievementDescriptionData::m_Image);
    c.Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription);
    c.Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription);
    c.Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden);
    c.Field("m_Points", &GcAchievementDescriptionData::m_Points);
}
NUVRO_SCRIPT_STRUCT(GcAchievementData, kGameCenterPlatformModule, kGameCenterNamespace, "GcAchievementData")
{
    c.Field("m_Identifier", &GcAchievementData::m_Identifier);
    c.Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted);
    c.Field("m_Completed", &GcAchievementData::m_Completed);
    c.Field("m_Hidden", &GcAchievementData::m_Hidden);
    c.Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate);
}
NUVRO_SCRIPT_STRUCT(GcScoreData, kGameCenterPlatformModule, kGameCenterNamespace, "GcScoreData")
{
    c.Field("m_Category", &GcScoreData::m_Category);
    c.Field("m_ValueLow", &GcScoreData::m_ValueLow);
    c.Field("m_ValueHigh", &GcScoreData::m_ValueHigh);
    c.Field("m_Date", &GcScoreData::m_Date);
    c.Field("m_FormattedValue", &GcScoreData::m_FormattedValue);
    c.Field("m_PlayerID", &GcScoreData::m_PlayerID);
    c.Field("m_Rank", &GcScoreData::m_Rank);
}
// StartLoad is not in this table: LoadScores calls it directly from C++.
NUVRO_SCRIPT_CLASS(GcLeaderboard, ScriptRuntime::Object, kGameCenterPlatformModule, kGameCenterNamespace, "GcLeaderboard")
{
    c.Field("m_InternalLeaderboard", &GcLeaderboard::m_InternalLeaderboard);
    c.Field("m_GenericLeaderboard", &GcLeaderboard::m_GenericLeaderboard);
    c.Method(".ctor", &GcLeaderboard::ctor);
    c.Method("Loading", &GcLeaderboard::Loading);
    c.Method("Dispose", &GcLeaderboard::Dispose);
    c.Method("SetScores", &GcLeaderboard::SetScores);
    c.Method("SetLocalScore", &GcLeaderboard::SetLocalScore);
    c.Method("SetMaxRange", &GcLeaderboard::SetMaxRange);
    c.Method("SetTitle", &GcLeaderboard::SetTitle);
}
// The slash is the .NET runtime's notation for a nested type, here one inside GameCenterPlatform.
NUVRO_SCRIPT_CLASS(GameCenterStatics, ScriptRuntime::Object, kGameCenterPlatformModule, kGameCenterNamespace, "GameCenterPlatform/Statics")
{
    c.Field("s_AuthCallback", &GameCenterStatics::s_AuthCallback);
    c.Field("s_AchievementDescriptions", &GameCenterStatics::s_AchievementDescriptions);
    c.Field("s_Friends", &GameCenterStatics::s_Friends);
    c.Field("s_Users", &GameCenterStatics::s_Users);
    c.Field("s_ResetCallback", &GameCenterStatics::s_ResetCallback);
    c.Field("s_LocalUser", &GameCenterStatics::s_LocalUser);
    c.Field("s_Leaderboards", &GameCenterStatics::s_Leaderboards);
}
NUVRO_SCRIPT_CLASS(AuthenticateAdapter, ScriptRuntime::Object, kGameCenterPlatformModule, kGameCenterNamespace, "GameCenterPlatform/AuthenticateAdapter")
{
    c.Field("m_Callback", &AuthenticateAdapter::m_Callback);
}
// The table holds mainly the answering side, which is looked up by name. Requests such as
// LoadFriends and LoadScores are not registered here, so a new backend answer needs an entry while
// a new C++ request does not.
NUVRO_SCRIPT_CLASS(GameCenterPlatform, ISocialPlatform, kGameCenterPlatformModule, kGameCenterNamespace, "GameCenterPlatform")
{
    c.Method("get_localUser", &GameCenterPlatform::localUser);
    c.Method("ResetAllAchievements", &GameCenterPlatform::ResetAllAchievements);
    c.Method("SetShowsDefaultAchievementBanner", &GameCenterPlatform::SetShowsDefaultAchievementBanner);
    c.Method("AuthenticateCallbackWrapper", &GameCenterPlatform::AuthenticateCallbackWrapper);
    c.Method("ClearFriends", &GameCenterPlatform::ClearFriends);
    c.Method("SetFriends", &GameCenterPlatform::SetFriends);
    c.Method("SetFriendImage", &GameCenterPlatform::SetFriendImage);
    c.Method("TriggerFriendsCallbackWrapper", &GameCenterPlatform::TriggerFriendsCallbackWrapper);
    c.Method("ClearUsers", &GameCenterPlatform::ClearUsers);
    c.Method("SetUser", &GameCenterPlatform::SetUser);
    c.Method("SetUserImage", &GameCenterPlatform::SetUserImage);
    c.Method("TriggerUsersCallbackWrapper", &GameCenterPlatform::TriggerUsersCallbackWrapper);
    c.Method("ClearAchievementDescriptions", &GameCenterPlatform::ClearAchievementDescriptions);
    c.Method("SetAchievementDescription", &GameCenterPlatform::SetAchievementDescription);
    c.Method("SetAchievementDescriptionImage", &GameCenterPlatform::SetAchievementDescriptionImage);
    c.Method("TriggerAchievementDescriptionCallback", &GameCenterPlatform::TriggerAchievementDescriptionCallback);
    c.Method("AchievementCallbackWrapper", &GameCenterPlatform::AchievementCallbackWrapper);
    c.Method("ProgressCallbackWrapper", &GameCenterPlatform::ProgressCallbackWrapper);
    c.Method("ScoreCallbackWrapper", &GameCenterPlatform::ScoreCallbackWrapper);
    c.Method("LeaderboardCallbackWrapper", &GameCenterPlatform::LeaderboardCallbackWrapper);
    c.Method("ScoreLoaderCallbackWrapper", &GameCenterPlatform::ScoreLoaderCallbackWrapper);
    c.Method("TriggerResetAchievementCallback", &GameCenterPlatform::TriggerResetAchievementCallback);
    c.Method("RefreshLocalUser", &GameCenterPlatform::RefreshLocalUser);
    // The names the engine's table of backend entry points knows these two by.
    c.Method("PopulateLocalUser", &GameCenterPlatform::RefreshLocalUser);
    c.Method("SafeSetUserImage", &GameCenterPlatform::SetUserImage);
}
