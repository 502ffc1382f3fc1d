/*
 * Allocates sets of animation values with their written flags and weights, and mixes such sets
 * either by weighted sum or by stacking layers. For a weighted sum, a cleared mask starts the
 * pass, each input goes through AccumulateValues, and CompleteValues then fills in the missing
 * weight from the defaults. For layers, BlendValuesAsLayer runs once per layer, and the result of
 * one call is the base of the next. The written flags tie both paths together: an unset flag means
 * the stored value is stale and must not be read. The operations that take a selection get their
 * index range from ValueSelection::Range, applied to the smallest count of the records involved.
 */
#include "Runtime/Animation/Evaluation/ValueArray.h"

#include "Runtime/Animation/Evaluation/ValueLanes.h"

#include <cstring>
#include <new>

namespace kolvex
{
namespace
{
// Each record and its arrays share one allocation: the header, then the arrays in kind order.
size_t ValueArrayBytes(const ValueArrayCounts& counts)
{
    // The first count is widened to size_t, so the sum and the products below are done in that
    // type rather than in 32 bits.
    const size_t vectors = size_t(counts.count[kValuePosition]) + counts.count[kValueRotation] + counts.count[kValueScale];
    // The 16-byte vectors come before the 4-byte kinds, so no padding is needed between arrays.
    // Counts of 2, 1, 1, 3 and 2 need 4 × 16 + 3 × 4 + 2 × 4 = 84 bytes after the header.
    // CreateValueArray must walk the block in this same order.
    return memory::AlignUp(sizeof(ValueArray), 16) + vectors * sizeof(float4) + size_t(counts.count[kValueFloat]) * sizeof(float) +
           size_t(counts.count[kValueInteger]) * sizeof(int32_t);
}

// Serves both the mask (bool elements) and the weights (float elements): one element per value of
// every kind, all in one block behind the record.
template<typename Record, typename Element>
Record* CreatePerValueRecord(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator)
{
    // Rounding the header up keeps the first array on a 16-byte boundary, whatever the size of the
    // record.
    const size_t header = memory::AlignUp(sizeof(Record), 16);
    void* block = allocator.Allocate(header + size_t(counts.Total()) * sizeof(Element), 16);
    if (block == nullptr)
        return nullptr;
    // Placement construction sets the record's fields inside the raw block; the arrays behind it
    // are filled separately below.
    Record* record = new (block) Record{};
    record->counts = counts;
    Element* cursor = reinterpret_cast<Element*>(static_cast<uint8_t*>(block) + header);
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        // An empty kind gets the same pointer as the kind after it, so a pointer says nothing
        // without its count. Counts of 2, 1, 0, 3 and 1 give start offsets 0, 2, 3, 3 and 6.
        record->kinds[kind] = cursor;
        // Zero bytes read as false in a mask and as 0.0 in weights, so one fill suits both element
        // types.
        std::memset(static_cast<void*>(cursor), 0, counts.count[kind] * sizeof(Element));
        cursor += counts.count[kind];
    }
    return record;
}

using lanes::AlignLanes;
using lanes::Broadcast;
using lanes::Lanes;
using lanes::Load;
using lanes::NormalizeLanes;
using lanes::Store;
using lanes::ToFloat4;

// Whether every flag of the range holds the value (flags are stored as bytes 0 and 1).
bool AllFlags(const bool* flags, uint32_t begin, uint32_t end, bool value)
{
    // Searches for the opposite byte and succeeds when there is none. An empty range holds both
    // for true and for false, so callers must not conclude from success that there is a value to
    // process.
    return begin >= end || std::memchr(flags + begin, value ? 0 : 1, end - begin) == nullptr;
}

// The rotation is aligned before it is weighted, because a quaternion and its negation are the
// same rotation but would cancel out in a sum.
template<bool kRotations>
KOLVEX_VECTOR_INLINE Lanes AddContribution(Lanes sum, Lanes value, Lanes weights)
{
    if constexpr (kRotations)
        value = AlignLanes(value, sum);
    return sum + value * weights;
}

// Adds one input to the running sums. All three paths give the same result; the first two only
// skip the flag tests when the whole range is uniform. With weights 0.25 and 0.5 on values 4 and
// 8, the sum is 1 + 4 = 5 and the weight 0.75; nothing is divided by the weight here or later.
template<bool kRotations>
void AccumulateVectors(const float4* values, const bool* written, float weight, float4* sums, bool* accumulatedWritten, float* accumulatedWeight,
                       uint32_t begin, uint32_t end)
{
    const Lanes weights = Broadcast(weight);
    if (AllFlags(written, begin, end, true))
    {
        // Every value contributes: when none or all of them were written before, the
        // loops need no flag per value (the usual case of every input of a mixer).
        if (AllFlags(accumulatedWritten, begin, end, true))
        {
            for (uint32_t i = begin; i < end; ++i)
                Store(sums[i], AddContribution<kRotations>(Load(sums[i]), Load(values[i]), weights));
            for (uint32_t i = begin; i < end; ++i)
                accumulatedWeight[i] += weight;
            return;
        }
        if (AllFlags(accumulatedWritten, begin, end, false))
        {
            // The first contribution starts from a zero sum and a zero weight.
            for (uint32_t i = begin; i < end; ++i)
                Store(sums[i], AddContribution<kRotations>(Broadcast(0.0f), Load(values[i]), weights));
            // Adding to 0.0f matches the general loop bit for bit: a weight of -0 becomes +0 in
            // both.
            for (uint32_t i = begin; i < end; ++i)
                accumulatedWeight[i] = 0.0f + weight;
            if (begin < end)
                std::memset(accumulatedWritten + begin, 1, end - begin);
            return;
        }
    }
    // Reached when the input wrote only part of the range, or when the earlier flags are mixed.
    for (uint32_t i = begin; i < end; ++i)
    {
        if (!written[i])
            continue;
        // On a first contribution the old sum and weight are ignored rather than read. Clearing
        // the mask is therefore enough to restart a pass, and stale numbers in the other two
        // arrays do no harm.
        const bool first = !accumulatedWritten[i];
        const Lanes sum = first ? Broadcast(0.0f) : Load(sums[i]);
        const float total = first ? 0.0f : accumulatedWeight[i];
        Store(sums[i], AddContribution<kRotations>(sum, Load(values[i]), weights));
        accumulatedWeight[i] = total + weight;
        accumulatedWritten[i] = true;
    }
}

// Turns the sums into final values in place. Continuing the example of sum 5 and weight 0.75, a
// default of 2 adds 0.25 × 2, giving 5.5.
template<bool kRotations>
void CompleteVectors(const float4* defaults, const bool* written, const float* weights, float4* values, uint32_t begin, uint32_t end)
{
    for (uint32_t i = begin; i < end; ++i)
    {
        if (!written[i])
            continue;
        // A total weight above 1 makes this negative and the sum stays as it is: weights 0.75 and
        // 0.5 leave a position at 1.25 times its average.
        const float missing = 1.0f - weights[i];
        Lanes value = Load(values[i]);
        if (missing > 0)
        {
            Lanes fallback = Load(defaults[i]);
            // Here the default is turned towards the sum, not the other way round, so that the two
            // add up instead of cancelling.
            if constexpr (kRotations)
                fallback = AlignLanes(fallback, value);
            value = value + fallback * Broadcast(missing);
        }
        // Needed even when no default was added, since a weighted sum of unit quaternions is in
        // general not of unit length. It has to follow the default's share, which changes the
        // length again.
        if constexpr (kRotations)
            value = NormalizeLanes(value);
        Store(values[i], value);
    }
}

// Passed as a template argument, so the choice is made at compile time and the loops hold no test
// of the mode.
enum class LayerMode
{
    kAdditive,
    // Chosen for override weights of 1 and more, so a weight above 1 does not overshoot the layer.
    kReplace,
    // Override weights below 1. At weight 0 the base is still stored and marked written, which
    // brings a default into the accumulated values.
    kBlend,
};

// Arguments of one vector kind. The pointers address the start of each array, and begin and end
// index into it, so they are not offset by begin.
struct LayerVectors
{
    const float4* defaults;
    const float4* layer;
    const bool* layerWritten;
    float4* accumulated;
    // Flags of the accumulated values: read to pick the base, then set for the blended values.
    bool* written;
    float weight;
    uint32_t begin;
    uint32_t end;
};

// Where a layer blend takes its base values from: per value by the accumulated flag, or
// from the accumulated values or the defaults for the whole range.
enum class LayerBase
{
    kEither,
    // Correct only when every flag of the range is set; kDefaults likewise needs every flag clear.
    // BlendLayerVectors checks this before choosing either.
    kAccumulated,
    kDefaults,
};

// One vector kind blended as a layer in one mode, value by value as the rules say. With
// kEveryLayerValue the layer wrote every value of the range and the caller marks them
// written.
template<bool kRotations, LayerMode kMode, LayerBase kBase, bool kEveryLayerValue>
void BlendLayerVectorRange(const LayerVectors& v)
{
    const float weight = v.weight;
    const Lanes weights = Broadcast(weight);
    const float4* defaults = v.defaults;
    const float4* layer = v.layer;
    const bool* layerWritten = v.layerWritten;
    float4* accumulated = v.accumulated;
    bool* written = v.written;
    for (uint32_t i = v.begin; i < v.end; ++i)
    {
        if (!kEveryLayerValue && !layerWritten[i])
            continue;
        // May refer to the very element that is stored below, so the base has to be read before
        // the store.
        const float4& baseValue = kBase == LayerBase::kAccumulated ? accumulated[i]
                                  : kBase == LayerBase::kDefaults  ? defaults[i]
                                  : written[i]                     ? accumulated[i]
                                                                   : defaults[i];
        // Copies the layer's value unchanged, without normalising rotations. Only partly written
        // layers get here, as BlendLayerVectors moves a full range in one block.
        if constexpr (kMode == LayerMode::kReplace)
            accumulated[i] = layer[i];
        else if constexpr (kRotations && kMode == LayerMode::kAdditive)
        {
            // Scaling x, y and z but not w shrinks the angle once the result is normalised. A
            // layer of (0, 0, 0.6, 0.8) at weight 0.5 becomes (0, 0, 0.3, 0.8), about (0, 0, 0.35,
            // 0.94) at unit length. The scaled rotation is the right-hand factor; swapping the
            // operands would give a different rotation.
            const Lanes value = Load(layer[i]);
            const Lanes scaled = Lanes{value[0] * weight, value[1] * weight, value[2] * weight, value[3]};
            Store(accumulated[i], NormalizeLanes(Load(QuatMultiply(baseValue, ToFloat4(NormalizeLanes(scaled))))));
        }
        else
        {
            const Lanes base = Load(baseValue);
            Lanes value = Load(layer[i]);
            // Scales are added like positions, not multiplied: base 1, layer 0.2 and weight 0.5
            // give 1.1.
            if constexpr (kMode == LayerMode::kAdditive)
                Store(accumulated[i], base + value * weights);
            else if constexpr (kRotations)
            {
                // Without this, a layer stored with the opposite sign would blend the long way
                // round, or through a near-zero quaternion that has no useful direction.
                value = AlignLanes(value, base);
                Store(accumulated[i], NormalizeLanes(base + (value - base) * weights));
            }
            else
                Store(accumulated[i], base + (value - base) * weights);
        }
        if (!kEveryLayerValue)
            written[i] = true;
    }
}

// A layer that wrote every value of the range (the usual case) needs neither its flag per
// value nor, where the values below were written everywhere or nowhere, the base's choice.
template<bool kRotations, LayerMode kMode>
void BlendLayerVectors(const LayerVectors& v)
{
    if (v.begin >= v.end)
        return;
    // With gaps in the layer's flags, each value must be tested and marked on its own.
    if (!AllFlags(v.layerWritten, v.begin, v.end, true))
    {
        BlendLayerVectorRange<kRotations, kMode, LayerBase::kEither, false>(v);
        return;
    }
    // Replacing needs no base, so neither the defaults nor the accumulated flags are consulted.
    // memmove also permits the layer and the accumulated values to overlap.
    if constexpr (kMode == LayerMode::kReplace)
        std::memmove(static_cast<void*>(v.accumulated + v.begin), v.layer + v.begin, (v.end - v.begin) * sizeof(float4));
    else if (AllFlags(v.written, v.begin, v.end, true))
        BlendLayerVectorRange<kRotations, kMode, LayerBase::kAccumulated, true>(v);
    else if (AllFlags(v.written, v.begin, v.end, false))
        BlendLayerVectorRange<kRotations, kMode, LayerBase::kDefaults, true>(v);
    else
        BlendLayerVectorRange<kRotations, kMode, LayerBase::kEither, true>(v);
    // Must come after the blending: the base is chosen from these flags, and setting them earlier
    // would make stale values pass for accumulated ones.
    std::memset(v.written + v.begin, 1, v.end - v.begin);
}

// Values whose flag is clear keep what the destination held.
template<typename Value>
void CopyWritten(const Value* source, Value* destination, const bool* written, uint32_t begin, uint32_t end)
{
    // An empty range also ends here, as AllFlags holds for it.
    if (AllFlags(written, begin, end, true))
    {
        if (begin < end)
            std::memmove(static_cast<void*>(destination + begin), source + begin, (end - begin) * sizeof(Value));
        return;
    }
    if (AllFlags(written, begin, end, false))
        return;
    for (uint32_t i = begin; i < end; ++i)
    {
        if (written[i])
            destination[i] = source[i];
    }
}

// The smallest count of the kind among the records.
template<typename... Counts>
uint32_t CommonCount(int kind, const ValueArrayCounts& first, const Counts&... rest)
{
    // The fold below compares the records one after another: counts of 5, 3 and 4 go from 5 to 3
    // and stay at 3.
    uint32_t count = first.count[kind];
    ((count = rest.count[kind] < count ? rest.count[kind] : count), ...);
    return count;
}
} // namespace

