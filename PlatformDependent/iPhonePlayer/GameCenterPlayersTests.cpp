// The player side of the Game Center bridge against the framework's stand-in: lists
// arrive as a clear, the players, their photos as they come back and one answer after
// the last photo; each list counts its own photos.

#include "PlatformDependent/iPhonePlayer/GameCenterPlayers.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitPlayers.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"

namespace GameCenterPlayersTests
{
// One list for the whole test program: RecordCall appends to it and RunFrames empties it.
std::vector<std::string>& Delivered()
{
    static std::vector<std::string> calls;
    return calls;
}

// "SetUser(G:1 Bo friend, 0)"; photos show their size or "placeholder".
void RecordCall(const GameCenterCompletion& call)
{
    // The parts keep a fixed order, callback first, then the record, then the string arguments,
    // whatever the call carries. The expected strings in the tests rely on it.
    std::vector<std::string> parts;
    // The cast holds only because the tests here pass a shared int as their callback; another type
    // would be misread. A call that passes an empty callback reads "null".
    if (call.passesCallback)
        parts.push_back(call.callback ? "callback " + std::to_string(*static_cast<int*>(call.callback.get())) : "null");
    // The pointer form of any_cast gives null for another type, so a call shows a user, a photo or
    // neither.
    if (const auto* user = std::any_cast<GameCenterUserProfileRecord>(&call.records))
        parts.push_back(user->userID.value_or("nil") + " " + user->userName.value_or("nil") + (user->isFriend ? " friend" : " stranger"));
    // The conversion to int cuts the fraction off: 57.9 by 57.9 reads "57x57".
    if (const auto* photo = std::any_cast<GameCenterPhotoRecord>(&call.records))
        parts.push_back(photo->hasPhoto ? std::to_string(int(photo->width)) + "x" + std::to_string(int(photo->height)) : "no photo");
    parts.insert(parts.end(), call.arguments.begin(), call.arguments.end());
    std::string text = call.method + "(";
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i > 0 ? ", " : "") + parts[i];
    Delivered().push_back(text + ")");
}

// A null ID or alias leaves the field unset, which RecordCall shows as "nil".
GKPlayer Player(const char* id, const char* alias, bool isFriend = false)
{
    GKPlayer player;
    if (id != nullptr)
        player.playerID = id;
    if (alias != nullptr)
        player.alias = alias;
    player.isFriend = isFriend;
    return player;
}

class GameCenterPlayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The feed, the bridge and the queue outlive a single test, so they are cleared here and
        // once more in TearDown.
        GameKitFeed::Reset();
        GameCenterBridge::ResetForTests();
        GetGameCenterCallbackQueue().Clear();
        Delivered().clear();
        GetGameCenterCallbackQueue().SetInvoker(&RecordCall);
    }
    void TearDown() override
    {
        // Taken out so that calls run after this test no longer land in RecordCall.
        GetGameCenterCallbackQueue().SetInvoker(nullptr);
        GetGameCenterCallbackQueue().Clear();
        GameCenterBridge::ResetForTests();
        GameKitFeed::Reset();
    }
    std::vector<std::string> RunFrames()
    {
        // Each pass runs one queued call. The limit ends the loop if calls keep coming, and the
        // check below then fails the test; the longest list here needs 8 passes.
        for (int frame = 0; frame < 40 && GetGameCenterCallbackQueue().GetCount() > 0; ++frame)
            GetGameCenterCallbackQueue().ExecuteNext();
        EXPECT_EQ(0u, GetGameCenterCallbackQueue().GetCount()) << "frame budget ran out";
        // Leaves an empty list behind, so the next RunFrames returns only what came after this
        // one.
        return std::exchange(Delivered(), {});
    }
};

TEST_F(GameCenterPlayersTest, ThreeUsersArriveWithTheirPhotosInTheOrderThePhotosComeBackAndOneAnswer)
{
    GameCenterBridge::LoadUsers({"G:1", "G:2", "G:3"}, std::make_shared<int>(1));
    const std::vector<GKPlayer> users = {Player("G:1", "Ada"), Player("G:2", nullptr), Player("G:3", "Cy")};
    std::vector<std::string> askedFor;
    ASSERT_TRUE(GameKitFeed::CompletePlayerLoad(&users, nullptr, &askedFor));
    EXPECT_EQ((std::vector<std::string>{"G:1", "G:2", "G:3"}), askedFor);
    // The newer friends list tells which of them are friends.
    const std::vector<GKPlayer> friends = {Player("G:3", "Cy"), Player(nullptr, "No ID")};
    // The friend without an ID is skipped when the IDs are gathered, which leaves G:3 as the only
    // match.
    ASSERT_TRUE(GameKitFeed::CompleteFriendPlayersLoad(&friends, nullptr));
    // No frame has run yet: the photos are asked for as soon as the friends list arrives, not when
    // the queued calls are delivered.
    ASSERT_EQ(3u, GameKitFeed::PendingPhotos());

    GKPhoto photo;
    photo.width = 57.9;
    photo.height = 57.9;
    // The number is a place among the photos still pending, not a player's index. Taking 2 out of
    // players 0, 1, 2 leaves 0, 1; taking 0 leaves player 1, who is then at place 0. The images
    // therefore arrive for players 2, 0 and 1.
    ASSERT_TRUE(GameKitFeed::CompletePlayerPhoto(2, &photo, nullptr));
    ASSERT_TRUE(GameKitFeed::CompletePlayerPhoto(0, nullptr, "No photo"));
    ASSERT_TRUE(GameKitFeed::CompletePlayerPhoto(0, &photo, nullptr));

    EXPECT_EQ((std::vector<std::string>{
                  "ClearUsers(3)",
                  "SetUser(G:1 Ada stranger, 0)",
                  "SetUser(G:2 nil stranger, 1)",
                  "SetUser(G:3 Cy friend, 2)",
                  "SetUserImage(57x57, 2)",
                  "SetUserImage(no photo, 0)",
                  "SetUserImage(57x57, 1)",
                  "TriggerUsersCallbackWrapper(callback 1)",
              }),
              RunFrames());
}

