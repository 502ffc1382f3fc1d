#pragma once
// The social bridge over the engine's social platform (Game Center on the device): the
// sign-in asks the platform's local user to authenticate, on the device only and only
// while not signed in, and its result (after the platform's own achievement banner is
// switched off on success) arrives through SignedIn; the Game Center view opens the
// achievements when signed in, otherwise it asks for the sign-in and raises SignedIn with
// false. Installed when the game's library loads.

#include <cstdint>

#include "Game/Platform/SocialBindingBridge.h"

namespace Game::Platform
{
class GameCenterSocialBridge final : public SocialBindingBridge
{
public:
    // The engine's application platform of the device.
    static constexpr int32_t kDevicePlatform = 8;
    static constexpr const char* kShowLog = "SocialBindingBridge: showing Game Center";
    static constexpr const char* kNotSignedInLog = "SocialBindingBridge: not signed in to Game Center, signing in";

    // The bridge the game's library installs.
    static GameCenterSocialBridge& Shared();
    // Whether the platform's local user is signed in.
    static bool IsSignedIn();

    void SignInToGameCenter() override;
    void ShowGameCenter() override;
};
} // namespace Game::Platform
