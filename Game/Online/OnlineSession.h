#pragma once
// What the battle and the map use of online play: the player's match session with its
// invite event and the count of matches waiting for the player's turn (the map's badge),
// its social summary, invitations, friend requests and friends with their answers,
// and the connection manager with its peer events, the argument-less signal to the other
// player, the server clock and the requests by which the master client agrees the expiries
// and periodic actions of status effects with the peer. Both are installed by the online
// layer (a test installs its own); none is installed outside online play.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Online/OnlineBattleOperations.h"
#include "Game/Online/OnlinePlayerSync.h"
#include "Game/Online/SocialRecords.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Realtime
{
class Client;
class Link;
class PropertyTable;
} // namespace Realtime

namespace Game::Online
{
class MatchmakingSettings;
class MatchmakingTier;
class RoomCountdown;

// The player's online profile and social state: own id (the friend code), name, portrait,
// level, rating and their presented copies, win streak, the mark of an unfinished online
// battle, friends, received friend requests, pending battle invites and the portraits'
// unlock state. A plain data object owned by the player data, which saves a Copy of it;
// every change other features must see raises one of its change events.
class MatchSession
{
public:
    static constexpr int32_t kStartingRating = 2500;

    MatchSession();
    MatchSession(ScriptRuntime::Ref<System::String> ownId, ScriptRuntime::Ref<System::String> displayName);
    MatchSession(const MatchSession&) = delete;
    MatchSession& operator=(const MatchSession&) = delete;
    virtual ~MatchSession() = default;

    // The session of the player's data, or null.
    static MatchSession* Current();
    static void Install(MatchSession* session);

    // The badge count: pending battle invites and friend requests not yet answered.
    virtual int32_t PendingCount() const { return get_PendingNotificationCount(); }

    // The session's InviteAccepted: raised with SelectedInvite set to the accepted invite.
    ScriptRuntime::InterlockedEvent<> InviteSelected;
    ScriptRuntime::InterlockedEvent<>& InviteAccepted() { return InviteSelected; }
    // Raised by the online layer when PendingCount changes.
    ScriptRuntime::InterlockedEvent<> PendingCountChanged;
    // The invitation InviteSelected is raised for; the online layer sets it first.
    ScriptRuntime::Ref<ScriptRuntime::Object> SelectedInvite;
    // The run of battles the session is on: how many in a row and whether it has ended.
    int32_t RunCount = 0;
    bool RunEnded = false;
    // The session configuration: the rating a lost or left host battle costs, and the points
    // a lost battle gives.
    virtual int32_t LossPenalty() const { return 0; }
    virtual int32_t LossPoints() const { return 0; }

    // The social summary: the player's display name, a count and a number.
    virtual ScriptRuntime::Ref<System::String> PlayerName() const { return DisplayName; }
    virtual int32_t SummaryCount() const { return 0; }
    virtual int32_t SummaryNumber() const { return 0; }
    // The pending battle invitations in arrival order, the friend requests with their
    // answers, and the friend of the id (null for none).
    virtual std::vector<ScriptRuntime::Ref<BattleInvitation>> PendingInvitations() const { return m_Invites; }
    virtual std::vector<ScriptRuntime::Ref<FriendRequest>> FriendRequests() const { return FriendRequestList; }
    virtual ScriptRuntime::Ref<FriendEntry> FindFriend(const System::String* playerId) const;
    // The answers: an invitation accepted or declined leaves the pending list; a pending
    // friend request accepted becomes a friend (state accepted), one declined is marked so.
    // An id with no matching record changes nothing.
    virtual void AcceptInvitation(const System::String* senderId) { AcceptInvite(senderId); }
    virtual void DeclineInvitation(const System::String* senderId) { DeclineInvite(senderId); }
    virtual void AcceptFriendRequest(const System::String* senderId);
    virtual void DeclineFriendRequest(const System::String* senderId);

