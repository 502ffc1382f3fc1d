#pragma once
// Steps shared by the particle records' field lists: a curve or gradient value in the
// form each visitor wants, a curve followed by the rebuild of its optimized form, and the
// "enabled" switch every module record starts with.

#include <type_traits>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace particle_transfer
{
template<typename Fields, typename Value>
inline void TransferMinMaxValue(Fields& fields, const char* name, Value& value)
{
    auto& transfer = fields.GetTransfer();
    if constexpr (std::is_same_v<Fields, TypeTreeFields>)
        value.TransferTypeTree(transfer, name);
    else if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        value.TransferWrite(transfer);
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        value.TransferFastRead(transfer);
    else if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        value.TransferCheckedRead(transfer, name);
    else if constexpr (std::is_same_v<Value, MinMaxCurve>)
        value.CreateBlocksForState();
}

template<typename Fields>
inline void TransferCurve(Fields& fields, const char* name, MinMaxCurve& curve)
{
    TransferMinMaxValue(fields, name, curve);
    curve.BuildOptimizedCurves();
}

template<typename Fields>
inline void TransferEnabled(Fields& fields, ParticleSystemModule& module)
{
    fields.Basic("enabled", module.enabled);
    fields.Align();
}
} // namespace particle_transfer
