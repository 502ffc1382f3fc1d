// The leaderboard side of the Game Center bridge against the framework's stand-in:
// score values split into their 32-bit halves, the top-score load, leaderboard loads
// with and without a player filter, their loading state, and a release during a load.

#include "PlatformDependent/iPhonePlayer/GameCenterLeaderboards.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitLeaderboards.h"
#include "Runtime/Logging/LogCapture.h"

namespace GameCenterLeaderboardTests
{
struct DeliveredCall
{
    std::string text;
    // Keeps the payload untouched, so that each test casts it to the type it expects: a score
    // list, leaderboard details, or nothing.
    std::any records;
};

std::vector<DeliveredCall>& Delivered()
{
    static std::vector<DeliveredCall> calls;
    return calls;
}

// Prints the callback first and the arguments after it, as in "LeaderboardCallbackWrapper(callback
// 4, 1)". It reads the callback as an int, so tests may only pass callbacks made by Callback(), or
// null.
void RecordCall(const GameCenterCompletion& call)
{
    std::string text = call.method + "(";
    std::vector<std::string> parts;
    if (call.passesCallback)
        parts.push_back(call.callback ? "callback " + std::to_string(*static_cast<int*>(call.callback.get())) : "null");
    parts.insert(parts.end(), call.arguments.begin(), call.arguments.end());
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i > 0 ? ", " : "") + parts[i];
    Delivered().push_back({text + ")", call.records});
}

// The number stands in for a script object: it identifies the callback in the recorded text, and
// the shared ownership lets a test watch when the object is let go.
GameCenterBridge::ScriptCallback Callback(int number)
{
    return std::make_shared<int>(number);
}

// The date of 86400 seconds is exactly one day, so logs show 1970-01-02 00:00:00. A null player
// leaves the ID unset instead of empty.
GKScore Score(int64_t value, int64_t rank, const char* player)
{
    GKScore score("weekly");
    score.value = value;
    score.rank = rank;
    if (player != nullptr)
        score.playerID = player;
    score.formattedValue = std::to_string(value) + " points";
    score.date = 86400.0;
    return score;
}

class GameCenterLeaderboardsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameKitFeed::Reset();
        GetGameCenterCallbackQueue().Clear();
        Delivered().clear();
        // Installed after the clearing above, so leftovers of an earlier test cannot reach the
        // recorder.
        GetGameCenterCallbackQueue().SetInvoker(&RecordCall);
    }
    void TearDown() override
    {
        GetGameCenterCallbackQueue().SetInvoker(nullptr);
        GetGameCenterCallbackQueue().Clear();
        GameKitFeed::Reset();
    }
    std::vector<DeliveredCall> RunFrames()
    {
        // The limit of 20 keeps a queue that refills itself from hanging the test; the check below
        // then reports it.
        for (int frame = 0; frame < 20 && GetGameCenterCallbackQueue().GetCount() > 0; ++frame)
            GetGameCenterCallbackQueue().ExecuteNext();
        EXPECT_EQ(0u, GetGameCenterCallbackQueue().GetCount()) << "frame budget ran out";
        // Takes the list and leaves an empty one, so a second call in the same test returns only
        // newer answers.
        return std::exchange(Delivered(), {});
    }
};

