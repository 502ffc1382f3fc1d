#pragma once
// Test support: a match session with the pending count, the social summary and the
// social records a test sets, answering invitations and friend requests as the online
// service does and recording each answer, a match state counting
// its resets, a friends service keeping the presences set, and a connection manager counting its signals and the rooms it left, with a server clock the test sets, a master flag, the
// effect requests it sent, and answers the test scripts: each request sent is answered
// (confirmed or refused) once Tick has run the scripted number of frames after it. Each is
// installed for its lifetime.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineMatchState.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/SocialRecords.h"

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
    int32_t LossPenalty() const override { return lossPenalty; }
    int32_t LossPoints() const override { return lossPoints; }

    ScriptRuntime::Ref<System::String> PlayerName() const override { return System::String::New(playerName); }
    int32_t SummaryCount() const override { return summaryCount; }
    int32_t SummaryNumber() const override { return summaryNumber; }
    std::vector<ScriptRuntime::Ref<BattleInvitation>> PendingInvitations() const override { return invitations; }
    std::vector<ScriptRuntime::Ref<FriendRequest>> FriendRequests() const override { return friendRequests; }
    ScriptRuntime::Ref<FriendEntry> FindFriend(const System::String* playerId) const override
    {
        for (const ScriptRuntime::Ref<FriendEntry>& entry : friends)
            if (Utf8(entry->id.Get()) == Utf8(playerId))
                return entry;
        return nullptr;
    }
    void AcceptInvitation(const System::String* senderId) override { AnswerInvitation("AcceptInvitation", senderId); }
    void DeclineInvitation(const System::String* senderId) override { AnswerInvitation("DeclineInvitation", senderId); }
    void AcceptFriendRequest(const System::String* senderId) override
    {
        answers.push_back("AcceptFriendRequest " + Utf8(senderId));
        for (const ScriptRuntime::Ref<FriendRequest>& request : friendRequests)
            if (Utf8(request->senderId.Get()) == Utf8(senderId) && request->state == FriendRequest::kPending)
            {
                friends.push_back(MakeFriend(Utf8(request->senderId.Get()), Utf8(request->senderName.Get())));
                request->state = FriendRequest::kAccepted;
                return;
            }
    }
    void DeclineFriendRequest(const System::String* senderId) override
    {
        answers.push_back("DeclineFriendRequest " + Utf8(senderId));
        for (const ScriptRuntime::Ref<FriendRequest>& request : friendRequests)
            if (Utf8(request->senderId.Get()) == Utf8(senderId))
            {
                request->state = FriendRequest::kDeclined;
                return;
            }
    }

    // Records as the online service delivers them.
    static ScriptRuntime::Ref<BattleInvitation> MakeInvitation(const std::string& senderId)
    {
        ScriptRuntime::Ref<BattleInvitation> invitation = ScriptRuntime::New<BattleInvitation>();
        invitation->senderId = System::String::New(senderId);
        return invitation;
    }
    static ScriptRuntime::Ref<FriendRequest> MakeFriendRequest(const std::string& senderId, const std::string& senderName,
                                                               int32_t state = FriendRequest::kPending)
    {
        ScriptRuntime::Ref<FriendRequest> request = ScriptRuntime::New<FriendRequest>();
        request->senderId = System::String::New(senderId);
        request->senderName = System::String::New(senderName);
        request->state = state;
        return request;
    }
    static ScriptRuntime::Ref<FriendEntry> MakeFriend(const std::string& id, const std::string& name)
    {
        ScriptRuntime::Ref<FriendEntry> entry = ScriptRuntime::New<FriendEntry>();
        entry->id = System::String::New(id);
        entry->name = System::String::New(name);
        entry->isFriend = true;
        return entry;
    }
    // Drops every record (before the script runtime stops).
    void ClearRecords()
    {
        invitations.clear();
        friendRequests.clear();
        friends.clear();
    }

    int32_t pendingCount = 0;
    int32_t lossPenalty = 0;
    int32_t lossPoints = 0;
    std::string playerName;
    int32_t summaryCount = 0;
    int32_t summaryNumber = 0;
    std::vector<ScriptRuntime::Ref<BattleInvitation>> invitations;
    std::vector<ScriptRuntime::Ref<FriendRequest>> friendRequests;
    std::vector<ScriptRuntime::Ref<FriendEntry>> friends;
    // Each answer in order: "AcceptInvitation ID", "DeclineFriendRequest ID", ...
    std::vector<std::string> answers;

