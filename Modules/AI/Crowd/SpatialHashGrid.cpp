/*
 * Files ids under hashed x-z cells and finds those around a box, walking outwards from its middle
 * cell. Init sizes the pool and the buckets; before it, inserts and queries do nothing. InsertBox
 * links one pool item per touched cell into a bucket's chain and widens the covered range, to
 * which QueryBox cuts its search. Set the cell size while the grid is empty, because stored items
 * keep the cell computed at insertion.
 */
#include "Modules/AI/Crowd/SpatialHashGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCellLimit = 32767;

// The cell of a coordinate, kept within what 16 bits hold; NaN falls into cell 0.
int CellOf(float value, float inverseSize)
{
    // Rounding down keeps the cells equally wide across zero: -1.5 falls into cell -2, where a
    // plain cast would give -1.
    const float cell = std::floor(value * inverseSize);
    if (!(cell == cell))
        return 0;
    return int(std::clamp(cell, float(-kCellLimit), float(kCellLimit)));
}
} // namespace

void SpatialHashGrid::Init(int maxItems)
{
    const int items = std::max(maxItems, 1);
    int power = 1;
    while (power < items)
        power *= 2;
    m_Items.assign(size_t(items), GridItem{0, -1, 0, 0});
    // The count stays a power of two, which the mask in Bucket relies on: 5 items give power 8 and
    // 4 buckets.
    m_Buckets.assign(size_t(std::max(4, power / 2)), -1);
    m_InvCellSizeX = 1.0f;
    m_InvCellSizeZ = 1.0f;
    Clear();
}

void SpatialHashGrid::Clear()
{
    std::fill(m_Buckets.begin(), m_Buckets.end(), -1);
    m_ItemCount = 0;
    // An inverted range: the first box replaces all four limits, and a query on an empty grid
    // finds x0 > x1.
    m_MinX = 65535;
    m_MinZ = 65535;
    m_MaxX = -65535;
    m_MaxZ = -65535;
}

void SpatialHashGrid::SetCellSize(float sizeX, float sizeZ)
{
    m_InvCellSizeX = 1.0f / sizeX;
    m_InvCellSizeZ = 1.0f / sizeZ;
}

int SpatialHashGrid::CellX(float x) const { return CellOf(x, m_InvCellSizeX); }
int SpatialHashGrid::CellZ(float z) const { return CellOf(z, m_InvCellSizeZ); }

int SpatialHashGrid::Bucket(int x, int z) const
{
    // Different cells can share a bucket, so each item also stores its cell for QueryBox to
    // compare.
    const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u);
    return int(hash & uint32_t(m_Buckets.size() - 1));
}

void SpatialHashGrid::InsertBox(CrowdHandle id, float minX, float minZ, float maxX, float maxZ)
{
    if (m_Buckets.empty())
        return;
    const int x0 = CellX(minX), z0 = CellZ(minZ), x1 = CellX(maxX), z1 = CellZ(maxZ);
    m_MinX = std::min(m_MinX, x0);
    m_MinZ = std::min(m_MinZ, z0);
    m_MaxX = std::max(m_MaxX, x1);
    m_MaxZ = std::max(m_MaxZ, z1);
    for (int z = z0; z <= z1; ++z)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (m_ItemCount >= int(m_Items.size()))
                return;
            const int bucket = Bucket(x, z);
            m_Items[size_t(m_ItemCount)] = GridItem{id, m_Buckets[size_t(bucket)], int16_t(x), int16_t(z)};
            m_Buckets[size_t(bucket)] = m_ItemCount++;
        }
    }
}

int SpatialHashGrid::QueryBox(float minX, float minZ, float maxX, float maxZ, CrowdHandle* ids, int maxIds) const
{
    if (m_Buckets.empty() || maxIds <= 0)
        return 0;
    const int x0 = std::max(CellX(minX), m_MinX), z0 = std::max(CellZ(minZ), m_MinZ);
    const int x1 = std::min(CellX(maxX), m_MaxX), z1 = std::min(CellZ(maxZ), m_MaxZ);
    if (x0 > x1 || z0 > z1)
        return 0;
    int count = 0;
    auto visitCell = [&](int x, int z, bool unique) {
        for (int i = m_Buckets[size_t(Bucket(x, z))]; i != -1 && count < maxIds; i = m_Items[size_t(i)].next)
        {
            const GridItem& item = m_Items[size_t(i)];
            if (item.x != x || item.z != z)
                continue;
            if (unique && std::find(ids, ids + count, item.id) != ids + count)
                continue;
            ids[count++] = item.id;
        }
    };
    if (x0 == x1 && z0 == z1)
    {
        visitCell(x0, z0, false);
        return count;
    }
    // A square spiral around the centre cell, nearest cells first.
    const int centreX = (x0 + x1) / 2, centreZ = (z0 + z1) / 2;
    // The odd side covers even widths too: 4 cells get a side of 5, and cells outside the box are
    // skipped. Its square can exceed an int, hence the 64-bit counter.
    const int side = std::max(x1 - x0 + 1, z1 - z0 + 1) | 1;
    int dx = 0, dz = 0, stepX = 0, stepZ = -1;
    for (int64_t n = 0; n < int64_t(side) * side && count < maxIds; ++n)
    {
        const int x = centreX + dx, z = centreZ + dz;
        if (x >= x0 && x <= x1 && z >= z0 && z <= z1)
            visitCell(x, z, true);
        // Turns at the corners of each ring: the offsets run (0,0), (1,0), (1,1), (0,1), (-1,1),
        // (-1,0), (-1,-1) and on.
        if (dx == dz || (dx < 0 && dx == -dz) || (dx > 0 && dx == 1 - dz))
        {
            const int turned = -stepZ;
            stepZ = stepX;
            stepX = turned;
        }
        dx += stepX;
        dz += stepZ;
    }
    return count;
}