    // Profile: equal values change nothing and raise nothing.
    void SetDisplayName(ScriptRuntime::Ref<System::String> name);
    void SetPortrait(ScriptRuntime::Ref<System::String> portrait);
    ScriptRuntime::Ref<System::String> get_DisplayName() const { return DisplayName; }
    ScriptRuntime::Ref<System::String> get_Portrait() const { return Portrait; }
    int32_t get_PresentedLevel() const { return PresentedLevel; }
    void set_PresentedLevel(int32_t value);
    int32_t get_PresentedXp() const { return PresentedXp; }
    // Logs the value first, also when it is the current one.
    void set_PresentedXp(int32_t value);
    // The player as peers see it: a profile and a pending request with id, name, portrait,
    // level and rating.
    ScriptRuntime::Ref<FriendProfile> BuildOwnProfile() const;
    ScriptRuntime::Ref<FriendRequest> BuildOwnRequest() const;
    // What the player data saves: everything but the invites, and no subscribers.
    std::unique_ptr<MatchSession> Copy() const;
    // Saves the profile record through the owning player data.
    void Save() { SaveProfile(); }
    // Shows the session's references and its events' targets to the collector, from the
    // traverse function of the script object that owns the session.
    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor);

    // Portraits.
    bool IsPortraitUnlocked(const System::String* name) const;
    void UnlockPortrait(ScriptRuntime::Ref<System::String> name);
    // Raises PortraitSeenMarksChanged also when the name has its mark already.
    void AddPortraitSeenMark(ScriptRuntime::Ref<System::String> name);
    void SetPortraitSeen(const System::String* name, int32_t value);
    bool IsPortraitSeen(const System::String* name) const;
    bool get_AllPortraitsSeen() const;

    // Friends. An empty id, the own id or a friend's id is not added.
    bool IsFriend(const System::String* id) const { return FindFriend(id) != nullptr; }
    std::vector<ScriptRuntime::Ref<System::String>> GetFriendIds() const;
    void AddFriendById(ScriptRuntime::Ref<System::String> id);
    void AddFriend(const ScriptRuntime::Ref<FriendProfile>& profile);
    void UpdateFriend(const ScriptRuntime::Ref<FriendProfile>& profile);
    // Declines the friend's pending invite first; notify keeps the id to tell the friend.
    void RemoveFriend(const System::String* id, bool notify);
    // Saves nothing and tells no one.
    void RemoveAllFriends();

    // Friend requests.
    bool HasFriendRequest(const System::String* id) const { return FindFriendRequest(id) != nullptr; }
    ScriptRuntime::Ref<FriendRequest> FindFriendRequest(const System::String* id) const;
    void AddFriendRequest(const ScriptRuntime::Ref<FriendRequest>& request);
    void UpdateFriendRequest(const ScriptRuntime::Ref<FriendRequest>& request);
    void RemoveFriendRequest(const System::String* id);
    void RemoveAllFriendRequests();

    // Battle invites, never saved.
    const std::vector<ScriptRuntime::Ref<BattleInvite>>& GetInvites() const { return m_Invites; }
    bool HasInviteFrom(const System::String* inviterId) const { return FindInvite(inviterId) != nullptr; }
    ScriptRuntime::Ref<BattleInvite> FindInvite(const System::String* inviterId) const;
    void AddInvite(const ScriptRuntime::Ref<BattleInvite>& invite);
    void AcceptInvite(const System::String* inviterId);
    void DeclineInvite(const System::String* inviterId);
    void RemoveInvite(const System::String* inviterId);
    void RemoveAllInvites();
    int32_t get_PendingNotificationCount() const;

    using IdEvent = ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<System::String>>;
    ScriptRuntime::InterlockedEvent<> DisplayNameChanged;
    ScriptRuntime::InterlockedEvent<> PortraitChanged;
    ScriptRuntime::InterlockedEvent<> PortraitUnlocked;
    ScriptRuntime::InterlockedEvent<> PortraitSeenMarksChanged;
    ScriptRuntime::InterlockedEvent<> PresentedLevelChanged;
    ScriptRuntime::InterlockedEvent<> PresentedXpChanged;
    ScriptRuntime::InterlockedEvent<> FriendsChanged;
    IdEvent FriendAdded;
    IdEvent FriendRemoved;
    ScriptRuntime::InterlockedEvent<> FriendRequestsChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<FriendRequest>> FriendRequestAdded;
    IdEvent FriendRequestRemoved;
    ScriptRuntime::InterlockedEvent<> InvitesChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<BattleInvite>> InviteAdded;
    IdEvent InviteRemoved;
    IdEvent FriendRequestAccepted;
    IdEvent FriendRequestDeclined;
    IdEvent InviteDeclined;

