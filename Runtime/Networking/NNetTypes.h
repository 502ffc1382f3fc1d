#pragma once
// Records that travel between the main thread and the reactor thread.

#include <atomic>
#include <cstdint>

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
} // namespace NNET
