#include "Platform/GameKit/GameKitFeed.h"

#include <atomic>
#include <thread>

#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitFixture.h"
#include "Platform/UIKit/UIViewController.h"

namespace
{
std::atomic<bool> s_GameKitPresent{false};
std::atomic<int> s_GameKitLoadAttempts{0};
std::atomic<bool> s_GameCenterViewsOffered{true};
std::atomic<bool> s_LeaderboardIdentifierOffered{true};
} // namespace

namespace GameKitFeed
{
void Reset()
{
    // Stopped first, so that no answer from the fixture's worker runs while the state below is
    // being cleared.
    GameKitFixture::Unload();
    s_GameKitPresent = false;
    s_GameKitLoadAttempts = 0;
    s_GameCenterViewsOffered = true;
    s_LeaderboardIdentifierOffered = true;
    if (UIViewController* signIn = SignInViewController(); signIn->presentingViewController() != nullptr)
        signIn->presentingViewController()->dismissViewController();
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
    // Set before the handler is looked up: the handler then sees the new state, and the state
    // changes even when this returns false.
    player.SetAuthenticated(authenticated);
    GKLocalPlayer::AuthenticateHandler handler = player.GetAuthenticateHandler();
    if (!handler)
        return false;
    std::string text = error != nullptr ? error : "";
    UIViewController* viewController = hasViewController ? SignInViewController() : nullptr;
    // The lambda borrows the locals by reference; the join keeps them alive until the handler has
    // returned.
    std::thread worker([&] { handler(viewController, error != nullptr ? &text : nullptr); });
    worker.join();
    return true;
}

UIViewController* SignInViewController()
{
    static UIViewController signIn;
    return &signIn;
}

bool CompletePhoto(const GKPhoto* photo, const char* error)
{
    GKLocalPlayer::PhotoCompletion completion = GKLocalPlayer::localPlayer().TakePhotoCompletion();
    if (!completion)
        return false;
    std::string text = error != nullptr ? error : "";
    std::thread worker([&] { completion(photo, error != nullptr ? &text : nullptr); });
    worker.join();
    return true;
}

void SetGameCenterViewsOffered(bool offered)
{
    s_GameCenterViewsOffered = offered;
}

bool GameCenterViewsOffered()
{
    return s_GameCenterViewsOffered;
}

void SetLeaderboardIdentifierOffered(bool offered)
{
    s_LeaderboardIdentifierOffered = offered;
}

bool LeaderboardIdentifierOffered()
{
    return s_LeaderboardIdentifierOffered;
}
} // namespace GameKitFeed