    ScriptRuntime::Ref<System::String> OwnId;
    ScriptRuntime::Ref<System::String> DisplayName;
    int32_t Level = 1;
    int32_t LevelXp = 0;
    int32_t Rating = kStartingRating;
    std::vector<ScriptRuntime::Ref<FriendProfile>> Friends;
    std::vector<ScriptRuntime::Ref<FriendRequest>> FriendRequestList;
    // Ids of friends removed with notify who are still to be told.
    std::vector<ScriptRuntime::Ref<System::String>> PendingUnfriends;
    ScriptRuntime::Ref<System::String> Portrait;
    int32_t WinStreak = 0;
    bool LastBattleLost = false;
    // Whether a session battle is being fought, and its set-up kind (3 to 5); saved, so that
    // a host battle the app closed during still costs its rating at the next start.
    bool OnlineBattleInProgress = false;
    int32_t InProgressBattleKind = 0;
    int32_t PresentedLevel = 1;
    int32_t PresentedXp = 0;
    int32_t PresentedRating = kStartingRating;
    int32_t TotalBaseXp = 0;
    int32_t TotalBonusXp = 0;
    int32_t TotalStreakXp = 0;
    int32_t BattlePoints = 0;
    bool ChatReady = false;
    // Whether the friends chat connects with OwnId as the game launches.
    bool ConnectChatAtLaunch = false;
    std::vector<ScriptRuntime::Ref<System::String>> UnlockedPortraits;
    std::vector<ScriptRuntime::Ref<PortraitSeenMark>> PortraitSeenMarks;
    std::vector<int32_t> FiredTriggerIds;

protected:
    // What the owning player data does for the session: save the profile record, and show
    // the notification banner of a new request or invite.
    virtual void SaveProfile() {}
    virtual void AnnounceFriendRequest(const ScriptRuntime::Ref<FriendRequest>& request) { (void)request; }
    virtual void AnnounceInvite(const ScriptRuntime::Ref<BattleInvite>& invite) { (void)invite; }

private:
    // Removes the last invite from the inviter; the removed one, or null.
    ScriptRuntime::Ref<BattleInvite> TakeInvite(const System::String* inviterId);
    void NotePendingCount(int32_t before);

    std::vector<ScriptRuntime::Ref<BattleInvite>> m_Invites;
};

// The invitation a player followed out of a battle, kept for the online layer to take up
// once the lobby has loaded; forgotten when the script runtime restarts.
class PendingInvite
{
public:
    static ScriptRuntime::Ref<ScriptRuntime::Object> Value();
    static void Set(ScriptRuntime::Ref<ScriptRuntime::Object> invite);
};

// One request of the master client to run an action on both sides with one seed: pending
// until the peer answers, then confirmed or refused. Its arguments are three ints and two
// floats; most kinds keep their one argument in ArgA, which each kind names in its own way.
class EffectSyncRequest : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kIntervalKind = 3;
    static constexpr int32_t kExpiryKind = 4;
    // A figure trait's periodic check, keyed by the figure's serial.
    static constexpr int32_t kTraitKind = 11;
    // An accessory's timer, keyed by the timer's index in its accessory.
    static constexpr int32_t kAccessoryTimerKind = 9;

    // A seed of -1 is sent as 0; the effect's id (or the figure's serial) is ArgA.
    void ctor(int32_t kind, int32_t effectId, int32_t seed);

    // ArgA under the name of each kind that keeps its argument there.
    int32_t get_ExpiryEffectId() const { return ArgA; }
    void set_ExpiryEffectId(int32_t value) { ArgA = value; }
    int32_t get_IntervalEffectId() const { return ArgA; }
    void set_IntervalEffectId(int32_t value) { ArgA = value; }
    int32_t get_TimerIndex() const { return ArgA; }
    void set_TimerIndex(int32_t value) { ArgA = value; }
    int32_t get_FigureSerial() const { return ArgA; }
    void set_FigureSerial(int32_t value) { ArgA = value; }
    int32_t get_FirstValue() const { return ArgA; }
    void set_FirstValue(int32_t value) { ArgA = value; }
    int32_t get_SecondValue() const { return ArgB; }
    void set_SecondValue(int32_t value) { ArgB = value; }
    // The reply handlers read it.
    int32_t get_ThirdValue() const { return ArgC; }
    void set_ThirdValue(int32_t value) { ArgC = value; }
    float get_FirstAmount() const { return FloatA; }
    void set_FirstAmount(float value) { FloatA = value; }
    float get_SecondAmount() const { return FloatB; }
    void set_SecondAmount(float value) { FloatB = value; }

    int32_t Kind;
    int32_t ArgA;
    int32_t ArgB;
    int32_t ArgC;
    float FloatA;
    float FloatB;
    int32_t Seed;
    bool Pending;
    bool Confirmed;
};

