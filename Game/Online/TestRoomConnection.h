#pragma once
// Test support: a connection manager that carries the battle's requests between the two
// players of a loopback room as remote calls on their own views: the effect requests
// (expiry, interval, trait and accessory-timer seeds) with their answers, and the ability
// uses with theirs (the seed both sides run the use under). A call is taken only from the
// other player of the room, on that player's view; anything else is counted and dropped.
// The answering side hands each request to the handler the test gives (the battle's own
// entry point, run as that device) and answers what it returns, unless the test scripted a
// refusal, in which case the handler is not run. The answer is handed to the requesting
// side's answer handler, by default the manager's own ResolveRequest.
//
// Calls, each a record whose fields are declared once for the writer and the reader:
//   "EffectRequest" (kind, id, seed)        "EffectAnswer" (kind, id, accepted)
//   "AbilityUse" (number, ability, figure, charging, tick count, meter fraction, sync value)
//   "AbilityAnswer" (number, accepted, seed)

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game/Online/OnlineSession.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/Realtime/RealtimeWire.h"

namespace Game::Online
{
namespace RoomCalls
{
struct EffectRequest
{
    int32_t kind = 0;
    int32_t id = 0;
    int32_t seed = 0;
    template<typename A> void Fields(A& a) { a(kind), a(id), a(seed); }
};
struct EffectAnswer
{
    int32_t kind = 0;
    int32_t id = 0;
    bool accepted = false;
    template<typename A> void Fields(A& a) { a(kind), a(id), a(accepted); }
};
struct AbilityUse
{
    int32_t number = 0;
    int32_t abilityId = 0;
    int32_t figureId = 0;
    int32_t charging = 0;
    int32_t tickCount = 0;
    float meterFraction = 0.0f;
    float syncValue = 0.0f;
    template<typename A> void Fields(A& a) { a(number), a(abilityId), a(figureId), a(charging), a(tickCount), a(meterFraction), a(syncValue); }
};
struct AbilityAnswer
{
    int32_t number = 0;
    bool accepted = false;
    int32_t seed = 0;
    template<typename A> void Fields(A& a) { a(number), a(accepted), a(seed); }
};

template<typename Call> Realtime::Bytes Write(const Call& call)
{
    Realtime::Wire::Writer writer;
    writer(call);
    return writer.Take();
}
// The call's record, none when its arguments do not parse whole.
template<typename Call> std::optional<Call> Read(const Realtime::RemoteCallInfo& info)
{
    if (info.arguments == nullptr)
        return std::nullopt;
    Realtime::Wire::Reader reader(info.arguments->data(), info.arguments->size());
    return Realtime::Wire::Parse<Call>(reader);
}
} // namespace RoomCalls

class TestRoomConnectionManager : public OnlineConnectionManager
{
public:
    static constexpr const char* kEffectRequestCall = "EffectRequest";
    static constexpr const char* kEffectAnswerCall = "EffectAnswer";
    static constexpr const char* kAbilityUseCall = "AbilityUse";
    static constexpr const char* kAbilityAnswerCall = "AbilityAnswer";

    // Runs a peer's request on this device; its result is the answer.
    using RequestHandler = std::function<bool(int32_t kind, int32_t id, int32_t seed, bool fromMasterClient)>;
    // Takes the peer's answer on this device.
    using AnswerHandler = std::function<void(int32_t kind, int32_t id, bool accepted)>;

    ~TestRoomConnectionManager() override { ClearPending(); }

    // Listens for the calls on the client the manager speaks through.
    void Bind(Realtime::Client& client)
    {
        m_Bound = &client;
        client.RegisterRemoteCall(kEffectRequestCall, [this](const Realtime::RemoteCallInfo& info) { OnEffectRequest(info); });
        client.RegisterRemoteCall(kEffectAnswerCall, [this](const Realtime::RemoteCallInfo& info) { OnEffectAnswer(info); });
        client.RegisterRemoteCall(kAbilityUseCall, [this](const Realtime::RemoteCallInfo& info) { OnAbilityUse(info); });
        client.RegisterRemoteCall(kAbilityAnswerCall, [this](const Realtime::RemoteCallInfo& info) { OnAbilityAnswer(info); });
    }

    ScriptRuntime::Ref<PendingNetAction> SendAbilityUse(int32_t abilityId, int32_t figureId, int32_t charging, int32_t tickCount, float meterFraction,
                                                        float syncValue) override
    {
        if (!HasLocalSync())
            return nullptr;
        const RoomCalls::AbilityUse use{++m_UseNumber, abilityId, figureId, charging, tickCount, meterFraction, syncValue};
        ScriptRuntime::Ref<PendingNetAction> answer = ScriptRuntime::New<PendingNetAction>();
        answer->pending = true;
        answer->accepted = false;
        answer->seed = 0;
        m_PendingUses[use.number] = answer;
        sentUses.push_back(use);
        Call(kAbilityUseCall, use);
        return answer;
    }

