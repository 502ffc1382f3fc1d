// The Game Center platform against the backend stand-in: signing in with and without the
// platform, the gate before sign-in, reports and loads with the backend's outcomes, the
// caches the backend fills, and leaderboard loads with their native records.

#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/GameCenterModule/TestGameCenterCalls.h"

namespace
{
using namespace NuvroEngine::SocialPlatforms;
using namespace NuvroEngine::SocialPlatforms::GameCenter;
using ScriptRuntime::Ref;

// The callbacks are wrapped from plain function pointers and cannot capture a test, so they all
// write here. Entries stand in the order the answers came; SetUp empties the list for each test.
std::vector<std::string> s_Heard;

// Renders a null string as "<null>", so a comparison can tell it from an empty one and a failed
// expectation does not crash.
std::string Utf8(const System::String* text)
{
    return text != nullptr ? text->ToUtf8() : "<null>";
}
void HearBool(bool value)
{
    s_Heard.push_back(value ? "true" : "false");
}
// Joins result and error text with a space: false with "GameCenter is not supported" is heard as
// "false GameCenter is not supported", and a null error would end in "<null>".
void HearAuthentication(bool value, Ref<System::String> error)
{
    s_Heard.push_back(std::string(value ? "true" : "false") + " " + Utf8(error.Get()));
}
// Records the array length alone. Like the three listeners below, it dereferences the array
// unchecked, so the platform has to hand over an empty array, not null, when there is nothing to
// give.
void HearDescriptions(Ref<RefArray<AchievementDescription>> descriptions)
{
    s_Heard.push_back("descriptions " + std::to_string(descriptions->Length()));
}
void HearAchievements(Ref<RefArray<Achievement>> achievements)
{
    s_Heard.push_back("achievements " + std::to_string(achievements->Length()));
}
void HearScores(Ref<RefArray<Score>> scores)
{
    s_Heard.push_back("scores " + std::to_string(scores->Length()));
}
void HearProfiles(Ref<RefArray<UserProfile>> profiles)
{
    s_Heard.push_back("profiles " + std::to_string(profiles->Length()));
}

// The recorded text of the sign-in state query. BackendCalls drops it by exact comparison, so it
// has to match the call's full name, parentheses included.
constexpr const char* kGetAuthenticated = "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetAuthenticated()";

// Gives each test its own script domain, backend and platform. Requests only queue their answers,
// and a test decides with RunAnswers or RunNextAnswer when they arrive, which lets it look at the
// state in between.
class GameCenterPlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Game Center tests");
        m_Backend = std::make_unique<TestGameCenterCalls>();
        // The fake log call gets the address of m_Log, so the vector has to outlive the backend.
        // As a later member it would be destroyed first; TearDown prevents that by resetting the
        // backend itself.
        NuvroEngine::AddFakeLogCall(m_Backend->Fakes(), &m_Log);
        s_Heard.clear();
        // The cast relies on the active platform being a GameCenterPlatform. Going through the
        // active instance also means that calls made by way of SocialAccess or LocalUser reach the
        // same object.
        m_Platform = ScriptRuntime::StaticRefCast<GameCenterPlatform>(Ref<ScriptRuntime::Object>(ActiveSocialPlatform::Instance()));
    }
    void TearDown() override
    {
        // The order matters. Resetting the statics destroys leaderboard loads still listed, and
        // their destructor releases the native record, so the backend must still exist then.
        // References to script objects have to be gone before the runtime shuts down.
        m_Platform = nullptr;
        GameCenterStatics::Reset();
        m_Backend.reset();
        ScriptRuntime::Shutdown();
    }

    // Signs in Ada, underage, with the friends Bo and Cy, and delivers the answer. What was heard,
    // logged and called on the way is then wiped, so a test counts its own traffic from zero.
    void SignIn()
    {
        m_Backend->SignIn({"Ada", "G:1", true}, {{"Bo", "G:2"}, {"Cy", "G:3"}});
        m_Platform->Authenticate(m_Platform->localUser(), BoolCallback::Of(&HearBool));
        m_Backend->RunAnswers();
        s_Heard.clear();
        m_Log.clear();
        m_Backend->Fakes().ClearCalls();
    }
    // The backend calls other than the sign-in state query.
    std::vector<std::string> BackendCalls() const
    {
        // Keeps the calls whose text contains "SocialPlatforms" and cuts each after its first
        // "::", the + 2 skipping the colons.
        // "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ResetAllAchievements()"
        // becomes "ResetAllAchievements()".
        std::vector<std::string> calls;
        for (const std::string& call : m_Backend->Fakes().CallTexts())
            if (call != kGetAuthenticated && call.find("SocialPlatforms") != std::string::npos)
                calls.push_back(call.substr(call.find("::") + 2));
        return calls;
    }

    std::unique_ptr<TestGameCenterCalls> m_Backend;
    // One entry per log call, the log type as a number before the message, as in "3: Not
    // authenticated".
    std::vector<std::string> m_Log;
    Ref<GameCenterPlatform> m_Platform;
};
} // namespace

