#include "ScriptApi/Networking/NetworkChannelBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
namespace
{
constexpr uint8_t kNoRoomError = 4;

std::vector<NetworkChannelPacket>& FreePackets()
{
    static std::vector<NetworkChannelPacket> packets;
    return packets;
}

Ref<NetworkWriter>& FragmentWriter()
{
    static Ref<NetworkWriter> writer;
    if (writer.Get() == nullptr)
        writer = ScriptRuntime::New<NetworkWriter>();
    return writer;
}

void LogError(const std::string& text)
{
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error(text);
}
} // namespace

NetworkChannelPacket NetworkChannelPacket::Make(int32_t capacity, bool reliable)
{
    return NetworkChannelPacket{0, ScriptRuntime::NewArray<uint8_t>(std::max(capacity, 0)), reliable};
}

void NetworkChannelPacket::Write(const uint8_t* bytes, int32_t count)
{
    std::memcpy(buffer->begin() + position, bytes, static_cast<size_t>(count));
    position += count;
}

bool NetworkChannelPacket::SendToTransport(NetworkConnection& connection, int32_t channelId)
{
    uint8_t error = 0;
    const bool sent = connection.TransportSend(buffer, static_cast<uint16_t>(position), static_cast<uint8_t>(channelId), &error);
    if (!sent)
    {
        if (isReliable && error == kNoRoomError)
            return false;
        LogError("failed to send " + std::to_string(position) + " bytes on channel " + std::to_string(channelId));
    }
    if (error == 0)
    {
        position = 0;
        return sent;
    }
    if (isReliable && error == kNoRoomError)
        return false;
    LogError("the transport refused " + std::to_string(position) + " bytes on channel " + std::to_string(channelId) + " with error " + std::to_string(error));
    position = 0;
    return false;
}

void NetworkChannelBuffer::ctor(Ref<NetworkConnection> connection, int32_t bufferSize, uint8_t channelId, bool isReliable, bool isSequenced)
{
    m_Connection = std::move(connection);
    m_MaxPacketSize = bufferSize - kPacketHeaderReserve;
    m_CurrentPacket = NetworkChannelPacket::Make(m_MaxPacketSize, isReliable);
    m_LastFlushTime = 0.0f;
    m_ChannelId = channelId;
    m_IsReliable = isReliable;
    m_AllowFragmentation = isReliable && isSequenced;
    m_IsBroken = false;
    m_MaxPendingPacketCount = kDefaultMaxPendingPackets;
    m_MaxDelay = kDefaultMaxDelay;
    m_FragmentBuffer = ScriptRuntime::New<NetworkByteBuffer>();
    m_ReadingFragment = false;
    m_Disposed = false;
}

bool NetworkChannelBuffer::SetOption(ChannelOption option, int32_t value)
{
    switch (option)
    {
    case ChannelOption::MaxPendingBuffers:
        if (!m_IsReliable)
            return false;
        if (static_cast<uint32_t>(value) >= uint32_t(kMaxPendingPacketsLimit))
        {
            LogError("channel " + std::to_string(m_ChannelId) + ": at most " + std::to_string(kMaxPendingPacketsLimit - 1) +
                     " pending packets, the limit is " + std::to_string(kMaxPendingPacketsLimit));
            return false;
        }
        m_MaxPendingPacketCount = value;
        return true;
    case ChannelOption::AllowFragmentation:
        m_AllowFragmentation = value != 0;
        return true;
    case ChannelOption::MaxPacketSize:
        if (!m_CurrentPacket.IsEmpty() || !m_PendingPackets.empty())
        {
            LogError("the packet size of a channel with messages waiting cannot change");
            return false;
        }
        if (value <= 0)
        {
            LogError("a packet size must be above zero");
            return false;
        }
        if (value > m_MaxPacketSize)
        {
            LogError("a packet size can only shrink, the current one is " + std::to_string(m_MaxPacketSize));
            return false;
        }
        m_CurrentPacket = NetworkChannelPacket::Make(value, m_IsReliable);
        m_MaxPacketSize = value;
        return true;
    }
    return false;
}

void NetworkChannelBuffer::CheckInternalQueue()
{
    const float now = NuvroEngine::Time::realtimeSinceStartup();
    if (now - m_LastFlushTime > m_MaxDelay && !m_CurrentPacket.IsEmpty())
    {
        SendInternalBuffer();
        m_LastFlushTime = now;
    }
}

bool NetworkChannelBuffer::SendWriter(Ref<NetworkWriter> writer)
{
    if (writer->failed())
    {
        LogError("channel " + std::to_string(m_ChannelId) + " refuses a message that lost a field it could not hold");
        return false;
    }
    return SendBytes(writer->AsArray(), static_cast<int32_t>(writer->FullPosition()));
}

