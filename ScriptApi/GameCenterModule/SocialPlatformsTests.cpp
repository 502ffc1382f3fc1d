// The social records' defaults and conversions, and the facade's single platform.

#include "ScriptApi/GameCenterModule/SocialPlatforms.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"
#include "ScriptApi/GameCenterModule/TestGameCenterCalls.h"

namespace
{
using namespace NuvroEngine::SocialPlatforms;
using ScriptRuntime::Ref;

// The clock hook takes a plain function pointer, so the time it returns has to live at file scope.
// The unit is microseconds.
int64_t s_NowMicroseconds = 0;
int64_t FixedClock()
{
    return s_NowMicroseconds;
}

// Each test gets a fresh script domain, a fresh fake backend and a stopped clock, so no script
// object or platform state carries over between tests.
class SocialPlatformsTest : public ::testing::Test
{
protected:
    // The order matters: the runtime must be running before the backend registers its calls. The
    // clock stands at 1,700,000,000 seconds, given in microseconds, so two readings within a test
    // are equal.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Social platform tests");
        m_Backend = std::make_unique<GameCenter::TestGameCenterCalls>();
        s_NowMicroseconds = 1700000000ll * 1000000;
        System::SetDateTimeClock(&FixedClock);
    }
    // The teardown undoes the setup while the runtime is still up. The facade's statics are reset
    // first, then the backend drops its queued answers, which hold script objects, and the runtime
    // stops last.
    void TearDown() override
    {
        System::SetDateTimeClock(nullptr);
        GameCenter::GameCenterStatics::Reset();
        m_Backend.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<GameCenter::TestGameCenterCalls> m_Backend;
};

// A null string becomes visible text, so a failed comparison prints instead of dereferencing null.
std::string Utf8(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->ToUtf8() : "<null>";
}
} // namespace

TEST_F(SocialPlatformsTest, TheFacadeKeepsOnePlatformAndOneLocalUser)
{
    Ref<ISocialPlatform> platform = SocialAccess::Active();
    ASSERT_NE(nullptr, platform.Get());
    EXPECT_EQ(platform.Get(), ActiveSocialPlatform::Instance().Get());
    EXPECT_NE(nullptr, ScriptRuntime::StaticRefCast<GameCenter::GameCenterPlatform>(Ref<ScriptRuntime::Object>(platform)).Get());
    Ref<LocalUser> user = SocialAccess::localUser();
    // The pointers are compared, not the contents: both calls must return the same user object.
    EXPECT_EQ(user.Get(), SocialAccess::localUser().Get());
    EXPECT_EQ(kPlaceholderUserId, Utf8(user->id()));
    EXPECT_EQ(kPlaceholderUserName, Utf8(user->userName()));
    EXPECT_FALSE(user->authenticated());
    EXPECT_FALSE(user->underage());
    EXPECT_EQ(0, user->friends()->Length());
    EXPECT_EQ(ProfileState::Offline, user->state());
    EXPECT_NE(nullptr, user->image().Get());
}

TEST_F(SocialPlatformsTest, NewRecordsHoldTheirDefaults)
{
    Ref<Leaderboard> board = ScriptRuntime::New<Leaderboard>();
    EXPECT_EQ(1, board->range().from);
    EXPECT_EQ(10, board->range().count);
    EXPECT_EQ(PlayerScope::Global, board->userScope());
    EXPECT_EQ(TimeScope::AllTime, board->timeScope());
    // This one asserts because the next line dereferences the filter. A new board has an empty
    // filter, not a null one.
    ASSERT_NE(nullptr, board->GetUserFilter().Get());
    EXPECT_EQ(0, board->GetUserFilter()->Length());
    EXPECT_EQ(0, board->scores()->Length());
    EXPECT_EQ(0u, board->maxRange());
    EXPECT_FALSE(board->loading());
    EXPECT_EQ(-1, board->localUserScore()->rank());
    EXPECT_EQ(Utf8(board->id()), Utf8(board->title()));

    Ref<Score> score = ScriptRuntime::New<Score>(System::String::New("weekly"), int64_t(1234));
    EXPECT_EQ(-1, score->rank());
    EXPECT_EQ(1234, score->value());
    // Exact equality of two time readings holds just because the clock is fixed.
    EXPECT_EQ(System::DateTime::Now()._dateData, score->date()._dateData);
    EXPECT_EQ(kPlaceholderUserId, Utf8(score->userID()));

    Ref<Achievement> achievement = ScriptRuntime::New<Achievement>(System::String::New("first.win"), 50.0);
    EXPECT_FALSE(achievement->completed());
    EXPECT_FALSE(achievement->hidden());
    EXPECT_EQ(0, achievement->lastReportedDate().Ticks());
    EXPECT_EQ(50.0, achievement->percentCompleted());
    // Without arguments the achievement takes the placeholder id and zero progress.
    Ref<Achievement> blank = ScriptRuntime::New<Achievement>();
    EXPECT_EQ(kPlaceholderAchievementId, Utf8(blank->id()));
    EXPECT_EQ(0.0, blank->percentCompleted());
}

