#pragma once
// What the game's scripts use of the platform services plug-in. The static operations check
// the platform (the device player only) and the internet connection, call the plug-in's
// entry points, sign the player in to Game Center through the engine's social platform and
// raise the static events with the outcome of what can fail.
//
// Beside them, the seam the title screen reaches the sign-in and the Game Center view
// through: the platform layer installs the bridge (a test installs its own); with none
// installed nothing signs in or shows.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Platform
{
class SocialBindingBridge
{
public:
    // The engine's application platform of the device player.
    static constexpr int32_t kDevicePlatform = 8;
    static constexpr const char* kShowAchievementsLog = "SocialBindingBridge: showing the achievements";
    static constexpr const char* kNotSignedInLog = "SocialBindingBridge: not signed in to Game Center, signing in";

    virtual ~SocialBindingBridge() = default;

    // The installed bridge, or null.
    static SocialBindingBridge* Current();
    // Installs the bridge (null removes it); the caller keeps ownership.
    static void Install(SocialBindingBridge* bridge);

    // On the device, and when the player is not signed in yet, asks the player to sign in.
    virtual void SignInToGameCenter() = 0;
    // The Game Center view when signed in; otherwise a sign-in whose result is false.
    virtual void ShowGameCenter() = 0;

    // The sign-in's result.
    ScriptRuntime::InterlockedEvent<bool> SignedIn;

    // The plug-in's operations; off the device each is skipped and answers false.
    static bool IsGameCenterAvailable();
    static void ShowInAppPurchaseInfo();
    static void ShowStoreProduct(const System::String* productId);
    static void ShowTermsAlert(const System::String* title, const System::String* message, const System::String* termsButton,
                               const System::String* privacyButton, const System::String* acceptButton);
    static void RequestLocale();
    static void ShowTermsIfNotAccepted();
    // Online the rating page, offline the no-network alert.
    static void RateThisGame();
    // Offline raises MoreGamesResult with false and shows nothing; always answers false.
    static bool ShowMoreGames();

    // Whether the social platform's local user is signed in.
    static bool IsAuthenticated();
    // On the device and while not signed in, asks the local user to sign in.
    static void Authenticate();
    // The sign-in's completion: on success the platform's own achievement banner goes off;
    // then AuthenticationResult is raised with the outcome.
    static void OnAuthenticated(bool success);
    // Signed in the achievements; otherwise a sign-in and AchievementsResult with false at once.
    static void ShowAchievements();
    // Reports a score above 0 to the leaderboard while signed in, with no completion.
    static void ReportScore(ScriptRuntime::Ref<System::String> leaderboardId, int32_t score);

    static ScriptRuntime::InterlockedEvent<bool> AchievementsResult;
    static ScriptRuntime::InterlockedEvent<bool> MoreGamesResult;
    static ScriptRuntime::InterlockedEvent<bool> AuthenticationResult;
};
} // namespace Game::Platform