bool NetworkChannelBuffer::SendBytes(Ref<ByteArray> bytes, int32_t count)
{
    if (count >= kMaxMessageSize)
    {
        LogError("a message must be shorter than " + std::to_string(kMaxMessageSize) + " bytes");
        return false;
    }
    if (count <= 0)
    {
        LogError("a message without bytes is not sent");
        return false;
    }
    if (bytes.Get() == nullptr || bytes->Length() < count)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "the array holds fewer than " + std::to_string(count) + " bytes");
    if (count > m_MaxPacketSize)
    {
        if (m_AllowFragmentation)
            return SendFragmentBytes(std::move(bytes), count);
        LogError("a message of " + std::to_string(count) + " bytes exceeds the packet size " + std::to_string(m_MaxPacketSize) + " of channel " +
                 std::to_string(m_ChannelId));
        return false;
    }
    if (m_CurrentPacket.HasSpace(count))
    {
        m_CurrentPacket.Write(bytes->begin(), count);
        return m_MaxDelay == 0.0f ? SendInternalBuffer() : true;
    }
    if (m_IsReliable)
    {
        if (!m_PendingPackets.empty())
        {
            if (int32_t(m_PendingPackets.size()) >= m_MaxPendingPacketCount)
            {
                if (!m_IsBroken)
                    LogError("channel " + std::to_string(m_ChannelId) + " has " + std::to_string(m_PendingPackets.size()) + " packets waiting, more are dropped");
                m_IsBroken = true;
                return false;
            }
            QueueInternalPacket();
        }
        else if (!m_CurrentPacket.SendToTransport(*m_Connection.Get(), m_ChannelId) && !m_CurrentPacket.IsEmpty())
            QueueInternalPacket();
    }
    else if (!m_CurrentPacket.SendToTransport(*m_Connection.Get(), m_ChannelId))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Log("channel " + std::to_string(m_ChannelId) + " could not send its packet, the message is dropped");
        return false;
    }
    m_CurrentPacket.Write(bytes->begin(), count);
    return true;
}

bool NetworkChannelBuffer::SendFragmentBytes(Ref<ByteArray> bytes, int32_t count)
{
    const int32_t chunkLimit = m_MaxPacketSize - kFragmentHeaderReserve;
    // Without room for a chunk the loop below would never end.
    if (chunkLimit <= 0)
    {
        LogError("channel " + std::to_string(m_ChannelId) + " has no room for fragments in packets of " + std::to_string(m_MaxPacketSize) + " bytes");
        return false;
    }
    Ref<NetworkWriter> writer = FragmentWriter();
    int32_t offset = 0;
    while (offset < count)
    {
        const int32_t chunk = std::min(count - offset, chunkLimit);
        Ref<ByteArray> part = ScriptRuntime::NewArray<uint8_t>(chunk);
        std::memcpy(part->begin(), bytes->begin() + offset, static_cast<size_t>(chunk));
        writer->StartMessage(kFragmentMessageType);
        writer->WriteByte(0);
        writer->WriteSizedBytes(part, chunk);
        writer->FinishMessage();
        SendWriter(writer);
        offset += chunk;
    }
    writer->StartMessage(kFragmentMessageType);
    writer->WriteByte(1);
    writer->FinishMessage();
    SendWriter(writer);
    return true;
}

void NetworkChannelBuffer::QueueInternalPacket()
{
    m_PendingPackets.push_back(std::move(m_CurrentPacket));
    m_CurrentPacket = AllocPacket();
}

NetworkChannelPacket NetworkChannelBuffer::AllocPacket()
{
    // Only a packet of this channel's size is reused: a smaller one could not hold a
    // message this channel accepts.
    std::vector<NetworkChannelPacket>& pool = FreePackets();
    for (size_t i = pool.size(); i-- > 0;)
        if (pool[i].Capacity() == m_MaxPacketSize)
        {
            NetworkChannelPacket packet = std::move(pool[i]);
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
            packet.position = 0;
            packet.isReliable = m_IsReliable;
            return packet;
        }
    return NetworkChannelPacket::Make(m_MaxPacketSize, m_IsReliable);
}

void NetworkChannelBuffer::FreePacket(NetworkChannelPacket packet)
{
    std::vector<NetworkChannelPacket>& pool = FreePackets();
    if (int32_t(pool.size()) >= kMaxFreePackets)
        return;
    pool.push_back(std::move(packet));
}

bool NetworkChannelBuffer::SendInternalBuffer()
{
    if (m_IsReliable && !m_PendingPackets.empty())
    {
        while (!m_PendingPackets.empty())
        {
            NetworkChannelPacket packet = std::move(m_PendingPackets.front());
            m_PendingPackets.pop_front();
            if (!packet.SendToTransport(*m_Connection.Get(), m_ChannelId))
            {
                m_PendingPackets.push_back(std::move(packet));
                return true;
            }
            FreePacket(std::move(packet));
            if (m_IsBroken && int32_t(m_PendingPackets.size()) < m_MaxPendingPacketCount / 2)
            {
                if (LogFilter::isWarningEnabled())
                    NetworkLog::Warning("channel " + std::to_string(m_ChannelId) + " has drained its waiting packets");
                m_IsBroken = false;
            }
        }
        return true;
    }
    return m_CurrentPacket.SendToTransport(*m_Connection.Get(), m_ChannelId);
}

