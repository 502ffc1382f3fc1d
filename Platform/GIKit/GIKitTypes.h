#pragma once
// Basic kit types: 128-bit identifiers and the releasable interface every kit object
// the engine hands over implements.

#include <cstdint>

namespace Geo
{
// A 128-bit identifier of a system, probe set, light or environment, kept as two
// unsigned 64-bit words (bytes 0-7 and 8-15 in memory order).
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    bool operator==(const GeoGuid& other) const { return A == other.A && B == other.B; }
    bool operator!=(const GeoGuid& other) const { return !(*this == other); }
    bool operator<(const GeoGuid& other) const { return A != other.A ? A < other.A : B < other.B; }
};
static_assert(sizeof(GeoGuid) == 16);

// Objects whose lifetime the kit ends through Release (which frees them the way they
// were allocated).
class IGeoReleasable
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IGeoReleasable() = default;
};
}
