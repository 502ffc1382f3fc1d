#pragma once
// The shape module's emission cache of a mesh source: the mesh's primitives (triangles,
// or line segments) with their areas or lengths, at most 50 entries of a lookup table
// over the running sum of those sizes, and one colour per used sub-mesh. Built from the
// mesh's CPU data when the source or its sub-mesh settings change. Beside the table the
// cache keeps each primitive's running sums as the walks from the entries reach them, so
// a sample finds its primitive by a binary search with the walk's exact result.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
struct SharedMeshData;

struct ShapeEmissionPrimitive
{
    float size;
    uint32_t i0, i1, i2; // a line keeps its second end in i1 and i2
    uint32_t subMeshOrdinal;
};

struct ShapePrimitiveLookupEntry
{
    float cumulativeSize; // of the primitives before this one
    uint32_t primitiveIndex;
};

struct ShapeMeshCache
{
    static constexpr size_t kMaxLookupEntries = 50;

    dynamic_array<ShapeEmissionPrimitive> primitives;
    dynamic_array<ShapePrimitiveLookupEntry> lookup;
    dynamic_array<uint32_t> subMeshColors; // packed RGBA, red in the low byte
    // With the lookup table: the running sum through each primitive, as the forward walk
    // from any entry adds it up, and the sum left below each primitive as the backward
    // walk from the next entry above takes it off.
    dynamic_array<float> runningSizes;
    dynamic_array<float> descendingSizes;
    float totalSize = 0.0f;
    int32_t verticesPerPrimitive = 3;

    void Clear();
    // The lookup table over the primitives and the walks' sums.
    void BuildLookup();
    // The primitive the running sum reaches x * totalSize in and the fraction within it,
    // starting from the nearest lookup entry; primitive 0 at fraction 0 when none holds it
    // (an empty or zero-size cache).
    void FindPrimitive(float x, uint32_t& index, float& fraction) const;
};

// The cache of the mesh's sub-meshes (only materialIndex when useMaterialIndex), the
// lookup table when lookup is asked for. False, and the cache empty, for a mesh without
// positions or with quads, points or an unknown topology. The mesh form reads the mesh's
// shared data; a sprite's mesh comes as shared data of its own.
bool BuildShapeMeshCache(const SharedMeshData& data, bool useMaterialIndex, int32_t materialIndex, bool lookup, ShapeMeshCache& cache);
bool BuildShapeMeshCache(const Mesh& mesh, bool useMaterialIndex, int32_t materialIndex, bool lookup, ShapeMeshCache& cache);