TEST_F(GameCenterPlatformTest, WithoutThePlatformSigningInAnswersNotSupported)
{
    // No SignIn on the backend comes before this, which is what makes it answer that Game Center
    // is not supported.
    m_Platform->Authenticate(m_Platform->localUser(), AuthenticateCallback::Of(&HearAuthentication));
    EXPECT_TRUE(s_Heard.empty()) << "the answer comes from the queue";
    EXPECT_EQ(1, m_Backend->RunAnswers());
    EXPECT_EQ((std::vector<std::string>{"false GameCenter is not supported"}), s_Heard);
    EXPECT_FALSE(m_Platform->localUser()->authenticated());
    // The stored sign-in callback is dropped once answered, unlike the reset callback, which
    // stays.
    EXPECT_EQ(nullptr, GameCenterStatics::Get().s_AuthCallback.Get());
}

TEST_F(GameCenterPlatformTest, BeforeSignInGatedCallsAnswerAtOnceWithoutTheBackend)
{
    Ref<Leaderboard> board = m_Platform->CreateLeaderboard();
    // Twelve calls, of which the first nine leave an entry in s_Heard. The two UI calls have no
    // callback and the last report passes null, so those three show up in the log alone.
    const std::vector<std::function<void()>> gated = {
        [&] { m_Platform->ReportProgress(System::String::New("a"), 100.0, BoolCallback::Of(&HearBool)); },
        [&] { m_Platform->ReportScore(10, System::String::New("b"), BoolCallback::Of(&HearBool)); },
        [&] { m_Platform->LoadFriends(nullptr, BoolCallback::Of(&HearBool)); },
        [&] { m_Platform->LoadAchievementDescriptions(AchievementDescriptionsCallback::Of(&HearDescriptions)); },
        [&] { m_Platform->LoadAchievements(AchievementsCallback::Of(&HearAchievements)); },
        [&] { m_Platform->LoadScores(System::String::New("b"), ScoresCallback::Of(&HearScores)); },
        [&] { m_Platform->LoadScores(Ref<ScriptRuntime::Object>(board), BoolCallback::Of(&HearBool)); },
        [&] { m_Platform->LoadUsers(ScriptRuntime::NewArray<Ref<System::String>>(1), ProfilesCallback::Of(&HearProfiles)); },
        [&] { s_Heard.push_back(m_Platform->GetLoading(Ref<ScriptRuntime::Object>(board)) ? "loading" : "idle"); },
        [&] { m_Platform->ShowAchievementsUI(); },
        [&] { m_Platform->ShowLeaderboardUI(); },
        // Without a callback nothing is answered and nothing fails.
        [&] { m_Platform->ReportScore(10, System::String::New("b"), nullptr); },
    };
    for (const auto& call : gated)
        call();
    EXPECT_EQ((std::vector<std::string>{"false", "false", "false", "descriptions 0", "achievements 0", "scores 0", "false", "profiles 0", "idle"}), s_Heard);
    EXPECT_TRUE(BackendCalls().empty());
    // One log line per refused call, twelve in all, including the three that answer nobody.
    EXPECT_EQ(gated.size(), m_Log.size());
    EXPECT_EQ("3: Not authenticated", m_Log[0]);
    // Nothing is queued, so the nine answers were given inside the calls themselves.
    EXPECT_EQ(0u, m_Backend->QueuedAnswers());

    // These go out regardless.
    GameCenterPlatform::ResetAllAchievements(BoolCallback::Of(&HearBool));
    GameCenterPlatform::SetShowsDefaultAchievementBanner(false);
    GameCenterPlatform::ShowLeaderboardUI(System::String::New("weekly"), TimeScope::Week);
    // Strings are recorded in quotes and enums as numbers, so TimeScope::Week appears as 1.
    EXPECT_EQ((std::vector<std::string>{"ResetAllAchievements()", "ShowDefaultAchievementBanner(System.Boolean) false",
                                        "ShowSpecificLeaderboardUI(System.String,System.Int32) \"weekly\" 1"}),
              BackendCalls());
    m_Backend->RunAnswers();
    // Before RunAnswers the last entry was "idle" from GetLoading, so a trailing "false" can only
    // be the answer to the reset.
    EXPECT_EQ("false", s_Heard.back());
}

