/*
 * Merges vertices with equal positions, and with matching attributes where these are given, in one
 * pass that compacts the arrays in place. The input is checked first, so a refusal leaves it as it
 * was. Each vertex is then looked up among the survivors in its hash bucket and either takes a
 * survivor's number or becomes the next survivor. The remap filled on the way rewrites the indices
 * at the end. The position-only entry takes the same path with an empty attribute array.
 */
#include "Runtime/Misc/WeldVertices.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int32_t kNone = -1;

bool AttributesMatch(const WeldVertexAttribute& a, const WeldVertexAttribute& b)
{
    for (int k = 0; k < 4; ++k)
    {
        // The negated <= also rejects NaN, for which every such comparison is false; a plain >
        // would let NaN count as a match.
        if (!(std::fabs(a.values[k] - b.values[k]) <= 1e-6f) || a.integers[k] != b.integers[k])
            return false;
    }
    return true;
}

size_t TableSizeFor(size_t count)
{
    // A power of two lets size - 1 serve as a bit mask: 5 vertices give 8 buckets and mask 7,
    // while 0 or 1 vertices give one bucket.
    size_t size = 1;
    while (size < count)
        size <<= 1;
    return size;
}

void FillIdentity(dynamic_array<int32_t>& remap, size_t count)
{
    remap.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        remap[i] = static_cast<int32_t>(i);
}

// The caller's data must agree with itself before anything is moved.
bool CheckWeldInput(const dynamic_array<Vector3f>& positions, const dynamic_array<WeldVertexAttribute>& attributes,
                    const dynamic_array<uint32_t>& indices)
{
    const size_t count = positions.size();
    if (count > static_cast<size_t>(INT32_MAX))
    {
        ErrorString(FormatString("WeldVertices: %zu vertices are more than a remap can number", count).c_str());
        return false;
    }
    if (!attributes.empty() && attributes.size() != count)
    {
        ErrorString(FormatString("WeldVertices: %zu attribute records for %zu vertices", attributes.size(), count).c_str());
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i)
    {
        if (indices[i] >= count)
        {
            ErrorString(FormatString("WeldVertices: index %u at %zu is outside the %zu vertices", indices[i], i, count).c_str());
            return false;
        }
    }
    return true;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<WeldVertexAttribute>& attributes, dynamic_array<uint32_t>& indices,
                  dynamic_array<int32_t>& remap)
{
    const size_t count = positions.size();
    if (!CheckWeldInput(positions, attributes, indices))
    {
        FillIdentity(remap, count);
        return false;
    }

    const bool hasAttributes = !attributes.empty();
    const size_t tableSize = TableSizeFor(count);
    const uint32_t mask = static_cast<uint32_t>(tableSize - 1);
    remap.resize_uninitialized(count);

    // Bucket heads first, then the next link of every output vertex.
    int32_t* table = static_cast<int32_t*>(NUVRO_MALLOC(kMemTempAlloc, (tableSize + count) * sizeof(int32_t)));
    int32_t* heads = table;
    int32_t* next = table + tableSize;
    for (size_t b = 0; b < tableSize; ++b)
        heads[b] = kNone;

    Vector3f* position = positions.data();
    WeldVertexAttribute* attribute = attributes.data();
    int32_t outputCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f p = position[i];
        const uint32_t bucket = WeldPositionHash(p) & mask;
        int32_t match = kNone;
        // Links hold output numbers, so position[f] is a survivor already in its final slot, not
        // input vertex f.
        for (int32_t f = heads[bucket]; f != kNone; f = next[f])
        {
            const Vector3f& q = position[f];
            if (q.x == p.x && q.y == p.y && q.z == p.z && (!hasAttributes || AttributesMatch(attribute[f], attribute[i])))
            {
                match = f;
                break;
            }
        }
        if (match != kNone)
        {
            remap[i] = match;
            continue;
        }
        // outputCount never exceeds i, so a survivor only overwrites a slot that has been read
        // already.
        remap[i] = outputCount;
        position[outputCount] = p;
        if (hasAttributes)
            attribute[outputCount] = attribute[i];
        // The new survivor goes to the front of its chain, so later lookups test the newest first.
        next[outputCount] = heads[bucket];
        heads[bucket] = outputCount;
        ++outputCount;
    }
    NUVRO_FREE(kMemTempAlloc, table);

    // Without a merge every vertex was written back to its own slot and the remap is the identity,
    // so nothing is left to apply.
    if (static_cast<size_t>(outputCount) == count)
        return false;

    positions.resize_uninitialized(static_cast<size_t>(outputCount));
    if (hasAttributes)
        attributes.resize_uninitialized(static_cast<size_t>(outputCount));
    // CheckWeldInput has bounded every index, so this lookup stays inside the remap.
    for (uint32_t& index : indices)
        index = static_cast<uint32_t>(remap[index]);
    return true;
}

bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    dynamic_array<WeldVertexAttribute> noAttributes(kMemTempAlloc);
    return WeldVertices(positions, noAttributes, indices, remap);
}
