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

    static constexpr const char* kPlaneName = "Plane";
};
} // namespace Nuvro::MeshBuilding
