/*
 * Flattens the chosen sub-meshes of a mesh into one list of triangles and edges with their areas
 * or lengths, so that a number from 0 to 1 can pick a primitive in proportion to its size.
 * BuildShapeMeshCache clears the cache, gathers the primitives with their total, and then, if
 * asked, has BuildLookup add evenly spaced entry points and tables of partial sums. FindPrimitive
 * jumps to the entry nearest its target and searches forwards or backwards from there, or walks
 * the list when there are no tables. The tables depend on the order and sizes of the primitives,
 * so they must be built again after either changes.
 */
#include "Runtime/ParticleSystem/kernels/ShapeMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/TriangleStrip.h"

namespace
{
// The indices of one sub-mesh as 32-bit values; those past the index bytes are left out.
void ReadSubMeshIndices(const SharedMeshData& data, const SharedMeshSubMesh& info, dynamic_array<uint32_t>& out)
{
    // Emptied before the range check, so a sub-mesh that starts past the buffer gives an empty
    // list and not the previous one's indices.
    out.resize_uninitialized(0);
    const size_t bytes = data.m_IndexBuffer.size();
    if (info.firstByte >= bytes)
        return;
    const bool sixteen = data.m_IndexFormat != kMeshIndexFormat32;
    const size_t size = sixteen ? 2 : 4;
    // Limits the count to the whole indices left in the buffer: with 10 bytes left, at most five
    // 16-bit or two 32-bit ones.
    const size_t count = std::min<size_t>(info.indexCount, (bytes - info.firstByte) / size);
    const uint8_t* from = data.m_IndexBuffer.data() + info.firstByte;
    out.resize_uninitialized(count);
    for (size_t k = 0; k < count; ++k)
    {
        if (sixteen)
        {
            uint16_t v;
            // Copied bytewise, since the start offset need not be aligned for the index type.
            std::memcpy(&v, from + 2 * k, 2);
            out[k] = v;
        }
        else
            std::memcpy(&out[k], from + 4 * k, 4);
    }
}

float MeshTriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Half the length of the cross product; a triangle with its corners on one line gets 0 and so
    // takes no share of the total.
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}
} // namespace

void ShapeMeshCache::Clear()
{
    // FindPrimitive takes an empty table as one that was not built, so emptying them here keeps
    // old sums from being used with new primitives.
    primitives.resize_uninitialized(0);
    lookup.resize_uninitialized(0);
    subMeshColors.resize_uninitialized(0);
    runningSizes.resize_uninitialized(0);
    descendingSizes.resize_uninitialized(0);
    totalSize = 0.0f;
}

void ShapeMeshCache::BuildLookup()
{
    // Needs the finished primitive list and its total, and tables that start out empty.
    const size_t count = primitives.size();
    if (count == 0)
        return;
    const size_t n = std::min(count, kMaxLookupEntries);
    const float step = totalSize / static_cast<float>(n);
    lookup.resize_uninitialized(n);
    size_t i = 0;
    float sum = 0.0f;
    for (size_t e = 0; e < n; ++e)
    {
        const float target = static_cast<float>(e) * step;
        // Passes the primitives that end at or before the target, so an entry holds the sum of the
        // sizes before its primitive. Sizes 1 and 3 with two entries give targets 0 and 2 and the
        // entries (sum 0, primitive 0) and (sum 1, primitive 1). Neither i nor sum starts over
        // between entries, so the list is passed once.
        while (i < count && !(sum + primitives[i].size > target))
            sum += primitives[i++].size;
        lookup[e] = ShapePrimitiveLookupEntry{sum, static_cast<uint32_t>(i)};
    }
    // Sizes past the float range leave the walks to themselves.
    if (!std::isfinite(totalSize))
        return;
    // The forward walk's sums are one running sum from the start, whichever entry it
    // starts from, since every entry holds that sum at its primitive.
    runningSizes.resize_uninitialized(count);
    // Added in the same order as the entry sums above. Rounding depends on that order, and the
    // search must stop where the walk would.
    sum = 0.0f;
    for (size_t j = 0; j < count; ++j)
        runningSizes[j] = sum += primitives[j].size;
    // The backward walk takes sizes off an entry's sum down to the entry below it.
    descendingSizes.resize_uninitialized(count);
    // Entry 0 has none below it. The value stored for a primitive is what is left once its own
    // size is taken off, that is, the sum at its start. Slots outside the spans between entries
    // are not written, and FindPrimitive reads none of them.
    for (size_t e = 1; e < n; ++e)
    {
        float left = lookup[e].cumulativeSize;
        for (size_t j = lookup[e].primitiveIndex; j > lookup[e - 1].primitiveIndex; --j)
            descendingSizes[j - 1] = left -= primitives[j - 1].size;
    }
}

