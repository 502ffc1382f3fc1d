#include "Runtime/Networking/ConnectionBandwidth.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace NNET
{
namespace
{
uint32_t ClampToUnsigned32(double value)
{
    if (!(value > 0.0))
        return 0;
    return value >= 4294967295.0 ? 0xffffffffu : uint32_t(value);
}
} // namespace

void ConnectionBandwidth::SetUp(uint32_t initialBandwidth, float peakFactor, uint32_t now)
{
    const double peak = std::max(double(peakFactor), 1.0);
    uint32_t value = initialBandwidth;
    if (double(initialBandwidth) / peak >= double(1u << 28))
    {
        WarningString(FormatString("initial bandwidth is to high {%u} and will be set to 0xFFFFFFF bytes per sec", unsigned(initialBandwidth)).c_str());
        value = 0xfffffff;
    }
    maximumRate = allowedRate = value;
    // A large peak factor could carry the bucket beyond 32 bits; it stops at the largest.
    capacity = ClampToUnsigned32(peak * double(value));
    tokens = capacity;
    lastRefill = now;
}

uint32_t ConnectionBandwidth::Take(uint32_t now, uint32_t bytes)
{
    // The product of rate and elapsed time needs 64 bits: 32 would wrap after a few
    // seconds at high rates and starve the connection. A second take in the same
    // millisecond has nothing to refill.
    if (now != lastRefill)
    {
        const uint64_t product = uint64_t(allowedRate) * uint32_t(now - lastRefill);
        // Whole bytes, truncated. An integer quotient: no conversions and no floating-point
        // division's latency on the packing pass's path.
        const uint64_t refill = product / 1000;
        tokens = uint32_t(std::min<uint64_t>(capacity, uint64_t(tokens) + refill));
        lastRefill = now;
    }
    if (tokens < bytes)
    {
        if (allowedRate == 0)
            return 0xffffffffu;
        // A wait is whole milliseconds, truncated. One shorter than a millisecond waits one:
        // a 0 would report the bytes taken when nothing was, and the caller would later give
        // back bytes the bucket never lost.
        return std::max(ClampToUnsigned32(double(bytes - tokens) * 1000.0 / double(allowedRate)), 1u);
    }
    tokens -= bytes;
    return 0;
}

void ConnectionBandwidth::GiveBack(uint32_t bytes)
{
    tokens = uint32_t(std::min<uint64_t>(capacity, uint64_t(tokens) + bytes));
}

bool ConnectionBandwidth::AdjustToPeer(uint8_t overflowDropThreshold, uint8_t peerOverflowRate)
{
    uint32_t rate;
    if (overflowDropThreshold > peerOverflowRate)
    {
        rate = ClampToUnsigned32(double(allowedRate) * 1.125);
        if (rate == allowedRate)
            rate = ClampToUnsigned32(double(allowedRate) * 2.0);
    }
    else
        rate = ClampToUnsigned32(double(allowedRate) * 0.875);
    allowedRate = std::min(rate, maximumRate);
    return allowedRate != 0;
}
} // namespace NNET
