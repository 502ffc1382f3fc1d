/*
 * Runs a host's registration with a relay as a state machine shared by two threads. The user
 * thread fills the record and publishes it by storing the registering state; from then on Upkeep
 * sends requests or pings by the clock and HandlePacket moves the state on by the relay's packets.
 * Every ending goes through the failed state, where the reactor stops touching the record until
 * ReceiveRelayEvent clears it and returns it to none.
 */
#include "Runtime/Networking/HostRelay.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Utilities/Word.h"

namespace NNET
{
HostRelay::HostRelay(DatagramSink& sink, int addressFamily, uint8_t maxConnectionAttempts, uint32_t connectRetryInterval, uint32_t pingInterval)
    : m_Sink(sink), m_AddressFamily(addressFamily), m_MaxAttempts(maxConnectionAttempts), m_ConnectRetryInterval(connectRetryInterval),
      m_PingInterval(pingInterval), m_AttemptsLeft(maxConnectionAttempts)
{
}

// Leaves the state word to the caller. A relay length of 0 makes FromRelay refuse every sender.
void HostRelay::Reset()
{
    m_Network = ~uint64_t(0);
    m_Source = ~uint64_t(0);
    m_Node = 0;
    m_OwnNode = 0;
    m_AttemptsLeft = m_MaxAttempts;
    m_FallbackUsed = false;
    m_FallbackLength = -1;
    m_RelayLength = 0;
}

void HostRelay::ConnectAsNetworkHost(const char* address, uint16_t port, uint64_t network, uint64_t source, uint16_t node, uint8_t& error,
                                     uint32_t now)
{
    const int32_t state = State();
    if (state != kRelayNone)
    {
        WarningString(FormatString("Network host has been already existed state={%d}", int(state)).c_str());
        error = kNetworkErrorNoResources;
        return;
    }
    Reset();
    const int length = ResolveAddress(address, port, m_RelayAddress, int(sizeof(m_RelayAddress)), m_AddressFamily);
    if (length <= 0)
    {
        error = kNetworkErrorWrongOperation;
        return;
    }
    m_RelayLength = length;
    // A length of zero or less is no error; Upkeep then gives up without a fallback round.
    m_FallbackLength = MakeMappedIPv6Address(address, port, m_FallbackAddress, int(sizeof(m_FallbackAddress)));
    m_Network = network;
    m_Source = source;
    m_Node = node;
    // The first request goes out at the reactor's next turn.
    m_LastSendTime = now - m_ConnectRetryInterval;
    m_AttemptsLeft = m_MaxAttempts;
    // The state goes last, so a reactor that reads it as registering also sees the fields above.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_State.store(kRelayRegistering, std::memory_order_release);
}

RelayEventType HostRelay::ReceiveRelayEvent()
{
    int32_t state = State();
    // The reactor may end the registration between the load and the exchange. The exchange then
    // fails and puts the new state into the local, so the check below can report the failure in
    // the same call.
    if (state == kRelayRegistered && m_State.compare_exchange_strong(state, kRelayReported, std::memory_order_acq_rel))
        return kRelayEventRegistered;
    if (state == kRelayFailed)
    {
        // The reactor leaves a failed record alone: the user resets it.
        Reset();
        m_State.store(kRelayNone, std::memory_order_release);
        return kRelayEventFailed;
    }
    return kRelayEventNothing;
}

void HostRelay::SendToRelay(const uint8_t* bytes, size_t size)
{
    m_Sink.SendDatagram(0, m_RelayAddress, m_RelayLength, bytes, size);
}

void HostRelay::Upkeep(uint32_t now)
{
    const int32_t state = State();
    if (state == kRelayRegistering)
    {
        // Unsigned subtraction holds across a wrap: started at 1000 with an interval of 5000, the
        // last send time is 4294963296, the difference at 1000 is 5000 and at 1001 it is 5001, so
        // a request goes out.
        if (now - m_LastSendTime <= m_ConnectRetryInterval)
            return;
        // Counted before sending: 10 attempts give nine requests, and the tenth count reaches 0
        // and switches to the fallback. The refill is not counted down in that pass, so the
        // fallback gets ten.
        if (m_AttemptsLeft > 0)
            --m_AttemptsLeft;
        if (m_AttemptsLeft == 0 && m_FallbackLength > 0 && !m_FallbackUsed)
        {
            // FromRelay compares with this address, so from here only answers from the fallback
            // address count.
            std::memcpy(m_RelayAddress, m_FallbackAddress, sizeof(m_RelayAddress));
            m_RelayLength = m_FallbackLength;
            m_AttemptsLeft = m_MaxAttempts;
            m_FallbackUsed = true;
        }
        if (m_AttemptsLeft == 0)
        {
            m_State.store(kRelayFailed, std::memory_order_release);
            PrintConsole("Warning: Cannot connect to relay server after {%d} attempt\n", int(m_MaxAttempts));
            return;
        }
        m_LastSendTime = now;
        uint8_t request[kRelayConnectRequestSize];
        SendToRelay(request, WriteRelayConnectRequest(request, m_Network, m_Source, m_Node, 0));
        return;
    }
    if (state == kRelayRegistered || state == kRelayReported)
    {
        if (now - m_LastSendTime <= m_PingInterval)
            return;
        m_LastSendTime = now;
        uint8_t ping[kRelayPingSize];
        SendToRelay(ping, WriteRelayPing(ping, m_OwnNode));
        return;
    }
    // Leaving lasts one pass. An own node of 0 stands for none assigned, so no request is sent
    // then.
    if (state == kRelayLeaving)
    {
        if (m_OwnNode != 0)
        {
            uint8_t request[kRelayDisconnectRequestSize];
            SendToRelay(request, WriteRelayDisconnectRequest(request, m_OwnNode));
        }
        m_State.store(kRelayFailed, std::memory_order_release);
    }
}

bool HostRelay::FromRelay(const uint8_t* source, int32_t sourceLength) const
{
    return m_RelayLength > 0 && sourceLength == m_RelayLength && std::memcmp(source, m_RelayAddress, size_t(sourceLength)) == 0;
}

void HostRelay::HandlePacket(const ReceivedPacketClass& sorted, const uint8_t* bytes, size_t length, const uint8_t* source, int32_t sourceLength)
{
    const int32_t state = State();
    if (sorted.kind == kPacketRelayAnswerForHost)
    {
        // Only the registration waits for an answer; the record is read only then.
        if (state != kRelayRegistering || !FromRelay(source, sourceLength))
            return;
        RelayConnectAnswer answer;
        if (!ReadRelayConnectAnswer(bytes, length, answer))
            return;
        if (answer.error != 0)
        {
            PrintConsole("Error: host connection request failed with error code {%d}\n", int(answer.error));
            m_State.store(kRelayFailed, std::memory_order_release);
            return;
        }
        if (answer.firstNode != answer.secondNode)
        {
            PrintConsole("Error: host connection request failed host nodeid assignment\n");
            m_State.store(kRelayFailed, std::memory_order_release);
            return;
        }
        // Written before the release store, so whoever reads the registered state can read the
        // node too.
        m_OwnNode = answer.firstNode;
        m_State.store(kRelayRegistered, std::memory_order_release);
        return;
    }
    if (sorted.kind != kPacketRelayDisconnect)
        return;
    uint64_t network = 0;
    // The form is checked first, then the state, the sender and the network, so the first two
    // lines can be printed for any sender.
    if (!ReadRelayDisconnectAnswer(bytes, length, network))
    {
        PrintConsole("Log: malformed disconnection packet from relay come in\n");
        return;
    }
    if (state != kRelayRegistered && state != kRelayReported)
    {
        PrintConsole("Log: host has been already disconnected\n");
        return;
    }
    // Anyone may send a datagram naming the host's network: only the relay ends it.
    if (!FromRelay(source, sourceLength))
        return;
    if (network != m_Network)
    {
        PrintConsole("Log: disconnection packet for network {%llX} doesn't match host network {%llX}\n", static_cast<unsigned long long>(network),
                     static_cast<unsigned long long>(m_Network));
        return;
    }
    // Failed, not none, so the user still gets the event.
    m_State.store(kRelayFailed, std::memory_order_release);
}
} // namespace NNET
