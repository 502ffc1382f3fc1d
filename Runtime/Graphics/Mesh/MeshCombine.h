#pragma once
// Builds one mesh from sub-meshes of others: their vertex ranges one after another,
// optionally placed by each instance's matrix, texture coordinates for lightmaps made
// from per-instance scale-offsets, skins appended with their bone indices moved past the
// bind poses before them, and either one merged sub-mesh or one sub-mesh per instance.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    // Supplies the channels it has in place of the mesh's; same vertex count.
    Mesh* additionalStreamsMesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    // Scale x, scale y, offset x, offset y of the second and third texture sets.
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
    int32_t vertexOffset = 0;
};

// Replaces the destination's contents (its name stays). A destination that scripts may
// not read, or that is among the instances, is an error and stays as it was; an instance
// that cannot be combined is a warning and is left out.
void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& destination, bool mergeSubMeshes, bool useMatrices);

// Whether combining may use the processor's eight-lane instructions where it has them
// (on by default). Both widths give the same meshes; tests run each.
void AllowCombineWideLanes(bool allowed);
// Whether, of those, the sixteen-lane ones may be used where the processor has them (on by
// default; they also need the eight-lane ones allowed). Tests run with and without.
void AllowCombineSixteenLanes(bool allowed);
