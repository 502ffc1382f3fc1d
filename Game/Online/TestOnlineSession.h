#pragma once
// Test support: a match session and a connection manager installed for their lifetime,
// the manager counting its signals.

#include "Game/Online/OnlineSession.h"

namespace Game::Online
{
class TestMatchSession : public MatchSession
{
public:
    TestMatchSession() { Install(this); }
    ~TestMatchSession() override
    {
        if (Current() == this)
            Install(nullptr);
    }
};

class TestOnlineConnectionManager : public OnlineConnectionManager
{
public:
    TestOnlineConnectionManager() { Install(this); }
    ~TestOnlineConnectionManager() override
    {
        if (Instance() == this)
            Install(nullptr);
    }
    void SendSignal() override { ++signals; }

    int signals = 0;
};
} // namespace Game::Online