bool BuildShapeMeshCache(const Mesh& mesh, bool useMaterialIndex, int32_t materialIndex, bool buildLookup, ShapeMeshCache& cache)
{
    return BuildShapeMeshCache(mesh.GetSharedMeshData(), useMaterialIndex, materialIndex, buildLookup, cache);
}

bool BuildShapeMeshCache(const SharedMeshData& data, bool useMaterialIndex, int32_t materialIndex, bool buildLookup, ShapeMeshCache& cache)
{
    // Cleared first, so a build that returns false leaves no primitives behind.
    cache.Clear();
    const StrideIterator positions = data.m_VertexData.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3);
    const uint32_t vertexCount = data.m_VertexData.GetVertexCount();
    const uint32_t subMeshCount = static_cast<uint32_t>(data.subMeshes.size());
    for (uint32_t s = 0; s < subMeshCount; ++s)
    {
        // Topologies are checked before anything is gathered, and just for the sub-meshes in use:
        // an unsupported one elsewhere in the mesh does no harm.
        const int32_t topology = data.subMeshes[s].topology;
        const bool used = !useMaterialIndex || static_cast<int32_t>(s) == materialIndex;
        if (used && topology != kMeshTopologyTriangles && topology != kMeshTopologyTriangleStrip && topology != kMeshTopologyLines &&
            topology != kMeshTopologyLineStrip)
            return false;
    }
    if (!positions)
        return false;
    // An index past the last vertex reads as the origin, so bad indices in the mesh can't read
    // outside the vertex data.
    auto position = [&](uint32_t v) { return v < vertexCount ? *positions.As<Vector3f>(v) : Vector3f(0.0f, 0.0f, 0.0f); };
    auto addLine = [&](uint32_t a, uint32_t b, uint32_t ordinal) {
        const float length = Magnitude(position(b) - position(a));
        // An edge repeats its second vertex as the third, which leaves no index unset.
        cache.primitives.push_back(ShapeEmissionPrimitive{length, a, b, b, ordinal});
        cache.totalSize += length;
    };
    dynamic_array<uint32_t> indices(kMemTempAlloc), triangles(kMemTempAlloc);
    // Counts the sub-meshes used, not their place in the mesh: with materialIndex 2 the primitives
    // carry ordinal 0 and there is a single colour.
    uint32_t ordinal = 0;
    for (uint32_t s = 0; s < subMeshCount; ++s)
    {
        if (useMaterialIndex && static_cast<int32_t>(s) != materialIndex)
            continue;
        const SharedMeshSubMesh& info = data.subMeshes[s];
        if (info.indexCount == 0)
        {
            // Without indices the vertices are joined in their stored order: four vertices give
            // the edges 0-1, 1-2 and 2-3. Writing v + 1 < vertexCount keeps an empty mesh from
            // wrapping below zero.
            for (uint32_t v = 0; v + 1 < vertexCount; ++v)
                addLine(v, v + 1, ordinal);
            cache.verticesPerPrimitive = 2;
            ++ordinal;
            continue;
        }
        ReadSubMeshIndices(data, info, indices);
        switch (info.topology)
        {
            case kMeshTopologyTriangles:
            case kMeshTopologyTriangleStrip:
            {
                const dynamic_array<uint32_t>* list = &indices;
                if (info.topology == kMeshTopologyTriangleStrip)
                {
                    triangles.resize_uninitialized(0);
                    // Strips become plain triangles first, so both topologies share the loop
                    // below.
                    AppendStripTriangles32(indices.data(), indices.size(), triangles);
                    list = &triangles;
                }
                // One or two indices left over at the end make no triangle and are dropped.
                for (size_t k = 0; k + 2 < list->size(); k += 3)
                {
                    const uint32_t a = (*list)[k], b = (*list)[k + 1], c = (*list)[k + 2];
                    const float area = MeshTriangleArea(position(a), position(b), position(c));
                    cache.primitives.push_back(ShapeEmissionPrimitive{area, a, b, c, ordinal});
                    cache.totalSize += area;
                }
                cache.verticesPerPrimitive = 3;
                break;
            }
            case kMeshTopologyLines:
                for (size_t k = 0; k + 1 < indices.size(); k += 2)
                    addLine(indices[k], indices[k + 1], ordinal);
                cache.verticesPerPrimitive = 2;
                break;
            default:
                // A strip shares its vertices, so the step is one index and not two. A repeated
                // index would add an edge of no length and is passed over.
                for (size_t k = 0; k + 1 < indices.size(); ++k)
                    if (indices[k] != indices[k + 1])
                        addLine(indices[k], indices[k + 1], ordinal);
                cache.verticesPerPrimitive = 2;
                break;
        }
        ++ordinal;
    }
    // Sub-mesh colours start white; a renderer's materials may tint them.
    cache.subMeshColors.resize_initialized(ordinal, 0xFFFFFFFFu);
    // Has to come after the loop, since the entry spacing is taken from the final total.
    if (buildLookup)
        cache.BuildLookup();
    return true;
}

