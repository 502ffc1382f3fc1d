#pragma once
// The title's social bridge over the static operations: the sign-in is Authenticate, the
// Game Center view ShowAchievements, and SignedIn hears both the sign-in's result and the
// view's immediate false without a sign-in. Installed when the game's library loads.

#include "Game/Platform/SocialBindingBridge.h"

namespace Game::Platform
{
class GameCenterSocialBridge final : public SocialBindingBridge
{
public:
    // The bridge the game's library installs.
    static GameCenterSocialBridge& Shared();

    void SignInToGameCenter() override;
    void ShowGameCenter() override;
};
} // namespace Game::Platform
