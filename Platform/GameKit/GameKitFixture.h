#pragma once
// The Game Center stand-in answering by itself from a JSON fixture, for runs without a
// test to complete its requests: the framework is present, and every request is
// answered from the fixture on the fixture's own worker thread, in the order the
// requests were made. Absent by default. The fixture is one object:
//
//   "localPlayer": {"alias", "playerID", "underage", "authenticated"}
//   "friends": [player], "players": [player]   player: {"playerID", "alias", "isFriend"}
//   "achievements": [{"identifier", "percentComplete", "hidden", "lastReportedDate"}]
//   "achievementDescriptions": [{"identifier", "title", "achievedDescription",
//                                "unachievedDescription", "hidden", "maximumPoints"}]
//   "leaderboards": [{"identifier", "title", "scores": [{"playerID", "value", "rank",
//                     "formattedValue", "date"}]}]
//
// Every member is optional. Players looked up by ID are those of "players" and
// "friends"; photos and achievement images answer with an error (the fixture has none);
// reports and resets succeed.

#include <string>

namespace GameKitFixture
{
// The requests the stand-in hands to the fixture.
enum class Request
{
    SignIn,
    LocalPhoto,
    FriendPlayers,
    FriendIDs,
    PlayerLookup,
    PlayerPhoto,
    AchievementLoad,
    AchievementReport,
    AchievementReset,
    DescriptionLoad,
    DescriptionImage,
    ScoreReport,
    ScoreLoad,
};

// Reads the fixture and starts answering from it; false, with the reason in `error`,
// when the text is not a fixture (the stand-in then stays as it was).
bool Load(const std::string& json, std::string& error);
// The same for a file.
bool LoadFile(const std::string& path, std::string& error);
// Stops answering (requests wait for a test again); waits for the answer under way.
void Unload();
bool IsLoaded();
// Waits until every request made so far, and every request their answers made, has
// been answered (at once without a fixture).
void WaitUntilIdle();

// The stand-in's request functions call this after recording the request; nothing
// happens without a fixture.
void Answer(Request request);
} // namespace GameKitFixture
