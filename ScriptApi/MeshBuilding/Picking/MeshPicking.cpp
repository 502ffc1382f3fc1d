/*
 * Casts rays and screen points against an editable mesh by testing its triangles and edges
 * directly. World rays first pass through InverseTransformRay; the face casts then share
 * ForEachTriangle, which checks indexes and hands each triangle to a lambda that culls and
 * collects. Casts over a plain index list run their own loop and stop at the first hit, while edge
 * picking compares distances in screen pixels. The occlusion queries are a face cast from the
 * point back towards the eye. No state is kept between calls, and null faces, null edges or
 * out-of-range indexes raise script exceptions instead of being skipped.
 */
#include "ScriptApi/MeshBuilding/Picking/MeshPicking.h"

#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using NuvroEngine::Vector3;
using FaceRef = ScriptRuntime::Ref<EditableFace>;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A linear scan of the list for each face walked, so the cost grows with faces times ignored
// faces.
bool Ignored(const MeshPicking::FaceSet& ignore, const EditableFace* face)
{
    if (ignore.Get() == nullptr)
        return false;
    for (const FaceRef& held : *ignore.Get())
        if (held.Get() == face)
            return true;
    return false;
}

const Vector3& At(ScriptRuntime::Array<Vector3>& positions, int32_t index)
{
    if (index < 0 || index >= positions.Length())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return positions[index];
}

// Walks every triangle of every face not ignored: visit(face position, a, b, c). Each
// triangle's three indexes are checked against the positions at once.
template<typename Visit>
void ForEachTriangle(EditableMesh& mesh, const MeshPicking::FaceSet& ignore, Visit&& visit)
{
    ScriptRuntime::Array<Vector3>& positionArray = CoreUtilityDetail::Deref(mesh.positions());
    const Vector3* positions = positionArray.begin();
    const uint32_t count = static_cast<uint32_t>(positionArray.Length());
    ScriptRuntime::Array<FaceRef>& faces = CoreUtilityDetail::Deref(mesh.faces());
    for (int32_t i = 0; i < faces.Length(); ++i)
    {
        // A null face raises even when an ignore list is given, because this comes before the list
        // is consulted.
        if (faces[i].Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        // Skipping here means an ignored face's indexes are neither read nor checked.
        if (Ignored(ignore, faces[i].Get()))
            continue;
        ScriptRuntime::Array<int32_t>& indexArray = CoreUtilityDetail::Deref(faces[i]->indexes());
        const int32_t* indexes = indexArray.begin();
        // One or two indexes left over at the end are passed by: with seven, t takes 0 and 3 and
        // the last index is unused. MeshRaycast raises in that case instead.
        for (int32_t t = 0; t + 2 < indexArray.Length(); t += 3)
        {
            // The cast to unsigned lets one comparison cover both ends of the range: -1 becomes
            // 4294967295, which is never below count.
            const uint32_t a = static_cast<uint32_t>(indexes[t]), b = static_cast<uint32_t>(indexes[t + 1]), c = static_cast<uint32_t>(indexes[t + 2]);
            if (a >= count || b >= count || c >= count)
                ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
            visit(i, positions[a], positions[b], positions[c]);
        }
    }
}

NuvroEngine::Transform& TransformOf(EditableMesh& mesh)
{
    ScriptRuntime::Ref<NuvroEngine::Transform> transform = mesh.transform();
    // The engine's own equality operator decides whether the transform counts as null, not a plain
    // pointer comparison.
    if (NuvroEngine::Object::op_Equality(transform.Get(), nullptr))
        ScriptRuntime::ThrowNullReferenceException();
    return *transform.Get();
}
} // namespace

