#pragma once
// SpatialHashGrid: the crowd's grid of swept footprints, rebuilt once per update on the
// main thread and read by every neighbour search of the step. Items sit in a fixed pool,
// chained per hashed cell; a box covers every cell it touches. Cells are kept in 16 bits,
// so the simulated area stays within 32767 cells of the origin.

#include <cstdint>
#include <vector>

#include "Modules/AI/Crowd/CrowdTypes.h"

class SpatialHashGrid
{
public:
    // A pool of maxItems items over max(4, P / 2) buckets, P the smallest power of two not
    // below maxItems; cells of size 1.
    void Init(int maxItems);
    // Empties every bucket and the covered cell range.
    void Clear();
    void SetCellSize(float sizeX, float sizeZ);
    // Adds the id to every cell the box touches; cells past the pool's size are dropped.
    void InsertBox(CrowdHandle id, float minX, float minZ, float maxX, float maxZ);
    // The ids of the cells the box touches, nearest cells first and each id once, at most
    // maxIds of them; returns their number.
    int QueryBox(float minX, float minZ, float maxX, float maxZ, CrowdHandle* ids, int maxIds) const;

    int GetBucketCount() const { return int(m_Buckets.size()); }
    int GetItemCount() const { return m_ItemCount; }
    float GetInverseCellSizeX() const { return m_InvCellSizeX; }
    float GetInverseCellSizeZ() const { return m_InvCellSizeZ; }

private:
    struct GridItem
    {
        CrowdHandle id;
        int32_t next;
        int16_t x;
        int16_t z;
    };
    int CellX(float x) const;
    int CellZ(float z) const;
    int Bucket(int x, int z) const;

    int m_ItemCount = 0;
    std::vector<GridItem> m_Items;
    std::vector<int32_t> m_Buckets;
    float m_InvCellSizeX = 1.0f;
    float m_InvCellSizeZ = 1.0f;
    int m_MinX = 65535;
    int m_MinZ = 65535;
    int m_MaxX = -65535;
    int m_MaxZ = -65535;
};