TEST_F(GameCenterPlatformTest, SigningInFillsTheLocalUser)
{
    Ref<LocalUser> user = m_Platform->localUser();
    m_Backend->SignIn({"Ada", "G:1", true});
    // Signs in through the user object instead of the platform; both ways have to end in the same
    // filled local user.
    user->Authenticate(BoolCallback::Of(&HearBool));
    m_Backend->RunAnswers();
    EXPECT_EQ((std::vector<std::string>{"true"}), s_Heard);
    // The existing object is filled in place, not replaced, so references taken before the sign-in
    // see the new name and id.
    EXPECT_EQ(user.Get(), m_Platform->localUser().Get());
    EXPECT_TRUE(user->authenticated());
    EXPECT_EQ("Ada", Utf8(user->userName().Get()));
    EXPECT_EQ("G:1", Utf8(user->id().Get()));
    EXPECT_TRUE(user->underage());
}

TEST_F(GameCenterPlatformTest, ALocalUserReadAfterASignInElsewhereIsRefreshedOnce)
{
    Ref<LocalUser> user = m_Platform->localUser();
    m_Backend->SignIn({"Ada", "G:1"});
    EXPECT_EQ(kPlaceholderUserId, Utf8(user->id().Get()));
    // Signed in without this platform's request: the next read notices the placeholder id.
    m_Backend->MarkSignedIn();
    // This read does the refresh. The user held since the start changes its id from the
    // placeholder to "G:1" without any request or answer.
    EXPECT_EQ(user.Get(), m_Platform->localUser().Get());
    EXPECT_EQ("G:1", Utf8(user->id().Get()));
    EXPECT_TRUE(user->authenticated());
    // Recorded calls are cleared so the count covers just the next read. The id is no longer the
    // placeholder, so that read must not ask the backend for it again.
    m_Backend->Fakes().ClearCalls();
    m_Platform->localUser();
    EXPECT_EQ(0u, m_Backend->Fakes().CountOf("NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()"));
}

TEST_F(GameCenterPlatformTest, ASignInWithoutACallbackIsAnsweredQuietly)
{
    m_Backend->SignIn({"Ada", "G:1"});
    // The typed empty reference picks the BoolCallback overload; a bare nullptr would be ambiguous
    // between the two Authenticate methods.
    m_Platform->Authenticate(m_Platform->localUser(), Ref<BoolCallback>());
    EXPECT_NO_THROW(m_Backend->RunAnswers());
    EXPECT_TRUE(m_Platform->localUser()->authenticated());
    EXPECT_EQ(nullptr, GameCenterStatics::Get().s_AuthCallback.Get());
}

TEST_F(GameCenterPlatformTest, ReportsAnswerWithTheBackendsOutcome)
{
    SignIn();
    for (bool outcome : {true, false})
    {
        // Emptied per round, so the expected list holds this round's three answers and not six
        // after the second.
        s_Heard.clear();
        m_Backend->m_Outcome = outcome;
        SocialAccess::ReportScore(42, System::String::New("weekly"), BoolCallback::Of(&HearBool));
        SocialAccess::ReportProgress(System::String::New("first.win"), 50.0, BoolCallback::Of(&HearBool));
        // The user argument may be null: the friends belong to the signed-in local user.
        m_Platform->LoadFriends(nullptr, BoolCallback::Of(&HearBool));
        EXPECT_EQ(3, m_Backend->RunAnswers());
        const std::string expected = outcome ? "true" : "false";
        EXPECT_EQ((std::vector<std::string>{expected, expected, expected}), s_Heard);
    }
    // SignIn cleared the recorded calls, so index 0 is the first report of the first round. The
    // callback travels to the backend as an object argument and is shown by its class name.
    EXPECT_EQ("InternalReportScore(System.Int64,System.String,System.Object) 42 \"weekly\" NuvroEngine.SocialPlatforms.BoolCallback", BackendCalls()[0]);
    // The last round answered false, yet both friends are still there and in order, with Cy at
    // index 1.
    EXPECT_EQ(2, m_Platform->localUser()->friends()->Length());
    EXPECT_EQ("Cy", Utf8((*m_Platform->localUser()->friends())[1]->userName().Get()));
}

