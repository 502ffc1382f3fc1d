#pragma once
// Generators of parametric shapes: each computes the positions and faces of one shape,
// creates a new game object carrying an editable mesh of them, names the object after the
// shape and returns the editable mesh.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace Nuvro::MeshBuilding
{
// The facing of a generated plane; values outside the six leave every position at zero.
enum class Axis : int32_t
{
    Right = 0,
    Left = 1,
    Up = 2,
    Down = 3,
    Forward = 4,
    Backward = 5,
};

class MeshShapeGenerator final
{
public:
    using Vector3 = NuvroEngine::Vector3;
    using MeshRef = ScriptRuntime::Ref<EditableMesh>;

    // widthCuts + 1 cells along u and heightCuts + 1 along v, four unshared corners per
    // cell, the pivot at the centre of the corners. Compact buffers are refused.
    static MeshRef CreatePlane(float width, float height, int32_t widthCuts, int32_t heightCuts, Axis axis, bool compactBuffers);

    // Every corner of the unit cube scaled by the size, one quad per side.
    static MeshRef CreateCube(Vector3 size);
    // Standing on y = 0 with its ridge at height y, x across and z deep.
    static MeshRef CreatePrism(float x, float y, float z);
    // A frame of two legs and a lintel in the x-y plane, front at z = depth, back at 0;
    // the outer sides, top and bottom stay open. Nothing is clamped.
    static MeshRef CreateDoor(float totalWidth, float totalHeight, float ledgeHeight, float legWidth, float depth);
    // Triangles of an icosahedron on the sphere, each split in four per subdivision; no
    // vertex is shared and the faces keep zero UVs.
    static MeshRef CreateIcosphere(int32_t subdivisions, float radius);
    // Four triangles for each: the corners and the edge midpoints pushed onto the sphere.
    static ArrayRef<Vector3> SubdivideIcosphere(const ArrayRef<Vector3>& positions, float radius);

    static const Vector3 icosahedronVertices[12];
    static const int32_t icosahedronTriangles[60];

    static constexpr const char* kPlaneName = "Plane";
    static constexpr const char* kCubeName = "Cube";
    static constexpr const char* kPrismName = "Prism";
    static constexpr const char* kDoorName = "Door";
    static constexpr const char* kIcosphereName = "Icosphere";
};
} // namespace Nuvro::MeshBuilding
