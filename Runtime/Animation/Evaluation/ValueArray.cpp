#include "Runtime/Animation/Evaluation/ValueArray.h"

#include <cstring>
#include <new>

namespace kolvex
{
namespace
{
// Each record and its arrays share one allocation: the header, then the arrays in kind order.
size_t ValueArrayBytes(const ValueArrayCounts& counts)
{
    const size_t vectors = size_t(counts.count[kValuePosition]) + counts.count[kValueRotation] + counts.count[kValueScale];
    return memory::AlignUp(sizeof(ValueArray), 16) + vectors * sizeof(float4) + size_t(counts.count[kValueFloat]) * sizeof(float) +
           size_t(counts.count[kValueInteger]) * sizeof(int32_t);
}

template<typename Record, typename Element>
Record* CreatePerValueRecord(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator)
{
    const size_t header = memory::AlignUp(sizeof(Record), 16);
    void* block = allocator.Allocate(header + size_t(counts.Total()) * sizeof(Element), 16);
    if (block == nullptr)
        return nullptr;
    Record* record = new (block) Record{};
    record->counts = counts;
    Element* cursor = reinterpret_cast<Element*>(static_cast<uint8_t*>(block) + header);
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        record->kinds[kind] = cursor;
        std::memset(static_cast<void*>(cursor), 0, counts.count[kind] * sizeof(Element));
        cursor += counts.count[kind];
    }
    return record;
}

inline float Dot(float4 a, float4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The rotation turned to the same hemisphere as the reference.
inline float4 AlignRotation(float4 rotation, float4 reference)
{
    return Dot(rotation, reference) < 0 ? rotation * -1.0f : rotation;
}

// The smallest count of the kind among the records.
template<typename... Counts>
uint32_t CommonCount(int kind, const ValueArrayCounts& first, const Counts&... rest)
{
    uint32_t count = first.count[kind];
    ((count = rest.count[kind] < count ? rest.count[kind] : count), ...);
    return count;
}
} // namespace

void ValueSelection::Range(int kind, uint32_t count, uint32_t& begin, uint32_t& end) const
{
    begin = 0;
    end = 0;
    if (scope == kAll)
    {
        end = count;
        return;
    }
    if (scope == kFloats)
    {
        end = kind == kValueFloat ? count : 0;
        return;
    }
    const int32_t index = kind == kValuePosition ? rootPosition : kind == kValueRotation ? rootRotation : kind == kValueScale ? rootScale : -1;
    if (index >= 0 && uint32_t(index) < count)
    {
        begin = uint32_t(index);
        end = begin + 1;
    }
}

ValueArray* CreateValueArray(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator)
{
    void* block = allocator.Allocate(ValueArrayBytes(counts), 16);
    if (block == nullptr)
        return nullptr;
    ValueArray* values = new (block) ValueArray{};
    values->counts = counts;
    uint8_t* cursor = static_cast<uint8_t*>(block) + memory::AlignUp(sizeof(ValueArray), 16);
    auto vectors = [&](uint32_t count, float4 initial) {
        float4* array = reinterpret_cast<float4*>(cursor);
        for (uint32_t i = 0; i < count; ++i)
            array[i] = initial;
        cursor += count * sizeof(float4);
        return array;
    };
    values->positions = vectors(counts.count[kValuePosition], float4{0, 0, 0, 0});
    values->rotations = vectors(counts.count[kValueRotation], kIdentityQuaternion);
    values->scales = vectors(counts.count[kValueScale], float4{1, 1, 1, 1});
    values->floats = reinterpret_cast<float*>(cursor);
    std::memset(cursor, 0, counts.count[kValueFloat] * sizeof(float));
    cursor += counts.count[kValueFloat] * sizeof(float);
    values->integers = reinterpret_cast<int32_t*>(cursor);
    std::memset(cursor, 0, counts.count[kValueInteger] * sizeof(int32_t));
    return values;
}

void DestroyValueArray(ValueArray* values, memory::RuntimeBaseAllocator& allocator)
{
    memory::DeallocateIfNotNull(allocator, values);
}

void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    for (int kind = kValuePosition; kind <= kValueScale; ++kind)
        std::memcpy(destination.Vectors(kind), source.Vectors(kind), CommonCount(kind, source.counts, destination.counts) * sizeof(float4));
    std::memcpy(destination.floats, source.floats, CommonCount(kValueFloat, source.counts, destination.counts) * sizeof(float));
    std::memcpy(destination.integers, source.integers, CommonCount(kValueInteger, source.counts, destination.counts) * sizeof(int32_t));
}