// Kinds outside the scope get the empty range 0 to 0, so callers can loop over every kind without
// testing the scope themselves.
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
    // Floats and integers map to -1 and stay empty in the root scope. An index at or past the
    // count is also dropped: with root indices 2, 5 and -1 and four values of each kind, position
    // yields 2 to 3, while rotation and scale yield nothing.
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
    // Captures the cursor by reference and advances it, so the order of the three calls below
    // decides the layout of the block.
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
    // The cursor now stands behind whole 16-byte vectors, which suits the alignment of floats, and
    // of the integers after them.
    values->floats = reinterpret_cast<float*>(cursor);
    std::memset(cursor, 0, counts.count[kValueFloat] * sizeof(float));
    cursor += counts.count[kValueFloat] * sizeof(float);
    values->integers = reinterpret_cast<int32_t*>(cursor);
    std::memset(cursor, 0, counts.count[kValueInteger] * sizeof(int32_t));
    return values;
}

// The arrays live in the record's own block, so this one release frees them too, and pointers
// taken from the record become invalid. The allocator must be the one that created it.
void DestroyValueArray(ValueArray* values, memory::RuntimeBaseAllocator& allocator)
{
    memory::DeallocateIfNotNull(allocator, values);
}

// Copies every value regardless of any mask. Destination values beyond the common count stay
// untouched, and memcpy requires that the two records do not share arrays.
void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    for (int kind = kValuePosition; kind <= kValueScale; ++kind)
        std::memcpy(destination.Vectors(kind), source.Vectors(kind), CommonCount(kind, source.counts, destination.counts) * sizeof(float4));
    std::memcpy(destination.floats, source.floats, CommonCount(kValueFloat, source.counts, destination.counts) * sizeof(float));
    std::memcpy(destination.integers, source.integers, CommonCount(kValueInteger, source.counts, destination.counts) * sizeof(int32_t));
}

