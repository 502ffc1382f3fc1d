#pragma once
// The world hits of the budgeted collision qualities, remembered per voxel and direction:
// a particle that leaves a voxel in the same dominant direction as a swept one meets the
// surface that sweep found. Voxels are four times as tall as they are wide. The cache is
// bounded and forgets everything when the voxel size changes, so no surface outlives
// the grid it was found in.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/HashMap.h"

class CollisionVoxelCache
{
public:
    struct Entry
    {
        Vector3f normal;
        Vector3f point;
        int32_t colliderInstanceID;
        int32_t bodyInstanceID;
    };
    // Beyond this many entries the cache starts again empty.
    static constexpr size_t kMaxEntries = 1u << 16;

    // The 64-bit hash of the voxel of position, XOR the code (0..5) of direction's
    // dominant axis and sign.
    static uint64_t KeyOf(const Vector3f& position, const Vector3f& direction, float voxelSize);
    static uint32_t DirectionCode(const Vector3f& direction);

    void Insert(const Vector3f& position, const Vector3f& direction, const Entry& entry, float voxelSize);
    const Entry* Lookup(const Vector3f& position, const Vector3f& direction, float voxelSize) const;
    size_t GetCount() const { return m_Entries.size(); }
    void Clear() { m_Entries.clear(); }

private:
    struct KeyHash
    {
        uint32_t operator()(uint64_t key) const { return static_cast<uint32_t>(key ^ (key >> 32)); }
    };
    struct KeyEqual
    {
        bool operator()(uint64_t a, uint64_t b) const { return a == b; }
    };
    core::hash_map<uint64_t, Entry, KeyHash, KeyEqual> m_Entries;
    float m_VoxelSize = 0.0f;
};