// Distances measured along the returned ray are local ones. For an object at z = 3 with scale 2, a
// world origin of (0.5, 1.5, -1) gives the offset (0.5, 1.5, -4) and the local origin (0.25, 0.75,
// -2), so a face at local z = 0 is hit at distance 2, not 4.
NuvroEngine::Ray MeshPicking::InverseTransformRay(NuvroEngine::Transform& transform, NuvroEngine::Ray worldRay)
{
    const NuvroEngine::Matrix4x4 toLocal = transform.worldToLocalMatrix();
    const Vector3 offset = worldRay.origin() - transform.position();
    // Subtracting the position has already removed the translation, so w is 0 to keep the matrix
    // from applying it a second time.
    const NuvroEngine::Vector4 origin = NuvroEngine::Matrix4x4::op_Multiply(toLocal, NuvroEngine::Vector4{offset.x, offset.y, offset.z, 0.0f});
    const Vector3 direction = worldRay.direction();
    const NuvroEngine::Vector4 turned = NuvroEngine::Matrix4x4::op_Multiply(toLocal, NuvroEngine::Vector4{direction.x, direction.y, direction.z, 0.0f});
    return NuvroEngine::Ray::New(Vector3{origin.x, origin.y, origin.z}, Vector3{turned.x, turned.y, turned.z});
}

// Keeps the nearest accepted triangle. The face number is the position in mesh.faces() with
// ignored faces counted, so it can index that array directly.
bool MeshPicking::FaceRaycast(NuvroEngine::Ray worldRay, EditableMesh& mesh, HitRef* hit, CullingMode culling, const FaceSet& ignore, float maxDistance)
{
    const NuvroEngine::Ray ray = InverseTransformRay(TransformOf(mesh), worldRay);
    const Vector3 origin = ray.origin();
    const Vector3 direction = ray.direction();
    const float epsilon = NuvroEngine::Mathf::Epsilon;
    int32_t bestFace = -1;
    float bestDistance = kInfinity;
    Vector3 bestNormal = Vector3::zero();
    ForEachTriangle(mesh, ignore, [&](int32_t face, const Vector3& a, const Vector3& b, const Vector3& c) {
        const Vector3 e1 = b - a;
        const Vector3 e2 = c - a;
        const Vector3 normal = Vector3::Cross(e1, e2);
        const float facing = Vector3::Dot(direction, normal);
        // A negative value means the ray runs against the normal and meets the front. With normal
        // (0, 0, -1) and direction (0, 0, 1) it is -1, which CullFront drops and CullBack keeps.
        // Zero is not culled here, and a mode outside the enum culls nothing.
        if ((culling == CullingMode::CullFront && facing < 0.0f) || (culling == CullingMode::CullBack && facing > 0.0f))
            return;
        float distance;
        float u;
        float v;
        // The hit test must come first, since distance has no value before it succeeds. The
        // negated comparisons let equality through: a hit at exactly maxDistance counts, and of
        // two equally near triangles the later one wins.
        if (MeshMath::RayHitsTriangleEdges(origin, direction, a, e1, e2, epsilon, &distance, &u, &v) && !(distance > bestDistance) && !(distance > maxDistance))
        {
            bestFace = face;
            bestDistance = distance;
            bestNormal = normal;
        }
    });
    *hit = ScriptRuntime::New<MeshRaycastHit>(bestDistance, ray.GetPoint(bestDistance), bestNormal, bestFace);
    // A miss still leaves a record in hit, with infinite distance, a zero normal and face -1, so
    // test the result before using its point.
    return bestFace >= 0;
}

bool MeshPicking::FaceRaycast(NuvroEngine::Ray worldRay, EditableMesh& mesh, HitRef* hit, const FaceSet& ignore)
{
    return FaceRaycast(worldRay, mesh, hit, CullingMode::CullBack, ignore, kInfinity);
}

