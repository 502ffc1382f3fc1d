#include "Game/Online/OnlineSession.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
namespace
{
MatchSession* s_CurrentMatchSession = nullptr;
OnlineConnectionManager* s_OnlineConnectionManager = nullptr;
} // namespace

MatchSession* MatchSession::Current()
{
    return s_CurrentMatchSession;
}

void MatchSession::Install(MatchSession* session)
{
    s_CurrentMatchSession = session;
}

OnlineConnectionManager* OnlineConnectionManager::Instance()
{
    return s_OnlineConnectionManager;
}

void OnlineConnectionManager::Install(OnlineConnectionManager* manager)
{
    s_OnlineConnectionManager = manager;
}

void EffectSyncRequest::ctor(int32_t kind, int32_t effectId, int32_t seed)
{
    Kind = kind;
    EffectId = effectId;
    Seed = seed == -1 ? 0 : seed;
    Pending = true;
    Confirmed = false;
}

ScriptRuntime::Ref<EffectSyncRequest> OnlineConnectionManager::Request(int32_t kind, int32_t effectId, int32_t seed)
{
    if (!HasLocalSync())
        return nullptr;
    ScriptRuntime::Ref<EffectSyncRequest> request = ScriptRuntime::New<EffectSyncRequest>(kind, effectId, seed);
    m_PendingRequests.push_back(request);
    SendEffectRequest(request);
    return request;
}

bool OnlineConnectionManager::ResolveRequest(int32_t kind, int32_t effectId, bool accepted)
{
    for (auto it = m_PendingRequests.begin(); it != m_PendingRequests.end(); ++it)
    {
        EffectSyncRequest& request = **it;
        if (request.Kind != kind || request.EffectId != effectId)
            continue;
        request.Confirmed = accepted;
        request.Pending = false;
        m_PendingRequests.erase(it);
        return true;
    }
    return false;
}
} // namespace Game::Online

NUVRO_SCRIPT_CLASS(Game::Online::EffectSyncRequest, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "EffectSyncRequest")
{
    using Game::Online::EffectSyncRequest;
    c.Field("Kind", &EffectSyncRequest::Kind);
    c.Field("EffectId", &EffectSyncRequest::EffectId);
    c.Field("Seed", &EffectSyncRequest::Seed);
    c.Field("Pending", &EffectSyncRequest::Pending);
    c.Field("Confirmed", &EffectSyncRequest::Confirmed);
}

NUVRO_SCRIPT_CLASS(Game::Online::PendingNetAction, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "PendingNetAction")
{
    using Game::Online::PendingNetAction;
    c.Field("seed", &PendingNetAction::seed);
    c.Field("pending", &PendingNetAction::pending);
    c.Field("accepted", &PendingNetAction::accepted);
}
