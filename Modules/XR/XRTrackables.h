#pragma once
// Records the AR kinds share with their plug-ins: the 16-byte identity a plug-in gives a
// plane or reference point, and the 28-byte pose (position x, y, z, then rotation x, y, z,
// w, all float32). Maps keyed by an identity hash its 16 bytes with XXH32.

#include <cstddef>
#include <cstdint>

struct TrackableId
{
    uint64_t subId1 = 0;
    uint64_t subId2 = 0;

    bool operator==(const TrackableId& other) const { return subId1 == other.subId1 && subId2 == other.subId2; }
    bool operator!=(const TrackableId& other) const { return !(*this == other); }
};
static_assert(sizeof(TrackableId) == 16, "the plug-ins' trackable identity");

struct XRPose
{
    float position[3];
    float rotation[4];
};
static_assert(sizeof(XRPose) == 28, "the plug-ins' pose");

inline constexpr uint32_t kTrackableIdHashSeed = 0x8f37154bu;

// XXH32 of the identity's 16 bytes.
uint32_t HashTrackableId(const TrackableId& id);

struct TrackableIdHash
{
    size_t operator()(const TrackableId& id) const { return HashTrackableId(id); }
};
