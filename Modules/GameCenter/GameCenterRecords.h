#pragma once
// The records of loaded Game Center data as the platform layer hands them to the script
// side, which turns them into its own record types. Texts that the framework left out
// are null (flagged), not empty.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GameCenterAchievementRecord
{
    std::string identifier;
    double percentCompleted = 0.0;
    int32_t completed = 0;
    int32_t hidden = 0;
    // Seconds since 1970, truncated.
    int32_t lastReportedDate = 0;
};

struct GameCenterScoreRecord
{
    std::optional<std::string> leaderboardID;
    // The 64-bit value's low and high 32 bits.
    int32_t valueLow = 0;
    int32_t valueHigh = 0;
    // Seconds since 1970, truncated.
    int32_t date = 0;
    std::optional<std::string> formattedValue;
    std::optional<std::string> playerID;
    int32_t rank = 0;
};

// What a finished leaderboard load hands to its script leaderboard object before the
// answer: the scores, the local player's score when there is one, the range and title.
struct GameCenterLeaderboardDetails
{
    std::shared_ptr<void> leaderboardObject;
    std::vector<GameCenterScoreRecord> scores;
    std::optional<GameCenterScoreRecord> localScore;
    uint32_t maxRange = 0;
    std::string title;
};

// A player of a friends or users list; the script side gives each a placeholder image.
struct GameCenterUserProfileRecord
{
    std::optional<std::string> userName;
    std::optional<std::string> userID;
    int32_t isFriend = 0;
};

// A photo that came back (or did not): its size in points and PNG bytes.
struct GameCenterPhotoRecord
{
    bool hasPhoto = false;
    bool hasError = false;
    double width = 0.0;
    double height = 0.0;
    std::vector<unsigned char> png;
};

// The local player's photo after sign-in: the script side makes it the user's image
// before the sign-in answer it comes with.
struct GameCenterLocalPlayerPhoto
{
    GameCenterPhotoRecord photo;
};

// An achievement description; its image follows by itself.
struct GameCenterAchievementDescriptionRecord
{
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> achievedDescription;
    std::optional<std::string> unachievedDescription;
    int32_t hidden = 0;
    int32_t points = 0;
};