// The peer's answer to one shared decision of an online battle, such as an ability use:
// pending until the peer answers, then accepted or refused, with the seed both sides draw
// the decision's random numbers from.
class PendingNetAction : public ScriptRuntime::Object
{
public:
    int32_t seed;
    bool pending;
    bool accepted;
};

// A player of the realtime room as the connection manager's events carry it.
class RoomPlayer : public ScriptRuntime::Object
{
public:
    int32_t ActorNumber;
    ScriptRuntime::Ref<System::String> NickName;
};

// One request of the battle-sync messages, waiting for its answer: two values (the second
// a sync's id) and whether it still waits.
struct PendingRequest
{
    int32_t first;
    int32_t second;
    bool active;
};

// The one object through which the game talks to the realtime service: it connects and
// disconnects, turns the service's notifications into the game's events, keeps the two
// players' sync objects and the pending battle-sync requests, offers clocks from the
// server's, and runs the skill search (MatchmakingSettings): join a random room with a
// filter widened step by step, then an own room waited in for a while, then a fallback
// filter and the steps again. Without a service it answers as no connection would; test
// implementations of the battle override what they script.
class OnlineConnectionManager
{
public:
    // Which of the routines of the search is running.
    enum class Routine
    {
        None,
        Retry,
        RoomWait,
    };
    // What makes a connection to the room server under the stored settings or a region.
    using LinkFactory = std::function<std::shared_ptr<Realtime::Link>(const std::string& region)>;
    static constexpr const char* kMatchLobby = "MatchLobby";
    static constexpr const char* kPlayerPrefab = "OnlinePlayer";
    static constexpr const char* kSignalCall = "Signal";

    OnlineConnectionManager();
    virtual ~OnlineConnectionManager();
    OnlineConnectionManager(const OnlineConnectionManager&) = delete;
    OnlineConnectionManager& operator=(const OnlineConnectionManager&) = delete;

    // The live connection manager, or null.
    static OnlineConnectionManager* Instance();
    static void Install(OnlineConnectionManager* manager);
    // The live manager, made (and kept for the run) when there is none; null once the
    // application quits, and then nothing is made.
    static OnlineConnectionManager* get_Instance();
    static void OnApplicationQuit() { s_IsQuitting = true; }
    static bool IsQuitting() { return s_IsQuitting; }
    // Test support: forgets the quit and the manager get_Instance made, clears the log and
    // the syncs' figure builder.
    static void ResetStatics();
    // Whether this manager may live: a second one stands down (and stays inert).
    bool Awake();
    bool IsStoodDown() const { return m_StoodDown; }

    // The log of the online layer: the engine log and the console, and the last MaxLogLines
    // lines with line breaks blanked.
    static void Log(const std::string& text);
    static const std::vector<std::string>& LogLines() { return s_LogLines; }
    static int32_t LogCount() { return s_LogCount; }
    static constexpr int32_t MaxLogLines = 4;