void CopyValueArray(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, source.counts, destination.counts, mask.counts), begin, end);
        const bool* written = mask.kinds[kind];
        for (uint32_t i = begin; i < end; ++i)
        {
            if (!written[i])
                continue;
            if (kind == kValueFloat)
                destination.floats[i] = source.floats[i];
            else if (kind == kValueInteger)
                destination.integers[i] = source.integers[i];
            else
                destination.Vectors(kind)[i] = source.Vectors(kind)[i];
        }
    }
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator)
{
    return CreatePerValueRecord<ValueArrayMask, bool>(counts, allocator);
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::RuntimeBaseAllocator& allocator)
{
    memory::DeallocateIfNotNull(allocator, mask);
}

void SetValueMask(ValueArrayMask& mask, bool value, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, mask.counts.count[kind], begin, end);
        for (uint32_t i = begin; i < end; ++i)
            mask.kinds[kind][i] = value;
    }
}

void CopyValueMask(const ValueArrayMask& source, ValueArrayMask& destination, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, source.counts, destination.counts), begin, end);
        for (uint32_t i = begin; i < end; ++i)
            destination.kinds[kind][i] = source.kinds[kind][i];
    }
}

void OrValueMask(const ValueArrayMask& source, ValueArrayMask& destination, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, source.counts, destination.counts), begin, end);
        for (uint32_t i = begin; i < end; ++i)
            destination.kinds[kind][i] = destination.kinds[kind][i] || source.kinds[kind][i];
    }
}

void AndValueMask(const ValueArrayMask& source, ValueArrayMask& destination, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, source.counts, destination.counts), begin, end);
        for (uint32_t i = begin; i < end; ++i)
            destination.kinds[kind][i] = destination.kinds[kind][i] && source.kinds[kind][i];
    }
}

ValueArrayWeights* CreateValueArrayWeights(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator)
{
    return CreatePerValueRecord<ValueArrayWeights, float>(counts, allocator);
}

void DestroyValueArrayWeights(ValueArrayWeights* weights, memory::RuntimeBaseAllocator& allocator)
{
    memory::DeallocateIfNotNull(allocator, weights);
}

void FillValueWeights(ValueArrayWeights& weights, float value)
{
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        for (uint32_t i = 0; i < weights.counts.count[kind]; ++i)
            weights.kinds[kind][i] = value;
    }
}

void AccumulateValues(const ValueArray& input, const ValueArrayMask& inputMask, float weight, ValueArray& accumulated, ValueArrayMask& accumulatedMask,
                      ValueArrayWeights& weights, ValueSelection selection)
{
    // Each kind runs its own loop over arrays held in locals, so that neither the kind's
    // choices nor the records' array pointers are read again for every value.
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, input.counts, inputMask.counts, accumulated.counts, accumulatedMask.counts, weights.counts), begin, end);
        const bool* written = inputMask.kinds[kind];
        bool* accumulatedWritten = accumulatedMask.kinds[kind];
        float* accumulatedWeight = weights.kinds[kind];
        if (kind == kValueInteger)
        {
            const int32_t* values = input.integers;
            int32_t* kept = accumulated.integers;
            for (uint32_t i = begin; i < end; ++i)
            {
                if (!written[i])
                    continue;
                if (!accumulatedWritten[i])
                {
                    accumulatedWritten[i] = true;
                    accumulatedWeight[i] = -1.0f;
                }
                if (weight > accumulatedWeight[i])
                {
                    accumulatedWeight[i] = weight;
                    kept[i] = values[i];
                }
            }
        }
        else if (kind == kValueFloat)
        {
            const float* values = input.floats;
            float* sums = accumulated.floats;
            for (uint32_t i = begin; i < end; ++i)
            {
                if (!written[i])
                    continue;
                if (!accumulatedWritten[i])
                {
                    accumulatedWritten[i] = true;
                    accumulatedWeight[i] = 0;
                    sums[i] = 0;
                }
                accumulatedWeight[i] += weight;
                sums[i] += weight * values[i];
            }
        }
        else
        {
            const float4* values = input.Vectors(kind);
            float4* sums = accumulated.Vectors(kind);
            const bool rotations = kind == kValueRotation;
            for (uint32_t i = begin; i < end; ++i)
            {
                if (!written[i])
                    continue;
                if (!accumulatedWritten[i])
                {
                    accumulatedWritten[i] = true;
                    accumulatedWeight[i] = 0;
                    sums[i] = float4{0, 0, 0, 0};
                }
                accumulatedWeight[i] += weight;
                float4 value = values[i];
                if (rotations)
                    value = AlignRotation(value, sums[i]);
                sums[i] = sums[i] + value * weight;
            }
        }
    }
}

