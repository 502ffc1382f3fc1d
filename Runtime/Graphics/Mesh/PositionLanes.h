#pragma once
// Vertex positions as four-float vectors (x, y, z and a lane no result reads), for the
// loops that place positions and take them into boxes. Operations act lane by lane and
// round as the single-precision operations do, so a result carries the bits of the same
// operation taken one component at a time.

#include <cstdint>

#include "Runtime/Math/MinMaxAABB.h"

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

inline Lanes LoadThree(const float* from)
{
    const Lanes lanes = {from[0], from[1], from[2], 0.0f};
    return lanes;
}

inline void StoreThree(float* to, const Lanes& lanes)
{
    to[0] = lanes[0];
    to[1] = lanes[1];
    to[2] = lanes[2];
}

inline Vector3f AsVector(const Lanes& lanes)
{
    return Vector3f(lanes[0], lanes[1], lanes[2]);
}

// A box that takes positions one after another as MinMaxAABB::Encapsulate does: lane by
// lane the smaller unless the new one is not less (so a NaN never enters and, of two
// equal zeros, the first stays), the larger likewise.
struct LaneBox
{
    Lanes low;
    Lanes high;

    explicit LaneBox(const MinMaxAABB& box) : low(LoadThree(&box.m_Min.x)), high(LoadThree(&box.m_Max.x)) {}
    void Encapsulate(const Lanes& p)
    {
        low = p < low ? p : low;
        high = high < p ? p : high;
    }
    MinMaxAABB Box() const { return MinMaxAABB(AsVector(low), AsVector(high)); }
};