    // The realtime client the manager speaks through (not owned), how it connects, and the
    // settings of the search with the players per room.
    void SetService(Realtime::Client* client, LinkFactory links);
    Realtime::Client* Service() const { return m_Client; }
    ScriptRuntime::Ref<MatchmakingSettings> Settings;
    int32_t PlayersPerRoom = 2;
    // The player's matching values and the battle location a new room is given: the
    // online layer fills them from the player data and from the battle's arena catalog,
    // whose random pick draws from the script API's random state.
    std::function<int32_t()> TopFigureLevel;
    std::function<int32_t()> SkillRating;
    std::function<int32_t()> RandomLocationId;

    // Connection.
    void Connect();
    void ConnectWithUserId(const std::string& userId, const std::string& region);
    void Disconnect();
    bool get_InRoom() const;
    bool get_IsConnected() const;
    bool get_IsConnectedAndReady() const;
    std::string get_CloudRegion() const;
    bool get_IsOnMasterServer() const;
    bool get_IsSearching() const { return IsSearching; }

    // The skill search and the rooms of friend battles.
    void StartMatchmaking();
    void SearchRoom(int32_t stepIndex);
    void CancelMatchmaking();
    void CreateMatchRoom();
    void CreatePrivateRoom(const std::string& userId, const std::string& roomName);
    void JoinRoom(const std::string& roomName);
    // Moves the search's routines on by the frame's scaled time; once a frame.
    void Update(float scaledDeltaSeconds);
    // Keeps the server clock of this frame.
    void LateUpdate();
    Routine RunningRoutine() const { return m_Routine; }
    bool IsCancelRunning() const { return m_CancelRunning; }

    // The room's shared countdown: the master makes its object for every player of the
    // room, and each client keeps a countdown while that object is in the room (moved on
    // by Update). Only the master takes it away again.
    void InstantiateCountdown();
    void DestroyCountdown();
    RoomCountdown* Countdown() const { return m_Countdown.get(); }

    // The players' sync objects.
    void RegisterPlayerSync(OnlinePlayerSync* sync);
    bool UnregisterPlayerSync(OnlinePlayerSync* sync);
    OnlinePlayerSync* FindPlayerSync(int32_t id) const;
    OnlinePlayerSync* FindSyncByView(int32_t viewId) const;
    OnlinePlayerSync* GetMasterState() const;
    bool IsOwnerMaster(const OnlinePlayerSync& sync) const;
    void RaisePlayerSyncMessage(int32_t id, ScriptRuntime::Ref<ScriptRuntime::Object> data);
    bool get_IsSyncBlocked();
    const std::vector<OnlinePlayerSync*>& PlayerSyncs() const { return m_PlayerSyncs; }

    // The battle the syncs' calls run on: the one given here, else the installed one (two
    // clients in one process each have their own).
    OnlineBattleOperations* BattleOperations() const { return m_BattleOperations != nullptr ? m_BattleOperations : OnlineBattleOperations::Instance(); }
    void SetBattleOperations(OnlineBattleOperations* operations) { m_BattleOperations = operations; }

    // The battle's entry points to the local player's sync: each takes the manager through
    // get_Instance and forwards to GetSharedState's sync; without one it sends nothing and
    // returns none. RequestUseAbility, RequestSwapFigure, RequestFigureEvent,
    // SendDropSpawned, SendDropCollected and SendReaction write their line to the engine
    // log first, also then. SendSyncMessage sends the local sync's own id with the value.
    static ScriptRuntime::Ref<PendingAction> RequestUseAbility(int32_t abilityId, int32_t figureId, bool flag, int32_t seed, float amountA, float amountB);
    static ScriptRuntime::Ref<PendingAction> RequestSwapFigure(int32_t figureId);
    static ScriptRuntime::Ref<PendingAction> RequestFigureEvent(int32_t eventType, int32_t seed);
    static ScriptRuntime::Ref<PendingAction> RequestApplyStatus(int32_t statusEffectId, int32_t seed);
    static ScriptRuntime::Ref<PendingAction> RequestTriggerStatus(int32_t statusEffectId, int32_t seed);
    static ScriptRuntime::Ref<PendingAction> RequestActionRoll(int32_t figureValue, int32_t seed);
    static ScriptRuntime::Ref<PendingAction> RequestActionAdvance(int32_t seed);
    static ScriptRuntime::Ref<PendingAction> RequestActionReset(int32_t seed);
    static ScriptRuntime::Ref<PendingAction> RequestGaugeSet(int32_t seed, float value);
    static ScriptRuntime::Ref<PendingAction> RequestGaugeEntry(int32_t entryIndex, int32_t seed);
    static ScriptRuntime::Ref<PendingAction> RequestGaugeFire(int32_t seed);
    static ScriptRuntime::Ref<PendingAction> RequestFigureTrigger(int32_t figureValue, int32_t triggerType, int32_t seed);
    static void SetLockedIn(bool value);
    static void SetReadyInBattle(bool value);
    static void SetBlocked(bool value, Realtime::Wire::Target target);
    static void SendDropSpawned();
    static void SendDropCollected();
    static void SendTypedDropCollected(int32_t dropType);
    static void SendReaction(int32_t reactionId);
    static void SendSyncMessage(int32_t value);

