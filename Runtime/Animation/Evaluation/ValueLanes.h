#pragma once
// Four-lane helpers of the value kernels. Each lane computes what the component-wise
// float4 operators do, in the same order, so the results are the same bits; only the
// loads, products and stores are done four components at a time.

#include <cfloat>
#include <cmath>

#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Math/FourLanes.h"

namespace kolvex::lanes
{
using Lanes = FourLanes::Lanes4;

KOLVEX_VECTOR_INLINE Lanes Load(const float4& value)
{
    Lanes lanes;
    __builtin_memcpy(&lanes, &value, sizeof(lanes));
    return lanes;
}

KOLVEX_VECTOR_INLINE void Store(float4& destination, Lanes lanes)
{
    __builtin_memcpy(&destination, &lanes, sizeof(lanes));
}

KOLVEX_VECTOR_INLINE Lanes Broadcast(float value)
{
    return Lanes{value, value, value, value};
}

KOLVEX_VECTOR_INLINE float Dot(Lanes a, Lanes b)
{
    const Lanes products = a * b;
    return products[0] + products[1] + products[2] + products[3];
}

KOLVEX_VECTOR_INLINE float4 ToFloat4(Lanes lanes)
{
    float4 value;
    __builtin_memcpy(&value, &lanes, sizeof(value));
    return value;
}

// Turns the rotation to the same hemisphere as the reference.
KOLVEX_VECTOR_INLINE Lanes AlignLanes(Lanes rotation, Lanes reference)
{
    return Dot(rotation, reference) < 0 ? rotation * Broadcast(-1.0f) : rotation;
}

// QuatNormalize on lanes: a zero or non-finite length gives the identity (a positive
// length is finite exactly when it is at most the largest float).
KOLVEX_VECTOR_INLINE Lanes NormalizeLanes(Lanes rotation)
{
    const float lengthSquared = Dot(rotation, rotation);
    if (!(lengthSquared > 0 && lengthSquared <= FLT_MAX))
        return Load(kIdentityQuaternion);
    return rotation * Broadcast(1.0f / std::sqrt(lengthSquared));
}
} // namespace kolvex::lanes
