// The connection manager's static entry points of the battle to the local player's sync.

#include <string>

#include "Game/Online/OnlineSession.h"
#include "Platform/Realtime/RealtimeWire.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
// Finds the sync afresh on each call, so no pointer is kept here that could outlive the manager or
// its shared state. A missing manager and a missing shared state both come back as null, and the
// callers below test for that before they touch the sync.
OnlinePlayerSync* EntryPointSync()
{
    OnlineConnectionManager* manager = OnlineConnectionManager::get_Instance();
    return manager != nullptr ? manager->GetSharedState() : nullptr;
}

// Callers log before they look the sync up, so a line in the log shows that the entry point was
// called, not that a sync was there to take the request.
void EntryPointLog(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

// Passes the arguments on unchanged and hands back the sync's own pending action. With no sync the
// result is a null Ref, so a caller must test it before waiting on it or reading it.
Ref<PendingAction> OnlineConnectionManager::RequestUseAbility(int32_t abilityId, int32_t figureId, bool flag, int32_t seed, float amountA, float amountB)
{
    EntryPointLog("Requesting ability " + std::to_string(abilityId));
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestUseAbility(abilityId, figureId, flag, seed, amountA, amountB) : nullptr;
}

Ref<PendingAction> OnlineConnectionManager::RequestSwapFigure(int32_t figureId)
{
    EntryPointLog("Requesting a swap to figure " + std::to_string(figureId));
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestSwapFigure(figureId) : nullptr;
}

Ref<PendingAction> OnlineConnectionManager::RequestFigureEvent(int32_t eventType, int32_t seed)
{
    EntryPointLog("Requesting figure event " + std::to_string(eventType));
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestFigureEvent(eventType, seed) : nullptr;
}

// Unlike the ability, swap and figure event requests, this one writes no log line, so without a
// sync the null result is the sole sign that nothing was requested.
Ref<PendingAction> OnlineConnectionManager::RequestApplyStatus(int32_t statusEffectId, int32_t seed)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestApplyStatus(statusEffectId, seed) : nullptr;
}

Ref<PendingAction> OnlineConnectionManager::RequestTriggerStatus(int32_t statusEffectId, int32_t seed)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestTriggerStatus(statusEffectId, seed) : nullptr;
}

// Both parameters are int32_t, so swapping them would still compile; the value goes first and the
// seed last, as in the sync's method.
Ref<PendingAction> OnlineConnectionManager::RequestActionRoll(int32_t figureValue, int32_t seed)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestActionRoll(figureValue, seed) : nullptr;
}

Ref<PendingAction> OnlineConnectionManager::RequestActionAdvance(int32_t seed)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestActionAdvance(seed) : nullptr;
}

Ref<PendingAction> OnlineConnectionManager::RequestActionReset(int32_t seed)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestActionReset(seed) : nullptr;
}

// The seed comes before the value here. Since int32_t and float convert to each other implicitly,
// a call with the two reversed can compile and cut the fraction off the value: 0.5 would arrive as
// seed 0.
Ref<PendingAction> OnlineConnectionManager::RequestGaugeSet(int32_t seed, float value)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestGaugeSet(seed, value) : nullptr;
}

Ref<PendingAction> OnlineConnectionManager::RequestGaugeEntry(int32_t entryIndex, int32_t seed)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestGaugeEntry(entryIndex, seed) : nullptr;
}

Ref<PendingAction> OnlineConnectionManager::RequestGaugeFire(int32_t seed)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestGaugeFire(seed) : nullptr;
}

// Three int32_t arguments in a row give the compiler nothing to check, so keep the order value,
// trigger type, seed on both sides of the call.
Ref<PendingAction> OnlineConnectionManager::RequestFigureTrigger(int32_t figureValue, int32_t triggerType, int32_t seed)
{
    OnlinePlayerSync* sync = EntryPointSync();
    return sync != nullptr ? sync->RequestFigureTrigger(figureValue, triggerType, seed) : nullptr;
}

// With no sync the value is dropped without a result or a log line, and it is not stored for
// later. A caller that sets it before the sync exists has to set it again afterwards.
void OnlineConnectionManager::SetLockedIn(bool value)
{
    if (OnlinePlayerSync* sync = EntryPointSync())
        sync->SetLockedIn(value);
}

void OnlineConnectionManager::SetReadyInBattle(bool value)
{
    if (OnlinePlayerSync* sync = EntryPointSync())
        sync->SetReadyInBattle(value);
}

// The target is handed to the sync together with the value; this layer neither checks it nor picks
// a default.
void OnlineConnectionManager::SetBlocked(bool value, Realtime::Wire::Target target)
{
    if (OnlinePlayerSync* sync = EntryPointSync())
        sync->SetBlocked(value, target);
}

void OnlineConnectionManager::SendDropSpawned()
{
    EntryPointLog("Sending a spawned drop");
    if (OnlinePlayerSync* sync = EntryPointSync())
        sync->SendDropSpawned();
}

void OnlineConnectionManager::SendDropCollected()
{
    EntryPointLog("Sending a collected drop");
    if (OnlinePlayerSync* sync = EntryPointSync())
        sync->SendDropCollected();
}

void OnlineConnectionManager::SendTypedDropCollected(int32_t dropType)
{
    if (OnlinePlayerSync* sync = EntryPointSync())
        sync->SendTypedDropCollected(dropType);
}

void OnlineConnectionManager::SendReaction(int32_t reactionId)
{
    EntryPointLog("Sending reaction " + std::to_string(reactionId));
    if (OnlinePlayerSync* sync = EntryPointSync())
        sync->SendReaction(reactionId);
}

// The sync supplies its own id as the first argument, so callers pass just the value. The null
// test has to come first because the id is read through the same pointer.
void OnlineConnectionManager::SendSyncMessage(int32_t value)
{
    if (OnlinePlayerSync* sync = EntryPointSync())
        sync->SendSyncMessage(sync->get_Id(), value);
}
} // namespace Game::Online