void CompleteValues(const ValueArray& defaults, const ValueArrayMask& accumulatedMask, const ValueArrayWeights& weights, ValueArray& values,
                    ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueInteger; ++kind)
    {
        selection.Range(kind, CommonCount(kind, defaults.counts, accumulatedMask.counts, weights.counts, values.counts), begin, end);
        const bool* written = accumulatedMask.kinds[kind];
        const float* weight = weights.kinds[kind];
        for (uint32_t i = begin; i < end; ++i)
        {
            if (!written[i])
                continue;
            const float missing = 1.0f - weight[i];
            if (kind == kValueFloat)
            {
                if (missing > 0)
                    values.floats[i] += missing * defaults.floats[i];
                continue;
            }
            float4& value = values.Vectors(kind)[i];
            if (missing > 0)
            {
                const float4 fallback = defaults.Vectors(kind)[i];
                value = value + (kind == kValueRotation ? AlignRotation(fallback, value) : fallback) * missing;
            }
            if (kind == kValueRotation)
                value = QuatNormalize(value);
        }
    }
}

void NormalizeWrittenRotations(const ValueArrayMask& mask, ValueArray& values, ValueSelection selection)
{
    uint32_t begin, end;
    selection.Range(kValueRotation, CommonCount(kValueRotation, mask.counts, values.counts), begin, end);
    for (uint32_t i = begin; i < end; ++i)
    {
        if (mask.kinds[kValueRotation][i])
            values.rotations[i] = QuatNormalize(values.rotations[i]);
    }
}

void BlendValuesAsLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, float weight,
                        ValueArray& accumulated, ValueArrayMask& accumulatedMask, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, defaults.counts, layer.counts, layerMask.counts, accumulated.counts, accumulatedMask.counts), begin, end);
        const bool* layerWritten = layerMask.kinds[kind];
        bool* written = accumulatedMask.kinds[kind];
        for (uint32_t i = begin; i < end; ++i)
        {
            if (!layerWritten[i])
                continue;
            if (kind == kValueInteger)
            {
                const int32_t base = written[i] ? accumulated.integers[i] : defaults.integers[i];
                accumulated.integers[i] = weight > 0.5f ? layer.integers[i] : base;
            }
            else if (kind == kValueFloat)
            {
                const float base = written[i] ? accumulated.floats[i] : defaults.floats[i];
                const float value = layer.floats[i];
                accumulated.floats[i] = additive ? base + weight * value : weight >= 1 ? value : base + weight * (value - base);
            }
            else
            {
                const float4 base = written[i] ? accumulated.Vectors(kind)[i] : defaults.Vectors(kind)[i];
                float4 value = layer.Vectors(kind)[i];
                float4 result;
                if (kind != kValueRotation)
                    result = additive ? base + value * weight : weight >= 1 ? value : base + (value - base) * weight;
                else if (additive)
                    result = QuatNormalize(QuatMultiply(base, QuatNormalize(float4{value.x * weight, value.y * weight, value.z * weight, value.w})));
                else if (weight >= 1)
                    result = value;
                else
                {
                    value = AlignRotation(value, base);
                    result = QuatNormalize(base + (value - base) * weight);
                }
                accumulated.Vectors(kind)[i] = result;
            }
            written[i] = true;
        }
    }
}
} // namespace kolvex
