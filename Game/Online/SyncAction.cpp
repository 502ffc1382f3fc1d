/*
 * Decides whether an incoming action request may run while the deciding player's own requests are
 * unanswered. AcceptsRequest walks those requests, asks StandsBeside about each pair of kinds and
 * refuses at the first clash; the blocked flag counts only after the walk.
 */
#include "Game/Online/SyncAction.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
void PendingAction::ctor(SyncActionKind actionKind)
{
    kind = static_cast<int32_t>(actionKind);
    waiting = true;
}

bool StandsBeside(SyncActionKind incoming, const PendingAction& own)
{
    const SyncActionKind ownKind = own.get_Kind();
    // Comes before the table because a flagged ability use lets every incoming kind pass.
    // Unflagged, it matches no case below and blocks them all.
    if (ownKind == SyncActionKind::UseAbility && own.flag != 0)
        return true;
    switch (incoming)
    {
    case SyncActionKind::UseAbility:
    case SyncActionKind::SwapFigure:
    case SyncActionKind::FigureEvent:
        return ownKind == SyncActionKind::FigureTrigger;
    case SyncActionKind::ApplyStatus:
    case SyncActionKind::TriggerStatus:
    case SyncActionKind::GaugeSet:
    case SyncActionKind::GaugeEntry:
    case SyncActionKind::GaugeFire:
    case SyncActionKind::FigureTrigger:
        return ownKind == SyncActionKind::FigureEvent || ownKind == SyncActionKind::FigureTrigger;
    case SyncActionKind::ActionRoll:
    case SyncActionKind::ActionAdvance:
    case SyncActionKind::ActionReset:
        return ownKind == SyncActionKind::FigureEvent;
    }
    // Reached by a kind outside the enum, which is refused beside any own request but a flagged
    // ability use.
    return false;
}

bool AcceptsRequest(SyncActionKind incoming, double serverTime, const std::vector<ScriptRuntime::Ref<PendingAction>>& own, bool blocked)
{
    for (const ScriptRuntime::Ref<PendingAction>& action : own)
    {
        // The break relies on oldest-first order. With own requests at 4.0 and 6.0 and an incoming
        // one at 5.0, only the first is examined; one at exactly 5.0 would be too.
        if (action->sentTime > serverTime)
            break;
        if (!StandsBeside(incoming, *action))
            return false;
    }
    return incoming == SyncActionKind::FigureTrigger || !blocked;
}
} // namespace Game::Online

NUVRO_SCRIPT_CLASS(Game::Online::PendingAction, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "PendingAction")
{
    using Game::Online::PendingAction;
    c.Field("sentTime", &PendingAction::sentTime);
    c.Field("kind", &PendingAction::kind);
    c.Field("seed", &PendingAction::seed);
    c.Field("actionId", &PendingAction::actionId);
    c.Field("figureId", &PendingAction::figureId);
    c.Field("flag", &PendingAction::flag);
    c.Field("amountA", &PendingAction::amountA);
    c.Field("amountB", &PendingAction::amountB);
    c.Field("waiting", &PendingAction::waiting);
    c.Field("accepted", &PendingAction::accepted);
}
