#pragma once
// Steps shared by the particle records' field lists: a curve or gradient value in the
// form each visitor wants, the "enabled" switch every module record starts with, and the
// family of field transfers that visit a field and then force the member into the
// field's range. The clamp runs after the field under every visitor, so a writer writes
// the value as it stood and leaves the member clamped, and a read of a record without
// the field keeps the member but clamps it all the same.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace particle_transfer
{
// Ranges of the curve clamps.
constexpr float kCurveSignedLimit = 100000.0f;
constexpr float kCurveAngleLimit = 1745.3292f; // 100000 degrees in radians
constexpr float kCurveLargeLimit = 10000000.0f;
constexpr float kCurveBelowOneLimit = 0.9999f;

// Below low (NaN included) gives low, else the value is limited to high.
inline float ClampToRange(float value, float low, float high)
{
    return value >= low ? (value <= high ? value : high) : low;
}

// The scalar clamped, the optimized form rebuilt with it, then the second constant.
inline void ClampCurve(MinMaxCurve& curve, float low, float high)
{
    curve.scalar = ClampToRange(curve.scalar, low, high);
    curve.BuildOptimizedCurves();
    curve.minScalar = ClampToRange(curve.minScalar, low, high);
}
inline void ClampCurveSigned(MinMaxCurve& curve) { ClampCurve(curve, -kCurveSignedLimit, kCurveSignedLimit); }
inline void ClampCurvePositive(MinMaxCurve& curve) { ClampCurve(curve, 0.0f, kCurveSignedLimit); }
inline void ClampCurveAngle(MinMaxCurve& curve) { ClampCurve(curve, -kCurveAngleLimit, kCurveAngleLimit); }
inline void ClampCurveLarge(MinMaxCurve& curve) { ClampCurve(curve, 0.0f, kCurveLargeLimit); }
inline void ClampCurveUnit(MinMaxCurve& curve) { ClampCurve(curve, 0.0f, 1.0f); }
inline void ClampCurveDouble(MinMaxCurve& curve) { ClampCurve(curve, 0.0f, 2.0f); }
inline void ClampCurveBelowOne(MinMaxCurve& curve) { ClampCurve(curve, 0.0f, kCurveBelowOneLimit); }
// Raised to at least low with no upper bound.
inline void ClampCurveAtLeast(MinMaxCurve& curve, float low) { ClampCurve(curve, low, INFINITY); }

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

// A curve without a clamp: its optimized form rebuilt.
template<typename Fields>
inline void TransferCurve(Fields& fields, const char* name, MinMaxCurve& curve)
{
    TransferMinMaxValue(fields, name, curve);
    curve.BuildOptimizedCurves();
}

template<typename Fields>
inline void TransferCurveSigned(Fields& fields, const char* name, MinMaxCurve& curve)
{
    TransferMinMaxValue(fields, name, curve);
    ClampCurveSigned(curve);
}

template<typename Fields>
inline void TransferCurvePositive(Fields& fields, const char* name, MinMaxCurve& curve)
{
    TransferMinMaxValue(fields, name, curve);
    ClampCurvePositive(curve);
}

template<typename Fields>
inline void TransferCurveAngle(Fields& fields, const char* name, MinMaxCurve& curve)
{
    TransferMinMaxValue(fields, name, curve);
    ClampCurveAngle(curve);
}

template<typename Fields>
inline void TransferCurveNonNegative(Fields& fields, const char* name, MinMaxCurve& curve)
{
    TransferMinMaxValue(fields, name, curve);
    ClampCurveAtLeast(curve, 0.0f);
}

template<typename Fields>
inline void TransferUnitFloat(Fields& fields, const char* name, float& value)
{
    fields.Basic(name, value);
    value = ClampToRange(value, 0.0f, 1.0f);
}

template<typename Fields>
inline void TransferNonNegativeFloat(Fields& fields, const char* name, float& value)
{
    fields.Basic(name, value);
    value = ClampToRange(value, 0.0f, INFINITY);
}

template<typename Fields>
inline void TransferMinimumFloat(Fields& fields, const char* name, float& value)
{
    fields.Basic(name, value);
    value = ClampToRange(value, 0.0001f, INFINITY);
}

template<typename Fields>
inline void TransferBoundedFloat(Fields& fields, const char* name, float& value)
{
    fields.Basic(name, value);
    value = ClampToRange(value, 0.0001f, 100000.0f);
}

inline int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

template<typename Fields>
inline void TransferNonNegativeInt(Fields& fields, const char* name, int32_t& value)
{
    fields.Basic(name, value);
    value = value < 0 ? 0 : value;
}

template<typename Fields>
inline void TransferPositiveInt(Fields& fields, const char* name, int32_t& value)
{
    fields.Basic(name, value);
    value = value < 1 ? 1 : value;
}

template<typename Fields>
inline void TransferIntZeroToTwo(Fields& fields, const char* name, int32_t& value)
{
    fields.Basic(name, value);
    value = ClampInt(value, 0, 2);
}

template<typename Fields>
inline void TransferIntOneToFour(Fields& fields, const char* name, int32_t& value)
{
    fields.Basic(name, value);
    value = ClampInt(value, 1, 4);
}

// The stored value of a layer mask: a version-1 "BitField" with bit 5 set gains the
// upper 16 bits.
uint32_t ConvertStoredLayerMask(uint32_t bits, bool versionOne);

// A layer mask as a "BitField" record (version 2) holding "m_Bits".
template<typename Fields>
inline void TransferLayerMask(Fields& fields, const char* name, uint32_t& mask)
{
    fields.Record(name, "BitField", &mask, [&] {
        fields.Version(2);
        fields.Basic("m_Bits", mask, 0x400001);
        if constexpr (Fields::kChecked)
            mask = ConvertStoredLayerMask(mask, fields.GetTransfer().IsStoredVersionAtMost(1));
    });
}

template<typename Fields>
inline void TransferEnabled(Fields& fields, ParticleSystemModule& module)
{
    fields.Basic("enabled", module.enabled);
    fields.Align();
}
} // namespace particle_transfer

// The five visitors' instances of a record's field list, in the file that defines it.
#define NUVRO_INSTANTIATE_MODULE_TRANSFERS(Class)                    \
    template void Class::TransferFields(TypeTreeFields&);           \
    template void Class::TransferFields(StreamWriteFields&);        \
    template void Class::TransferFields(StreamReadFields&);         \
    template void Class::TransferFields(CheckedReadFields&);        \
    template void Class::TransferFields(RemapFields&);
