#pragma once
// One transport channel's outgoing side: consecutive message frames share a packet of at
// most maxPacketSize bytes; a reliable channel queues the packets the transport has no
// room for (at most maxPendingPacketCount), and a flush after maxDelay sends a partly
// filled packet. A frame larger than a packet goes, on a channel that allows it, as
// fragment messages of type 17: a 0 byte and a sized chunk each, then a message holding
// the single byte 1. The receiving side appends the chunks until the end marker.

#include <cstdint>
#include <deque>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/Networking/NetworkByteBuffer.h"

namespace NuvroEngine::Networking
{
class NetworkConnection;
class NetworkReader;
class NetworkWriter;

enum class ChannelOption : int32_t
{
    MaxPendingBuffers = 1,
    AllowFragmentation = 2,
    MaxPacketSize = 3,
};

struct NetworkChannelPacket
{
    int32_t position;
    Ref<ByteArray> buffer;
    bool isReliable;

    static NetworkChannelPacket Make(int32_t capacity, bool reliable);
    int32_t Capacity() const { return buffer.Get() != nullptr ? buffer->Length() : 0; }
    void Reset() { position = 0; }
    bool IsEmpty() const { return position == 0; }
    bool HasSpace(int32_t count) const { return int64_t(Capacity()) >= int64_t(position) + count; }
    void Write(const uint8_t* bytes, int32_t count);
    bool SendToTransport(NetworkConnection& connection, int32_t channelId);
};

class NetworkChannelBuffer : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kPacketHeaderReserve = 100;
    static constexpr int32_t kFragmentHeaderReserve = 32;
    static constexpr int32_t kDefaultMaxPendingPackets = 16;
    static constexpr int32_t kMaxPendingPacketsLimit = 512;
    static constexpr int32_t kMaxFreePackets = 512;
    // A frame's length field holds less than this.
    static constexpr int32_t kMaxMessageSize = 65535;
    static constexpr float kDefaultMaxDelay = 0.01f;
    static constexpr int16_t kFragmentMessageType = 17;

    void ctor(Ref<NetworkConnection> connection, int32_t bufferSize, uint8_t channelId, bool isReliable, bool isSequenced);

    bool SetOption(ChannelOption option, int32_t value);
    void CheckInternalQueue();
    // A writer that dropped a field is refused: its later fields would be shifted.
    bool SendWriter(Ref<NetworkWriter> writer);
    bool SendBytes(Ref<ByteArray> bytes, int32_t count);
    bool SendInternalBuffer();
    // True when the end marker completes the message in fragmentBuffer. A sequence that
    // would grow past the largest message is dropped.
    bool HandleFragment(Ref<NetworkReader> reader);
    void Dispose();

    int32_t maxPacketSize() const { return m_MaxPacketSize; }
    float maxDelay() const { return m_MaxDelay; }
    void set_maxDelay(float seconds) { m_MaxDelay = seconds; }
    bool isReliable() const { return m_IsReliable; }
    bool allowFragmentation() const { return m_AllowFragmentation; }
    bool isBroken() const { return m_IsBroken; }
    int32_t maxPendingPacketCount() const { return m_MaxPendingPacketCount; }
    int32_t pendingPacketCount() const { return static_cast<int32_t>(m_PendingPackets.size()); }
    const NetworkChannelPacket& currentPacket() const { return m_CurrentPacket; }
    Ref<NetworkByteBuffer> fragmentBuffer() const { return m_FragmentBuffer; }
    bool readingFragment() const { return m_ReadingFragment; }

    // The process-wide pool of free packets, and its reset for tests.
    static int32_t FreePacketCount();
    static void ResetSharedState();

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    Ref<NetworkConnection> m_Connection;
    NetworkChannelPacket m_CurrentPacket;
    float m_LastFlushTime;
    uint8_t m_ChannelId;
    int32_t m_MaxPacketSize;
    bool m_IsReliable;
    bool m_AllowFragmentation;
    bool m_IsBroken;
    int32_t m_MaxPendingPacketCount;
    float m_MaxDelay;
    Ref<NetworkByteBuffer> m_FragmentBuffer;
    bool m_ReadingFragment;
    bool m_Disposed;
    std::deque<NetworkChannelPacket> m_PendingPackets;

private:
    bool SendFragmentBytes(Ref<ByteArray> bytes, int32_t count);
    void QueueInternalPacket();
    NetworkChannelPacket AllocPacket();
    static void FreePacket(NetworkChannelPacket packet);
};
} // namespace NuvroEngine::Networking
