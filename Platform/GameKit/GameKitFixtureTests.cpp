// The stand-in answering from a JSON fixture: a fixture that does not fit is refused
// with its reason and changes nothing; a loaded one answers every request on its worker
// thread, in order, from its data, which follows the reports and resets it answered.

#include "Platform/GameKit/GameKitFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitAchievements.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitLeaderboards.h"
#include "Platform/GameKit/GameKitPlayers.h"

namespace
{
// The data is chosen to tell cases apart: G:2 is found only among the friends and G:3 only among
// the players, and the local player G:1 is second on the board, with the only formatted value.
// "authenticated" is left out, so its default of true signs the player in.
const char kFixture[] = R"({
  "localPlayer": {"alias": "Ada", "playerID": "G:1", "underage": true},
  "friends": [{"playerID": "G:2", "alias": "Bo"}],
  "players": [{"playerID": "G:3", "alias": "Cy"}],
  "achievements": [{"identifier": "first.win", "percentComplete": 40, "hidden": true}],
  "achievementDescriptions": [{"identifier": "first.win", "title": "First win", "maximumPoints": 10}],
  "leaderboards": [{"identifier": "weekly", "title": "Weekly", "scores": [
      {"playerID": "G:2", "value": 900, "rank": 1},
      {"playerID": "G:1", "value": 800, "rank": 2, "formattedValue": "800 points"},
      {"playerID": "G:3", "value": 700, "rank": 3}]}]
})";

class GameKitFixtureTest : public ::testing::Test
{
protected:
    void SetUp() override { GameKitFeed::Reset(); }
    void TearDown() override { GameKitFeed::Reset(); }
};

TEST_F(GameKitFixtureTest, AFixtureThatDoesNotFitIsRefusedWithItsReasonAndChangesNothing)
{
    struct Case
    {
        const char* json;
        const char* reason;
    };
    // One case for each way to be refused: the parser, the root, "localPlayer", and each kind of
    // member. In the last case the wrong member sits two lists deep, and its reason still reaches
    // the caller.
    const Case cases[] = {
        {"[]", "the fixture must be one object"},
        {"{\"friends\": [", "the fixture is not JSON: "},
        {"{\"localPlayer\": 3}", "\"localPlayer\" must be an object"},
        {"{\"friends\": 3}", "\"friends\" must be a list"},
        {"{\"players\": [1]}", "\"players\" must be a list of objects"},
        {"{\"achievements\": [{\"percentComplete\": \"x\"}]}", "\"percentComplete\" must be a number"},
        {"{\"achievementDescriptions\": [{\"maximumPoints\": 1.5}]}", "\"maximumPoints\" must be a whole number"},
        {"{\"localPlayer\": {\"alias\": 7}}", "\"alias\" must be a text"},
        {"{\"leaderboards\": [{\"scores\": [{\"rank\": true}]}]}", "\"rank\" must be a whole number"},
    };
    for (const Case& c : cases)
    {
        // A new text for each case, because the reader would take one left over from the case
        // before as a failure of its own.
        std::string error;
        EXPECT_FALSE(GameKitFixture::Load(c.json, error)) << c.json;
        // Position 0 means the error begins with the reason. A full comparison would not do for
        // the JSON case, where the parser's message and offset follow.
        EXPECT_EQ(0u, error.find(c.reason)) << c.json << ": " << error;
        EXPECT_FALSE(GameKitFixture::IsLoaded());
        EXPECT_FALSE(GameKitFrameworkLoad()) << "the framework stays absent";
    }
    std::string error;
    EXPECT_FALSE(GameKitFixture::LoadFile("/nonexistent/fixture.json", error));
    EXPECT_EQ("the fixture /nonexistent/fixture.json cannot be read", error);
}

TEST_F(GameKitFixtureTest, TheFixturesPlayerSignsInAndItsFriendsAndPlayersAnswerOnTheWorker)
{
    std::string error;
    ASSERT_TRUE(GameKitFixture::Load(kFixture, error)) << error;
    EXPECT_TRUE(GameKitFrameworkLoad());
    // Readable without waiting, since Load sets the profile itself before it starts the worker.
    EXPECT_EQ(std::optional<std::string>("Ada"), GameKitPlayers::LocalAlias());
    EXPECT_TRUE(GameKitPlayers::LocalIsUnderage());

    // Needs no lock: the answers come one after another, and this thread reads the list only after
    // WaitUntilIdle.
    std::vector<std::string> heard;
    std::thread::id answeredOn;
    // No sign-in is asked for explicitly; the expected first entry shows that installing the
    // handler is enough to get the answer.
    GKLocalPlayer::localPlayer().setAuthenticateHandler([&](UIViewController* view, const std::string* failure) {
        heard.push_back(std::string("signed in ") + (view == nullptr && failure == nullptr ? "without view or error" : "?"));
        answeredOn = std::this_thread::get_id();
    });
    GameKitPlayers::LoadFriendPlayers([&](const std::vector<GKPlayer>* players, const std::string*) {
        heard.push_back("friend " + players->at(0).alias.value_or("?"));
    });
    // G:9 is in neither list, so it is missing from the result and causes no error.
    GKPlayer::loadPlayersForIdentifiers({"G:3", "G:2", "G:9"}, [&](const std::vector<GKPlayer>* players, const std::string*) {
        std::string text = "looked up";
        for (const GKPlayer& player : *players)
            text += " " + *player.playerID;
        heard.push_back(text);
    });
    // A player without an ID will do, because the fixture answers every photo request with the
    // same error.
    GameKitPlayers::LoadPhoto(GKPlayer(), 0, [&](const GKPhoto* photo, const std::string* failure) {
        heard.push_back(photo == nullptr && failure != nullptr ? "no photo" : "photo?");
    });
    GameKitFixture::WaitUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"signed in without view or error", "friend Bo", "looked up G:3 G:2", "no photo"}), heard);
    EXPECT_TRUE(GKLocalPlayer::localPlayer().isAuthenticated());
    // This thread is still running, so no other thread can share its ID. The list checked above
    // already proves that the handler ran and set the value.
    EXPECT_NE(std::this_thread::get_id(), answeredOn);
}

