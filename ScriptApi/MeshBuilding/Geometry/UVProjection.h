#pragma once
// Projection of 3D vertex positions into 2D texture coordinates: the dominant axis of a
// normal, planar projection onto the plane of a normal (into a new array, or in place into
// a mesh's UV array without allocating), spherical projection about the centre, the
// least-squares plane through a point set, and the angle sort of 2D points. Coordinates
// come out at world scale; fitting, anchoring and offsets are the UV layout's job.

#include <bit>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Plane.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace Nuvro::MeshBuilding
{
class EditableFace;
class EditableMesh;

enum class ProjectionAxis : int32_t
{
    X = 0,
    Y = 1,
    Z = 2,
    XNegative = 3,
    YNegative = 4,
    ZNegative = 5,
};

class UVProjection final : public ScriptRuntime::Object
{
public:
    using Vector2 = NuvroEngine::Vector2;
    using Vector3 = NuvroEngine::Vector3;

    // The strictly largest component's axis and sign; ties go to the later axis and a
    // zero component on the chosen axis gives its negative code.
    static ProjectionAxis AxisFromNormal(Vector3 normal);
    // The unit direction of an axis; (0, 0, 0) for a value outside the six.
    static Vector3 AxisDirection(ProjectionAxis axis);

    // One entry per index (per position when indexes is null or empty).
    static ArrayRef<Vector2> PlanarProject(const ArrayRef<Vector3>& positions, ProjectionAxis axis, const ArrayRef<int32_t>& indexes, Vector3 normal);
    // Every position, on the axis of the normal.
    static ArrayRef<Vector2> PlanarProject(const ListRef<Vector3>& positions, Vector3 normal);
    // The face's triangle corners (six for a quad) on the axis of its normal.
    static ArrayRef<Vector2> PlanarProject(EditableMesh& mesh, EditableFace& face);
    // The positions of the indexed records on the axis of their triangles' mean normal.
    static ArrayRef<Vector2> PlanarProject(const ListRef<ScriptRuntime::Ref<VertexRecord>>& vertices, const ListRef<int32_t>& indexes);
    // Writes uvs[i] for every i of indexes and nothing else; allocates nothing.
    static void PlanarProjectInPlace(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, ProjectionAxis axis, Vector3 normal);
    // The u and v axes of the projection plane of the normal on the axis, also left in
    // s_UAxis and s_VAxis; repeated normals reuse the last axes.
    static void PlaneAxes(Vector3 normal, ProjectionAxis axis, Vector3* u, Vector3* v);
    // The same on the normal's own axis (AxisFromNormal's).
    static void PlaneAxes(Vector3 normal, Vector3* u, Vector3* v)
    {
        const PlaneAxesCache& last = s_LastPlaneAxes;
        if (last.known && last.ownAxis && last.SameNormal(normal))
        {
            s_UAxis = *u = last.u;
            s_VAxis = *v = last.v;
            return;
        }
        PlaneAxes(normal, AxisFromNormal(normal), u, v);
    }
    // A position's coordinates on the plane of the axes.
    static Vector2 ProjectOnPlane(const Vector3& u, const Vector3& v, const Vector3& position)
    {
        return Vector2{Vector3::Dot(u, position), Vector3::Dot(v, position)};
    }

    // u once round the vertical axis through the centre, v 0 at the top and 1 at the
    // bottom; one entry per index when indexes is given (even an empty list).
    static ArrayRef<Vector2> SphericalProject(const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& indexes);
    // Clockwise from "up" round the points' mean; counter-clockwise is the reverse.
    static ListRef<Vector2> SortByAngle(const ArrayRef<Vector2>& points, bool clockwise);

    // The least-squares plane through the selected points (all when indexes is null or
    // empty). No points give the zero normal and distance 0; collinear points the zero
    // normal.
    static NuvroEngine::Plane FitPlane(const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& indexes);
    template<typename T, typename Selector>
    static NuvroEngine::Plane FitPlane(const ArrayRef<T>& points, Selector selector, const ArrayRef<int32_t>& indexes);

    // The axes of the last in-place projection, kept so that it allocates nothing.
    static Vector3 s_UAxis;
    static Vector3 s_VAxis;

    // The axes of the last projection plane: the faces of one mesh mostly share their
    // normal, and the axes cost two square roots and six divisions. The plane's reference
    // is forward for the vertical axes and up for the others, so the key is the normal and
    // whether the axis is vertical. The normal is compared bit for bit, so the axes are
    // exactly those the computation gives, and as integers one component at a time: a byte
    // compare of values just written to the stack reads across separate stores and stalls.
    struct PlaneAxesCache
    {
        uint32_t normal[3] = {0, 0, 0};
        bool vertical = false;
        // Whether the vertical flag is that of the normal's own axis.
        bool ownAxis = false;
        Vector3 u{0.0f, 0.0f, 0.0f};
        Vector3 v{0.0f, 0.0f, 0.0f};
        bool known = false;

        bool SameNormal(const Vector3& n) const
        {
            return normal[0] == std::bit_cast<uint32_t>(n.x) && normal[1] == std::bit_cast<uint32_t>(n.y) && normal[2] == std::bit_cast<uint32_t>(n.z);
        }
    };
    static PlaneAxesCache s_LastPlaneAxes;
};

namespace UVProjectionDetail
{
// The plane through the points' centroid whose normal solves the least-squares fit along
// the axis with the largest determinant.
NuvroEngine::Plane FitPlaneFromSums(NuvroEngine::Vector3 centre, float xx, float xy, float xz, float yy, float yz, float zz);
} // namespace UVProjectionDetail

template<typename T, typename Selector>
NuvroEngine::Plane UVProjection::FitPlane(const ArrayRef<T>& points, Selector selector, const ArrayRef<int32_t>& indexes)
{
    const ScriptRuntime::Array<T>& source = CoreUtilityDetail::Deref(points);
    const bool byIndex = indexes.Get() != nullptr && indexes->Length() > 0;
    const int32_t count = byIndex ? indexes->Length() : source.Length();
    if (count == 0)
        return NuvroEngine::Plane{Vector3::zero(), 0.0f};
    auto at = [&](int32_t k) { return Vector3(selector(source[byIndex ? (*indexes.Get())[k] : k])); };
    Vector3 sum = Vector3::zero();
    for (int32_t k = 0; k < count; ++k)
        sum = sum + at(k);
    const Vector3 centre = sum / static_cast<float>(count);
    float xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const Vector3 d = at(k) - centre;
        xx += d.x * d.x;
        xy += d.x * d.y;
        xz += d.x * d.z;
        yy += d.y * d.y;
        yz += d.y * d.z;
        zz += d.z * d.z;
    }
    return UVProjectionDetail::FitPlaneFromSums(centre, xx, xy, xz, yy, yz, zz);
}
} // namespace Nuvro::MeshBuilding