private:
    static std::string Utf8(const System::String* text) { return text != nullptr ? text->ToUtf8() : std::string(); }
    void AnswerInvitation(const char* what, const System::String* senderId)
    {
        answers.push_back(std::string(what) + " " + Utf8(senderId));
        for (auto it = invitations.begin(); it != invitations.end(); ++it)
            if (Utf8((*it)->senderId.Get()) == Utf8(senderId))
            {
                invitations.erase(it);
                return;
            }
    }
};

// A match state that counts its resets.
class TestOnlineMatchState : public OnlineMatchState
{
public:
    TestOnlineMatchState() { Install(this); }
    ~TestOnlineMatchState() override
    {
        if (Instance() == this)
            Install(nullptr);
    }
    void Reset() override { ++resets; }

    int32_t resets = 0;
};

class TestFriendsChat : public FriendsChat
{
public:
    TestFriendsChat() { Install(this); }
    ~TestFriendsChat() override
    {
        if (Instance() == this)
            Install(nullptr);
    }
    void SetPresence(int32_t state) override { presences.push_back(state); }
    void StartClient(const std::string& userId) override { startedClients.push_back(userId); }
    // Each message sent as "to: token" or "to: Class id".
    void SendToken(const std::string& userId, const std::string& token) override { sent.push_back(userId + ": " + token); }
    void SendRecord(const std::string& userId, ScriptRuntime::Object* record) override
    {
        std::string id;
        if (auto* profile = dynamic_cast<FriendEntry*>(record))
            id = "FriendProfile " + System::String::Utf8Of(profile->id);
        else if (auto* request = dynamic_cast<FriendRequest*>(record))
            id = "FriendRequest " + System::String::Utf8Of(request->senderId);
        else if (auto* invite = dynamic_cast<BattleInvitation*>(record))
            id = "BattleInvite " + System::String::Utf8Of(invite->senderId);
        sent.push_back(userId + ": " + id);
    }
    void AddChatFriends(const std::vector<std::string>& ids) override { chatFriends.insert(chatFriends.end(), ids.begin(), ids.end()); }
    void RemoveChatFriend(const std::string& id) override { removedChatFriends.push_back(id); }
    std::string OwnChatUserId() const override { return ownUserId; }

    std::vector<int32_t> presences;
    std::vector<std::string> startedClients;
    std::vector<std::string> sent;
    std::vector<std::string> chatFriends;
    std::vector<std::string> removedChatFriends;
    std::string ownUserId;
};

// A player's synchronised object whose readiness and owner the test sets.
class TestPlayerSync : public OnlinePlayerSync
{
public:
    bool IsReady() const override { return ready; }
    ScriptRuntime::Ref<System::String> OwnerName() const override { return System::String::New(owner); }

    bool ready = false;
    std::string owner;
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
    void SendStartNotice(int32_t state) override { startNotices.push_back(state); }
    void LeaveRoom() override { ++roomsLeft; }
    OnlinePlayerSync* GetSharedState() override { return localSync; }
    OnlinePlayerSync* OpponentState() override { return opponentSync; }
    void SendPickupCollected(int32_t pickupId) override { collectedPickups.push_back(pickupId); }
    void SendEmoteToPeer(int32_t emoteId) override { sentEmotes.push_back(emoteId); }
    int32_t ServerTimestamp() const override { return serverTime; }
    bool IsMasterClient() const override { return isMaster; }
    int32_t SharedSeed() const override { return sharedSeed; }