void ShapeMeshCache::FindPrimitive(float x, uint32_t& index, float& fraction) const
{
    // These values stand for an empty mesh, for a total that is zero or NaN, and for a search that
    // finds nothing.
    index = 0;
    fraction = 0.0f;
    const size_t count = primitives.size();
    if (count == 0 || !(totalSize > 0.0f))
        return;
    const float s = x * totalSize;
    size_t i = 0;
    float m = 0.0f;
    size_t below = 0; // the primitive the backward walk's sums reach down to
    if (!lookup.empty())
    {
        const size_t n = lookup.size();
        // Takes the nearest entry, which may lie past the target, hence the backward search below.
        // With four entries x = 0.6 gives 2.4 and entry 2, while x = 0.9 gives 4 and is held to
        // entry 3. Testing slot > 0 before the cast keeps negative and NaN values out of the
        // unsigned conversion.
        const float slot = std::nearbyint(x * static_cast<float>(n));
        const size_t e = slot > 0.0f ? std::min(static_cast<size_t>(slot), n - 1) : 0;
        i = lookup[e].primitiveIndex;
        m = lookup[e].cumulativeSize;
        below = e > 0 ? lookup[e - 1].primitiveIndex : i;
    }
    if (m <= s)
    {
        if (!runningSizes.empty())
        {
            // The first primitive from the entry whose running sum reaches s: the sums
            // never fall, so where the walk would stop is where the search lands.
            const float* from = runningSizes.data() + i;
            const float* end = runningSizes.data() + count;
            // With sizes 1 and 3 and x = 0.75, s is 3 and the search starts at primitive 1. Its
            // running sum 4 is the first to reach s, and the fraction is (3 - (4 - 3)) / 3 = 2/3.
            const float* found = std::lower_bound(from, end, s);
            // Rounding, or x above 1, can put s past the last sum; the defaults then stand.
            if (found == end)
                return;
            i = static_cast<size_t>(found - runningSizes.data());
            const float size = primitives[i].size;
            index = static_cast<uint32_t>(i);
            fraction = size > 0.0f ? (s - (*found - size)) / size : 0.0f;
            return;
        }
        // The plain walk, used when the running sums were not built, stops at the same condition
        // as the search above.
        for (; i < count; ++i)
        {
            m += primitives[i].size;
            if (s <= m)
            {
                const float size = primitives[i].size;
                index = static_cast<uint32_t>(i);
                fraction = size > 0.0f ? (s - (m - size)) / size : 0.0f;
                return;
            }
        }
        return;
    }
    if (!descendingSizes.empty() && below < i)
    {
        // The highest primitive below the entry whose sum left below it is under s; the
        // sums fall going down, so the walk stops at the first one the search finds.
        const float* low = descendingSizes.data() + below;
        const float* high = descendingSizes.data() + i;
        // The stored sums rise with the index, so those under s come first, and the last of them
        // marks the primitive that contains s.
        const float* found = std::partition_point(low, high, [s](float left) { return s > left; });
        if (found != low)
        {
            i = static_cast<size_t>(found - descendingSizes.data()) - 1;
            index = static_cast<uint32_t>(i);
            const float size = primitives[i].size;
            // The stored sum is the one at the primitive's start, so the difference is the
            // distance into it.
            fraction = size > 0.0f ? (s - descendingSizes[i]) / size : 0.0f;
            return;
        }
        // Below the entry beneath: the walk goes on from there.
        i = below;
        m = descendingSizes[below];
    }
    // Takes sizes off one by one until the sum at a primitive's start falls below s. If none does,
    // the result stays at primitive 0 with fraction 0.
    while (i > 0)
    {
        m -= primitives[i - 1].size;
        --i;
        if (s > m)
        {
            const float size = primitives[i].size;
            index = static_cast<uint32_t>(i);
            fraction = size > 0.0f ? (s - m) / size : 0.0f;
            return;
        }
    }
}