bool NetworkChannelBuffer::HandleFragment(Ref<NetworkReader> reader)
{
    if (reader->ReadByte() != 0)
    {
        m_ReadingFragment = false;
        return true;
    }
    if (!m_ReadingFragment)
    {
        m_FragmentBuffer->SeekZero();
        m_ReadingFragment = true;
    }
    Ref<ByteArray> chunk = reader->ReadSizedBytes();
    if (int64_t(m_FragmentBuffer->Position()) + chunk->Length() >= kMaxMessageSize)
    {
        LogError("channel " + std::to_string(m_ChannelId) + " drops a fragmented message longer than " + std::to_string(kMaxMessageSize - 1) + " bytes");
        m_FragmentBuffer->SeekZero();
        m_ReadingFragment = false;
        return false;
    }
    m_FragmentBuffer->WriteBytes(chunk, static_cast<uint16_t>(chunk->Length()));
    return false;
}

void NetworkChannelBuffer::Dispose()
{
    if (m_Disposed)
        return;
    while (!m_PendingPackets.empty())
    {
        FreePacket(std::move(m_PendingPackets.front()));
        m_PendingPackets.pop_front();
    }
    m_Disposed = true;
}

int32_t NetworkChannelBuffer::FreePacketCount()
{
    return static_cast<int32_t>(FreePackets().size());
}

void NetworkChannelBuffer::ResetSharedState()
{
    FreePackets().clear();
    FragmentWriter() = nullptr;
}

void NetworkChannelBuffer::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    for (NetworkChannelPacket& packet : static_cast<NetworkChannelBuffer*>(object)->m_PendingPackets)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&packet.buffer));
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_STRUCT(ChannelOption, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "ChannelOption")
{
    c.EnumValue("MaxPendingBuffers", ChannelOption::MaxPendingBuffers);
    c.EnumValue("AllowFragmentation", ChannelOption::AllowFragmentation);
    c.EnumValue("MaxPacketSize", ChannelOption::MaxPacketSize);
}

NUVRO_SCRIPT_STRUCT(NetworkChannelPacket, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkChannelPacket")
{
    c.Field("m_Position", &NetworkChannelPacket::position, ScriptRuntime::kFieldPrivate);
    c.Field("m_Buffer", &NetworkChannelPacket::buffer, ScriptRuntime::kFieldPrivate);
    c.Field("m_IsReliable", &NetworkChannelPacket::isReliable, ScriptRuntime::kFieldPrivate);
}

NUVRO_SCRIPT_CLASS(NetworkChannelBuffer, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkChannelBuffer")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_Connection", &NetworkChannelBuffer::m_Connection, kept);
    c.Field("m_CurrentPacket", &NetworkChannelBuffer::m_CurrentPacket, kept);
    c.Field("m_LastFlushTime", &NetworkChannelBuffer::m_LastFlushTime, kept);
    c.Field("m_ChannelId", &NetworkChannelBuffer::m_ChannelId, kept);
    c.Field("m_MaxPacketSize", &NetworkChannelBuffer::m_MaxPacketSize, kept);
    c.Field("m_IsReliable", &NetworkChannelBuffer::m_IsReliable, kept);
    c.Field("m_AllowFragmentation", &NetworkChannelBuffer::m_AllowFragmentation, kept);
    c.Field("m_IsBroken", &NetworkChannelBuffer::m_IsBroken, kept);
    c.Field("m_MaxPendingPacketCount", &NetworkChannelBuffer::m_MaxPendingPacketCount, kept);
    c.Field("m_MaxDelay", &NetworkChannelBuffer::m_MaxDelay, kept);
    c.Field("m_FragmentBuffer", &NetworkChannelBuffer::m_FragmentBuffer, kept);
    c.Field("m_ReadingFragment", &NetworkChannelBuffer::m_ReadingFragment, kept);
    c.Field("m_Disposed", &NetworkChannelBuffer::m_Disposed, kept);
    c.Traverse(&NetworkChannelBuffer::Traverse);
    c.Method(".ctor", &NetworkChannelBuffer::ctor);
    c.Method("SetOption", &NetworkChannelBuffer::SetOption);
    c.Method("CheckInternalQueue", &NetworkChannelBuffer::CheckInternalQueue);
    c.Method("SendWriter", &NetworkChannelBuffer::SendWriter);
    c.Method("SendBytes", &NetworkChannelBuffer::SendBytes);
    c.Method("SendInternalBuffer", &NetworkChannelBuffer::SendInternalBuffer);
    c.Method("HandleFragment", &NetworkChannelBuffer::HandleFragment);
    c.Method("Dispose", &NetworkChannelBuffer::Dispose);
    c.Method("get_maxDelay", &NetworkChannelBuffer::maxDelay);
    c.Method("set_maxDelay", &NetworkChannelBuffer::set_maxDelay);
}
