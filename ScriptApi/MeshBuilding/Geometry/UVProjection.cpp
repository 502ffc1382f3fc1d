/*
 * Planar projection here crosses the normal with a reference vector to get u, crosses u with the
 * normal to get v, and takes two dot products per point. The overloads that return a new array all
 * end in ProjectAll, which computes its axes afresh, while the in-place route goes through
 * PlaneAxes, which keeps its last result in static fields shared by its callers. Both routes must
 * pick the same reference for the six axes, or the same face would get different coordinates.
 * Spherical projection, the angle sort and the plane solve stand apart and use none of that state.
 */
#include "ScriptApi/MeshBuilding/Geometry/UVProjection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

// Rewritten by each PlaneAxes call, on a cache hit as well as on a miss.
Vector3 UVProjection::s_UAxis{0.0f, 0.0f, 0.0f};
Vector3 UVProjection::s_VAxis{0.0f, 0.0f, 0.0f};
// Starts with known false, so a zero normal, whose bits equal the initial key, is still computed
// the first time.
UVProjection::PlaneAxesCache UVProjection::s_LastPlaneAxes;

namespace
{
// The vector the projection plane's u axis is crossed from: forward for the vertical
// axes, up for the others.
Vector3 ReferenceVector(ProjectionAxis axis, Vector3 outside)
{
    // The reference must not be parallel to the normal, or the cross product vanishes: up would do
    // so for a normal of (0, 1, 0), hence forward there.
    switch (axis)
    {
    case ProjectionAxis::Y:
    case ProjectionAxis::YNegative:
        return Vector3::forward();
    case ProjectionAxis::X:
    case ProjectionAxis::Z:
    case ProjectionAxis::XNegative:
    case ProjectionAxis::ZNegative:
        return Vector3::up();
    }
    // Reached only by a value outside the six. ProjectAll passes zero here, which makes both axes
    // zero; PlaneAxes does not come this way and uses up for such a value.
    return outside;
}

// Must name the same axes that ReferenceVector pairs with forward, since PlaneAxes chooses its
// reference and its cache key by this test.
bool IsVertical(ProjectionAxis axis)
{
    return axis == ProjectionAxis::Y || axis == ProjectionAxis::YNegative;
}


// Entry k of the result belongs to indexes[k], not to vertex k, so a repeated index yields a
// repeated entry.
ArrayRef<Vector2> ProjectAll(ScriptRuntime::Array<Vector3>& positions, ProjectionAxis axis, const ArrayRef<int32_t>& indexes, Vector3 normal)
{
    // For normal (0, 0, 1) and up, u is (-1, 0, 0) and v is (0, 1, 0), so position (2, 3, 4) lands
    // on (-2, 3). Both axes are normalised, so the length of the normal does not scale the result.
    const Vector3 u = Vector3::Normalize(Vector3::Cross(normal, ReferenceVector(axis, Vector3::zero())));
    const Vector3 v = Vector3::Normalize(Vector3::Cross(u, normal));
    // An empty list counts as no list and selects every position.
    const bool byIndex = indexes.Get() != nullptr && indexes->Length() > 0;
    const int32_t count = byIndex ? indexes->Length() : positions.Length();
    ArrayRef<Vector2> uvs = ScriptRuntime::NewArray<Vector2>(count);
    for (int32_t k = 0; k < count; ++k)
        (*uvs.Get())[k] = UVProjection::ProjectOnPlane(u, v, positions[byIndex ? (*indexes.Get())[k] : k]);
    return uvs;
}
} // namespace

ProjectionAxis UVProjection::AxisFromNormal(Vector3 normal)
{
    const float x = std::fabs(normal.x);
    const float y = std::fabs(normal.y);
    const float z = std::fabs(normal.z);
    // Both comparisons are strict, so (1, 1, 0) fails here and is settled as Y by the next test.
    if (x > y && x > z)
        return normal.x > 0.0f ? ProjectionAxis::X : ProjectionAxis::XNegative;
    if (y > z)
        return normal.y > 0.0f ? ProjectionAxis::Y : ProjectionAxis::YNegative;
    // A zero normal fails both tests above and then 0 > 0, so it comes out as ZNegative.
    return normal.z > 0.0f ? ProjectionAxis::Z : ProjectionAxis::ZNegative;
}

Vector3 UVProjection::AxisDirection(ProjectionAxis axis)
{
    switch (axis)
    {
    case ProjectionAxis::X:
        return Vector3::right();
    case ProjectionAxis::Y:
        return Vector3::up();
    case ProjectionAxis::Z:
        return Vector3::forward();
    case ProjectionAxis::XNegative:
        return Vector3::left();
    case ProjectionAxis::YNegative:
        return Vector3::down();
    case ProjectionAxis::ZNegative:
        return Vector3::back();
    }
    return Vector3::zero();
}