TEST_F(GameCenterPlayersTest, EmptyAndFailedListsStillAnswer)
{
    // No IDs: the answer comes without a clear.
    GameCenterBridge::LoadUsers({}, std::make_shared<int>(2));
    EXPECT_EQ(std::vector<std::string>{"TriggerUsersCallbackWrapper(callback 2)"}, RunFrames());

    // A failed look-up answers after no clear at all.
    GameCenterBridge::LoadUsers({"G:9"}, std::make_shared<int>(3));
    ASSERT_TRUE(GameKitFeed::CompletePlayerLoad(nullptr, "Unknown player", nullptr));
    EXPECT_EQ(std::vector<std::string>{"TriggerUsersCallbackWrapper(callback 3)"}, RunFrames());

    // Zero friends: the clear with 0, then the answer with 1.
    GameCenterBridge::LoadFriends(std::make_shared<int>(4));
    const std::vector<GKPlayer> none;
    // The friends load does not read its error, so this empty list takes the same way as one that
    // came without an error text.
    ASSERT_TRUE(GameKitFeed::CompleteFriendPlayersLoad(&none, "ignored"));
    EXPECT_EQ((std::vector<std::string>{"ClearFriends(0)", "TriggerFriendsCallbackWrapper(callback 4, 1)"}), RunFrames());
}

TEST_F(GameCenterPlayersTest, TheOlderFriendsListLoadsTheFriendsByIDAndEachListCountsItsOwnPhotos)
{
    // Switches both loads to their older way: LoadFriends goes through IDs, and LoadUsers goes by
    // each player's own flag instead of a second list.
    GameKitFeed::SetNewerFriendsList(false);
    GameCenterBridge::LoadFriends(std::make_shared<int>(5));
    const std::vector<std::string> ids = {"G:2"};
    ASSERT_TRUE(GameKitFeed::CompleteFriendIDsLoad(&ids, nullptr));
    const std::vector<GKPlayer> friends = {Player("G:2", "Bo")};
    ASSERT_TRUE(GameKitFeed::CompletePlayerLoad(&friends, nullptr, nullptr));

    // A users list loading at the same time; with the older list a user's own flag tells.
    GameCenterBridge::LoadUsers({"G:7", "G:8"}, std::make_shared<int>(6));
    const std::vector<GKPlayer> users = {Player("G:7", "Di", true), Player("G:8", "Ed")};
    ASSERT_TRUE(GameKitFeed::CompletePlayerLoad(&users, nullptr, nullptr));
    // One friend and two users. The friend's photo was asked for first, so it is at place 0 and
    // the users' photos are at 1 and 2.
    ASSERT_EQ(3u, GameKitFeed::PendingPhotos());
    // Place 1 is G:7, which brings the users list to one photo of two; the friends list still
    // stands at none of one.
    ASSERT_TRUE(GameKitFeed::CompletePlayerPhoto(1, nullptr, "No photo"));
    // Delivers the six calls queued so far, two clears, three players and one image, and looks for
    // an answer among them.
    EXPECT_EQ(std::string::npos, [&] {
        std::string all;
        for (const std::string& call : RunFrames())
            all += call + ";";
        return all.find("Trigger");
    }()) << "one photo of the users list does not end the friends list";
    // The friend's photo completes its list of one. G:8 then moves up to place 0 and completes the
    // users list with the next line.
    ASSERT_TRUE(GameKitFeed::CompletePlayerPhoto(0, nullptr, "No photo"));
    ASSERT_TRUE(GameKitFeed::CompletePlayerPhoto(0, nullptr, "No photo"));
    const std::vector<std::string> rest = RunFrames();
    ASSERT_EQ(4u, rest.size());
    EXPECT_EQ("SetFriendImage(no photo, 0)", rest[0]);
    EXPECT_EQ("TriggerFriendsCallbackWrapper(callback 5, 1)", rest[1]);
    EXPECT_EQ("SetUserImage(no photo, 1)", rest[2]);
    EXPECT_EQ("TriggerUsersCallbackWrapper(callback 6)", rest[3]);
}

TEST_F(GameCenterPlayersTest, TheLocalPlayersProfileReadsEmptyWithoutTheFramework)
{
    // The profile is filled in while the framework is absent, so the empty results below come from
    // the support check and not from a missing profile.
    GameKitFeed::SetLocalProfile(std::string("Ada"), std::string("G:1"), true);
    EXPECT_EQ("", GameCenterBridge::GetLocalUserName());
    EXPECT_EQ("", GameCenterBridge::GetLocalUserID());
    EXPECT_FALSE(GameCenterBridge::IsLocalUserUnderage());

    GameCenterBridge::ResetForTests();
    GameKitFeed::SetPresent(true);
    EXPECT_EQ("Ada", GameCenterBridge::GetLocalUserName());
    EXPECT_EQ("G:1", GameCenterBridge::GetLocalUserID());
    EXPECT_TRUE(GameCenterBridge::IsLocalUserUnderage());
    // Now the framework is present but the player has no alias or ID; the missing values fall back
    // to empty strings.
    GameKitFeed::SetLocalProfile(std::nullopt, std::nullopt, false);
    EXPECT_EQ("", GameCenterBridge::GetLocalUserName());
    EXPECT_EQ("", GameCenterBridge::GetLocalUserID());
}
} // namespace GameCenterPlayersTests
