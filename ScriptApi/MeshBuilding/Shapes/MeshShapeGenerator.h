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

    // Straight stairs rising along +y and running along +z, with side and back walls on request.
    static MeshRef CreateStairs(int32_t steps, bool buildSides, float width, float height, float depth);
    // Stairs winding about the y axis through the circumference in degrees, its sign the
    // turning direction; an inner radius of zero gives triangular treads and no inner wall.
    static MeshRef CreateCurvedStairs(int32_t steps, bool buildSides, float stairWidth, float height, float innerRadius, float circumference);
    // Straight stairs of quads alone.
    static MeshRef CreateBlockStairs(int32_t steps, bool sidesToFloor, bool addBack, bool omitSides, float width, float height, float depth);
    // An odd division count is raised by one, and at most 64 are used.
    static MeshRef CreateCylinder(int32_t axisDivisions, int32_t heightCuts, int32_t smoothing, float radius, float height);
    static MeshRef CreateCone(int32_t axisDivisions, float radius, float height);
    static MeshRef CreatePipe(int32_t axisDivisions, int32_t heightCuts, float radius, float height, float thickness);
    // Fewer than two radial cuts give an empty mesh; a whole circle gets no end caps.
    static MeshRef CreateArch(int32_t radialCuts, bool insideFaces, bool outsideFaces, bool frontFaces, bool backFaces, bool endCaps, float angle, float radius,
                              float width, float depth);
    // Rows, columns, radii and circumferences are clamped; the faces keep zero UVs.
    static MeshRef CreateTorus(int32_t rows, int32_t columns, bool smooth, float outerRadius, float innerRadius, float horizontalCircumference,
                               float verticalCircumference);
    // The arc's segments as (start, end) pairs, each point turned by the rotation after
    // being moved along +x by the offset.
    static ArrayRef<Vector3> GetCirclePoints(int32_t segments, float radius, float circumference, NuvroEngine::Quaternion rotation, float offset);

    static const Vector3 icosahedronVertices[12];
    static const int32_t icosahedronTriangles[60];

    static constexpr const char* kPlaneName = "Plane";
    static constexpr const char* kCubeName = "Cube";
    static constexpr const char* kPrismName = "Prism";
    static constexpr const char* kDoorName = "Door";
    static constexpr const char* kIcosphereName = "Icosphere";
    static constexpr const char* kStairsName = "Stairs";
    static constexpr const char* kCylinderName = "Cylinder";
    static constexpr const char* kConeName = "Cone";
    static constexpr const char* kPipeName = "Pipe";
    static constexpr const char* kArchName = "Arch";
    static constexpr const char* kTorusName = "Torus";
};
} // namespace Nuvro::MeshBuilding