    // The battle-sync requests waiting for their answers.
    void AddPendingRequest(int32_t first, int32_t second);
    void ClearPendingRequest(int32_t first, int32_t second);
    void ResolvePendingRequest(int32_t first, int32_t second);
    const PendingRequest* FindPendingRequest(int32_t first, int32_t second) const;
    const std::vector<PendingRequest>& PendingRequests() const { return m_PendingSyncRequests; }

    // Clocks: server time since the last late update and since the battle started, as
    // unsigned 32-bit differences, so they run on across the clock's wrap.
    int32_t get_ServerDeltaMs() const { return SyncedDeltaTime(); }
    float get_ServerDeltaSeconds() const { return static_cast<float>(get_ServerDeltaMs()) / 1000.0f; }
    int32_t get_MsSinceBattleStart() const { return Elapsed(ServerTimestamp(), BattleStartTime); }
    float get_SecondsSinceBattleStart() const { return static_cast<float>(get_MsSinceBattleStart()) / 1000.0f; }
    int32_t get_SharedSeed() const { return SharedSeed(); }

    // The search's state.
    ScriptRuntime::Ref<MatchmakingTier> ActiveTier;
    int32_t FilterStepIndex = 0;
    bool IsCancelling = false;
    bool IsSearching = false;
    // The server clock of the battle's start, and the seed both players share.
    int32_t BattleStartTime = 0;
    int32_t SharedSeedValue = 0;

    // The game's events of the service's notifications.
    ScriptRuntime::InterlockedEvent<> ConnectedToMaster;
    ScriptRuntime::InterlockedEvent<> JoinRandomFailed;
    ScriptRuntime::InterlockedEvent<> JoinedRoom;
    ScriptRuntime::InterlockedEvent<const Realtime::PropertyTable*> RoomPropertiesChanged;
    ScriptRuntime::InterlockedEvent<OnlinePlayerSync*> PlayerPropertiesChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> PlayerEntered;
    ScriptRuntime::InterlockedEvent<OnlinePlayerSync*> MatchReady;
    ScriptRuntime::InterlockedEvent<OnlinePlayerSync*, ScriptRuntime::Ref<ScriptRuntime::Object>> PlayerSyncMessage;
    ScriptRuntime::InterlockedEvent<OnlinePlayerSync*> RequestResolved;
    ScriptRuntime::InterlockedEvent<> MatchmakingCancelled;
    // The service's Disconnected is the battle's ConnectionLost.
    ScriptRuntime::InterlockedEvent<>& Disconnected() { return ConnectionLost; }

    // The remote call without arguments to the other player.
    virtual void SendSignal();
    // Tells the other player that the local battle scene has started (1).
    virtual void SendStartNotice(int32_t state) { (void)state; }
    // Leaves the multiplayer room the battle was fought in.
    virtual void LeaveRoom();
    // The local player's and the opponent's synchronised objects; none before they exist.
    virtual OnlinePlayerSync* GetSharedState();
    virtual OnlinePlayerSync* OpponentState();
    OnlinePlayerSync* GetOpponentState() { return OpponentState(); }
    // Tells the other player that the local player collected the pickup of the id.
    virtual void SendPickupCollected(int32_t pickupId) { (void)pickupId; }
    // Sends the id of the emote the local player showed to the other player.
    virtual void SendEmoteToPeer(int32_t emoteId) { (void)emoteId; }

