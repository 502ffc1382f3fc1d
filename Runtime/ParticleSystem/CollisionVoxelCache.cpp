/*
 * Keeps sweep hits in a hash map keyed by voxel and dominant direction. Insert and Lookup build
 * their keys through the same KeyOf, so a hit is found again only from the same cell, with the
 * same direction code and voxel size.
 */
#include "Runtime/ParticleSystem/CollisionVoxelCache.h"

#include <cmath>
#include <cstring>

#include <xxhash.h>

namespace
{
// floor of a quotient as int32, without an unguarded conversion of NaN or huge values.
int32_t CellOf(float coordinate, float edge)
{
    const float cell = std::floor(coordinate / edge);
    // Written negated so that NaN enters the branch too and ends as INT32_MIN.
    if (!(cell > -2147483648.0f && cell < 2147483648.0f))
        return cell > 0.0f ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(cell);
}
} // namespace

uint32_t CollisionVoxelCache::DirectionCode(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Ties go to x, then y: (1, 1, 0) gives 0.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0u : 1u;
    if (ay >= az)
        return d.y > 0.0f ? 2u : 3u;
    return d.z > 0.0f ? 4u : 5u;
}

uint64_t CollisionVoxelCache::KeyOf(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    const int32_t cell[3] = {CellOf(position.x, voxelSize), CellOf(position.y, 4.0f * voxelSize), CellOf(position.z, voxelSize)};
    unsigned char bytes[12];
    std::memcpy(bytes, cell, sizeof(bytes));
    // The code changes only the low three bits, so one voxel's six directions get six different
    // keys.
    return XXH64(bytes, sizeof(bytes), 0) ^ DirectionCode(direction);
}

void CollisionVoxelCache::Insert(const Vector3f& position, const Vector3f& direction, const Entry& entry, float voxelSize)
{
    // The limit is tested before the key, so at 65536 entries even an overwrite clears first.
    if (voxelSize != m_VoxelSize || m_Entries.size() >= kMaxEntries)
    {
        m_Entries.clear();
        m_VoxelSize = voxelSize;
    }
    m_Entries.insert_or_assign(KeyOf(position, direction, voxelSize), entry);
}

const CollisionVoxelCache::Entry* CollisionVoxelCache::Lookup(const Vector3f& position, const Vector3f& direction, float voxelSize) const
{
    if (voxelSize != m_VoxelSize || m_Entries.size() == 0)
        return nullptr;
    // The result points into the map: use it before the next Insert or Clear.
    auto found = m_Entries.find(KeyOf(position, direction, voxelSize));
    return found != m_Entries.end() ? &found->second : nullptr;
}
