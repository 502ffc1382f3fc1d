#pragma once
// A connection's send budget: a token bucket refilled at the allowed rate (bytes per
// second), which pings from the peer raise or lower within the maximum rate.

#include <cstdint>

namespace NNET
{
struct ConnectionBandwidth
{
    // Every packet sent also pays for the network headers.
    static constexpr uint32_t kPacketHeaderBytes = 48;

    uint32_t maximumRate = 0;
    uint32_t allowedRate = 0;
    uint32_t capacity = 0;
    uint32_t tokens = 0;
    uint32_t lastRefill = 0;

    // A full bucket of peakFactor (at least 1) seconds at initialBandwidth; a bandwidth of
    // 2^28 peaks or more is lowered to 0xFFFFFFF with a warning.
    void SetUp(uint32_t initialBandwidth, float peakFactor, uint32_t now);
    // Refills for the time since the last call, then takes bytes: 0 when taken, else the
    // milliseconds to wait for them, at least 1 (nothing is taken then).
    uint32_t Take(uint32_t now, uint32_t bytes);
    // Bytes already sent: as far as tokens are left.
    void TakeAsFarAsLeft(uint32_t bytes) { tokens -= tokens < bytes ? tokens : bytes; }
    // The network headers of a packet being sent, as far as tokens are left.
    void TakePacketHeaders() { TakeAsFarAsLeft(kPacketHeaderBytes); }
    // Bytes taken on an estimate and not used.
    void GiveBack(uint32_t bytes);
    // A ping reported the peer's overflow drop rate: below the threshold the rate grows by
    // an eighth (doubles when that changes nothing), else it shrinks by an eighth; never
    // above the maximum. False when the rate has fallen to 0 (the connection ends).
    bool AdjustToPeer(uint8_t overflowDropThreshold, uint8_t peerOverflowRate);
};
} // namespace NNET
