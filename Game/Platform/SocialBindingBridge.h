#pragma once
// What the game uses of the platform's social services: the Game Center sign-in, whose
// result arrives through SignedIn, and the Game Center view. The platform layer installs
// the bridge (a test installs its own); with none installed nothing signs in or shows.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Platform
{
class SocialBindingBridge
{
public:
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
};
} // namespace Game::Platform
