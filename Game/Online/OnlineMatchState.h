#pragma once
// The state of the player's search for an online match, as the battle reaches it: a
// battle of a session ends by resetting it, so that the lobby searches afresh. Installed
// by the online layer (a test installs its own); none is installed outside online play.

namespace Game::Online
{
class OnlineMatchState
{
public:
    virtual ~OnlineMatchState() = default;

    // The installed state, or null.
    static OnlineMatchState* Instance();
    // Installs the state (null removes it); the caller keeps ownership.
    static void Install(OnlineMatchState* state);

    // Forgets the match searched for and found.
    virtual void Reset() = 0;
};
} // namespace Game::Online
