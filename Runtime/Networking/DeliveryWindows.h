#pragma once
// The windows a connection keeps for delivery: the packet window that finds duplicate and
// lost packets, the receive window of reliable ids with the acknowledgement block it
// sends, and the send window of reliable units waiting for acknowledgement.

#include <cstddef>
#include <cstdint>

namespace NNET
{
enum PacketNumberResult : uint8_t
{
    kPacketNumberNew,
    kPacketNumberDuplicate,
    // 512 or more behind the newest: too old to tell from a duplicate, dropped.
    kPacketNumberTooOld,
    // More than 512 ahead: the caller ends the connection.
    kPacketNumberTooFarAhead,
};

struct PacketNumberCheck
{
    PacketNumberResult result = kPacketNumberNew;
    int32_t lost = 0;  // packets that left the window unreceived
};

// The last 512 packet numbers received, a ring: number n, for the 512 numbers ending at
// newest, is bit n % 512 (512 divides the 16-bit range, so the wrap of the numbers keeps
// each number's place). A step ahead clears only the places of the numbers that leave.
struct PacketWindow
{
    static constexpr int kSize = 512;
    uint64_t bits[kSize / 64];
    uint16_t newest;
    bool initialised;

    PacketWindow() { Reset(); }
    // Every bit set, newest 0, not initialised.
    void Reset();
    // The connection is established by the packet with this number, which counts as
    // received.
    void Start(uint16_t number);
};

PacketNumberCheck CheckPacketNumber(PacketWindow& window, uint16_t number);

// Packets expected and lost, and the loss since the previous call of LossRate.
struct PacketLossCounters
{
    uint32_t expected = 0;
    uint32_t lost = 0;
    uint32_t expectedAtLastRate = 0;
    uint32_t lostAtLastRate = 0;

    void CountReceived(const PacketNumberCheck& check)
    {
        expected += uint32_t(check.lost) + 1;
        lost += uint32_t(check.lost);
    }
    // Percent lost since the previous call, truncated; 0 when nothing was expected.
    uint8_t LossRate();
};

inline constexpr int kMaxAcknowledgementBytes = 16;

// Reliable ids received: the 8 * byteCount ids ending at top, a ring of bytes whose newest
// byte's bit 0 is the top id.
class ReceiveWindow
{
public:
    // acksType 1-4 gives 4, 8, 12 or 16 bytes.
    explicit ReceiveWindow(int acksType = 1) { Reset(acksType); }
    void Reset(int acksType);
    // True when the id is new and now recorded; a refused id is not delivered.
    bool Accept(uint16_t id);
    // The acknowledgement block: top id, then the bytes oldest first (2 + ByteCount()).
    size_t WriteBlock(uint8_t* out) const;
    int ByteCount() const { return m_ByteCount; }
    uint16_t Top() const { return m_Top; }

private:
    uint8_t m_Bytes[kMaxAcknowledgementBytes];
    int m_ByteCount;
    int m_Start;
    uint16_t m_Top;
};

// Reliable units sent and not yet acknowledged, the 8 * byteCount ids ending at top; ids
// are numbered from 1 by Add.
class SendWindow
{
public:
    typedef void (*AcknowledgedCallback)(void* unit, void* context);

    explicit SendWindow(int acksType = 1) { Reset(acksType); }
    // Forgets every entry (the caller releases the units it holds).
    void Reset(int acksType);
    // Ids that can still be given out before the window is full.
    uint16_t FreeIds() const { return uint16_t(m_Top - m_Next); }
    // Gives the unit the next id; false when the window is full.
    bool Add(void* unit, uint16_t& id);
    // Takes a peer's acknowledgement block (top id, then ByteCount() bytes oldest first)
    // and hands every unit it newly acknowledges to the callback. False when the block's
    // top lies ahead of the window (the connection ends).
    bool OnAcknowledgement(uint16_t blockTop, const uint8_t* blockBytes, AcknowledgedCallback acknowledged, void* context);
    // The unit waiting with this id (within the window), or null.
    void* Unit(uint16_t id) const { return m_Units[Entry(id)]; }
    uint16_t Top() const { return m_Top; }
    uint16_t LastId() const { return m_Next; }
    int ByteCount() const { return m_ByteCount; }

private:
    int Entry(uint16_t id) const;

    void* m_Units[8 * kMaxAcknowledgementBytes];
    uint8_t m_Acknowledged[kMaxAcknowledgementBytes];
    int m_ByteCount;
    int m_Start;
    uint16_t m_Top;
    uint16_t m_Next;
};
} // namespace NNET
