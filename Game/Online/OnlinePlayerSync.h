#pragma once
// One player's synchronised object of an online battle, on the view the player owns in the
// room: each client holds its own and a replica of the opponent's. Every battle remote call
// travels on it: the action requests (the requester's record waits until the opponent
// answers, both clients then run the action under the request's seed) and the simpler sync
// messages (locked in, ready in battle, blocked, drops, reactions, the pending-request
// bookkeeping). Calls are taken only from the players they can come from; a call whose
// arguments do not parse whole, or that names what cannot be run, is logged and changes
// nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Online/SyncAction.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Realtime
{
class PropertyTable;
struct RemoteCallInfo;
namespace Wire
{
enum class Target : uint8_t;
} // namespace Wire
} // namespace Realtime

namespace Game::Online
{
class FigureRecord;
class OnlineBattleOperations;
class OnlineConnectionManager;
namespace SyncCalls
{
struct ActionArguments;
} // namespace SyncCalls

class OnlinePlayerSync
{
public:
    static constexpr const char* kNoOwnerNickname = "(no player)";

    virtual ~OnlinePlayerSync() = default;

    virtual bool IsReady() const { return IsReadyInBattle; }
    virtual ScriptRuntime::Ref<System::String> OwnerName() const { return System::String::New(get_OwnerNickname()); }
    // The owner's actor number, -1 without a view or owner.
    virtual int32_t get_Id() const;
    // The networked view the sync sits on.
    virtual int32_t ViewId() const { return 0; }
    // Whether the owner refuses the opponent's action requests.
    virtual bool get_IsBlocked() const { return IsBlocked; }

    // The view counts as the local player's.
    bool get_IsMine() const;
    // The owner's nickname; the placeholder without a view.
    std::string get_OwnerNickname() const;
    const std::vector<ScriptRuntime::Ref<PendingAction>>& get_PendingActions() const { return PendingActions; }
    const std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>>& get_Figures() const { return Figures; }
    const std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>>& get_Team() const { return Team; }

    // The owner's player properties, with the value of a missing key (or of one holding
    // another type): portrait "", level 1, rating 1000, battle item -1. Without an owner in
    // the room they log an error and give those values.
    std::string get_PortraitName() const;
    int32_t get_Level() const;
    int32_t get_Rating() const;
    int32_t get_BattleItem() const;

    // What the figures layer makes of the owner's figure record at its index in the owner's
    // list (it checks every field); without one the record itself stands for the figure.
    using FigureBuilder = std::function<ScriptRuntime::Ref<ScriptRuntime::Object>(int32_t index, const ScriptRuntime::Ref<FigureRecord>& record)>;
    static void InstallFigureBuilder(FigureBuilder builder);
    // Publishes the local player's portrait, level, rating and team figures (the own sync).
    void PublishOwnProperties(const std::string& portrait, int32_t level, int32_t rating, ScriptRuntime::Object* figureRecords);
    // A player's changed properties (the whole table when none are given): on the opponent's
    // sync only, the owner's figures and then the team picked from them. A value that does
    // not fit its key is logged as an error and ends the reading, what was read before
    // staying; the answer is false then.
    bool ReadOwnerProperties(int32_t actor, const Realtime::PropertyTable* changes);

    // The manager whose registry holds the sync (set by its RegisterPlayerSync).
    void AttachManager(OnlineConnectionManager* manager) { m_Manager = manager; }
    OnlineConnectionManager* Manager() const { return m_Manager; }

    // Action requests of the owner (the local player's own sync): each keeps its record in
    // PendingActions, sends the request to both clients (its own copy stamps the record with
    // the server's clock) and returns the record.
    ScriptRuntime::Ref<PendingAction> RequestUseAbility(int32_t abilityId, int32_t figureId, bool flag, int32_t seed, float amountA, float amountB);
    ScriptRuntime::Ref<PendingAction> RequestSwapFigure(int32_t figureId);
    ScriptRuntime::Ref<PendingAction> RequestFigureEvent(int32_t eventType, int32_t seed);
    ScriptRuntime::Ref<PendingAction> RequestApplyStatus(int32_t statusEffectId, int32_t seed);
    ScriptRuntime::Ref<PendingAction> RequestTriggerStatus(int32_t statusEffectId, int32_t seed);
    ScriptRuntime::Ref<PendingAction> RequestActionRoll(int32_t figureValue, int32_t seed);
    ScriptRuntime::Ref<PendingAction> RequestActionAdvance(int32_t seed);
    ScriptRuntime::Ref<PendingAction> RequestActionReset(int32_t seed);
    ScriptRuntime::Ref<PendingAction> RequestGaugeSet(int32_t seed, float value);
    ScriptRuntime::Ref<PendingAction> RequestGaugeEntry(int32_t entryIndex, int32_t seed);
    ScriptRuntime::Ref<PendingAction> RequestGaugeFire(int32_t seed);
    ScriptRuntime::Ref<PendingAction> RequestFigureTrigger(int32_t figureValue, int32_t triggerType, int32_t seed);

    // Every waiting request goes on as accepted (the opponent is gone).
    void FlushPending();
    void FlushPendingIfMine();

    // The sync messages, none answered.
    void SendSyncMessage(int32_t id, int32_t value);
    void SendRequestAdded(int32_t a, int32_t b);
    void SendRequestResolved(int32_t a, int32_t b);
    void SendRequestCleared(int32_t a, int32_t b);
    void SetLockedIn(bool value);
    void SetReadyInBattle(bool value);
    void SendDropSpawned();
    void SendDropCollected();
    void SendTypedDropCollected(int32_t dropType);
    void SendReaction(int32_t reactionId);
    void SetBlocked(bool value, Realtime::Wire::Target target);

    // A remote call of the sync's view (the manager routes them by view).
    void ReceiveCall(const std::string& method, const Realtime::RemoteCallInfo& info);

    ScriptRuntime::InterlockedEvent<> LockedInChanged;
    bool IsLockedIn = false;
    bool IsReadyInBattle = false;
    bool IsBlocked = false;
    std::vector<ScriptRuntime::Ref<PendingAction>> PendingActions;
    // The owner's team figures as received (empty on the own sync) and its battle team,
    // entries of Figures in battle-team order.
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> Figures;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> Team;

private:
    ScriptRuntime::Ref<PendingAction> Request(const SyncCalls::ActionArguments& arguments);
    void Reply(const SyncCalls::ActionArguments& arguments, bool accepted);
    void OnActionRequest(SyncActionKind kind, const Realtime::RemoteCallInfo& info);
    void OnActionReply(SyncActionKind kind, const Realtime::RemoteCallInfo& info);
    bool IsRunnable(const SyncCalls::ActionArguments& arguments) const;
    void RunOnSecondSide(const SyncCalls::ActionArguments& arguments);
    void OnSyncCall(const std::string& method, const Realtime::RemoteCallInfo& info);
    template<typename Call> void Send(const char* method, Realtime::Wire::Target target, const Call& call);
    void SendEmpty(const char* method, Realtime::Wire::Target target);
    int32_t LocalActor() const;
    const Realtime::PropertyTable* OwnerProperties() const;
    OnlineBattleOperations* Battle() const;

    OnlineConnectionManager* m_Manager = nullptr;
};
} // namespace Game::Online