// The mask is only read; a caller that tracks what the destination holds has to update its own
// flags, for example with OrValueMask.
void CopyValueArray(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, source.counts, destination.counts, mask.counts), begin, end);
        const bool* written = mask.kinds[kind];
        if (kind == kValueFloat)
            CopyWritten(source.floats, destination.floats, written, begin, end);
        else if (kind == kValueInteger)
            CopyWritten(source.integers, destination.integers, written, begin, end);
        else
            CopyWritten(source.Vectors(kind), destination.Vectors(kind), written, begin, end);
    }
}

// A new mask has every flag clear, which is the state an accumulation or a stack of layers starts
// from.
ValueArrayMask* CreateValueArrayMask(const ValueArrayCounts& counts, memory::RuntimeBaseAllocator& allocator)
{
    return CreatePerValueRecord<ValueArrayMask, bool>(counts, allocator);
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::RuntimeBaseAllocator& allocator)
{
    memory::DeallocateIfNotNull(allocator, mask);
}

// Setting false over a selection restarts accumulation for those values; their sums and weights
// need no reset.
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

// Afterwards a value counts as written when either mask had it. Destination flags past the common
// count are kept.
void OrValueMask(const ValueArrayMask& source, ValueArrayMask& destination, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, source.counts, destination.counts), begin, end);
        for (uint32_t i = begin; i < end; ++i)
            destination.kinds[kind][i] = destination.kinds[kind][i] | source.kinds[kind][i];
    }
}