TEST_F(GameCenterPlatformTest, LoadsHandTheCallersTheConvertedRecords)
{
    SignIn();
    m_Backend->m_Scores = {{900, 1}, {800, 2}};
    m_Platform->LoadAchievementDescriptions(AchievementDescriptionsCallback::Of(&HearDescriptions));
    m_Platform->LoadAchievements(AchievementsCallback::Of(&HearAchievements));
    m_Platform->LoadScores(System::String::New("weekly"), ScoresCallback::Of(&HearScores));
    Ref<RefArray<System::String>> ids = ScriptRuntime::NewArray<Ref<System::String>>(2);
    (*ids)[0] = System::String::New("G:7");
    (*ids)[1] = System::String::New("G:8");
    m_Platform->LoadUsers(ids, ProfilesCallback::Of(&HearProfiles));
    // One answer per load, heard in the order of the requests.
    EXPECT_EQ(4, m_Backend->RunAnswers());
    EXPECT_EQ((std::vector<std::string>{"descriptions 1", "achievements 1", "scores 2", "profiles 2"}), s_Heard);
    // Descriptions and users reach their callbacks by way of the static caches, so the converted
    // records can be read there afterwards. Achievements and scores come as arrays with the answer
    // itself.
    EXPECT_EQ("First win", Utf8((*GameCenterStatics::Get().s_AchievementDescriptions)[0]->title().Get()));
    EXPECT_EQ("G:8", Utf8((*GameCenterStatics::Get().s_Users)[1]->id().Get()));
}

TEST_F(GameCenterPlatformTest, TheDescriptionCacheIsRebuiltOnlyForAnotherSize)
{
    const GcAchievementDescriptionData record{System::String::New("a"), System::String::New("A"), nullptr, nullptr, nullptr, 1, 5};
    GameCenterPlatform::ClearAchievementDescriptions(2);
    GameCenterPlatform::SetAchievementDescription(record, 0);
    // Asking for the same size again must keep the entries, so slot 0 still holds the record set
    // before. Its m_Hidden of 1 reads back as true.
    GameCenterPlatform::ClearAchievementDescriptions(2);
    ASSERT_NE(nullptr, (*GameCenterStatics::Get().s_AchievementDescriptions)[0].Get());
    EXPECT_TRUE((*GameCenterStatics::Get().s_AchievementDescriptions)[0]->hidden());
    // With two slots the valid indices are 0 and 1. Setting a record at 2 throws, while setting an
    // image at the same index below only logs a line.
    EXPECT_THROW(GameCenterPlatform::SetAchievementDescription(record, 2), ScriptRuntime::ScriptException);

    m_Log.clear();
    GameCenterPlatform::SetAchievementDescriptionImage(nullptr, 2);
    EXPECT_EQ(1u, m_Log.size());

    // Size 0 differs from 2, so the cache is rebuilt empty. The callback still runs, with an empty
    // array, and one more line brings the log from 1 to 2.
    GameCenterPlatform::ClearAchievementDescriptions(0);
    GameCenterPlatform::TriggerAchievementDescriptionCallback(AchievementDescriptionsCallback::Of(&HearDescriptions));
    EXPECT_EQ((std::vector<std::string>{"descriptions 0"}), s_Heard);
    EXPECT_EQ(2u, m_Log.size());
}

