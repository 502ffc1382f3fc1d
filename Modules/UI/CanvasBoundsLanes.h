#pragma once
// Bounds grown by many boxes with four lanes at a time (x, y, z and one lane of no use):
// each lane takes the minimum and maximum that MinMaxAABB::Encapsulate takes, in the same
// order, so the box comes out as Encapsulate would make it, NaN and signed zeros included.

#include <cstddef>

#include "Runtime/Math/FourLanes.h"
#include "Runtime/Math/MinMaxAABB.h"

namespace UI
{
class CanvasBoundsLanes
{
public:
    explicit CanvasBoundsLanes(const MinMaxAABB& start) : m_Min(Load(start.m_Min)), m_Max(Load(start.m_Max)) {}

    // As Encapsulate(box.m_Min) and then Encapsulate(box.m_Max).
    void AddCorners(const MinMaxAABB& box)
    {
        // The box's six floats in two loads of four: (min x, min y, min z, max x) and,
        // turned, (max x, max y, max z, min z); the fourth lane is of no use.
        static_assert(sizeof(MinMaxAABB) == 24 && sizeof(FourLanes::Lanes4) == 16, "six floats, four lanes");
        static_assert(offsetof(MinMaxAABB, m_Min) == 0 && offsetof(MinMaxAABB, m_Max) == 12, "the minimum, then the maximum");
        const FourLanes::Lanes4 low = FourLanes::Load4(&box);
        const FourLanes::Lanes4 turned = FourLanes::Load4(reinterpret_cast<const char*>(&box) + 8);
        const FourLanes::Lanes4 high = __builtin_shufflevector(turned, turned, 1, 2, 3, 0);
        // std::min(m, p) is p < m ? p : m, and std::max(m, p) is m < p ? p : m.
        m_Min = FourLanes::Min4(high, FourLanes::Min4(low, m_Min));
        m_Max = FourLanes::Max4(high, FourLanes::Max4(low, m_Max));
    }

    // As if the boxes that made `folded` (grown from an empty box by AddCorners) were
    // added here one by one, in their order: each lane keeps the first of equal values and
    // never takes a NaN, so folding runs in turn gives the bits of one long fold.
    void AddFolded(const MinMaxAABB& folded)
    {
        m_Min = FourLanes::Min4(Load(folded.m_Min), m_Min);
        m_Max = FourLanes::Max4(Load(folded.m_Max), m_Max);
    }

    MinMaxAABB Get() const { return MinMaxAABB(Vector3f(m_Min[0], m_Min[1], m_Min[2]), Vector3f(m_Max[0], m_Max[1], m_Max[2])); }

private:
    static FourLanes::Lanes4 Load(const Vector3f& v) { return FourLanes::Lanes4{v.x, v.y, v.z, 0.0f}; }

    FourLanes::Lanes4 m_Min;
    FourLanes::Lanes4 m_Max;
};
} // namespace UI
