#pragma once
// The list of the player's pending invitations on the social panel: its rows are built by
// the online layer's list, which derives from this one; this base has no rows to build.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Online
{
class InviteList : public NuvroEngine::NovaBehaviour
{
public:
    // Rebuilds the rows from the session's pending invitations.
    virtual void Refresh() {}
};
} // namespace Game::Online
