#pragma once
// The remote calls of the players' syncs, each declared once for its writer and reader.
//
// Action requests and replies ("On<Kind>Request", "On<Kind>Reply"), by kind, in order:
//   UseAbility     ability id, figure id, flag, amount A, amount B, seed
//   SwapFigure     figure id
//   FigureEvent    event type, seed          ApplyStatus, TriggerStatus   status effect id, seed
//   ActionRoll     figure value, seed        ActionAdvance, ActionReset, GaugeFire   seed
//   GaugeSet       value, seed               GaugeEntry     entry index, seed
//   FigureTrigger  figure value, trigger type, seed
// A reply carries its request's arguments and then whether it was accepted.
//
// Sync messages: "OnSyncMessage" (id, value), "OnRequestAdded", "OnRequestResolved",
// "OnRequestCleared" (a, b), "OnLockedIn", "OnReadyInBattle" (actor, value),
// "OnDropSpawned", "OnDropCollected" (none), "OnTypedDropCollected" (drop type),
// "OnReaction" (reaction id), "OnBlocked" (value).

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Online/SyncAction.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/Realtime/RealtimeWire.h"

namespace Game::Online::SyncCalls
{
struct ActionArguments
{
    SyncActionKind kind = SyncActionKind::UseAbility;
    int32_t actionId = 0;
    int32_t figureId = 0;
    int32_t triggerType = 0;
    bool flag = false;
    float amountA = 0.0f;
    float amountB = 0.0f;
    float value = 0.0f;
    int32_t seed = 0;

    template<typename A> void Fields(A& a)
    {
        switch (kind)
        {
        case SyncActionKind::UseAbility: a(actionId), a(figureId), a(flag), a(amountA), a(amountB), a(seed); break;
        case SyncActionKind::SwapFigure: a(figureId); break;
        case SyncActionKind::FigureEvent:
        case SyncActionKind::ApplyStatus:
        case SyncActionKind::TriggerStatus:
        case SyncActionKind::GaugeEntry: a(actionId), a(seed); break;
        case SyncActionKind::ActionRoll: a(figureId), a(seed); break;
        case SyncActionKind::ActionAdvance:
        case SyncActionKind::ActionReset:
        case SyncActionKind::GaugeFire: a(seed); break;
        case SyncActionKind::GaugeSet: a(value), a(seed); break;
        case SyncActionKind::FigureTrigger: a(figureId), a(triggerType), a(seed); break;
        }
    }
};

struct ActionReply
{
    ActionArguments arguments;
    bool accepted = false;
    template<typename A> void Fields(A& a) { a(arguments), a(accepted); }
};

struct TwoValues
{
    int32_t a = 0;
    int32_t b = 0;
    template<typename A> void Fields(A& w) { w(a), w(b); }
};
struct ActorFlag
{
    int32_t actor = 0;
    bool value = false;
    template<typename A> void Fields(A& a) { a(actor), a(value); }
};
struct OneValue
{
    int32_t value = 0;
    template<typename A> void Fields(A& a) { a(value); }
};
struct OneFlag
{
    bool value = false;
    template<typename A> void Fields(A& a) { a(value); }
};

const char* RequestName(SyncActionKind kind);
const char* ReplyName(SyncActionKind kind);
// Every call a sync takes, for the manager to route them by view.
const std::vector<std::string>& MethodNames();

inline constexpr const char* kSyncMessage = "OnSyncMessage";
inline constexpr const char* kRequestAdded = "OnRequestAdded";
inline constexpr const char* kRequestResolved = "OnRequestResolved";
inline constexpr const char* kRequestCleared = "OnRequestCleared";
inline constexpr const char* kLockedIn = "OnLockedIn";
inline constexpr const char* kReadyInBattle = "OnReadyInBattle";
inline constexpr const char* kDropSpawned = "OnDropSpawned";
inline constexpr const char* kDropCollected = "OnDropCollected";
inline constexpr const char* kTypedDropCollected = "OnTypedDropCollected";
inline constexpr const char* kReaction = "OnReaction";
inline constexpr const char* kBlocked = "OnBlocked";

template<typename Call> Realtime::Bytes Write(const Call& call)
{
    Realtime::Wire::Writer writer;
    writer(call);
    return writer.Take();
}

// The call's record, none unless its arguments parse whole. The record is given, so that an
// action's kind is known before its fields are read.
template<typename Call> bool Read(const Realtime::RemoteCallInfo& info, Call& call)
{
    if (info.arguments == nullptr)
        return false;
    Realtime::Wire::Reader reader(info.arguments->data(), info.arguments->size());
    reader(call);
    return !reader.Failed() && reader.Remaining() == 0;
}
} // namespace Game::Online::SyncCalls
