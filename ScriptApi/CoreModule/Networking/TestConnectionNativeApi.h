/*
 * Records the calls PlayerConnection makes to its native side as lines of text in one list, so
 * their order can be checked. Sends carry the id and player id but not the data. A poll can run a
 * test's function, which may deliver a message.
 */
#pragma once
// Test support: a native side of the player connection that records what it is asked
// and can deliver a message when polled.

#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/CoreModule/Networking/PlayerConnection.h"

namespace NuvroEngine::Networking::PlayerConnection
{
class TestConnectionNativeApi final : public IConnectionNativeApi
{
public:
    void Initialize() override { calls.push_back("Initialize"); }
    void DisconnectAll() override { calls.push_back("DisconnectAll"); }
    void SendMessage(const System::Guid& messageId, Ref<Bytes>, int32_t playerId) override
    {
        calls.push_back("SendMessage " + messageId.ToText() + " " + std::to_string(playerId));
    }
    bool TrySendMessage(const System::Guid& messageId, Ref<Bytes>, int32_t playerId) override
    {
        calls.push_back("TrySendMessage " + messageId.ToText() + " " + std::to_string(playerId));
        // Reports success without sending, as IsConnected does without a peer.
        return true;
    }
    void Poll() override
    {
        // Recorded before the function runs, so calls made by that function come after "Poll" in
        // the list.
        calls.push_back("Poll");
        if (onPoll)
            onPoll();
    }
    void RegisterInternal(const System::Guid& messageId) override { calls.push_back("RegisterInternal " + messageId.ToText()); }
    void UnregisterInternal(const System::Guid& messageId) override { calls.push_back("UnregisterInternal " + messageId.ToText()); }
    bool IsConnected() override { return true; }

    std::vector<std::string> calls;
    std::function<void()> onPoll;
};
} // namespace NuvroEngine::Networking::PlayerConnection
