/*
 * Carries a player's battle calls between the two clients and applies those that arrive. A local
 * request is queued in PendingActions and sent under a name that encodes its kind; ReceiveCall
 * turns that name back into the kind on arrival. The opponent's client decides and replies to both
 * clients, and that reply makes the answering client run the action and the requester resolve its
 * oldest record. Sync messages take a shorter path through OnSyncCall and change flags, the
 * manager or the battle with no reply. Requests must be queued before they are sent, and replies
 * must come back in request order, since they are matched by position alone.
 */
#include "Game/Online/OnlinePlayerSync.h"

#include <cmath>
#include <iterator>

#include "Game/Online/OnlineBattleOperations.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/SyncCalls.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Online
{
using ScriptRuntime::Ref;
using SyncCalls::ActionArguments;
using Realtime::Wire::Target;

namespace
{
// A drop message carries no position, so a drop announced by the opponent is placed at this fixed
// point.
constexpr float kDropViewportX = 0.35f;
constexpr float kDropViewportY = 0.65f;
// Valid drop types are 0, 1 and 2; OnSyncCall ignores other values.
constexpr int32_t kTypedDropTypes = 3;

// Indexed by the number of the SyncActionKind, so the order here has to follow the enum.
// ReceiveCall compares against every slot, so each kind needs a name in this table and in the
// reply table.
const char* const kRequestNames[kSyncActionKindCount] = {
    "OnUseAbilityRequest",  "OnSwapFigureRequest",    "OnFigureEventRequest", "OnApplyStatusRequest", "OnTriggerStatusRequest", "OnActionRollRequest",
    "OnActionAdvanceRequest", "OnActionResetRequest", "OnGaugeSetRequest",    "OnGaugeEntryRequest",  "OnGaugeFireRequest",     "OnFigureTriggerRequest",
};
// Uses the same index as the request table: a name moved in one table but not the other would
// deliver a reply as the wrong kind.
const char* const kReplyNames[kSyncActionKindCount] = {
    "OnUseAbilityReply",  "OnSwapFigureReply",    "OnFigureEventReply", "OnApplyStatusReply", "OnTriggerStatusReply", "OnActionRollReply",
    "OnActionAdvanceReply", "OnActionResetReply", "OnGaugeSetReply",    "OnGaugeEntryReply",  "OnGaugeFireReply",     "OnFigureTriggerReply",
};

// Builds the text used in log lines. All the fields are printed whatever the kind, so some may
// mean nothing for the action at hand; floats come out with six decimals, 1.5 as 1.500000.
std::string Describe(const ActionArguments& arguments)
{
    return "kind " + std::to_string(static_cast<int32_t>(arguments.kind)) + " (" + std::to_string(arguments.actionId) + ", " + std::to_string(arguments.figureId) +
           ", " + std::to_string(arguments.triggerType) + ", " + (arguments.flag ? "true" : "false") + ", " + std::to_string(arguments.amountA) + ", " +
           std::to_string(arguments.amountB) + ", " + std::to_string(arguments.value) + ", seed " + std::to_string(arguments.seed) + ")";
}

// The reply kinds whose arrival is not logged.
bool LogsReply(SyncActionKind kind)
{
    // True means the reply is logged. The five kinds listed give false, and a kind added later is
    // logged unless it is put here. This silences only the normal arrival line; refusals and
    // errors are logged for all kinds.
    return kind != SyncActionKind::SwapFigure && kind != SyncActionKind::FigureEvent && kind != SyncActionKind::ActionAdvance &&
           kind != SyncActionKind::ActionReset && kind != SyncActionKind::GaugeSet;
}

// Writes to the engine's own log instead of the connection manager's, which takes the other
// messages in this code.
void EngineLog(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

// There is no range check: the kind must be a real enum value below kSyncActionKindCount, as it
// indexes the table directly.
const char* SyncCalls::RequestName(SyncActionKind kind)
{
    return kRequestNames[static_cast<int32_t>(kind)];
}

const char* SyncCalls::ReplyName(SyncActionKind kind)
{
    return kReplyNames[static_cast<int32_t>(kind)];
}

// Built once, on the first call, and kept for the life of the program, so the returned reference
// stays valid. Requests come first, then replies, then the eleven sync messages. Those eleven are
// listed by hand, so a new message handled in OnSyncCall has to be added here too.
const std::vector<std::string>& SyncCalls::MethodNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all(std::begin(kRequestNames), std::end(kRequestNames));
        all.insert(all.end(), std::begin(kReplyNames), std::end(kReplyNames));
        for (const char* name : {kSyncMessage, kRequestAdded, kRequestResolved, kRequestCleared, kLockedIn, kReadyInBattle, kDropSpawned, kDropCollected,
                                 kTypedDropCollected, kReaction, kBlocked})
            all.emplace_back(name);
        return all;
    }();
    return names;
}

// An owner of 0 counts as no owner and gives -1, as does a missing manager, client or view. The
// handlers compare a call's sender with this id, so a sync without an owner takes no calls from
// actors with ordinary positive numbers.
int32_t OnlinePlayerSync::get_Id() const
{
    const Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr;
    const Realtime::View* view = client != nullptr ? client->FindView(ViewId()) : nullptr;
    return view != nullptr && view->owner != 0 ? view->owner : -1;
}

// The client decides this from the view, not by comparing actor numbers; without a manager or
// client the answer is false.
bool OnlinePlayerSync::get_IsMine() const
{
    const Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr;
    return client != nullptr && client->IsMine(ViewId());
}

// Looks the owner up in the current room, so the placeholder also appears when there is no room or
// when the owner is no longer found in it.
std::string OnlinePlayerSync::get_OwnerNickname() const
{
    const Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr;
    const Realtime::Room* room = client != nullptr ? client->CurrentRoom() : nullptr;
    const Realtime::Player* owner = room != nullptr ? room->Find(get_Id()) : nullptr;
    return owner != nullptr ? owner->nickname : kNoOwnerNickname;
}

// The global instance is used only when no manager is attached. A manager that has no battle
// operations gives null, with no fall back to the instance, so callers check the result.
OnlineBattleOperations* OnlinePlayerSync::Battle() const
{
    return m_Manager != nullptr ? m_Manager->BattleOperations() : OnlineBattleOperations::Instance();
}

// Gives 0 without a client, where get_Id gives -1, so an unknown local player is not mistaken for
// the owner of an ownerless sync.
int32_t OnlinePlayerSync::LocalActor() const
{
    const Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr;
    return client != nullptr ? client->LocalActor() : 0;
}

template<typename Call> void OnlinePlayerSync::Send(const char* method, Target target, const Call& call)
{
    // Without a client the call is dropped silently. A request whose call is dropped is already in
    // PendingActions and stays there until a reply or a flush takes it out.
    if (Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr)
        client->RemoteCall(ViewId(), method, target, 1, SyncCalls::Write(call));
}

void OnlinePlayerSync::SendEmpty(const char* method, Target target)
{
    if (Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr)
        client->RemoteCall(ViewId(), method, target, 0, {});
}

// Action requests.

Ref<PendingAction> OnlinePlayerSync::Request(const ActionArguments& arguments)
{
    // The record keeps only part of the arguments, chosen by kind. The trigger type and the gauge
    // value, for example, are not stored in it and travel in the message alone.
    Ref<PendingAction> action = ScriptRuntime::New<PendingAction>(arguments.kind);
    // Only the record gets this replacement; the message carries the seed as given. A seed of -1
    // is recorded as 0 but sent as -1, while 42 is 42 in both.
    const int32_t seed = arguments.seed == -1 ? 0 : arguments.seed;
    switch (arguments.kind)
    {
    case SyncActionKind::UseAbility:
        action->actionId = arguments.actionId;
        action->figureId = arguments.figureId;
        action->flag = arguments.flag ? 1 : 0;
        action->amountA = arguments.amountA;
        action->amountB = arguments.amountB;
        action->seed = seed;
        break;
    case SyncActionKind::SwapFigure: action->figureId = arguments.figureId; break;
    case SyncActionKind::FigureEvent:
    case SyncActionKind::ApplyStatus:
    case SyncActionKind::TriggerStatus:
    case SyncActionKind::GaugeEntry:
        action->actionId = arguments.actionId;
        action->seed = seed;
        break;
    case SyncActionKind::ActionRoll:
        action->figureId = arguments.figureId;
        action->seed = seed;
        break;
    case SyncActionKind::ActionAdvance:
    case SyncActionKind::ActionReset:
    case SyncActionKind::GaugeSet:
    case SyncActionKind::GaugeFire:
    case SyncActionKind::FigureTrigger: action->seed = seed; break;
    }
    // Has to come before the send: OnActionRequest stamps the last record in the list, so a record
    // added afterwards would miss its time and an older one would be overwritten.
    PendingActions.push_back(action);
    // The own copy runs inside the send and stamps the record; the client sends at once.
    Send(SyncCalls::RequestName(arguments.kind), Target::All, arguments);
    // The caller gets the very record that waits in the list, and can follow its outcome there
    // once a reply or a flush resolves it.
    return action;
}

// Designated initialisers must follow the order in which the fields are declared, which is why the
// seed comes last here although it is an earlier parameter.
Ref<PendingAction> OnlinePlayerSync::RequestUseAbility(int32_t abilityId, int32_t figureId, bool flag, int32_t seed, float amountA, float amountB)
{
    return Request({.kind = SyncActionKind::UseAbility, .actionId = abilityId, .figureId = figureId, .flag = flag, .amountA = amountA, .amountB = amountB, .seed = seed});
}

// Takes no seed. OnActionReply accordingly leaves the shared seed alone for this kind.
Ref<PendingAction> OnlinePlayerSync::RequestSwapFigure(int32_t figureId)
{
    return Request({.kind = SyncActionKind::SwapFigure, .figureId = figureId});
}

// The event type travels in actionId, which RunOnSecondSide hands to PlayFigureEvent; status
// effect ids and gauge entry indexes share that field in the same way.
Ref<PendingAction> OnlinePlayerSync::RequestFigureEvent(int32_t eventType, int32_t seed)
{
    return Request({.kind = SyncActionKind::FigureEvent, .actionId = eventType, .seed = seed});
}

Ref<PendingAction> OnlinePlayerSync::RequestApplyStatus(int32_t statusEffectId, int32_t seed)
{
    return Request({.kind = SyncActionKind::ApplyStatus, .actionId = statusEffectId, .seed = seed});
}

Ref<PendingAction> OnlinePlayerSync::RequestTriggerStatus(int32_t statusEffectId, int32_t seed)
{
    return Request({.kind = SyncActionKind::TriggerStatus, .actionId = statusEffectId, .seed = seed});
}

// The figure value is recorded and sent, but the answering client runs the roll from the seed
// alone.
Ref<PendingAction> OnlinePlayerSync::RequestActionRoll(int32_t figureValue, int32_t seed)
{
    return Request({.kind = SyncActionKind::ActionRoll, .figureId = figureValue, .seed = seed});
}

Ref<PendingAction> OnlinePlayerSync::RequestActionAdvance(int32_t seed)
{
    return Request({.kind = SyncActionKind::ActionAdvance, .seed = seed});
}

Ref<PendingAction> OnlinePlayerSync::RequestActionReset(int32_t seed)
{
    return Request({.kind = SyncActionKind::ActionReset, .seed = seed});
}

// The answering client sets the gauge from the value only; the seed still becomes the shared seed
// once the request is accepted.
Ref<PendingAction> OnlinePlayerSync::RequestGaugeSet(int32_t seed, float value)
{
    return Request({.kind = SyncActionKind::GaugeSet, .value = value, .seed = seed});
}

Ref<PendingAction> OnlinePlayerSync::RequestGaugeEntry(int32_t entryIndex, int32_t seed)
{
    return Request({.kind = SyncActionKind::GaugeEntry, .actionId = entryIndex, .seed = seed});
}

Ref<PendingAction> OnlinePlayerSync::RequestGaugeFire(int32_t seed)
{
    return Request({.kind = SyncActionKind::GaugeFire, .seed = seed});
}

// The figure value goes out in the message but is not kept in the record; the answering client
// uses the trigger type and the seed.
Ref<PendingAction> OnlinePlayerSync::RequestFigureTrigger(int32_t figureValue, int32_t triggerType, int32_t seed)
{
    return Request({.kind = SyncActionKind::FigureTrigger, .figureId = figureValue, .triggerType = triggerType, .seed = seed});
}

// Sends the full arguments back, so the answering client can run the action from its own copy of
// the reply without remembering the request. The action is not run here but when that copy
// arrives.
void OnlinePlayerSync::Reply(const ActionArguments& arguments, bool accepted)
{
    Send(SyncCalls::ReplyName(arguments.kind), Target::AllViaServer, SyncCalls::ActionReply{arguments, accepted});
}

// A NaN or infinite number fails for every kind, even one that does not use the field. Ability and
// status ids are looked up in the battle; without a battle they cannot be checked and pass, as do
// the kinds that name no such id.
bool OnlinePlayerSync::IsRunnable(const ActionArguments& arguments) const
{
    if (!std::isfinite(arguments.amountA) || !std::isfinite(arguments.amountB) || !std::isfinite(arguments.value))
        return false;
    const OnlineBattleOperations* battle = Battle();
    if (battle == nullptr)
        return true;
    switch (arguments.kind)
    {
    case SyncActionKind::UseAbility: return battle->IsKnownAbility(arguments.actionId);
    case SyncActionKind::ApplyStatus:
    case SyncActionKind::TriggerStatus: return battle->IsKnownStatusEffect(arguments.actionId);
    default: return true;
    }
}

// Runs on both clients. The requester only stamps its record with the send time, while the
// opponent decides on the request and replies.
void OnlinePlayerSync::OnActionRequest(SyncActionKind kind, const Realtime::RemoteCallInfo& info)
{
    ActionArguments arguments{kind};
    // Only the owner may request on its own sync: on the sync of player 2, a request from player 1
    // is logged and dropped without a reply.
    if (!SyncCalls::Read(info, arguments) || info.sender != get_Id())
    {
        OnlineConnectionManager::Log("Refused an action request of kind " + std::to_string(static_cast<int32_t>(kind)) + " from player " +
                                     std::to_string(info.sender) + " on the sync of player " + std::to_string(get_Id()));
        return;
    }
    // Dividing by 1000.0 keeps the fraction: 12500 becomes 12.5. The record's sentTime and the
    // time given to AcceptsRequest are thus in the same unit.
    const double serverTime = info.sentServerTime / 1000.0;
    if (info.sender == LocalActor())
    {
        // The newest record is the right one because Request adds it just before sending and this
        // copy runs inside that send.
        if (!PendingActions.empty())
            PendingActions.back()->sentTime = serverTime;
        return;
    }
    OnlineConnectionManager::Log("Action request " + Describe(arguments) + " at " + std::to_string(serverTime));
    // The request is weighed against the waiting requests and blocked flag of the manager's shared
    // state, not those of this sync. If there is none, an empty list and an unblocked state stand
    // in.
    const OnlinePlayerSync* local = m_Manager != nullptr ? m_Manager->GetSharedState() : nullptr;
    const std::vector<Ref<PendingAction>> none;
    // The order matters: AcceptsRequest is not consulted for a request that cannot be run.
    const bool accepted = IsRunnable(arguments) &&
                          AcceptsRequest(kind, serverTime, local != nullptr ? local->PendingActions : none, local != nullptr && local->get_IsBlocked());
    // These two kinds pause the battle as soon as they are accepted, before the reply is sent and
    // so before the action itself runs.
    if (accepted && (kind == SyncActionKind::UseAbility || kind == SyncActionKind::SwapFigure))
        if (OnlineBattleOperations* battle = Battle())
            battle->PauseBattle(true);
    Reply(arguments, accepted);
}

// Handles both ends of an answer: the client that sent the reply runs the action, the other one
// resolves its waiting record. A rejected reply still takes a record off the list but runs nothing
// here.
void OnlinePlayerSync::OnActionReply(SyncActionKind kind, const Realtime::RemoteCallInfo& info)
{
    SyncCalls::ActionReply reply{ActionArguments{kind}};
    const Realtime::Client* client = m_Manager != nullptr ? m_Manager->Service() : nullptr;
    const Realtime::Room* room = client != nullptr ? client->CurrentRoom() : nullptr;
    // A reply comes from the requester's opponent, a player of the room.
    if (!SyncCalls::Read(info, reply) || info.sender == get_Id() || room == nullptr || room->Find(info.sender) == nullptr)
    {
        OnlineConnectionManager::Log("Refused an action reply of kind " + std::to_string(static_cast<int32_t>(kind)) + " from player " +
                                     std::to_string(info.sender) + " on the sync of player " + std::to_string(get_Id()));
        return;
    }
    const ActionArguments& arguments = reply.arguments;
    if (LogsReply(kind))
        OnlineConnectionManager::Log("Action reply " + Describe(arguments) + (reply.accepted ? " accepted" : " rejected") + " at " +
                                     std::to_string(info.sentServerTime / 1000.0));
    if (info.sender == LocalActor())
    {
        if (reply.accepted)
            RunOnSecondSide(arguments);
    }
    else
    {
        if (PendingActions.empty())
        {
            OnlineConnectionManager::Log("Error: an action reply of kind " + std::to_string(static_cast<int32_t>(kind)) + " with no request waiting");
            return;
        }
        // Matched by position, not by kind or content: with requests A and B waiting, the first
        // reply resolves A and the next one B.
        Ref<PendingAction> action = PendingActions.front();
        // Removed before it is resolved, so that whatever Resolve sets off finds the list without
        // this record.
        PendingActions.erase(PendingActions.begin());
        action->Resolve(reply.accepted);
    }
    // Both clients reach this line, so both continue from the same seed. It is the seed as sent,
    // so -1 stays -1 here even though the record holds 0.
    if (reply.accepted && kind != SyncActionKind::SwapFigure && m_Manager != nullptr)
        m_Manager->SharedSeedValue = arguments.seed;
}

// Maps each kind to its battle operation and passes on only the fields that operation takes. A
// missing battle and an operation that returns false end the same way, in a logged error; nothing
// is sent back to the requester.
void OnlinePlayerSync::RunOnSecondSide(const ActionArguments& arguments)
{
    OnlineBattleOperations* battle = Battle();
    bool done = false;
    if (battle != nullptr)
        switch (arguments.kind)
        {
        case SyncActionKind::UseAbility: done = battle->UseAbility(arguments.actionId, arguments.flag, arguments.seed, arguments.amountA, arguments.amountB); break;
        case SyncActionKind::SwapFigure: done = battle->SwapFigure(arguments.figureId); break;
        case SyncActionKind::FigureEvent: done = battle->PlayFigureEvent(arguments.actionId, arguments.seed); break;
        case SyncActionKind::ApplyStatus: done = battle->ApplyStatus(arguments.actionId, arguments.seed); break;
        case SyncActionKind::TriggerStatus: done = battle->TriggerStatus(arguments.actionId, arguments.seed); break;
        case SyncActionKind::ActionRoll: done = battle->ActionRoll(arguments.seed); break;
        case SyncActionKind::ActionAdvance: done = battle->ActionAdvance(arguments.seed); break;
        case SyncActionKind::ActionReset: done = battle->ActionReset(arguments.seed); break;
        case SyncActionKind::GaugeSet: done = battle->GaugeSet(arguments.value); break;
        case SyncActionKind::GaugeEntry: done = battle->GaugeEntry(arguments.actionId, arguments.seed); break;
        case SyncActionKind::GaugeFire: done = battle->GaugeFire(arguments.seed); break;
        case SyncActionKind::FigureTrigger: done = battle->FigureTrigger(arguments.triggerType, arguments.seed); break;
        }
    if (!done)
        OnlineConnectionManager::Log("Error: the battle cannot run the accepted " + Describe(arguments));
}

void OnlinePlayerSync::FlushPending()
{
    // Takes the front record afresh on each pass instead of iterating, so a request added or
    // removed while one is being resolved cannot invalidate the loop. Records are resolved oldest
    // first.
    while (!PendingActions.empty())
    {
        Ref<PendingAction> action = PendingActions.front();
        PendingActions.erase(PendingActions.begin());
        action->Resolve(true);
    }
}

void OnlinePlayerSync::FlushPendingIfMine()
{
    // On the opponent's replica this does nothing.
    if (get_IsMine())
        FlushPending();
}

// Sync messages.

void OnlinePlayerSync::SendSyncMessage(int32_t id, int32_t value)
{
    OnlineConnectionManager::Log("Sending a sync message");
    Send(SyncCalls::kSyncMessage, Target::Others, SyncCalls::TwoValues{id, value});
}

// Goes to the other client only; the sender's own bookkeeping is not touched by this call.
void OnlinePlayerSync::SendRequestAdded(int32_t a, int32_t b)
{
    OnlineConnectionManager::Log("Sending request added " + std::to_string(a) + ", " + std::to_string(b));
    Send(SyncCalls::kRequestAdded, Target::Others, SyncCalls::TwoValues{a, b});
}

void OnlinePlayerSync::SendRequestResolved(int32_t a, int32_t b)
{
    Send(SyncCalls::kRequestResolved, Target::Others, SyncCalls::TwoValues{a, b});
}

void OnlinePlayerSync::SendRequestCleared(int32_t a, int32_t b)
{
    // Unlike added and resolved, this goes to both clients, so the sender's own entry is also
    // cleared through OnSyncCall.
    EngineLog("Sending request cleared " + std::to_string(a) + ", " + std::to_string(b));
    Send(SyncCalls::kRequestCleared, Target::All, SyncCalls::TwoValues{a, b});
}

// Does not set IsLockedIn directly: the flag changes when the sender's own copy arrives, and stays
// as it was if there is no client. Receivers ignore the message unless the actor in it owns the
// sync, so this has an effect only on the local player's sync.
void OnlinePlayerSync::SetLockedIn(bool value)
{
    Send(SyncCalls::kLockedIn, Target::All, SyncCalls::ActorFlag{LocalActor(), value});
}

// Follows the same route as SetLockedIn, but no event is raised when the flag changes.
void OnlinePlayerSync::SetReadyInBattle(bool value)
{
    Send(SyncCalls::kReadyInBattle, Target::All, SyncCalls::ActorFlag{LocalActor(), value});
}

void OnlinePlayerSync::SendDropSpawned()
{
    SendEmpty(SyncCalls::kDropSpawned, Target::Others);
}

void OnlinePlayerSync::SendDropCollected()
{
    SendEmpty(SyncCalls::kDropCollected, Target::Others);
}

// The type is not checked on sending; the receiver drops one outside its range.
void OnlinePlayerSync::SendTypedDropCollected(int32_t dropType)
{
    Send(SyncCalls::kTypedDropCollected, Target::Others, SyncCalls::OneValue{dropType});
}

void OnlinePlayerSync::SendReaction(int32_t reactionId)
{
    Send(SyncCalls::kReaction, Target::Others, SyncCalls::OneValue{reactionId});
}

// The target decides who learns of it: with Others, IsBlocked on the sending client keeps its old
// value.
void OnlinePlayerSync::SetBlocked(bool value, Target target)
{
    Send(SyncCalls::kBlocked, target, SyncCalls::OneFlag{value});
}

// The kind is taken from the position of the matching name in the tables. Names found in neither
// table go on to OnSyncCall, which logs those it does not know.
void OnlinePlayerSync::ReceiveCall(const std::string& method, const Realtime::RemoteCallInfo& info)
{
    for (int32_t kind = 0; kind < kSyncActionKindCount; ++kind)
    {
        if (method == kRequestNames[kind])
            return OnActionRequest(static_cast<SyncActionKind>(kind), info);
        if (method == kReplyNames[kind])
            return OnActionReply(static_cast<SyncActionKind>(kind), info);
    }
    OnSyncCall(method, info);
}

void OnlinePlayerSync::OnSyncCall(const std::string& method, const Realtime::RemoteCallInfo& info)
{
    // Every sync message is sent by the sync's owner on its own sync.
    if (info.sender != get_Id())
    {
        OnlineConnectionManager::Log("Refused " + method + " from player " + std::to_string(info.sender) + " on the sync of player " + std::to_string(get_Id()));
        return;
    }
    // Returns nothing, so a handler can log and leave in one statement. Every branch reads its
    // arguments whole before changing any state.
    const auto refuse = [&method] { OnlineConnectionManager::Log("Refused " + method + ": its arguments do not read"); };
    OnlineBattleOperations* battle = Battle();
    if (method == SyncCalls::kSyncMessage || method == SyncCalls::kRequestAdded || method == SyncCalls::kRequestResolved || method == SyncCalls::kRequestCleared)
    {
        SyncCalls::TwoValues values;
        if (!SyncCalls::Read(info, values))
            return refuse();
        if (m_Manager == nullptr)
            return;
        if (method == SyncCalls::kSyncMessage)
        {
            int32_t data = values.b;
            // The manager's message takes an object, so the plain integer is boxed first.
            m_Manager->RaisePlayerSyncMessage(values.a, Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &data)));
            return;
        }
        const std::string pair = std::to_string(values.a) + ", " + std::to_string(values.b);
        if (method == SyncCalls::kRequestAdded)
        {
            OnlineConnectionManager::Log("Request added " + pair);
            m_Manager->AddPendingRequest(values.a, values.b);
        }
        else if (method == SyncCalls::kRequestResolved)
        {
            OnlineConnectionManager::Log("Request resolved " + pair);
            // Only a replica's copy resolves the entry; on the owner's client the message is just
            // logged.
            if (!get_IsMine())
                m_Manager->ResolvePendingRequest(values.a, values.b);
        }
        else
        {
            OnlineConnectionManager::Log("Request cleared " + pair);
            m_Manager->ClearPendingRequest(values.a, values.b);
        }
    }
    else if (method == SyncCalls::kLockedIn || method == SyncCalls::kReadyInBattle)
    {
        SyncCalls::ActorFlag flag;
        if (!SyncCalls::Read(info, flag))
            return refuse();
        const bool lockedIn = method == SyncCalls::kLockedIn;
        OnlineConnectionManager::Log(std::string(lockedIn ? "Locked in " : "Ready in battle ") + std::to_string(flag.actor) + ": " + (flag.value ? "true" : "false"));
        // The actor inside the message must also be the owner: on the sync of player 2, a flag
        // naming player 1 is logged above but not applied.
        if (flag.actor != get_Id())
            return;
        if (lockedIn)
        {
            // Set before the event, so listeners read the new value. The event is raised for every
            // such message, even when the value has not changed.
            IsLockedIn = flag.value;
            LockedInChanged.Invoke();
        }
        else
            IsReadyInBattle = flag.value;
        OnlineConnectionManager::Log(std::string(lockedIn ? "Locked in set to " : "Ready in battle set to ") + (flag.value ? "true" : "false") + " on sync " +
                                     std::to_string(get_Id()));
    }
    else if (method == SyncCalls::kBlocked)
    {
        SyncCalls::OneFlag flag;
        if (!SyncCalls::Read(info, flag))
            return refuse();
        // OnActionRequest reads this flag through get_IsBlocked when it weighs an opponent's
        // request.
        IsBlocked = flag.value;
    }
    else if (method == SyncCalls::kDropSpawned)
    {
        // Having the operations object is not enough to place a drop; a battle must also be
        // present, otherwise the message is only logged.
        if (battle != nullptr && battle->HasBattle())
        {
            OnlineConnectionManager::Log("Drop spawned by " + get_OwnerNickname());
            battle->SpawnDrop(false, kDropViewportX, kDropViewportY, 0.0f);
        }
        else
            OnlineConnectionManager::Log("Drop spawned by " + get_OwnerNickname() + " outside a battle");
    }
    else if (method == SyncCalls::kDropCollected)
    {
        if (battle != nullptr)
            battle->CollectOpponentDrop();
    }
    else if (method == SyncCalls::kTypedDropCollected || method == SyncCalls::kReaction)
    {
        SyncCalls::OneValue value;
        if (!SyncCalls::Read(info, value))
            return refuse();
        if (battle == nullptr)
            return;
        // Reaction ids are passed on as received, while a drop type must be 0 to 2: a type of 3 or
        // -1 is ignored without a log line.
        if (method == SyncCalls::kReaction)
            battle->ShowReaction(value.value);
        else if (value.value >= 0 && value.value < kTypedDropTypes)
            battle->CollectOpponentTypedDrop(value.value);
    }
    else
        OnlineConnectionManager::Log("Unknown sync call " + method);
}
} // namespace Game::Online