TEST_F(GameCenterPlatformTest, ProfileIndicesOutsideTheListChangeNothing)
{
    GameCenterPlatform::ClearFriends(2);
    GameCenterPlatform::SetFriends(GcUserProfileData{System::String::New("Bo"), System::String::New("G:2"), 1, nullptr}, 1);
    m_Log.clear();
    GameCenterPlatform::SetFriendImage(nullptr, 2);
    // An image for index 2 of a two-entry list logs two lines; the profile at -1 below logs one
    // more, making three.
    EXPECT_EQ(2u, m_Log.size());
    GameCenterPlatform::SetFriends(GcUserProfileData{System::String::New("Zed"), System::String::New("G:9"), 1, nullptr}, -1);
    EXPECT_EQ(3u, m_Log.size());
    // Slot 0 was never set and stays null, so neither bad index was clamped or wrapped onto a real
    // entry.
    EXPECT_EQ(nullptr, (*GameCenterStatics::Get().s_Friends)[0].Get());
    EXPECT_EQ("Bo", Utf8((*GameCenterStatics::Get().s_Friends)[1]->userName().Get()));
}

TEST_F(GameCenterPlatformTest, ALeaderboardLoadAsksForTheBoardsRangeAndFilterAndFillsIt)
{
    SignIn();
    m_Backend->m_Scores = {{900, 1}, {800, 2}, {700, 3}};
    Ref<Leaderboard> board = m_Platform->CreateLeaderboard();
    board->set_id(System::String::New("weekly"));
    // The range is a start and a count, not two ends: it goes out as from 5, count 3.
    board->set_range(Range{5, 3});
    board->set_userScope(PlayerScope::FriendsOnly);
    board->set_timeScope(TimeScope::Today);
    m_Platform->LoadScores(Ref<ScriptRuntime::Object>(board), BoolCallback::Of(&HearBool));
    ASSERT_EQ(1u, m_Backend->Loads().size());
    const TestGameCenterCalls::LeaderboardLoad& load = m_Backend->Loads().begin()->second;
    EXPECT_EQ("weekly", load.board);
    EXPECT_EQ(5, load.from);
    EXPECT_EQ(3, load.count);
    EXPECT_TRUE(load.userFilterNull) << "an empty filter goes out as none";
    // The scopes go out as their enum numbers: FriendsOnly is 1 and Today is 0.
    EXPECT_EQ(1, load.playerScope);
    EXPECT_EQ(0, load.timeScope);
    EXPECT_TRUE(m_Platform->GetLoading(Ref<ScriptRuntime::Object>(board)));

    m_Backend->RunAnswers();
    EXPECT_EQ((std::vector<std::string>{"true"}), s_Heard);
    EXPECT_EQ(3, board->scores()->Length());
    EXPECT_EQ(700, (*board->scores())[2]->value());
    EXPECT_EQ(3u, board->maxRange());
    EXPECT_EQ("weekly title", Utf8(board->title().Get()));
    // GetLoading is also what drops finished loads, so the release count and the empty list below
    // are checked after it. Moving this line behind them would change what they see.
    EXPECT_FALSE(m_Platform->GetLoading(Ref<ScriptRuntime::Object>(board)));
    EXPECT_EQ(1, m_Backend->Loads().begin()->second.releases) << "a finished load gives its native record back";
    EXPECT_EQ(0, GameCenterStatics::Get().s_Leaderboards->Count());

    Ref<RefArray<System::String>> ids = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*ids)[0] = System::String::New("G:2");
    board->SetUserFilter(ids);
    m_Platform->LoadScores(Ref<ScriptRuntime::Object>(board), BoolCallback::Of(&HearBool));
    // The finished first load stays in the backend's records, so the new one is read from the
    // back.
    EXPECT_EQ((std::vector<std::string>{"G:2"}), m_Backend->Loads().rbegin()->second.userIDs);
    m_Backend->RunAnswers();
}

