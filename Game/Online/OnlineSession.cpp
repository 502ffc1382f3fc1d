/*
 * Holds the process-wide session, connection manager and pending invite, and runs the effect
 * requests that wait for the peer's answer. Request builds a request, queues it and sends it;
 * ResolveRequest later finds it by kind and effect id, writes the answer into the same object and
 * unqueues it. The caller learns the outcome from the object Request returned. The end of the file
 * binds the request types to their script classes.
 */
#include "Game/Online/OnlineSession.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
namespace
{
// Neither pointer owns its object: Install only overwrites it, so whoever installed an object must
// install null or another one before destroying it.
MatchSession* s_CurrentMatchSession = nullptr;
OnlineConnectionManager* s_OnlineConnectionManager = nullptr;
// Held by a count of its own, for the run of the script runtime it was set in.
ScriptRuntime::Object* s_PendingInvite = nullptr;
uint64_t s_PendingInviteGeneration = 0;
} // namespace

ScriptRuntime::Ref<ScriptRuntime::Object> PendingInvite::Value()
{
    // A pointer from an earlier runtime generation is forgotten, not released, since its object
    // belonged to a runtime that is gone.
    if (s_PendingInviteGeneration != ScriptRuntime::RuntimeGeneration())
        s_PendingInvite = nullptr;
    return ScriptRuntime::Ref<ScriptRuntime::Object>(s_PendingInvite);
}

void PendingInvite::Set(ScriptRuntime::Ref<ScriptRuntime::Object> invite)
{
    // Adopt takes over the count held by the static, and the temporary gives it back at once. This
    // is done only within the same generation.
    if (s_PendingInviteGeneration == ScriptRuntime::RuntimeGeneration() && s_PendingInvite != nullptr)
        ScriptRuntime::Ref<ScriptRuntime::Object>::Adopt(s_PendingInvite);
    // Detach hands the argument's count to the static, which keeps the invite alive after this
    // call.
    s_PendingInvite = invite.Detach();
    s_PendingInviteGeneration = ScriptRuntime::RuntimeGeneration();
}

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
    ArgA = effectId;
    // -1 becomes 0, while other seeds pass unchanged: 42 stays 42.
    Seed = seed == -1 ? 0 : seed;
    Pending = true;
    Confirmed = false;
}

ScriptRuntime::Ref<EffectSyncRequest> OnlineConnectionManager::Request(int32_t kind, int32_t effectId, int32_t seed)
{
    if (!HasLocalSync())
        return nullptr;
    ScriptRuntime::Ref<EffectSyncRequest> request = ScriptRuntime::New<EffectSyncRequest>(kind, effectId, seed);
    // Queued before sending, so that an answer arriving during the send already finds its request.
    m_PendingRequests.push_back(request);
    SendEffectRequest(request);
    return request;
}

// With two requests of kind 4 for effect 17 queued, the first answer settles the older one and the
// second answer the other.
bool OnlineConnectionManager::ResolveRequest(int32_t kind, int32_t effectId, bool accepted)
{
    for (auto it = m_PendingRequests.begin(); it != m_PendingRequests.end(); ++it)
    {
        EffectSyncRequest& request = **it;
        if (request.Kind != kind || request.ArgA != effectId)
            continue;
        request.Confirmed = accepted;
        request.Pending = false;
        // The flags are written first because erasing drops the list's reference and invalidates
        // the iterator; the loop therefore returns at once.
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
    c.Field("ArgA", &EffectSyncRequest::ArgA);
    c.Field("ArgB", &EffectSyncRequest::ArgB);
    c.Field("ArgC", &EffectSyncRequest::ArgC);
    c.Field("FloatA", &EffectSyncRequest::FloatA);
    c.Field("FloatB", &EffectSyncRequest::FloatB);
    c.Field("Seed", &EffectSyncRequest::Seed);
    c.Field("Pending", &EffectSyncRequest::Pending);
    c.Field("Confirmed", &EffectSyncRequest::Confirmed);
    // Several accessor pairs share one field: after set_FigureSerial(12), get_FirstValue also
    // gives 12.
    c.Method("get_ExpiryEffectId", &EffectSyncRequest::get_ExpiryEffectId);
    c.Method("set_ExpiryEffectId", &EffectSyncRequest::set_ExpiryEffectId);
    c.Method("get_IntervalEffectId", &EffectSyncRequest::get_IntervalEffectId);
    c.Method("set_IntervalEffectId", &EffectSyncRequest::set_IntervalEffectId);
    c.Method("get_FigureSerial", &EffectSyncRequest::get_FigureSerial);
    c.Method("set_FigureSerial", &EffectSyncRequest::set_FigureSerial);
    c.Method("get_FirstValue", &EffectSyncRequest::get_FirstValue);
    c.Method("set_FirstValue", &EffectSyncRequest::set_FirstValue);
    c.Method("get_SecondValue", &EffectSyncRequest::get_SecondValue);
    c.Method("set_SecondValue", &EffectSyncRequest::set_SecondValue);
    c.Method("get_ThirdValue", &EffectSyncRequest::get_ThirdValue);
    c.Method("set_ThirdValue", &EffectSyncRequest::set_ThirdValue);
    c.Method("get_FirstAmount", &EffectSyncRequest::get_FirstAmount);
    c.Method("set_FirstAmount", &EffectSyncRequest::set_FirstAmount);
    c.Method("get_SecondAmount", &EffectSyncRequest::get_SecondAmount);
    c.Method("set_SecondAmount", &EffectSyncRequest::set_SecondAmount);
}

NUVRO_SCRIPT_CLASS(Game::Online::PendingNetAction, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "PendingNetAction")
{
    using Game::Online::PendingNetAction;
    c.Field("seed", &PendingNetAction::seed);
    c.Field("pending", &PendingNetAction::pending);
    c.Field("accepted", &PendingNetAction::accepted);
}
