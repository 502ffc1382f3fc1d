#pragma once
// Test support: a connection that keeps every message it is asked to send (its type,
// its payload bytes and the channel) instead of queueing it for the transport, and
// answers each send with the result the test set.

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/Networking/NetworkConnection.h"

namespace NuvroEngine::Networking
{
class RecordingNetworkConnection : public NetworkConnection
{
public:
    struct SentMessage
    {
        int16_t msgType;
        int32_t channelId;
        std::vector<uint8_t> payload;
    };

    // A connection with the id, as ready as asked, over a topology of the channel count.
    static Ref<RecordingNetworkConnection> Make(int32_t connectionId, bool ready, int32_t channelCount = 2);

    bool SendBytes(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId) override;
    bool SendWriter(Ref<NetworkWriter> writer, int32_t channelId) override;

    // The types sent, in order.
    std::vector<int16_t> Types() const;
    int CountOfType(int16_t msgType) const;
    // A reader over the payload of the index-th message sent.
    Ref<NetworkReader> PayloadReader(size_t index) const;

    std::vector<SentMessage> m_Sent;
    bool m_SendResult = true;

private:
    bool Record(const uint8_t* bytes, int32_t count, int32_t channelId);
};
} // namespace NuvroEngine::Networking