ArrayRef<Vector2> UVProjection::PlanarProject(const ArrayRef<Vector3>& positions, ProjectionAxis axis, const ArrayRef<int32_t>& indexes, Vector3 normal)
{
    return ProjectAll(CoreUtilityDetail::Deref(positions), axis, indexes, normal);
}

ArrayRef<Vector2> UVProjection::PlanarProject(const ListRef<Vector3>& positions, Vector3 normal)
{
    System::Collections::Generic::List<Vector3>& source = CoreUtilityDetail::Deref(positions);
    // ProjectAll reads an array, so the list is copied first; this overload therefore makes two
    // arrays per call.
    ArrayRef<Vector3> copy = ScriptRuntime::NewArray<Vector3>(source.Count());
    for (int32_t i = 0; i < source.Count(); ++i)
        (*copy.Get())[i] = source[i];
    return ProjectAll(*copy.Get(), AxisFromNormal(normal), nullptr, normal);
}

ArrayRef<Vector2> UVProjection::PlanarProject(EditableMesh& mesh, EditableFace& face)
{
    const Vector3 normal = MeshMath::FaceNormal(mesh, face);
    return ProjectAll(CoreUtilityDetail::Deref(mesh.positions()), AxisFromNormal(normal), face.indexes(), normal);
}

