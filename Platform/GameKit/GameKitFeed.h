#pragma once
// Drives the Game Center stand-in from tests: presence of the framework, the sign-in
// state, and the framework's calls of the sign-in handler and the photo completion, each
// made on a worker thread that has finished when the call returns.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GKAchievement;
class GKAchievementDescription;
struct GKPhoto;
class UIViewController;
class GKLeaderboard;
class GKPlayer;
class GKScore;

namespace GameKitFeed
{
// Absent again, signed out, no handler, the load attempts counted from 0.
void Reset();
void SetPresent(bool present);
int LoadAttempts();
// The load's answer; counts the attempt.
bool RecordLoadAttempt();

// Sets the sign-in state and calls the installed handler (nothing without one); false
// when no handler was installed. A null error means none. With a view controller the
// handler is handed SignInViewController().
bool SignIn(bool authenticated, bool hasViewController, const char* error);
// The framework's sign-in view, the same one on every call.
UIViewController* SignInViewController();
// Completes a pending photo load of the local player (a null photo: none came back);
// false when none is pending.
bool CompletePhoto(const GKPhoto* photo, const char* error);

// Whether the framework makes its own screens (GKGameCenterViewController::Create) and
// whether they choose leaderboards by identifier; both on by default.
void SetGameCenterViewsOffered(bool offered);
bool GameCenterViewsOffered();
void SetLeaderboardIdentifierOffered(bool offered);
bool LeaderboardIdentifierOffered();

// Achievements: requests wait until a test completes the oldest of its kind; false when
// none waits. Reset forgets every waiting request.
void ResetAchievements();
size_t PendingAchievementLoads();
size_t PendingAchievementReports();
size_t PendingAchievementResets();
// A null list answers without one.
bool CompleteAchievementLoad(const std::vector<GKAchievement>* achievements, const char* error);
// Gives the achievements the report carried when reported is set.
bool CompleteAchievementReport(const char* error, std::vector<GKAchievement>* reported);
bool CompleteAchievementReset(const char* error);
// Achievement descriptions and their images; images complete by position, so they may
// arrive in any order.
size_t PendingDescriptionLoads();
bool CompleteDescriptionLoad(const std::vector<GKAchievementDescription>* descriptions, const char* error);
size_t PendingDescriptionImages();
bool CompleteDescriptionImage(size_t index, const GKPhoto* image, const char* error);

// Player look-ups, score reports and score loads, completed the same way.
void ResetLeaderboards();
size_t PendingPlayerLoads();
// The identifiers the oldest waiting look-up asks for (none when none waits).
std::vector<std::string> OldestPlayerLoadIdentifiers();
// Gives the identifiers the look-up asked for when askedFor is set.
bool CompletePlayerLoad(const std::vector<GKPlayer>* players, const char* error, std::vector<std::string>* askedFor);
size_t PendingScoreReports();
bool CompleteScoreReport(const char* error, std::vector<GKScore>* reported);
size_t PendingScoreLoads();
// The leaderboard of the oldest waiting score load (null when none waits).
std::shared_ptr<GKLeaderboard> OldestScoreLoad();
// Ends the leaderboard's loading state, then completes.
bool CompleteScoreLoad(const std::vector<GKScore>* scores, const char* error);

// The local player's profile and friends, and player photos.
void ResetPlayers();
void SetLocalProfile(std::optional<std::string> alias, std::optional<std::string> playerID, bool underage);
// Whether the local player offers the newer friends list (on by default).
void SetNewerFriendsList(bool offered);
bool CompleteFriendPlayersLoad(const std::vector<GKPlayer>* players, const char* error);
bool CompleteFriendIDsLoad(const std::vector<std::string>* identifiers, const char* error);
size_t PendingPhotos();
// Completes the waiting photo load at that position, so photos may arrive in any order.
bool CompletePlayerPhoto(size_t index, const GKPhoto* photo, const char* error);
} // namespace GameKitFeed
