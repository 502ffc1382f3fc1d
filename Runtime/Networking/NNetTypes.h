#pragma once
// Records that travel between the main thread and the reactor thread.

#include <atomic>
#include <cstdint>

#include "Runtime/Networking/SingleWriterCounter.h"
#include "Runtime/Networking/TimerWheel.h"

namespace NNET
{
inline constexpr int32_t kPacketAddressAreaSize = 128;

enum PacketOwner : uint8_t
{
    kPacketOwnerPool = 0,                // a bus's pool, reference counted
    kPacketOwnerReassemblyAllocator = 1,  // the allocator of reassembled messages
};

// The header of every packet buffer; the bytes follow it.
struct alignas(16) PacketBuffer
{
    PacketBuffer* links[2];
    int32_t hostId;
    uint8_t worker;
    uint8_t owner;
    uint32_t receiveTime;
    alignas(8) uint8_t address[kPacketAddressAreaSize];
    int32_t addressLength;
    std::atomic<int32_t> referenceCount;
    uint16_t capacity;
    uint16_t length;

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// Bytes kept in front of an outgoing message's payload for the headers packing adds.
inline constexpr uint32_t kMessageHeaderReserve = 10;

enum EventOwner : uint32_t
{
    kEventOwnerPool = 0,
};

// A message, a connection event or a latest-only marker, from a host's event pool. A
// reliable unit sent and not yet acknowledged is one as well: its timer is the resend
// timer, its buffer the unit's bytes.
struct alignas(16) MessageEvent
{
    TimerEntry timer;  // first, so a timer entry leads back to its event
    MessageEvent* next;
    PacketBuffer* buffer;  // null for a connection event or a marker
    uint8_t* data;
    uint8_t worker;
    uint16_t session;
    uint32_t length;  // a reassembled message may exceed 16 bits
    uint8_t sequence;  // or, for a fragment the user sent, its message's fragment id
    uint8_t fragmentCount;
    uint8_t fragmentIndex;
    uint8_t combined;
    int32_t hostId;
    uint16_t connectionId;
    uint8_t channelId;
    // Reliable units: sent on an all-cost channel; waiting in the resend list; acknowledged
    // while it waited there.
    uint8_t allCost;
    uint8_t queuedForResend;
    uint8_t acknowledged;
    uint32_t owner;
};
} // namespace NNET