    // One ability use as sent, with its answer.
    struct AbilityUse
    {
        int32_t abilityId;
        int32_t figureId;
        int32_t charging;
        float meterFraction;
        ScriptRuntime::Ref<PendingNetAction> answer;
    };
    ScriptRuntime::Ref<PendingNetAction> SendAbilityUse(int32_t abilityId, int32_t figureId, int32_t charging, int32_t tickCount, float meterFraction,
                                                        float syncValue) override
    {
        (void)tickCount, (void)syncValue;
        if (!hasSync)
            return nullptr;
        ScriptRuntime::Ref<PendingNetAction> answer = ScriptRuntime::New<PendingNetAction>();
        answer->seed = useSeed;
        answer->pending = true;
        abilityUses.push_back({abilityId, figureId, charging, meterFraction, answer});
        // The scripted answers are taken in order; past the script the last one repeats.
        const bool accept = useAnswers.empty() ? true : useAnswers[std::min(abilityUses.size() - 1, useAnswers.size() - 1)];
        m_WaitingUses.push_back({answerAfterFrames, accept, answer});
        return answer;
    }
    // The sustain decisions as sent (1 tick, 2 phase, 3 end), with their answers; the
    // answers are scripted as the uses' are, from their own list.
    struct SustainDecision
    {
        int32_t kind;
        int32_t recordValue;
        ScriptRuntime::Ref<PendingNetAction> answer;
    };
    ScriptRuntime::Ref<PendingNetAction> SendSustainTick(int32_t recordValue, int32_t tickCount) override
    {
        (void)tickCount;
        return SendSustain(1, recordValue);
    }
    ScriptRuntime::Ref<PendingNetAction> SendSustainPhase(int32_t tickCount) override
    {
        (void)tickCount;
        return SendSustain(2, 0);
    }
    ScriptRuntime::Ref<PendingNetAction> SendSustainEnd(int32_t tickCount) override
    {
        (void)tickCount;
        return SendSustain(3, 0);
    }
    // Swaps: each sent one is answered with swapAnswer once Tick has run answerAfterFrames
    // frames (0 leaves it pending).
    ScriptRuntime::Ref<PendingNetAction> SendSwap(int32_t figureId) override
    {
        if (!hasSync)
            return nullptr;
        ScriptRuntime::Ref<PendingNetAction> answer = ScriptRuntime::New<PendingNetAction>();
        answer->pending = true;
        swaps.push_back(figureId);
        if (answerAfterFrames > 0)
            m_WaitingUses.push_back({answerAfterFrames, swapAnswer, answer});
        return answer;
    }
    // The accessory's starts (kind 1, with the charge) and ends (kind 2) as sent; each is
    // answered with the next of accessoryAnswers (none accepts all, past the list the last
    // repeats) once Tick has run answerAfterFrames frames, the sent seed coming back.
    struct AccessoryDecision
    {
        int32_t kind;
        int32_t seed;
        float charge;
        ScriptRuntime::Ref<PendingNetAction> answer;
    };
    ScriptRuntime::Ref<PendingNetAction> SendAccessoryStart(int32_t seed, float charge) override { return SendAccessory(1, seed, charge); }
    ScriptRuntime::Ref<PendingNetAction> SendAccessoryEnd(int32_t seed) override { return SendAccessory(2, seed, 0.0f); }
    // Drops: each sent one is answered with dropAnswer once Tick has run answerAfterFrames
    // frames (0 leaves it pending), carrying the seed it was sent with.
    ScriptRuntime::Ref<PendingNetAction> SendDropCollected(int32_t dropType, int32_t seed) override
    {
        if (!hasSync)
            return nullptr;
        ScriptRuntime::Ref<PendingNetAction> answer = ScriptRuntime::New<PendingNetAction>();
        answer->seed = seed;
        answer->pending = true;
        drops.emplace_back(dropType, seed);
        if (answerAfterFrames > 0)
            m_WaitingUses.push_back({answerAfterFrames, dropAnswer, answer});
        return answer;
    }
    void SendTokenCollected() override { ++collectedTokens; }
    void NotifyState(int32_t state, int32_t detail) override { notifiedStates.emplace_back(state, detail); }
    bool AnyPlayerWaiting() const override { return playerWaiting; }
    bool SharedStateWaiting() const override { return sharedWaiting; }