// Hits are listed in face and triangle order, not by distance, and one face can appear more than
// once: a ray through the diagonal shared by a quad's two triangles records face 0 twice.
bool MeshPicking::FaceRaycastAll(NuvroEngine::Ray worldRay, EditableMesh& mesh, ListRef<HitRef>* hits, CullingMode culling, const FaceSet& ignore)
{
    const NuvroEngine::Ray ray = InverseTransformRay(TransformOf(mesh), worldRay);
    // A fresh list replaces whatever the caller held before the walk begins, so no hits means an
    // empty list, not null.
    ListRef<HitRef> found = ScriptRuntime::New<System::Collections::Generic::List<HitRef>>();
    *hits = found;
    ForEachTriangle(mesh, ignore, [&](int32_t face, const Vector3& a, const Vector3& b, const Vector3& c) {
        float distance;
        Vector3 point;
        if (!MeshMath::RayIntersectsTriangle(ray, a, b, c, &distance, &point))
            return;
        const Vector3 normal = Vector3::Cross(b - a, c - a);
        // Starting from false means a mode outside the enum counts nothing, unlike in FaceRaycast.
        // The strict comparisons below also leave a triangle with a zero dot product to CullNone
        // alone.
        bool counts = false;
        switch (culling)
        {
        case CullingMode::CullFront: counts = Vector3::Dot(ray.direction(), normal) > 0.0f; break;
        case CullingMode::CullBack: counts = Vector3::Dot(ray.direction(), -normal) > 0.0f; break;
        case CullingMode::CullNone: counts = true; break;
        }
        if (counts)
            found->Add(ScriptRuntime::New<MeshRaycastHit>(distance, ray.GetPoint(distance), normal, face));
    });
    return found->Count() > 0;
}

bool MeshPicking::MeshRaycast(NuvroEngine::Ray localRay, const ArrayRef<Vector3>& positionArray, const ArrayRef<int32_t>& triangleArray, HitRef* hit)
{
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(positionArray);
    ScriptRuntime::Array<int32_t>& triangles = CoreUtilityDetail::Deref(triangleArray);
    for (int32_t i = 0; i < triangles.Length(); i += 3)
    {
        // Raised only if the loop gets this far: with four indexes, a hit on the first triangle
        // returns before the incomplete second one is looked at.
        if (i + 2 >= triangles.Length())
            ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
        float distance;
        Vector3 normal;
        // All three positions are looked up before the test, so a bad index raises even where the
        // ray would miss. The face stored on a hit is the triangle's number in the list, i / 3,
        // not an index into a mesh's faces.
        if (MeshMath::RayIntersectsTriangleCulled(localRay.origin(), localRay.direction(), At(positions, triangles[i]), At(positions, triangles[i + 1]),
                                                  At(positions, triangles[i + 2]), &distance, &normal))
        {
            *hit = ScriptRuntime::New<MeshRaycastHit>(distance, localRay.GetPoint(distance), normal, i / 3);
            return true;
        }
    }
    *hit = ScriptRuntime::New<MeshRaycastHit>(kInfinity, localRay.GetPoint(kInfinity), Vector3::zero(), -1);
    return false;
}

// Only the ray is converted; the positions are read as local ones, and the hit's distance and
// point stay local too.
bool MeshPicking::MeshRaycast(NuvroEngine::Ray worldRay, NuvroEngine::Transform& transform, const ArrayRef<Vector3>& positions,
                              const ArrayRef<int32_t>& triangles, HitRef* hit)
{
    return MeshRaycast(InverseTransformRay(transform, worldRay), positions, triangles, hit);
}

// Both ends are projected and their depth dropped, so the result is in pixels and says nothing
// about whether the segment is in front of the camera. EdgeRaycast checks that itself.
float MeshPicking::DistanceToLine(NuvroEngine::Camera& camera, Vector2 screenPoint, Vector3 a, Vector3 b)
{
    const Vector3 start = camera.WorldToScreenPoint(a);
    const Vector3 end = camera.WorldToScreenPoint(b);
    return MeshMath::DistancePointLineSegment(screenPoint, Vector2{start.x, start.y}, Vector2{end.x, end.y});
}

