#pragma once
// What the battle and the map use of online play: the player's match session with its
// invite event and the count of matches waiting for the player's turn (the map's badge),
// and the connection manager with its peer events and the argument-less signal to the
// other player. Both are installed by the online layer (a test installs its own); none
// is installed outside online play.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Online
{
class MatchSession
{
public:
    virtual ~MatchSession() = default;

    // The session of the player's data, or null.
    static MatchSession* Current();
    static void Install(MatchSession* session);

    virtual int32_t PendingCount() const = 0;

    ScriptRuntime::InterlockedEvent<> InviteSelected;
};

class OnlineConnectionManager
{
public:
    virtual ~OnlineConnectionManager() = default;

    // The live connection manager, or null.
    static OnlineConnectionManager* Instance();
    static void Install(OnlineConnectionManager* manager);

    // The remote call without arguments to the other player.
    virtual void SendSignal() = 0;

    using PlayerHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ScriptRuntime::Object>)>;

    // Raised with the player who left.
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> PlayerLeft;
    ScriptRuntime::InterlockedEvent<> ConnectionLost;
};
} // namespace Game::Online