    // One frame of the peer: answers the requests whose scripted wait has run out.
    void Tick()
    {
        for (size_t i = 0; i < m_WaitingUses.size();)
        {
            if (--m_WaitingUses[i].frames > 0)
            {
                ++i;
                continue;
            }
            m_WaitingUses[i].answer->accepted = m_WaitingUses[i].accept;
            m_WaitingUses[i].answer->pending = false;
            m_WaitingUses.erase(m_WaitingUses.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (size_t i = 0; i < m_Waiting.size();)
        {
            if (--m_Waiting[i].first > 0)
            {
                ++i;
                continue;
            }
            const ScriptRuntime::Ref<EffectSyncRequest> request = m_Waiting[i].second;
            m_Waiting.erase(m_Waiting.begin() + static_cast<std::ptrdiff_t>(i));
            ResolveRequest(request->Kind, request->ArgA, confirmAnswers);
        }
    }

    int signals = 0;
    std::vector<int32_t> startNotices;
    int32_t roomsLeft = 0;
    // The synchronised objects handed out; the test owns them.
    OnlinePlayerSync* localSync = nullptr;
    OnlinePlayerSync* opponentSync = nullptr;
    std::vector<int32_t> collectedPickups;
    std::vector<int32_t> sentEmotes;
    int32_t serverTime = 0;
    bool isMaster = false;
    int32_t sharedSeed = 0;
    bool hasSync = true;
    // Frames from a request to its answer; 0 leaves requests unanswered.
    int answerAfterFrames = 0;
    bool confirmAnswers = true;
    std::vector<ScriptRuntime::Ref<EffectSyncRequest>> sent;
    // Ability uses: their answers in order (accept or refuse; none accepts all), the seed
    // every answer carries, and what was sent and notified.
    std::vector<bool> useAnswers;
    int32_t useSeed = 0;
    std::vector<AbilityUse> abilityUses;
    std::vector<bool> sustainAnswers;
    std::vector<SustainDecision> sustainDecisions;
    std::vector<std::pair<int32_t, int32_t>> notifiedStates;
    std::vector<int32_t> swaps;
    std::vector<bool> accessoryAnswers;
    std::vector<AccessoryDecision> accessoryDecisions;
    bool swapAnswer = true;
    std::vector<std::pair<int32_t, int32_t>> drops;
    bool dropAnswer = true;
    int collectedTokens = 0;
    bool playerWaiting = false;
    bool sharedWaiting = false;

protected:
    bool HasLocalSync() const override { return hasSync; }
    void SendEffectRequest(const ScriptRuntime::Ref<EffectSyncRequest>& request) override
    {
        sent.push_back(request);
        if (answerAfterFrames > 0)
            m_Waiting.emplace_back(answerAfterFrames, request);
    }

private:
    ScriptRuntime::Ref<PendingNetAction> SendSustain(int32_t kind, int32_t recordValue)
    {
        if (!hasSync)
            return nullptr;
        ScriptRuntime::Ref<PendingNetAction> answer = ScriptRuntime::New<PendingNetAction>();
        answer->seed = useSeed;
        answer->pending = true;
        sustainDecisions.push_back({kind, recordValue, answer});
        const bool accept = sustainAnswers.empty() ? true : sustainAnswers[std::min(sustainDecisions.size() - 1, sustainAnswers.size() - 1)];
        m_WaitingUses.push_back({answerAfterFrames, accept, answer});
        return answer;
    }

    ScriptRuntime::Ref<PendingNetAction> SendAccessory(int32_t kind, int32_t seed, float charge)
    {
        if (!hasSync)
            return nullptr;
        ScriptRuntime::Ref<PendingNetAction> answer = ScriptRuntime::New<PendingNetAction>();
        answer->seed = seed;
        answer->pending = true;
        accessoryDecisions.push_back({kind, seed, charge, answer});
        const bool accept =
            accessoryAnswers.empty() ? true : accessoryAnswers[std::min(accessoryDecisions.size() - 1, accessoryAnswers.size() - 1)];
        m_WaitingUses.push_back({answerAfterFrames, accept, answer});
        return answer;
    }

    struct WaitingUse
    {
        int frames;
        bool accept;
        ScriptRuntime::Ref<PendingNetAction> answer;
    };
    std::vector<std::pair<int, ScriptRuntime::Ref<EffectSyncRequest>>> m_Waiting;
    std::vector<WaitingUse> m_WaitingUses;
};
} // namespace Game::Online
