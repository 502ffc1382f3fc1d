#pragma once
// Value arrays: the bound values an animation evaluation produces, one array per kind
// (positions, rotations and scales as four-float vectors, floats, integers), with a
// mask of which values were written and per-value weights for accumulation.
//
// Blending rules:
//   accumulate  the first contribution to a value sets its weight and value to 0 and
//               marks it written; each contribution adds weight × value and the weight
//               (a rotation is negated first when it points away from the sum); an
//               integer keeps the value of the strictly heaviest contribution (its
//               weight starts at -1).
//   complete    written values whose weight is below 1 take (1 - weight) × default;
//               every written rotation is normalised; integers are left alone.
//   layer       base = the accumulated value when written, else the default. Override:
//               weight ≥ 1 replaces, below it base + weight × (layer - base); additive:
//               base + weight × layer, rotations base × (layer with its vector part
//               scaled by weight). The value is marked written. An integer takes the
//               layer's value above weight 0.5 and keeps the base otherwise.
// Every operation works on all kinds, on the floats only, or on the root trio (one
// position, rotation and scale index; -1 skips that kind).

#include <cstdint>

#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
enum ValueKind : int
{
    kValuePosition = 0,
    kValueRotation = 1,
    kValueScale = 2,
    kValueFloat = 3,
    kValueInteger = 4,
    kValueKindCount = 5,
};

struct ValueArrayCounts
{
    uint32_t count[kValueKindCount] = {};
    uint32_t Total() const { return count[0] + count[1] + count[2] + count[3] + count[4]; }
    bool operator==(const ValueArrayCounts&) const = default;
};

struct ValueArray
{
    ValueArrayCounts counts;
    float4* positions = nullptr;
    float4* rotations = nullptr;
    float4* scales = nullptr;
    float* floats = nullptr;
    int32_t* integers = nullptr;

    float4* Vectors(int kind) const { return kind == kValuePosition ? positions : kind == kValueRotation ? rotations : scales; }
};

struct ValueArrayMask
{
    ValueArrayCounts counts;
    bool* kinds[kValueKindCount] = {};
};

struct ValueArrayWeights
{
    ValueArrayCounts counts;
    float* kinds[kValueKindCount] = {};
};

// Which values an operation touches.
struct ValueSelection
{
    enum Scope : uint8_t
    {
        kAll,
        kFloats,
        kRoot,
    };
    Scope scope = kAll;
    int32_t rootPosition = -1;
    int32_t rootRotation = -1;
    int32_t rootScale = -1;

    static ValueSelection All() { return {}; }
    static ValueSelection Floats() { return {kFloats}; }
    static ValueSelection Root(int32_t position, int32_t rotation, int32_t scale) { return {kRoot, position, rotation, scale}; }
    // The half-open index range of a kind within a count.
    void Range(int kind, uint32_t count, uint32_t& begin, uint32_t& end) const;
};

// Positions 0, rotations identity, scales 1, floats and integers 0. Null when the
// allocator is exhausted.
ValueArray* CreateValueArray(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator);
void DestroyValueArray(ValueArray* values, memory::RuntimeBaseAllocator& allocator);
// The smaller count of each kind.
void CopyValueArray(const ValueArray& source, ValueArray& destination);
void CopyValueArray(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask, ValueSelection selection = {});

ValueArrayMask* CreateValueArrayMask(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::RuntimeBaseAllocator& allocator);
void SetValueMask(ValueArrayMask& mask, bool value, ValueSelection selection = {});
void CopyValueMask(const ValueArrayMask& source, ValueArrayMask& destination, ValueSelection selection = {});
void OrValueMask(const ValueArrayMask& source, ValueArrayMask& destination, ValueSelection selection = {});
void AndValueMask(const ValueArrayMask& source, ValueArrayMask& destination, ValueSelection selection = {});

ValueArrayWeights* CreateValueArrayWeights(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator);
void DestroyValueArrayWeights(ValueArrayWeights* weights, memory::RuntimeBaseAllocator& allocator);
void FillValueWeights(ValueArrayWeights& weights, float value);

void AccumulateValues(const ValueArray& input, const ValueArrayMask& inputMask, float weight, ValueArray& accumulated, ValueArrayMask& accumulatedMask,
                      ValueArrayWeights& weights, ValueSelection selection = {});
void CompleteValues(const ValueArray& defaults, const ValueArrayMask& accumulatedMask, const ValueArrayWeights& weights, ValueArray& values,
                    ValueSelection selection = {});
// Normalises every written rotation (the completion of an additive sum, which has no defaults).
void NormalizeWrittenRotations(const ValueArrayMask& mask, ValueArray& values, ValueSelection selection = {});
// A float as an integer value: toward zero, saturating outside the integer range, NaN as 0.
inline int32_t FloatToIntegerValue(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

void BlendValuesAsLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, float weight,
                        ValueArray& accumulated, ValueArrayMask& accumulatedMask, ValueSelection selection = {});
} // namespace kolvex