// The value is 2^32 + 5, which a cut to 32 bits anywhere on the way would turn into 5.
TEST_F(GameCenterLeaderboardsTest, AScoreReportCarriesTheValueAndAnswersTheFrameworksOutcome)
{
    struct Case
    {
        const char* identifier;
        const char* error;
        const char* expectedIdentifier;
        const char* answer;
    };
    const Case cases[] = {
        {"weekly", nullptr, "weekly", "ScoreCallbackWrapper(callback 1, 1)"},
        {nullptr, nullptr, "", "ScoreCallbackWrapper(callback 1, 1)"},
        {"weekly", "Not connected", "weekly", "ScoreCallbackWrapper(callback 1, 0)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        GameCenterBridge::ReportScore((int64_t(1) << 32) + 5, c.identifier, Callback(1));
        std::vector<GKScore> sent;
        // The report stays pending until this call, which plays the framework's answer and also
        // returns the scores that were sent.
        ASSERT_TRUE(GameKitFeed::CompleteScoreReport(c.error, &sent));
        ASSERT_EQ(1u, sent.size());
        // The fallback text differs from the empty identifier expected in the null case, so an
        // unset identifier cannot pass as an empty one.
        EXPECT_EQ(c.expectedIdentifier, sent[0].leaderboardIdentifier.value_or("(nil)"));
        EXPECT_EQ((int64_t(1) << 32) + 5, sent[0].value);
        const std::vector<DeliveredCall> delivered = RunFrames();
        ASSERT_EQ(1u, delivered.size());
        EXPECT_EQ(c.answer, delivered[0].text);
    }
}

TEST_F(GameCenterLeaderboardsTest, TheTopScoreLoadAsksForRankOneOfAllTimeAndSplitsTheValue)
{
    LogCapture log;
    // A null identifier must arrive as the empty one, not as a missing value.
    GameCenterBridge::LoadScores(nullptr, Callback(2));
    std::shared_ptr<GKLeaderboard> asked = GameKitFeed::OldestScoreLoad();
    ASSERT_NE(nullptr, asked);
    EXPECT_EQ("", asked->identifier());
    EXPECT_EQ(2, asked->timeScope());
    EXPECT_EQ(1, asked->range().location);
    EXPECT_EQ(1, asked->range().length);
    EXPECT_TRUE(asked->isLoading());

    // Has neither a player nor a formatted value, to show that missing texts stay missing in the
    // record and appear as "(null)" in the log. Its value of -1 tests the sign in both halves.
    GKScore unnamed = Score(-1, 2, nullptr);
    unnamed.formattedValue.reset();
    const std::vector<GKScore> scores = {Score((int64_t(1) << 32) + 5, 1, "G:1"), unnamed};
    ASSERT_TRUE(GameKitFeed::CompleteScoreLoad(&scores, nullptr));
    EXPECT_FALSE(asked->isLoading());
    const std::vector<DeliveredCall> delivered = RunFrames();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("ScoreLoaderCallbackWrapper(callback 2)", delivered[0].text);
    const auto& records = std::any_cast<const std::vector<GameCenterScoreRecord>&>(delivered[0].records);
    ASSERT_EQ(2u, records.size());
    // 4294967301 split: 1 in the high half, 5 in the low half.
    EXPECT_EQ(5, records[0].valueLow);
    EXPECT_EQ(1, records[0].valueHigh);
    EXPECT_EQ(86400, records[0].date);
    EXPECT_EQ(1, records[0].rank);
    EXPECT_EQ("G:1", records[0].playerID.value_or("(nil)"));
    EXPECT_EQ("weekly", records[0].leaderboardID.value_or("(nil)"));
    EXPECT_EQ(-1, records[1].valueLow);
    EXPECT_EQ(-1, records[1].valueHigh);
    EXPECT_FALSE(records[1].playerID.has_value());
    EXPECT_FALSE(records[1].formattedValue.has_value());
    // The log prints the formatted value as the framework gave it, so the full 64-bit number
    // appears there.
    EXPECT_NE(std::string::npos, log.ConsoleText().find("Nr 0: G:1 - 4294967301 points - 1970-01-02 00:00:00 +0000\n"));
    EXPECT_NE(std::string::npos, log.ConsoleText().find("Nr 1: (null) - (null) - 1970-01-02 00:00:00 +0000\n"));

    // An error answers an empty list.
    GameCenterBridge::LoadScores("weekly", Callback(3));
    ASSERT_TRUE(GameKitFeed::CompleteScoreLoad(nullptr, "Not connected"));
    const std::vector<DeliveredCall> failed = RunFrames();
    ASSERT_EQ(1u, failed.size());
    EXPECT_EQ("ScoreLoaderCallbackWrapper(callback 3)", failed[0].text);
    // The cast to a reference throws if no list was attached, so this also shows that a failure
    // carries an empty list and not an absent one.
    EXPECT_TRUE(std::any_cast<const std::vector<GameCenterScoreRecord>&>(failed[0].records).empty());
    EXPECT_NE(std::string::npos, log.ConsoleText().find("Failed to load scores Not connected\n"));
}

// Follows one load through both stages, the player lookup and then the scores, each completed by
// hand so that the state in between can be checked.
TEST_F(GameCenterLeaderboardsTest, AFilteredLoadLooksThePlayersUpFirstAndHandsTheDetailsToTheLeaderboardObject)
{
    GameCenterBridge::NativeLeaderboard* record = GameCenterBridge::CreateNativeLeaderboard(Callback(10));
    const std::vector<std::string> ids = {"G:1", "G:2"};
    GameCenterBridge::StartLeaderboardLoad(record, &ids, "weekly", 5, 10, 1, 0, Callback(4));
    EXPECT_FALSE(GameCenterBridge::IsLeaderboardLoading(record)) << "no leaderboard before the players are there";
    // Only the lookup has been started; the score load has to wait for its result.
    EXPECT_EQ(0u, GameKitFeed::PendingScoreLoads());

    GKPlayer first;
    first.playerID = "G:1";
    const std::vector<GKPlayer> players = {first};
    std::vector<std::string> askedFor;
    ASSERT_TRUE(GameKitFeed::CompletePlayerLoad(&players, nullptr, &askedFor));
    EXPECT_EQ(ids, askedFor);
    // Completing the lookup configures the leaderboard and starts the score load within the same
    // call.
    EXPECT_TRUE(GameCenterBridge::IsLeaderboardLoading(record));
    std::shared_ptr<GKLeaderboard> asked = GameKitFeed::OldestScoreLoad();
    ASSERT_NE(nullptr, asked);
    EXPECT_EQ("weekly", asked->identifier());
    EXPECT_EQ(0, asked->timeScope());
    EXPECT_EQ(1, asked->playerScope());
    // Location 5 and length 10 are the from and count arguments, so the second number is a length
    // and not a last rank.
    EXPECT_EQ(5, asked->range().location);
    EXPECT_EQ(10, asked->range().length);
    // Two IDs were asked for but the lookup returned one player, and the filter takes what was
    // returned.
    ASSERT_EQ(1u, asked->players().size());

    // No local score, a range of 12 and no title, so both optional values are tested as missing.
    asked->SetLoadedDetails(std::nullopt, 12, std::nullopt);
    const std::vector<GKScore> scores = {Score(70, 5, "G:1")};
    {
        // The capture lives just for this block, around the completion that writes the score's log
        // line.
        LogCapture quiet;
        ASSERT_TRUE(GameKitFeed::CompleteScoreLoad(&scores, nullptr));
    }
    EXPECT_FALSE(GameCenterBridge::IsLeaderboardLoading(record));
    const std::vector<DeliveredCall> delivered = RunFrames();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("LeaderboardCallbackWrapper(callback 4, 1)", delivered[0].text);
    const auto& details = std::any_cast<const GameCenterLeaderboardDetails&>(delivered[0].records);
    // The object given at creation, number 10, comes with the details, while the callback of the
    // load, number 4, comes with the call.
    EXPECT_EQ(10, *static_cast<int*>(details.leaderboardObject.get()));
    ASSERT_EQ(1u, details.scores.size());
    EXPECT_EQ(70, details.scores[0].valueLow);
    EXPECT_FALSE(details.localScore.has_value()) << "no local score, yet the range and title come";
    EXPECT_EQ(12u, details.maxRange);
    EXPECT_EQ("", details.title);
    GameCenterBridge::ReleaseLeaderboard(record);
}

// Two failures in a row with different results: the first only drops the filter, the second ends
// the load with a 0.
TEST_F(GameCenterLeaderboardsTest, AFailedPlayerLookupLoadsWithoutTheFilterAndAFailedLoadAnswersZeroWithoutDetails)
{
    LogCapture log;
    GameCenterBridge::NativeLeaderboard* record = GameCenterBridge::CreateNativeLeaderboard(Callback(10));
    const std::vector<std::string> ids = {"G:9"};
    GameCenterBridge::StartLeaderboardLoad(record, &ids, "weekly", 1, 10, 0, 2, Callback(5));
    ASSERT_TRUE(GameKitFeed::CompletePlayerLoad(nullptr, "Unknown player", nullptr));
    EXPECT_NE(std::string::npos, log.ConsoleText().find("Failed to init leaderboard with player ids Unknown player\n"));
    std::shared_ptr<GKLeaderboard> asked = GameKitFeed::OldestScoreLoad();
    ASSERT_NE(nullptr, asked);
    // An empty player list shows that the fallback leaderboard was made without the ID that
    // failed.
    EXPECT_TRUE(asked->players().empty());

    ASSERT_TRUE(GameKitFeed::CompleteScoreLoad(nullptr, "Not connected"));
    const std::vector<DeliveredCall> delivered = RunFrames();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("LeaderboardCallbackWrapper(callback 5, 0)", delivered[0].text);
    // Without details the script leaderboard object has nothing to take over, and only the
    // callback hears of the failure.
    EXPECT_FALSE(delivered[0].records.has_value());
    GameCenterBridge::ReleaseLeaderboard(record);
}

// The two cases reach the two checks of the released flag: one before the leaderboard is
// configured, one in the score handler.
TEST_F(GameCenterLeaderboardsTest, ALeaderboardReleasedDuringItsLoadHearsNothingWhenTheLoadCompletes)
{
    struct Case
    {
        const char* name;
        bool withPlayers;
    };
    for (const Case c : {Case{"released while the players load", true}, Case{"released while the scores load", false}})
    {
        SCOPED_TRACE(c.name);
        // Watches the script object without keeping it alive, so expiry shows when the last holder
        // let go.
        std::weak_ptr<void> object;
        {
            // This block ends the test's own hold on the object; after it only the load can keep
            // the object alive.
            GameCenterBridge::ScriptCallback leaderboardObject = Callback(10);
            object = leaderboardObject;
            GameCenterBridge::NativeLeaderboard* record = GameCenterBridge::CreateNativeLeaderboard(leaderboardObject);
            const std::vector<std::string> ids = {"G:1"};
            // With null IDs the score load starts inside this call, so the release below falls
            // into the second stage; with IDs it falls into the lookup.
            GameCenterBridge::StartLeaderboardLoad(record, c.withPlayers ? &ids : nullptr, "weekly", 1, 10, 0, 2, Callback(6));
            GameCenterBridge::ReleaseLeaderboard(record);
        }
        EXPECT_FALSE(object.expired()) << "the load still holds the object";
        if (c.withPlayers)
        {
            const std::vector<GKPlayer> none;
            ASSERT_TRUE(GameKitFeed::CompletePlayerLoad(&none, nullptr, nullptr));
            // The lookup completed normally, yet no score load followed, because the release was
            // noticed first.
            EXPECT_EQ(0u, GameKitFeed::PendingScoreLoads());
        }
        else
        {
            // A successful result is used on purpose: the silence below comes from the release and
            // not from a failure.
            const std::vector<GKScore> scores = {Score(1, 1, "G:1")};
            ASSERT_TRUE(GameKitFeed::CompleteScoreLoad(&scores, nullptr));
        }
        EXPECT_TRUE(RunFrames().empty());
        // The completion handlers held the last references, so the object goes once they have been
        // dropped.
        EXPECT_TRUE(object.expired()) << "let go once the load is over";
    }
}
} // namespace GameCenterLeaderboardTests