bool MeshPicking::EdgeRaycast(NuvroEngine::Camera& camera, const ArrayRef<ScriptRuntime::Ref<Edge>>& edgeArray, const ArrayRef<Vector3>& positionArray,
                              Vector2 screenPoint, ScriptRuntime::Ref<Edge>* edge)
{
    *edge = nullptr;
    const float width = static_cast<float>(NuvroEngine::Screen::width());
    const float height = static_cast<float>(NuvroEngine::Screen::height());
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(positionArray);
    // The screen borders count as inside, but a depth of zero does not.
    auto onScreen = [&](Vector3 point) { return point.x >= 0.0f && point.x <= width && point.y >= 0.0f && point.y <= height && point.z > 0.0f; };
    float best = kInfinity;
    for (const ScriptRuntime::Ref<Edge>& candidate : CoreUtilityDetail::Deref(edgeArray))
    {
        if (candidate.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        const Vector3 a = At(positions, candidate->x);
        const Vector3 b = At(positions, candidate->y);
        const float distance = DistanceToLine(camera, screenPoint, a, b);
        // Both limits are strict, so an edge exactly kEdgePickPixels away is refused. From (50,
        // 10), an edge along y = 35 is 25 pixels off and is dropped, even as the only candidate.
        if (!(distance < best && distance < kEdgePickPixels))
            continue;
        // Both ends must be visible, not just the part near the point. best changes only after
        // this check, so a nearer edge that fails it cannot shut out a farther one that passes.
        if (onScreen(camera.WorldToScreenPoint(a)) && onScreen(camera.WorldToScreenPoint(b)))
        {
            *edge = candidate;
            best = distance;
        }
    }
    return edge->Get() != nullptr;
}

bool MeshPickingDetail::IsOccludedFrom(Vector3 eye, EditableMesh& mesh, Vector3 worldPoint)
{
    // Normalised so that the offset below is kOcclusionOffset long in world units, whatever the
    // distance to the eye.
    const Vector3 toEye = Vector3::Normalize(eye - worldPoint);
    // The raycast measures in the mesh's local units, so the way to the eye is measured
    // there too: on a scaled object a world distance would stop the ray short or let it
    // run past the eye.
    const float localDistance = TransformOf(mesh).worldToLocalMatrix().MultiplyVector(eye - worldPoint).magnitude();
    MeshPicking::HitRef hit;
    // The ray runs towards the eye, so CullFront leaves the triangles whose normals point the
    // eye's way. For a cube two units wide, the eye at z = -10 and the point at z = 1, the near
    // side at z = -1 is kept and hides the point, while the far side the point lies on is culled.
    return MeshPicking::FaceRaycast(NuvroEngine::Ray::New(worldPoint + toEye * MeshPicking::kOcclusionOffset, toEye), mesh, &hit, CullingMode::CullFront,
                                    nullptr, localDistance);
}

bool MeshPicking::PointIsOccluded(NuvroEngine::Camera& camera, EditableMesh& mesh, Vector3 worldPoint)
{
    ScriptRuntime::Ref<NuvroEngine::Transform> cameraTransform = camera.transform();
    if (NuvroEngine::Object::op_Equality(cameraTransform.Get(), nullptr))
        ScriptRuntime::ThrowNullReferenceException();
    return MeshPickingDetail::IsOccludedFrom(cameraTransform->position(), mesh, worldPoint);
}

// Tests a single point, the average of the face's corners, so a partly covered face is judged by
// its centre alone.
bool MeshPicking::FaceIsOccluded(NuvroEngine::Camera& camera, EditableMesh& mesh, const ScriptRuntime::Ref<EditableFace>& face)
{
    if (face.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(mesh.positions());
    // Averaging the triangle indexes instead would give a corner shared by two triangles double
    // weight.
    ScriptRuntime::Array<int32_t>& distinct = CoreUtilityDetail::Deref(face->distinctIndexes());
    Vector3 sum = Vector3::zero();
    for (int32_t index : distinct)
        sum = sum + At(positions, index);
    const Vector3 centre = sum * (1.0f / static_cast<float>(distinct.Length()));
    // The centre is in local space, while PointIsOccluded expects a world point.
    return PointIsOccluded(camera, mesh, TransformOf(mesh).TransformPoint(centre));
}
} // namespace Nuvro::MeshBuilding

// Fields are registered by hand, so one added to MeshRaycastHit is not covered until it is listed
// here.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::MeshRaycastHit, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "MeshRaycastHit")
{
    using Nuvro::MeshBuilding::MeshRaycastHit;
    c.Field("distance", &MeshRaycastHit::distance);
    c.Field("point", &MeshRaycastHit::point);
    c.Field("normal", &MeshRaycastHit::normal);
    c.Field("face", &MeshRaycastHit::face);
}