TEST_F(GameKitFixtureTest, AchievementsFollowTheReportsAndResetsTheFixtureAnswered)
{
    std::string error;
    ASSERT_TRUE(GameKitFixture::Load(kFixture, error)) << error;
    std::vector<std::string> loads;
    // Called before the report, after it and after the reset, so the three texts show the data at
    // each stage. The requests are only queued here; their order in the queue is what makes the
    // stages differ.
    auto load = [&] {
        GKAchievement::loadAchievementsWithCompletionHandler([&](const std::vector<GKAchievement>* achievements, const std::string*) {
            std::string text;
            for (const GKAchievement& achievement : *achievements)
                text += achievement.identifier() + " " + std::to_string(int(achievement.percentComplete())) + (achievement.isHidden() ? " hidden;" : ";");
            loads.push_back(text);
        });
    };
    load();
    // Built from the identifier alone, so it is not hidden, unlike the fixture's record that it
    // replaces.
    GKAchievement won("first.win");
    won.setPercentComplete(100.0);
    GKAchievement other("second");
    other.setPercentComplete(10.0);
    bool reported = false;
    GKAchievement::reportAchievements({won, other}, [&](const std::string* failure) { reported = failure == nullptr; });
    load();
    GKAchievement::resetAchievementsWithCompletionHandler([](const std::string*) {});
    load();
    std::vector<std::string> descriptions;
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler([&](const std::vector<GKAchievementDescription>* list, const std::string*) {
        descriptions.push_back(*list->at(0).title + " " + std::to_string(list->at(0).maximumPoints));
    });
    GameKitFixture::WaitUntilIdle();
    EXPECT_TRUE(reported);
    // 40 and hidden comes from the fixture; then first.win is replaced and second is appended.
    // After the reset the list is empty but not null, which gives the empty text.
    EXPECT_EQ((std::vector<std::string>{"first.win 40 hidden;", "first.win 100;second 10;", ""}), loads);
    EXPECT_EQ(std::vector<std::string>{"First win 10"}, descriptions);
}

TEST_F(GameKitFixtureTest, AScoreLoadAnswersItsRangeOfItsPlayersWithTheLocalScoreAndTitle)
{
    std::string error;
    ASSERT_TRUE(GameKitFixture::Load(kFixture, error)) << error;
    struct Case
    {
        const char* name;
        std::vector<std::string> players;
        GKLeaderboard::Range range;
        std::vector<int64_t> values;
    };
    // Range {2, 1} starts at index 1 and takes one score, 800. Range {5, 10} starts at index 4,
    // past the three scores. The two players are asked for as G:3, G:1 but answered in board
    // order, 800 before 700.
    const std::vector<Case> cases = {
        {"everyone", {}, {1, 25}, {900, 800, 700}},
        {"from the second", {}, {2, 1}, {800}},
        {"past the end", {}, {5, 10}, {}},
        {"two players", {"G:3", "G:1"}, {1, 25}, {800, 700}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<GKPlayer> players;
        for (const std::string& id : c.players)
        {
            GKPlayer player;
            player.playerID = id;
            players.push_back(player);
        }
        // Without players the load asks for everyone's scores.
        std::shared_ptr<GKLeaderboard> board = c.players.empty() ? GKLeaderboard::init() : GKLeaderboard::initWithPlayers(players);
        board->setIdentifier("weekly");
        board->setRange(c.range);
        std::vector<int64_t> values;
        board->loadScoresWithCompletionHandler([&](const std::vector<GKScore>* scores, const std::string*) {
            for (const GKScore& score : *scores)
                values.push_back(score.value);
        });
        GameKitFixture::WaitUntilIdle();
        EXPECT_EQ(c.values, values);
        EXPECT_EQ(std::optional<std::string>("Weekly"), board->title());
        // Three in each case, even when fewer scores or none come back, because the whole board is
        // counted.
        EXPECT_EQ(3u, board->maxRange());
        // G:1 has a local score even in the case whose range lies past the end, since the range
        // does not limit that search.
        ASSERT_TRUE(board->localPlayerScore().has_value());
        EXPECT_EQ(std::optional<std::string>("800 points"), board->localPlayerScore()->formattedValue);
        EXPECT_FALSE(board->isLoading());
    }
    std::shared_ptr<GKLeaderboard> unknown = GKLeaderboard::init();
    unknown->setIdentifier("daily");
    std::string failure;
    // The scores are null for an unknown board, so this completion reads the error alone.
    unknown->loadScoresWithCompletionHandler([&](const std::vector<GKScore>*, const std::string* text) { failure = text != nullptr ? *text : ""; });
    GameKitFixture::WaitUntilIdle();
    EXPECT_EQ("The requested leaderboard does not exist", failure);
}
} // namespace
