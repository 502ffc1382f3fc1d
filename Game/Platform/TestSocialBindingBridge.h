#pragma once
// Test support: a social bridge that counts its sign-in requests and Game Center views,
// installed for its lifetime; a test raises SignedIn by hand.

#include "Game/Platform/SocialBindingBridge.h"

namespace Game::Platform
{
class TestSocialBindingBridge final : public SocialBindingBridge
{
public:
    TestSocialBindingBridge() { Install(this); }
    ~TestSocialBindingBridge() override
    {
        if (Current() == this)
            Install(nullptr);
    }
    TestSocialBindingBridge(const TestSocialBindingBridge&) = delete;
    TestSocialBindingBridge& operator=(const TestSocialBindingBridge&) = delete;

    void SignInToGameCenter() override { ++signInRequests; }
    void ShowGameCenter() override { ++gameCenterViews; }

    int signInRequests = 0;
    int gameCenterViews = 0;
};
} // namespace Game::Platform