ArrayRef<Vector2> UVProjection::PlanarProject(const ListRef<ScriptRuntime::Ref<VertexRecord>>& vertices, const ListRef<int32_t>& indexes)
{
    System::Collections::Generic::List<ScriptRuntime::Ref<VertexRecord>>& records = CoreUtilityDetail::Deref(vertices);
    System::Collections::Generic::List<int32_t>& selected = CoreUtilityDetail::Deref(indexes);
    // The positions are gathered in the order of the index list, which is why ProjectAll is then
    // given no indexes: entry k already stands for selected[k].
    ArrayRef<Vector3> gathered = ScriptRuntime::NewArray<Vector3>(selected.Count());
    for (int32_t k = 0; k < selected.Count(); ++k)
    {
        const ScriptRuntime::Ref<VertexRecord>& record = records[selected[k]];
        if (record.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        (*gathered.Get())[k] = record->position;
    }
    const Vector3 normal = MeshMath::Normal(vertices, indexes);
    return ProjectAll(*gathered.Get(), AxisFromNormal(normal), nullptr, normal);
}

void UVProjection::PlaneAxes(Vector3 normal, ProjectionAxis axis, Vector3* u, Vector3* v)
{
    const bool vertical = IsVertical(axis);
    PlaneAxesCache& last = s_LastPlaneAxes;
    // The comparison is by bits, so 0 and -0 in a component count as different normals and merely
    // cost a recomputation.
    if (!(last.known && last.vertical == vertical && last.SameNormal(normal)))
    {
        // Same formula and order as in ProjectAll: u has to be normalised before v is crossed from
        // it, so that the two routes agree.
        MeshMath::Cross(&s_UAxis, normal, vertical ? Vector3::forward() : Vector3::up());
        s_UAxis.Normalize();
        MeshMath::Cross(&s_VAxis, s_UAxis, normal);
        s_VAxis.Normalize();
        // The third value compares only the vertical flags, not the axes themselves. A normal
        // whose own axis is X, asked for on Z, still counts as its own axis because both use up.
        // The overload without an axis relies on this to skip AxisFromNormal.
        last = PlaneAxesCache{{std::bit_cast<uint32_t>(normal.x), std::bit_cast<uint32_t>(normal.y), std::bit_cast<uint32_t>(normal.z)},
                              vertical,
                              vertical == IsVertical(AxisFromNormal(normal)),
                              s_UAxis,
                              s_VAxis,
                              true};
    }
    // Needed on a hit too, so that the two fields describe the latest request.
    s_UAxis = last.u;
    s_VAxis = last.v;
    *u = last.u;
    *v = last.v;
}

void UVProjection::PlanarProjectInPlace(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, ProjectionAxis axis, Vector3 normal)
{
    ScriptRuntime::Array<Vector3>& source = CoreUtilityDetail::Deref(positions);
    ScriptRuntime::Array<Vector2>& target = CoreUtilityDetail::Deref(uvs);
    ScriptRuntime::Array<int32_t>& selected = CoreUtilityDetail::Deref(indexes);
    Vector3 u;
    Vector3 v;
    // The axes are fixed once for the whole face; a repeated index only writes the same value
    // again.
    PlaneAxes(normal, axis, &u, &v);
    // Each index is checked against both arrays as it is written; an index outside either
    // raises the range error after the entries before it were written.
    for (int32_t i : selected)
        target[i] = ProjectOnPlane(u, v, source[i]);
}

ArrayRef<Vector2> UVProjection::SphericalProject(const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<Vector3>& source = CoreUtilityDetail::Deref(positions);
    // Here only a null list means every position; an empty one gives an empty result, unlike the
    // planar overloads.
    const int32_t count = indexes.Get() != nullptr ? indexes->Length() : source.Length();
    const Vector3 centre = MeshMath::Average(positions, indexes);
    ArrayRef<Vector2> uvs = ScriptRuntime::NewArray<Vector2>(count);
    for (int32_t k = 0; k < count; ++k)
    {
        // Normalising puts the point on a unit sphere, which keeps d.y within asin's range. A
        // point at the centre gives a zero vector and so (0.5, 0.5). An offset of (-1, 0, 0) has
        // the angle pi and gives u = 1.
        const Vector3 d = Vector3::Normalize(source[indexes.Get() != nullptr ? (*indexes.Get())[k] : k] - centre);
        (*uvs.Get())[k] = Vector2{std::atan2(d.z, d.x) / 6.2831855f + 0.5f, std::asin(d.y) / -3.1415927f + 0.5f};
    }
    return uvs;
}

ListRef<Vector2> UVProjection::SortByAngle(const ArrayRef<Vector2>& points, bool clockwise)
{
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(points);
    const Vector2 centre = MeshMath::Average(points);
    struct Entry
    {
        float angle;
        Vector2 point;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(source.Length()));
    for (const Vector2& point : source)
        entries.push_back(Entry{MeshMath::Angle360(Vector2::up(), point - centre), point});
    // Stable, so points at equal angles keep their input order; the reversal below then turns
    // those ties round as well, making the two directions exact mirrors.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.angle < b.angle; });
    if (!clockwise)
        std::reverse(entries.begin(), entries.end());
    ListRef<Vector2> sorted = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    sorted->set_Capacity(static_cast<int32_t>(entries.size()));
    for (const Entry& entry : entries)
        sorted->Add(entry.point);
    return sorted;
}

NuvroEngine::Plane UVProjection::FitPlane(const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& indexes)
{
    // The identity selector hands the work to the generic form, which finds the centroid and the
    // six sums and passes them to FitPlaneFromSums.
    return FitPlane(positions, [](const Vector3& p) { return p; }, indexes);
}

NuvroEngine::Plane UVProjectionDetail::FitPlaneFromSums(Vector3 centre, float xx, float xy, float xz, float yy, float yz, float zz)
{
    // Each determinant belongs to fixing one component of the normal at 1 and solving for the
    // other two; taking the largest keeps the division away from zero. The points (±1, 0, ±1) give
    // xx = zz = 4 and the rest 0, so detY is 16 and the direction is (0, 1, 0).
    const float detX = yy * zz - yz * yz;
    const float detY = xx * zz - xz * xz;
    const float detZ = xx * yy - xy * xy;
    // The fixed component is +1, so the normal leans to the positive side of that axis whatever
    // the order or winding of the points.
    Vector3 direction;
    if (detX > detY && detX > detZ)
        direction = Vector3{1.0f, (xz * yz - xy * zz) / detX, (xy * yz - xz * yy) / detX};
    else if (detY > detZ)
        direction = Vector3{(xz * yz - xy * zz) / detY, 1.0f, (xy * xz - yz * xx) / detY};
    else
        direction = Vector3{(xy * yz - xz * yy) / detZ, (xy * xz - yz * xx) / detZ, 1.0f};
    // Collinear points leave every determinant 0: the direction is not a number and
    // normalises to zero, and a zero normal puts the plane through the origin.
    const NuvroEngine::Plane plane = NuvroEngine::Plane::New(Vector3::Normalize(direction), centre);
    // A single point, or several coincident ones, also ends here, since all six sums are 0.
    return plane.m_Normal == Vector3::zero() ? NuvroEngine::Plane{Vector3::zero(), 0.0f} : plane;
}
} // namespace Nuvro::MeshBuilding

// The strings are the names given to the script runtime, so they are kept apart from any renaming
// in C++. The two fields are registered as private although the C++ class exposes them.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::UVProjection, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "UVProjection")
{
    using Nuvro::MeshBuilding::UVProjection;
    c.StaticField("s_UAxis", &UVProjection::s_UAxis, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.StaticField("s_VAxis", &UVProjection::s_VAxis, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.Method("AxisFromNormal", &UVProjection::AxisFromNormal);
    c.Method("AxisDirection", &UVProjection::AxisDirection);
}

// A further axis would need an entry here as well as cases in ReferenceVector, AxisDirection and
// IsVertical.
NUVRO_SCRIPT_STRUCT(Nuvro::MeshBuilding::ProjectionAxis, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ProjectionAxis")
{
    using Nuvro::MeshBuilding::ProjectionAxis;
    c.EnumValue("X", ProjectionAxis::X);
    c.EnumValue("Y", ProjectionAxis::Y);
    c.EnumValue("Z", ProjectionAxis::Z);
    c.EnumValue("XNegative", ProjectionAxis::XNegative);
    c.EnumValue("YNegative", ProjectionAxis::YNegative);
    c.EnumValue("ZNegative", ProjectionAxis::ZNegative);
}
