#pragma once
// Test support: a match session with the pending count a test sets and a connection
// manager counting its signals, each installed for its lifetime.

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
    int32_t PendingCount() const override { return pendingCount; }

    int32_t pendingCount = 0;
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
