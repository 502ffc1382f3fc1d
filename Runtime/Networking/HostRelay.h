#pragma once
// A host's registration with a relay server. The user thread starts it (ConnectAsNetworkHost)
// and takes its outcome (ReceiveRelayEvent); the reactor sends the registration requests at
// the retry interval, falls back to the relay's IPv4-mapped IPv6 address once the attempts
// run out, keeps the registration alive with pings and takes the relay's answers.
//
// The record is written by the user thread only in the states where the reactor leaves it
// alone (none, and failed when the user takes the event); the state word hands it over.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Networking/NNetTypes.h"

namespace NNET
{
class DatagramSink;
struct ReceivedPacketClass;

enum RelayState : int32_t
{
    kRelayNone = 1,
    kRelayLeaving = 2,
    kRelayFailed = 3,
    kRelayRegistering = 4,
    kRelayRegistered = 8,  // not yet reported to the user
    kRelayReported = 12,
};

enum RelayEventType : int32_t
{
    kRelayEventRegistered = 1,
    kRelayEventFailed = 2,
    kRelayEventNothing = 3,
};

class HostRelay
{
public:
    // addressFamily is the host socket's; the intervals are milliseconds.
    HostRelay(DatagramSink& sink, int addressFamily, uint8_t maxConnectionAttempts, uint32_t connectRetryInterval, uint32_t pingInterval);

    // User thread. Starts the registration with the relay at address and port; error 4 when
    // one already runs, 8 when the address cannot be resolved.
    void ConnectAsNetworkHost(const char* address, uint16_t port, uint64_t network, uint64_t source, uint16_t node, uint8_t& error, uint32_t now);
    // Registered (once), failed or left (and back to none), or nothing.
    RelayEventType ReceiveRelayEvent();

    // Reactor thread, every turn.
    void Upkeep(uint32_t now);
    // Whether Upkeep has anything to do: not with no registration (none) or after one
    // ended (failed), so that a turn of a host without a relay skips the call.
    bool NeedsUpkeep() const
    {
        const int32_t state = State();
        return state != kRelayNone && state != kRelayFailed;
    }
    // The relay's answer to the registration or its disconnect, from source. Only datagrams
    // from the relay's own address count.
    void HandlePacket(const ReceivedPacketClass& sorted, const uint8_t* bytes, size_t length, const uint8_t* source, int32_t sourceLength);

    int32_t State() const { return m_State.load(std::memory_order_acquire); }
    uint16_t OwnNode() const { return m_OwnNode; }
    uint64_t Network() const { return m_Network; }
    bool FallbackUsed() const { return m_FallbackUsed; }

private:
    void Reset();
    bool FromRelay(const uint8_t* source, int32_t sourceLength) const;
    void SendToRelay(const uint8_t* bytes, size_t size);

    DatagramSink& m_Sink;
    int m_AddressFamily;
    uint8_t m_MaxAttempts;
    uint32_t m_ConnectRetryInterval;
    uint32_t m_PingInterval;

    std::atomic<int32_t> m_State{kRelayNone};
    uint64_t m_Network = ~uint64_t(0);
    uint64_t m_Source = ~uint64_t(0);
    uint16_t m_Node = 0;
    uint16_t m_OwnNode = 0;
    uint8_t m_AttemptsLeft = 0;
    bool m_FallbackUsed = false;
    uint8_t m_FallbackAddress[kPacketAddressAreaSize] = {};
    int32_t m_FallbackLength = -1;
    uint8_t m_RelayAddress[kPacketAddressAreaSize] = {};
    int32_t m_RelayLength = 0;
    uint32_t m_LastSendTime = 0;
};
} // namespace NNET