    using PlayerHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ScriptRuntime::Object>)>;

    // The server clock in whole milliseconds. The effects' time step online is this less
    // StepReference, which the online layer moves on once per frame.
    virtual int32_t ServerTimestamp() const;
    // The server clock at the last late update, which the server deltas count from.
    int32_t StepReference = 0;
    int32_t LastFrameServerTime() const { return StepReference; }
    // This frame's step of the shared clock, in whole milliseconds.
    int32_t SyncedDeltaTime() const { return Elapsed(ServerTimestamp(), StepReference); }
    // The milliseconds from one server clock reading to a later one, also across the wrap.
    static int32_t Elapsed(int32_t now, int32_t since) { return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since)); }

    // An ability use of the local player's side, sent to the peer: charging 1 when its
    // charge starts, 0 when it executes, with the sender's tick count in milliseconds, its
    // meter fraction and the figure's sync value. The peer's answer arrives on the returned
    // action; none without a local sync object.
    virtual ScriptRuntime::Ref<PendingNetAction> SendAbilityUse(int32_t abilityId, int32_t figureId, int32_t charging, int32_t tickCount, float meterFraction,
                                                                float syncValue)
    {
        (void)abilityId, (void)figureId, (void)charging, (void)tickCount, (void)meterFraction, (void)syncValue;
        return nullptr;
    }
    // The three decisions of the local player's sustained ability, sent to the peer: a tick
    // (with the figure's record value), the next phase, the end; each with the sender's
    // tick count in milliseconds. The peer's answer arrives on the returned action; none
    // without a local sync object.
    virtual ScriptRuntime::Ref<PendingNetAction> SendSustainTick(int32_t recordValue, int32_t tickCount)
    {
        (void)recordValue, (void)tickCount;
        return nullptr;
    }
    virtual ScriptRuntime::Ref<PendingNetAction> SendSustainPhase(int32_t tickCount)
    {
        (void)tickCount;
        return nullptr;
    }
    virtual ScriptRuntime::Ref<PendingNetAction> SendSustainEnd(int32_t tickCount)
    {
        (void)tickCount;
        return nullptr;
    }
    // A swap of the local player's side to the figure of the definition id, sent to the
    // peer for its consent, which arrives on the returned action; none without a local
    // sync object.
    virtual ScriptRuntime::Ref<PendingNetAction> SendSwap(int32_t figureId)
    {
        (void)figureId;
        return nullptr;
    }
    // The local player's accessory, sent to the peer for its consent: its start with a seed
    // (the sender's tick count) and the gauge's charge, and its end with a fresh seed. The
    // answer arrives on the returned action and carries the seed both sides end the
    // accessory with; none without a local sync object.
    virtual ScriptRuntime::Ref<PendingNetAction> SendAccessoryStart(int32_t seed, float charge)
    {
        (void)seed, (void)charge;
        return nullptr;
    }
    virtual ScriptRuntime::Ref<PendingNetAction> SendAccessoryEnd(int32_t seed)
    {
        (void)seed;
        return nullptr;
    }
    // The drop the local player opened (its type, with the seed both sides draw its
    // reward from), sent to the peer for its consent, which arrives on the returned action;
    // none without a local sync object.
    virtual ScriptRuntime::Ref<PendingNetAction> SendDropCollected(int32_t dropType, int32_t seed)
    {
        (void)dropType, (void)seed;
        return nullptr;
    }
    // Tells the peer that the local player collected a drop token.
    virtual void SendTokenCollected() {}
    // Tells the peer the step the local battle's flow has reached (an execution begins: 1, 0;
    // it has played out: 0, 5), and whether a player still waits for the other at one.
    virtual void NotifyState(int32_t state, int32_t detail) { (void)state, (void)detail; }
    virtual bool AnyPlayerWaiting() const { return false; }
    // The shared state's waiting flag: the battle stays paused for a player it waits for.
    virtual bool SharedStateWaiting() const { return false; }
    // Whether the local player's sync object belongs to the room's master client; false
    // without one.
    virtual bool IsMasterClient() const;

    // A request of kind 4 (expiry) or 3 (interval) for the effect: pending, sent to the peer
    // and kept until answered. Null without a local sync object.
    ScriptRuntime::Ref<EffectSyncRequest> RequestSyncedExpiry(int32_t effectId, int32_t seed)
    {
        return Request(EffectSyncRequest::kExpiryKind, effectId, seed);
    }
    ScriptRuntime::Ref<EffectSyncRequest> RequestSyncedInterval(int32_t effectId, int32_t seed)
    {
        return Request(EffectSyncRequest::kIntervalKind, effectId, seed);
    }
    // A request of kind 11 for the periodic check of the figure with the serial.
    ScriptRuntime::Ref<EffectSyncRequest> RequestSyncedTrait(int32_t figureSerial, int32_t seed)
    {
        return Request(EffectSyncRequest::kTraitKind, figureSerial, seed);
    }
    // A request of kind 9 for the accessory timer of the index.
    ScriptRuntime::Ref<EffectSyncRequest> RequestAccessorySeed(int32_t timerIndex, int32_t seed)
    {
        return Request(EffectSyncRequest::kAccessoryTimerKind, timerIndex, seed);
    }
    // The seed of the last shared request answered, which an accessory's seeded effects
    // draw from.
    int32_t LastSharedSeed = 0;
    // The room's shared seed, which both devices draw event-triggered figure traits from.
    virtual int32_t SharedSeed() const { return SharedSeedValue; }
    // The peer's answer: the oldest pending request of that kind and effect is confirmed or
    // refused and leaves the list. False when no such request is pending.
    bool ResolveRequest(int32_t kind, int32_t effectId, bool accepted);
    size_t PendingRequestCount() const { return m_PendingRequests.size(); }

    // Raised with the player who left (a RoomPlayer).
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> PlayerLeft;
    ScriptRuntime::InterlockedEvent<> ConnectionLost;
    // Raised with the id of an emote the other player showed.
    ScriptRuntime::InterlockedEvent<int32_t> EmoteReceived;