// Narrows the destination to values that both masks hold. Flags past the source's count are not
// cleared, so a shorter source does not limit the values it lacks.
void AndValueMask(const ValueArrayMask& source, ValueArrayMask& destination, ValueSelection selection)
{
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, source.counts, destination.counts), begin, end);
        // A source set everywhere (a layer without a mask) changes nothing.
        if (AllFlags(source.kinds[kind], begin, end, true))
            continue;
        for (uint32_t i = begin; i < end; ++i)
            destination.kinds[kind][i] = destination.kinds[kind][i] & source.kinds[kind][i];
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

// Covers every value of every kind, without a selection.
void FillValueWeights(ValueArrayWeights& weights, float value)
{
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        for (uint32_t i = 0; i < weights.counts.count[kind]; ++i)
            weights.kinds[kind][i] = value;
    }
}

// Adds one weighted input. Calls for the same pass share the accumulated values, mask and weights,
// and the three must stay together: the mask tells whether the other two hold anything for a
// value.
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
                // Starting at -1 lets a first contribution of weight 0 win. The comparison below
                // is strict, so of two inputs with weight 0.5 the earlier one stays.
                if (!accumulatedWritten[i])
                {
                    accumulatedWritten[i] = true;
                    accumulatedWeight[i] = -1.0f;
                }
                if (weight > accumulatedWeight[i])
                {
                    // For integers the weight array holds the largest weight so far, not a sum.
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
                    // The old sum and weight may be left over from an earlier pass, so both are
                    // reset before the first addition.
                    accumulatedWritten[i] = true;
                    accumulatedWeight[i] = 0;
                    sums[i] = 0;
                }
                accumulatedWeight[i] += weight;
                sums[i] += weight * values[i];
            }
        }
        else if (kind == kValueRotation)
            AccumulateVectors<true>(input.rotations, written, weight, accumulated.rotations, accumulatedWritten, accumulatedWeight, begin, end);
        else
            AccumulateVectors<false>(input.Vectors(kind), written, weight, accumulated.Vectors(kind), accumulatedWritten, accumulatedWeight, begin, end);
    }
}

