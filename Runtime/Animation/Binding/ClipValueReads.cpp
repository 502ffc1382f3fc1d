/*
 * Moves animated values from slot-indexed arrays or a clip's curve cache into poses and value
 * arrays. Cache reads go slot by slot: the entry's map gives the curve, the mask decides whether
 * the slot is written, and a column view picks the float for each of the three outputs. Both
 * triple functions share one float pass. Slots that are unmapped or masked out keep what the
 * outputs held.
 */
#include "Runtime/Animation/Binding/ClipValueReads.h"

#include <algorithm>

#include "Runtime/Animation/Director/PlayableEvaluation.h"

namespace kolvex
{
namespace
{
// A kind without a mask array, or an index past its count, counts as masked out, so an empty mask
// lets nothing through.
bool InTripleMask(const ValueArrayMask& mask, int kind, uint32_t index)
{
    return index < mask.counts.count[kind] && mask.kinds[kind] != nullptr && mask.kinds[kind][index];
}

// One of the three columns of the cache for curve k.
struct CacheColumn
{
    const ClipCurveCache& cache;
    int column;
    float operator[](int k) const
    {
        // For curve 5, column 0 reads pairs[10], column 1 pairs[11] and column 2 third[5], or
        // pairs[10] again when there is no third array.
        if (column == 2 && cache.third != nullptr)
            return cache.third[k];
        return cache.pairs[2 * k + (column == 1 ? 1 : 0)];
    }
};

void FloatTriples(const ClipCurveCache& cache, const ClipSet& set, const ClipSetEntry& entry, const ValueArrayMask& mask, ValueArray* outputs[3])
{
    // Only the first output's size is checked, so the other two must have at least as many slots.
    const uint32_t count = std::min(set.slotCounts.count[kValueFloat], outputs[0]->counts.count[kValueFloat]);
    for (uint32_t i = 0; i < count; ++i)
    {
        const int k = entry.floatMap != nullptr ? entry.floatMap[i] : -1;
        if (k < 0 || !InTripleMask(mask, kValueFloat, i))
            continue;
        for (int column = 0; column < 3; ++column)
            outputs[column]->floats[i] = CacheColumn{cache, column}[k];
    }
}
} // namespace

void PoseFromValues(uint32_t nodeCount, const SkeletonPose& defaults, const ValueArray& values, const NodeValueSlots* slots, SkeletonPose& output,
                    const int32_t* nodeFilter, uint32_t firstNode)
{
    // nodeCount is an end index, not a length: from node 2 with a count of 5, nodes 2, 3 and 4 are
    // visited.
    for (uint32_t node = firstNode; node < nodeCount; ++node)
    {
        if (nodeFilter != nullptr && nodeFilter[node] != -1)
            continue;
        // Starting from the default resets the parts without a slot, instead of keeping what the
        // output held before.
        xform x = defaults.m_X[node];
        const NodeValueSlots& slot = slots[node];
        if (slot.position != -1)
            x.t = values.positions[slot.position];
        if (slot.rotation != -1)
            x.q = values.rotations[slot.rotation];
        if (slot.scale != -1)
            x.s = values.scales[slot.scale];
        output.m_X[node] = x;
    }
}

void ValueTriplesFromClip(const ClipCurveCache& cache, const ClipSet& set, const ClipSetEntry& entry, const ValueArrayMask& mask, ValueArray& first,
                          ValueArray& second, ValueArray& third)
{
    ValueArray* outputs[3] = {&first, &second, &third};
    for (int kind : {int(kValuePosition), int(kValueScale)})
    {
        const int16_t* map = kind == kValuePosition ? entry.positionMap : entry.scaleMap;
        const uint32_t count = std::min(set.slotCounts.count[kind], first.counts.count[kind]);
        for (uint32_t i = 0; i < count; ++i)
        {
            const int k = map != nullptr ? map[i] : -1;
            if (k < 0 || !InTripleMask(mask, kind, i))
                continue;
            for (int column = 0; column < 3; ++column)
            {
                const CacheColumn values{cache, column};
                // The map gives the x curve, with y and z in the next two: for k = 5 the first
                // output takes pairs[10], [12] and [14].
                outputs[column]->Vectors(kind)[i] = float4{values[k], values[k + 1], values[k + 2], 0};
            }
        }
    }
    const uint32_t rotations = std::min(set.slotCounts.count[kValueRotation], first.counts.count[kValueRotation]);
    for (uint32_t i = 0; i < rotations; ++i)
    {
        const int q = entry.quaternionMap != nullptr ? entry.quaternionMap[i] : -1;
        const int e = entry.eulerMap != nullptr ? entry.eulerMap[i] : -1;
        if ((q < 0 && e < 0) || !InTripleMask(mask, kValueRotation, i))
            continue;
        for (int column = 0; column < 3; ++column)
        {
            const CacheColumn values{cache, column};
            // A quaternion curve wins when a slot has both kinds. The order map is read only for
            // Euler slots and must exist whenever the Euler map has an entry.
            if (q >= 0)
                outputs[column]->rotations[i] = float4{values[q], values[q + 1], values[q + 2], values[q + 3]};
            else
                outputs[column]->rotations[i] = EulerToQuaternion(float4{values[e], values[e + 1], values[e + 2], 0}, uint8_t(entry.eulerOrderMap[i]));
        }
    }
    FloatTriples(cache, set, entry, mask, outputs);
}

void FloatTriplesFromCache(const ClipCurveCache& cache, const ClipSet& set, const ClipSetEntry& entry, const ValueArrayMask& mask, ValueArray& first,
                           ValueArray& second, ValueArray& third)
{
    ValueArray* outputs[3] = {&first, &second, &third};
    FloatTriples(cache, set, entry, mask, outputs);
}
} // namespace kolvex