protected:
    virtual bool HasLocalSync() const { return false; }
    // The remote call that carries a new request to the peer.
    virtual void SendEffectRequest(const ScriptRuntime::Ref<EffectSyncRequest>& request) { (void)request; }

private:
    class ServiceListener;
    friend class ServiceListener;

    ScriptRuntime::Ref<EffectSyncRequest> Request(int32_t kind, int32_t effectId, int32_t seed);
    bool IsLocalSync(const OnlinePlayerSync& sync) const;
    bool RoomIsFull() const;
    void CompleteMatch();
    void StartRetryRoutine();
    void StartRoomWaitRoutine();
    void StopRoutine(Routine routine);
    void JoinRandom(const std::string& filter);
    int32_t Level() const { return TopFigureLevel ? TopFigureLevel() : 1; }
    // The location of a new room; 0, logged, when no location list is given.
    int32_t DrawLocationId() const;
    int32_t Rating() const { return SkillRating ? SkillRating() : MatchSession::kStartingRating; }

    static bool s_IsQuitting;
    static std::vector<std::string> s_LogLines;
    static int32_t s_LogCount;

    std::vector<ScriptRuntime::Ref<EffectSyncRequest>> m_PendingRequests;
    std::vector<PendingRequest> m_PendingSyncRequests;
    std::vector<OnlinePlayerSync*> m_PlayerSyncs;
    Realtime::Client* m_Client = nullptr;
    OnlineBattleOperations* m_BattleOperations = nullptr;
    LinkFactory m_Links;
    std::unique_ptr<ServiceListener> m_Listener;
    bool m_StoodDown = false;
    void KeepCountdownOf(int32_t viewId);
    void DropCountdown(int32_t viewId);
    std::unique_ptr<RoomCountdown> m_Countdown;
    int32_t m_CountdownView = 0;
    // The one routine of the search that runs (the retry wait, or the own room's wait with
    // its leaving and waiting for the connection), its time left, and the cancel's wait.
    Routine m_Routine = Routine::None;
    float m_RoutineTimeLeft = 0.0f;
    bool m_RoomWaitLeaving = false;
    bool m_CancelRunning = false;
};
} // namespace Game::Online