// Run this once per pass, after the last input. The weights are not raised to 1 here, so a second
// call would add the default's share again: at weight 0.75 and default 2, another 0.5.
void CompleteValues(const ValueArray& defaults, const ValueArrayMask& accumulatedMask, const ValueArrayWeights& weights, ValueArray& values,
                    ValueSelection selection)
{
    uint32_t begin, end;
    // Stops before the integers, whose weight is a maximum and gives no missing share.
    for (int kind = 0; kind < kValueInteger; ++kind)
    {
        selection.Range(kind, CommonCount(kind, defaults.counts, accumulatedMask.counts, weights.counts, values.counts), begin, end);
        const bool* written = accumulatedMask.kinds[kind];
        const float* weight = weights.kinds[kind];
        if (kind == kValueFloat)
        {
            for (uint32_t i = begin; i < end; ++i)
            {
                if (!written[i])
                    continue;
                const float missing = 1.0f - weight[i];
                // Floats follow the same rule as vectors: a total above 1 is neither reduced nor
                // divided out.
                if (missing > 0)
                    values.floats[i] += missing * defaults.floats[i];
            }
        }
        else if (kind == kValueRotation)
            CompleteVectors<true>(defaults.rotations, written, weight, values.rotations, begin, end);
        else
            CompleteVectors<false>(defaults.Vectors(kind), written, weight, values.Vectors(kind), begin, end);
    }
}

