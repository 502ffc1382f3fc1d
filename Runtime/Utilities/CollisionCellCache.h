#pragma once
// Cached particle collision results keyed by a space cell and a dominant direction.
// Cells are s wide in x and z and 4 s tall in y.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/HashMap.h"

class CollisionCellCache
{
public:
    explicit CollisionCellCache(MemLabelId label) : m_Cells(label) {}

    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize);

    // Inserts, or overwrites the plane and values of an existing cell; returns true.
    bool Insert(const Vector3f& position, const Vector3f& direction, const Vector3f& planePoint, const Vector3f& planeNormal,
                int32_t value1, int32_t value2, float cellSize);
    bool Lookup(const Vector3f& position, const Vector3f& direction, Vector3f& planePoint, Vector3f& planeNormal, int32_t& value1,
                int32_t& value2, float cellSize) const;
    size_t size() const { return m_Cells.size(); }
    void clear() { m_Cells.clear(); }

private:
    struct Cell
    {
        float planePoint[3];
        float planeNormal[3];
        int32_t value1;
        int32_t value2;
    };
    // Buckets are chosen by the key's high 32 bits.
    struct KeyHash
    {
        uint32_t operator()(uint64_t key) const { return uint32_t(key >> 32); }
    };
    core::hash_map<uint64_t, Cell, KeyHash> m_Cells;
};