    // Drops the answers still awaited (before the script runtime stops).
    void ClearPending() { m_PendingUses.clear(); }

    // What this side does with the peer's requests and answers.
    RequestHandler onRequest;
    AnswerHandler onAnswer;
    // The answers this side gives, in order, to the effect requests and the ability uses it
    // receives; past the script it agrees.
    std::vector<bool> scriptedAnswers;
    // The seed this side's answer to an ability use carries.
    int32_t useSeed = 0;

    std::vector<RoomCalls::EffectRequest> sentRequests;
    std::vector<RoomCalls::EffectRequest> receivedRequests;
    std::vector<RoomCalls::EffectAnswer> receivedAnswers;
    std::vector<RoomCalls::AbilityUse> sentUses;
    std::vector<RoomCalls::AbilityUse> receivedUses;
    // Calls dropped: from anyone but the other player of the room, or not parsing whole.
    int32_t droppedCalls = 0;

protected:
    bool HasLocalSync() const override { return LocalSync() != nullptr; }
    void SendEffectRequest(const ScriptRuntime::Ref<EffectSyncRequest>& request) override
    {
        const RoomCalls::EffectRequest call{request->Kind, request->ArgA, request->Seed};
        sentRequests.push_back(call);
        Call(kEffectRequestCall, call);
    }

private:
    const OnlinePlayerSync* LocalSync() const
    {
        if (m_Bound == nullptr)
            return nullptr;
        for (const OnlinePlayerSync* sync : PlayerSyncs())
            if (m_Bound->IsMine(sync->ViewId()))
                return sync;
        return nullptr;
    }
    template<typename Record> void Call(const char* method, const Record& record)
    {
        if (const OnlinePlayerSync* local = LocalSync())
            m_Bound->RemoteCall(local->ViewId(), method, Realtime::Wire::Target::Others, 1, RoomCalls::Write(record));
    }
    // The call's record when it comes from the other player of the room on its own view.
    template<typename Record> std::optional<Record> FromOpponent(const Realtime::RemoteCallInfo& info)
    {
        OnlinePlayerSync* opponent = OpponentState();
        std::optional<Record> record;
        if (opponent != nullptr && info.sender == opponent->get_Id() && info.viewId == opponent->ViewId())
            record = RoomCalls::Read<Record>(info);
        if (!record)
            ++droppedCalls;
        return record;
    }
    bool NextAnswer()
    {
        const bool answer = m_AnswerIndex < scriptedAnswers.size() ? scriptedAnswers[m_AnswerIndex] : true;
        ++m_AnswerIndex;
        return answer;
    }
    void OnEffectRequest(const Realtime::RemoteCallInfo& info)
    {
        const std::optional<RoomCalls::EffectRequest> request = FromOpponent<RoomCalls::EffectRequest>(info);
        if (!request)
            return;
        receivedRequests.push_back(*request);
        const bool fromMaster = IsOwnerMaster(*OpponentState());
        bool accepted = NextAnswer();
        if (accepted && onRequest)
            accepted = onRequest(request->kind, request->id, request->seed, fromMaster);
        Call(kEffectAnswerCall, RoomCalls::EffectAnswer{request->kind, request->id, accepted});
    }
    void OnEffectAnswer(const Realtime::RemoteCallInfo& info)
    {
        const std::optional<RoomCalls::EffectAnswer> answer = FromOpponent<RoomCalls::EffectAnswer>(info);
        if (!answer)
            return;
        receivedAnswers.push_back(*answer);
        if (onAnswer)
            onAnswer(answer->kind, answer->id, answer->accepted);
        else
            ResolveRequest(answer->kind, answer->id, answer->accepted);
    }
    void OnAbilityUse(const Realtime::RemoteCallInfo& info)
    {
        const std::optional<RoomCalls::AbilityUse> use = FromOpponent<RoomCalls::AbilityUse>(info);
        if (!use)
            return;
        receivedUses.push_back(*use);
        Call(kAbilityAnswerCall, RoomCalls::AbilityAnswer{use->number, NextAnswer(), useSeed});
    }
    void OnAbilityAnswer(const Realtime::RemoteCallInfo& info)
    {
        const std::optional<RoomCalls::AbilityAnswer> answer = FromOpponent<RoomCalls::AbilityAnswer>(info);
        if (!answer)
            return;
        const auto pending = m_PendingUses.find(answer->number);
        if (pending == m_PendingUses.end())
        {
            ++droppedCalls;
            return;
        }
        pending->second->seed = answer->seed;
        pending->second->accepted = answer->accepted;
        pending->second->pending = false;
        m_PendingUses.erase(pending);
    }

    Realtime::Client* m_Bound = nullptr;
    int32_t m_UseNumber = 0;
    size_t m_AnswerIndex = 0;
    std::map<int32_t, ScriptRuntime::Ref<PendingNetAction>> m_PendingUses;
};
} // namespace Game::Online