// Touches rotations only and reads no weights, so a total below 1 is not filled up from a default.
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

// Blends one layer over what the earlier calls left. Order matters, since each call reads the
// accumulated values as its base; the defaults serve only for values that no earlier layer wrote.
void BlendValuesAsLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, float weight,
                        ValueArray& accumulated, ValueArrayMask& accumulatedMask, ValueSelection selection)
{
    // The mode is the same for every value of a call: each kind and mode has its own loop.
    const LayerMode mode = additive ? LayerMode::kAdditive : weight >= 1 ? LayerMode::kReplace : LayerMode::kBlend;
    uint32_t begin, end;
    for (int kind = 0; kind < kValueKindCount; ++kind)
    {
        selection.Range(kind, CommonCount(kind, defaults.counts, layer.counts, layerMask.counts, accumulated.counts, accumulatedMask.counts), begin, end);
        const bool* layerWritten = layerMask.kinds[kind];
        bool* written = accumulatedMask.kinds[kind];
        if (kind == kValueInteger)
        {
            for (uint32_t i = begin; i < end; ++i)
            {
                if (!layerWritten[i])
                    continue;
                // The additive flag plays no part for integers: they are picked, never summed.
                const int32_t base = written[i] ? accumulated.integers[i] : defaults.integers[i];
                // A weight of exactly 0.5 keeps the base. The store is still needed then, because
                // the base may be a default that the accumulated array does not hold yet.
                accumulated.integers[i] = weight > 0.5f ? layer.integers[i] : base;
                written[i] = true;
            }
        }
        else if (kind == kValueFloat)
        {
            for (uint32_t i = begin; i < end; ++i)
            {
                if (!layerWritten[i])
                    continue;
                const float base = written[i] ? accumulated.floats[i] : defaults.floats[i];
                const float value = layer.floats[i];
                // With base 10, layer 4 and weight 0.25, additive gives 11 and override 8.5. At
                // weight 1 the layer's value is taken directly, which avoids the rounding of base
                // + (value - base).
                accumulated.floats[i] = additive ? base + weight * value : weight >= 1 ? value : base + weight * (value - base);
                written[i] = true;
            }
        }
        else
        {
            // The initialisers follow the field order of LayerVectors; several neighbours share a
            // type, so a swapped pair would still compile.
            const LayerVectors vectors{defaults.Vectors(kind), layer.Vectors(kind), layerWritten, accumulated.Vectors(kind), written, weight, begin, end};
            const bool rotations = kind == kValueRotation;
            // Turns the run-time mode and kind into template arguments once per kind, outside the
            // loops over the values.
            switch (mode)
            {
                case LayerMode::kAdditive:
                    rotations ? BlendLayerVectors<true, LayerMode::kAdditive>(vectors) : BlendLayerVectors<false, LayerMode::kAdditive>(vectors);
                    break;
                case LayerMode::kReplace:
                    rotations ? BlendLayerVectors<true, LayerMode::kReplace>(vectors) : BlendLayerVectors<false, LayerMode::kReplace>(vectors);
                    break;
                case LayerMode::kBlend:
                    rotations ? BlendLayerVectors<true, LayerMode::kBlend>(vectors) : BlendLayerVectors<false, LayerMode::kBlend>(vectors);
                    break;
            }
        }
    }
}
} // namespace kolvex
