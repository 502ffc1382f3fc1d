/*
 * Captures outgoing messages so that a test can inspect them. Both send overrides pass their bytes
 * to Record, which splits off the message header and appends the type, channel and payload to
 * m_Sent. The query methods then read that list in sending order. Make gives a connection set up
 * with a topology of its own, so no host has to be opened first.
 */
#include "ScriptApi/Networking/RecordingNetworkConnection.h"

#include <algorithm>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
Ref<RecordingNetworkConnection> RecordingNetworkConnection::Make(int32_t connectionId, bool ready, int32_t channelCount)
{
    Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
    // Channel 0 is reliable and the rest are unreliable, so the default count of 2 gives one of
    // each.
    for (int32_t i = 0; i < channelCount; ++i)
        config->AddChannel(i == 0 ? QosKind::ReliableSequenced : QosKind::Unreliable);
    Ref<HostTopology> topology = ScriptRuntime::New<HostTopology>(config, 8);
    Ref<RecordingNetworkConnection> conn = ScriptRuntime::New<RecordingNetworkConnection>();
    conn->Initialize(System::String::New("127.0.0.1"), 0, connectionId, topology);
    conn->set_isReady(ready);
    return conn;
}

bool RecordingNetworkConnection::Record(const uint8_t* bytes, int32_t count, int32_t channelId)
{
    // A refused channel records nothing and answers false, whatever m_SendResult says.
    if (!CheckChannel(channelId))
        return false;
    // The size and type fields take four bytes. A shorter buffer leaves no entry but still gets
    // the set result.
    if (count >= 4)
    {
        // Both header fields are little-endian: bytes 05 00 20 00 give size 5 and type 32.
        const uint16_t size = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
        const int16_t type = static_cast<int16_t>(bytes[2] | (bytes[3] << 8));
        // The payload is cut to what the buffer holds: a stated size of 10 in a 9-byte buffer
        // keeps 5 bytes. Bytes after the first message are ignored, so a call adds at most one
        // entry.
        const int32_t payload = std::min<int32_t>(size, count - 4);
        m_Sent.push_back(SentMessage{type, channelId, std::vector<uint8_t>(bytes + 4, bytes + 4 + payload)});
    }
    // A result of false does not stop the recording, so a test can see what a failed send
    // contained.
    return m_SendResult;
}

bool RecordingNetworkConnection::SendBytes(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId)
{
    return Record(bytes->begin(), std::min(numBytes, bytes->Length()), channelId);
}

bool RecordingNetworkConnection::SendWriter(Ref<NetworkWriter> writer, int32_t channelId)
{
    Ref<ByteArray> bytes = writer->ToArray();
    return Record(bytes->begin(), bytes->Length(), channelId);
}

std::vector<int16_t> RecordingNetworkConnection::Types() const
{
    std::vector<int16_t> types;
    for (const SentMessage& message : m_Sent)
        types.push_back(message.msgType);
    return types;
}

int RecordingNetworkConnection::CountOfType(int16_t msgType) const
{
    return static_cast<int>(std::count_if(m_Sent.begin(), m_Sent.end(), [msgType](const SentMessage& message) { return message.msgType == msgType; }));
}

Ref<NetworkReader> RecordingNetworkConnection::PayloadReader(size_t index) const
{
    // at() throws std::out_of_range when fewer messages were recorded, instead of reading past the
    // list.
    const std::vector<uint8_t>& payload = m_Sent.at(index).payload;
    Ref<ByteArray> bytes = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(payload.size()));
    if (!payload.empty())
        std::memcpy(bytes->begin(), payload.data(), payload.size());
    return ScriptRuntime::New<NetworkReader>(bytes);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(RecordingNetworkConnection, NetworkConnection, "NuvroEngine.Networking.Tests.dll", "NuvroEngine.Networking.Tests", "RecordingNetworkConnection")
{
    c.Method("SendBytes", &RecordingNetworkConnection::SendBytes).Virtual();
    c.Method("SendWriter", &RecordingNetworkConnection::SendWriter).Virtual();
}
