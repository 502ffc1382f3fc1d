#pragma once
// What lies under a ray or a screen point, from the editable mesh's own positions and
// faces (no colliders): the face a ray hits first, every face it passes through, the edge
// nearest to a screen point, and whether the mesh hides a point from the camera. Rays are
// taken into the mesh object's local space, so distances are in local units.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace NuvroEngine
{
class Camera;
class Transform;
}

namespace Nuvro::MeshBuilding
{
class MeshRaycastHit final : public ScriptRuntime::Object
{
public:
    void ctor(float hitDistance, NuvroEngine::Vector3 hitPoint, NuvroEngine::Vector3 hitNormal, int32_t hitFace)
    {
        distance = hitDistance;
        point = hitPoint;
        normal = hitNormal;
        face = hitFace;
    }

    float distance;
    NuvroEngine::Vector3 point;   // local space
    NuvroEngine::Vector3 normal;  // Cross(b - a, c - a) of the hit triangle, not normalised
    int32_t face;                 // -1 when nothing was hit
};

// Which triangles count, by the side their normal faces the ray from.
enum class CullingMode : int32_t
{
    CullFront = 0,
    CullBack = 1,
    CullNone = 2,
};

class MeshPicking final
{
public:
    using Vector2 = NuvroEngine::Vector2;
    using Vector3 = NuvroEngine::Vector3;
    using HitRef = ScriptRuntime::Ref<MeshRaycastHit>;
    // Faces to leave out, by identity; null for none.
    using FaceSet = ListRef<ScriptRuntime::Ref<EditableFace>>;

    // Edges farther than this from the screen point are never chosen.
    static constexpr float kEdgePickPixels = 20.0f;
    // How far along the way to the camera an occlusion test starts, off the point's surface.
    static constexpr float kOcclusionOffset = 0.0001f;

    static bool FaceRaycast(NuvroEngine::Ray worldRay, EditableMesh& mesh, HitRef* hit, CullingMode culling, const FaceSet& ignore, float maxDistance);
    static bool FaceRaycast(NuvroEngine::Ray worldRay, EditableMesh& mesh, HitRef* hit, const FaceSet& ignore);
    static bool FaceRaycastAll(NuvroEngine::Ray worldRay, EditableMesh& mesh, ListRef<HitRef>* hits, CullingMode culling, const FaceSet& ignore);
    static NuvroEngine::Ray InverseTransformRay(NuvroEngine::Transform& transform, NuvroEngine::Ray worldRay);
    // The first triangle in list order that the one-sided test hits, not the nearest.
    static bool MeshRaycast(NuvroEngine::Ray localRay, const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& triangles, HitRef* hit);
    static bool MeshRaycast(NuvroEngine::Ray worldRay, NuvroEngine::Transform& transform, const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& triangles,
                            HitRef* hit);
    // Positions in world space, the point in screen pixels; ties keep the earlier edge.
    static bool EdgeRaycast(NuvroEngine::Camera& camera, const ArrayRef<ScriptRuntime::Ref<Edge>>& edges, const ArrayRef<Vector3>& positions, Vector2 screenPoint,
                            ScriptRuntime::Ref<Edge>* edge);
    static float DistanceToLine(NuvroEngine::Camera& camera, Vector2 screenPoint, Vector3 a, Vector3 b);
    static bool PointIsOccluded(NuvroEngine::Camera& camera, EditableMesh& mesh, Vector3 worldPoint);
    static bool FaceIsOccluded(NuvroEngine::Camera& camera, EditableMesh& mesh, const ScriptRuntime::Ref<EditableFace>& face);
};
namespace MeshPickingDetail
{
// PointIsOccluded seen from the eye position.
bool IsOccludedFrom(NuvroEngine::Vector3 eye, EditableMesh& mesh, NuvroEngine::Vector3 worldPoint);
}
} // namespace Nuvro::MeshBuilding