TEST_F(GameCenterPlatformTest, TwoLoadsOfOneBoardAnswerFromTheOlder)
{
    SignIn();
    Ref<Leaderboard> board = m_Platform->CreateLeaderboard();
    Ref<Leaderboard> other = m_Platform->CreateLeaderboard();
    m_Platform->LoadScores(Ref<ScriptRuntime::Object>(board), nullptr);
    m_Platform->LoadScores(Ref<ScriptRuntime::Object>(board), nullptr);
    // A second request for the same board is not merged with the first; each gets its own entry
    // and native load.
    EXPECT_EQ(2, GameCenterStatics::Get().s_Leaderboards->Count());
    EXPECT_TRUE(m_Platform->GetLoading(Ref<ScriptRuntime::Object>(board)));
    // The list is not empty, but neither entry belongs to this board, so it counts as not loading.
    EXPECT_FALSE(m_Platform->GetLoading(Ref<ScriptRuntime::Object>(other)));
    m_Backend->RunNextAnswer();  // the older finishes
    // The answer comes from the oldest entry, which has finished, so it is false although the
    // younger load still runs. The same call removes that entry, taking the count from 2 to 1, and
    // the next call then finds the younger one and returns true.
    EXPECT_FALSE(m_Platform->GetLoading(Ref<ScriptRuntime::Object>(board)));
    EXPECT_EQ(1, GameCenterStatics::Get().s_Leaderboards->Count());
    EXPECT_TRUE(m_Platform->GetLoading(Ref<ScriptRuntime::Object>(board)));
    m_Backend->RunAnswers();
}

TEST_F(GameCenterPlatformTest, OnlyLeaderboardsCanBeLoaded)
{
    // Signing in comes first because the gate would otherwise answer before the type of the board
    // is looked at.
    SignIn();
    EXPECT_THROW(m_Platform->LoadScores(Ref<ScriptRuntime::Object>(ScriptRuntime::New<Score>(System::String::New("x"), int64_t(1))), nullptr),
                 ScriptRuntime::ScriptException);
    EXPECT_THROW(m_Platform->GetLoading(Ref<ScriptRuntime::Object>(m_Platform->CreateAchievement())), ScriptRuntime::ScriptException);
    // A null board is refused with an exception as well, not treated as a load that failed.
    EXPECT_THROW(m_Platform->LoadScores(Ref<ScriptRuntime::Object>(), nullptr), ScriptRuntime::ScriptException);
    EXPECT_TRUE(m_Backend->Loads().empty());
}

TEST_F(GameCenterPlatformTest, TheResetCallbackStaysUntilTheNextReset)
{
    SignIn();
    GameCenterPlatform::ResetAllAchievements(BoolCallback::Of(&HearBool));
    m_Backend->RunAnswers();
    // A second answer without a new reset still reaches the callback, so "false" follows the
    // "true" of the first.
    GameCenterPlatform::TriggerResetAchievementCallback(false);
    EXPECT_EQ((std::vector<std::string>{"true", "false"}), s_Heard);
}

TEST_F(GameCenterPlatformTest, TheBackendFindsItsMethodsByName)
{
    ScriptRuntime::Class* platform =
        ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.GameCenterModule.dll"), "NuvroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform");
    // Stops the test here on a failed lookup, since the loop below passes the class on to
    // FindMethod.
    ASSERT_NE(nullptr, platform);
    // The backend looks these up as strings, so renaming one compiles and fails only at run time.
    // A method added for the backend to call belongs in this list too.
    for (const char* name : {"AchievementCallbackWrapper", "AuthenticateCallbackWrapper", "ClearAchievementDescriptions", "ClearFriends", "ClearUsers",
                             "LeaderboardCallbackWrapper", "PopulateLocalUser", "ProgressCallbackWrapper", "SafeSetUserImage", "ScoreCallbackWrapper",
                             "ScoreLoaderCallbackWrapper", "SetAchievementDescription", "SetAchievementDescriptionImage", "SetFriendImage", "SetFriends",
                             "SetUser", "SetUserImage", "TriggerAchievementDescriptionCallback", "TriggerFriendsCallbackWrapper",
                             "TriggerResetAchievementCallback", "TriggerUsersCallbackWrapper"})
        EXPECT_NE(nullptr, ScriptRuntime::FindMethod(platform, name, -1)) << name;
    // The record types and the leaderboard class are found by name in the same way, so their names
    // are as fixed as those of the methods.
    for (const char* name : {"GcAchievementData", "GcAchievementDescriptionData", "GcScoreData", "GcUserProfileData", "GcLeaderboard"})
        EXPECT_NE(nullptr, ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.GameCenterModule.dll"), "NuvroEngine.SocialPlatforms.GameCenter", name))
            << name;
}
