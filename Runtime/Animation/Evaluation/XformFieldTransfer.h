#pragma once
// The stored form of the evaluation vectors, for any field visitor: a float3 is the first
// three lanes of a float4, and both carry the flag that marks a vector of floats. An
// xform is its translation, rotation and scale (40 bytes in a stream).

#include <cstdint>

#include "Runtime/Animation/Evaluation/Xform.h"

namespace kolvex
{
inline constexpr uint32_t kFloatVectorFlag = 0x200000;

template<typename Fields>
void TransferFloat3(Fields& fields, const char* name, float4& value)
{
    fields.Record(name, "float3", &value, [&] {
        fields.Basic("x", value.x);
        fields.Basic("y", value.y);
        fields.Basic("z", value.z);
    }, kFloatVectorFlag);
}

template<typename Fields>
void TransferFloat4(Fields& fields, const char* name, float4& value)
{
    fields.Record(name, "float4", &value, [&] {
        fields.Basic("x", value.x);
        fields.Basic("y", value.y);
        fields.Basic("z", value.z);
        fields.Basic("w", value.w);
    }, kFloatVectorFlag);
}

template<typename Fields>
void TransferXform(Fields& fields, const char* name, xform& value)
{
    fields.Record(name, "xform", &value, [&] {
        TransferFloat3(fields, "t", value.t);
        TransferFloat4(fields, "q", value.q);
        TransferFloat3(fields, "s", value.s);
    });
}
} // namespace kolvex