TEST_F(SocialPlatformsTest, RecordsPrintForLogs)
{
    // The percentage prints with six decimals and the two flags as True and False, completed
    // before hidden.
    Ref<Achievement> achievement = ScriptRuntime::New<Achievement>(System::String::New("a"), 1.5, true, false,
                                                                   System::DateTime::FromTicks(System::DateTime::kUnixEpochTicks, System::DateTime::kUnspecified));
    EXPECT_EQ("a - 1.500000 - True - False - 1970-01-01 00:00:00", Utf8(achievement->ToString()));
    Ref<Leaderboard> board = ScriptRuntime::New<Leaderboard>();
    EXPECT_NE(std::string::npos, Utf8(board->ToString()).find("Range: [1,10]"));
    // A null score array is accepted by the setter, and the failure appears later, when the board
    // is printed.
    board->SetScores(nullptr);
    EXPECT_THROW(board->ToString(), ScriptRuntime::ScriptException);
}

TEST_F(SocialPlatformsTest, BackendRecordsConvertFieldByField)
{
    // The backend sends a 64-bit score as two signed 32-bit halves. The low half must be read as
    // unsigned: high 1 and low -1 give 4294967296 + 4294967295 = 8589934591. Sign-extending the
    // low half would turn the second case, 4294967295, into -1.
    struct Case
    {
        int32_t high;
        int32_t low;
        int64_t value;
    };
    for (const Case& c : {Case{1, -1, 8589934591ll}, Case{0, -1, 4294967295ll}, Case{-1, -1, -1}, Case{0, 7, 7}, Case{-2147483647 - 1, 0, INT64_MIN}})
    {
        // The record takes the low half before the high half, the reverse of the order in Case.
        const GameCenter::GcScoreData data{System::String::New("board"), c.low, c.high, 60, System::String::New("fmt"), System::String::New("p1"), 3};
        Ref<Score> score = data.ToScore();
        EXPECT_EQ(c.value, score->value()) << c.high << " " << c.low;
        EXPECT_EQ(3, score->rank());
        // Backend dates are seconds since the Unix epoch and script dates are ticks, so 60 becomes
        // the epoch plus 60 times the ticks of a second.
        EXPECT_EQ(System::DateTime::kUnixEpochTicks + 60 * System::DateTime::kTicksPerSecond, score->date().Ticks());
        EXPECT_EQ("p1", Utf8(score->userID()));
    }
    // Exactly 1 means a friend. The value 2 is tested to show that other non-zero values do not
    // count.
    struct FriendCase
    {
        int32_t isFriend;
        bool expected;
    };
    for (const FriendCase& c : {FriendCase{1, true}, FriendCase{0, false}, FriendCase{2, false}})
        EXPECT_EQ(c.expected, (GameCenter::GcUserProfileData{System::String::New("n"), System::String::New("i"), c.isFriend, nullptr}.ToUserProfile()->isFriend()));
    // Unlike the friend flag, a flag of 2 reads as true here.
    const GameCenter::GcAchievementData achieved{System::String::New("x"), 25.0, 2, 1, 3600};
    Ref<Achievement> achievement = achieved.ToAchievement();
    EXPECT_TRUE(achievement->completed());
    EXPECT_TRUE(achievement->hidden());
    EXPECT_EQ(System::DateTime::kUnixEpochTicks + 3600 * System::DateTime::kTicksPerSecond, achievement->lastReportedDate().Ticks());
}
