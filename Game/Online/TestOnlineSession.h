#pragma once
// Test support: a match session with the pending count a test sets, and a connection
// manager counting its signals, with a server clock the test sets, a master flag, the
// effect requests it sent, and answers the test scripts: each request sent is answered
// (confirmed or refused) once Tick has run the scripted number of frames after it. Each is
// installed for its lifetime.

#include <utility>
#include <vector>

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
    void SendPickupCollected(int32_t pickupId) override { collectedPickups.push_back(pickupId); }
    int32_t ServerTimestamp() const override { return serverTime; }
    bool IsMasterClient() const override { return isMaster; }

    // One frame of the peer: answers the requests whose scripted wait has run out.
    void Tick()
    {
        for (size_t i = 0; i < m_Waiting.size();)
        {
            if (--m_Waiting[i].first > 0)
            {
                ++i;
                continue;
            }
            const ScriptRuntime::Ref<EffectSyncRequest> request = m_Waiting[i].second;
            m_Waiting.erase(m_Waiting.begin() + static_cast<std::ptrdiff_t>(i));
            ResolveRequest(request->Kind, request->EffectId, confirmAnswers);
        }
    }

    int signals = 0;
    std::vector<int32_t> collectedPickups;
    int32_t serverTime = 0;
    bool isMaster = false;
    bool hasSync = true;
    // Frames from a request to its answer; 0 leaves requests unanswered.
    int answerAfterFrames = 0;
    bool confirmAnswers = true;
    std::vector<ScriptRuntime::Ref<EffectSyncRequest>> sent;

protected:
    bool HasLocalSync() const override { return hasSync; }
    void SendEffectRequest(const ScriptRuntime::Ref<EffectSyncRequest>& request) override
    {
        sent.push_back(request);
        if (answerAfterFrames > 0)
            m_Waiting.emplace_back(answerAfterFrames, request);
    }

private:
    std::vector<std::pair<int, ScriptRuntime::Ref<EffectSyncRequest>>> m_Waiting;
};
} // namespace Game::Online
