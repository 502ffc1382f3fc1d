#pragma once
// Test support: an invitation list that counts its refreshes.

#include <cstdint>

#include "Game/Online/Invites/InviteList.h"

namespace Game::Online
{
class TestInviteList : public InviteList
{
public:
    void Refresh() override { ++refreshes; }

    int32_t refreshes;
};
} // namespace Game::Online
