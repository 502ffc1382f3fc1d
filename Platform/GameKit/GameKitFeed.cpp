#include "Platform/GameKit/GameKitFeed.h"

#include <atomic>
#include <thread>

#include "Platform/GameKit/GameKit.h"

namespace
{
std::atomic<bool> s_GameKitPresent{false};
std::atomic<int> s_GameKitLoadAttempts{0};
} // namespace

namespace GameKitFeed
{
void Reset()
{
    s_GameKitPresent = false;
    s_GameKitLoadAttempts = 0;
    GKLocalPlayer::localPlayer().Reset();
    ResetAchievements();
    ResetLeaderboards();
    ResetPlayers();
}

void SetPresent(bool present)
{
    s_GameKitPresent = present;
}

int LoadAttempts()
{
    return s_GameKitLoadAttempts;
}

bool RecordLoadAttempt()
{
    ++s_GameKitLoadAttempts;
    return s_GameKitPresent;
}

bool SignIn(bool authenticated, bool hasViewController, const char* error)
{
    GKLocalPlayer& player = GKLocalPlayer::localPlayer();
    player.SetAuthenticated(authenticated);
    GKLocalPlayer::AuthenticateHandler handler = player.GetAuthenticateHandler();
    if (!handler)
        return false;
    std::string text = error != nullptr ? error : "";
    std::thread worker([&] { handler(hasViewController, error != nullptr ? &text : nullptr); });
    worker.join();
    return true;
}

bool CompletePhoto(bool hasPhoto, const char* error)
{
    GKLocalPlayer::PhotoCompletion completion = GKLocalPlayer::localPlayer().TakePhotoCompletion();
    if (!completion)
        return false;
    std::string text = error != nullptr ? error : "";
    std::thread worker([&] { completion(hasPhoto, error != nullptr ? &text : nullptr); });
    worker.join();
    return true;
}
} // namespace GameKitFeed
