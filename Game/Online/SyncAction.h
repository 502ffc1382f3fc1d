#pragma once
// The action requests of an online battle: their twelve kinds, the record a requester keeps
// until the opponent answers, and the rule by which the opponent decides. A request is
// refused when the deciding player has an own unanswered request, sent no later than the
// incoming one, of a kind that may not stand beside it; the earlier server time thus wins
// and two clashing requests of the same time both lose.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Online
{
enum class SyncActionKind : int32_t
{
    UseAbility = 0,
    SwapFigure = 1,
    FigureEvent = 2,
    ApplyStatus = 3,
    TriggerStatus = 4,
    ActionRoll = 5,
    ActionAdvance = 6,
    ActionReset = 7,
    GaugeSet = 8,
    GaugeEntry = 9,
    GaugeFire = 10,
    FigureTrigger = 11,
};
inline constexpr int32_t kSyncActionKindCount = 12;

// One action request from the request to the reply that resolves it: waiting until then,
// accepted or not after. The seed is the one both sides run the action under (-1, unseeded,
// is kept as 0); sentTime, the server's clock in seconds when the request went out, stays 0
// until the requester's own copy of the request has run.
class PendingAction : public ScriptRuntime::Object
{
public:
    void ctor(SyncActionKind actionKind);

    SyncActionKind get_Kind() const { return static_cast<SyncActionKind>(kind); }
    // Marks the request answered.
    void Resolve(bool isAccepted)
    {
        accepted = isAccepted;
        waiting = false;
    }

    double sentTime;
    int32_t kind;
    int32_t seed;
    int32_t actionId;
    int32_t figureId;
    int32_t flag;
    float amountA;
    float amountB;
    bool waiting;
    bool accepted;
};

// Whether an own unanswered request leaves the incoming kind free to run beside it.
bool StandsBeside(SyncActionKind incoming, const PendingAction& own);
// The decision on an incoming request sent at serverTime against the deciding player's own
// unanswered requests (oldest first): every own request sent no later must stand beside it,
// and the decider must not be blocked (which a figure trigger does not consult).
bool AcceptsRequest(SyncActionKind incoming, double serverTime, const std::vector<ScriptRuntime::Ref<PendingAction>>& own, bool blocked);
} // namespace Game::Online
