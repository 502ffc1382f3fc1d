#pragma once
// The tube along a Bezier path: the cubic segments sampled, a ring of points around every
// sample oriented along the path and turned by the knots' rotations, consecutive rings
// joined by quads, into a new editable-mesh object or an existing one rebuilt in place.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Shapes/BezierShape.h"

namespace Nuvro::MeshBuilding
{
class BezierMeshBuilder final
{
public:
    using Vector3 = NuvroEngine::Vector3;
    using Quaternion = NuvroEngine::Quaternion;
    using MeshRef = ScriptRuntime::Ref<EditableMesh>;

    // Builds into *target, or into a new object stored there when it holds no live mesh.
    static void Extrude(const ListRef<BezierPoint>& knots, int32_t segmentsPerSpan, int32_t sides, bool closeLoop, bool smooth, MeshRef* target, float radius);
    // The new mesh, or null when nothing was built.
    static MeshRef Extrude(const ListRef<BezierPoint>& knots, int32_t segmentsPerSpan, int32_t sides, bool closeLoop, bool smooth, float radius);
    // Samples of every span, with the knots' rotations interpolated alongside when a list
    // is given. Fewer than one sample per span is taken as one.
    static ListRef<Vector3> SamplePath(const ListRef<BezierPoint>& knots, int32_t segmentsPerSpan, bool closeLoop, const ListRef<Quaternion>& rotations);
    // Nothing with fewer than two samples.
    static void BuildTube(const ListRef<Vector3>& samples, int32_t sides, bool closeLoop, bool smooth, MeshRef* target, const ListRef<Quaternion>& rotations,
                          float radius);
    static Quaternion PathRotation(const ListRef<Vector3>& samples, int32_t index, bool closeLoop);
    // count points around the centre as consecutive (start, end) pairs.
    static ArrayRef<Vector3> RingPoints(int32_t count, Quaternion rotation, Vector3 centre, float radius);
};
} // namespace Nuvro::MeshBuilding
