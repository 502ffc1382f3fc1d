// Surface directions from geometry: triangle, list and face normals, the tangent frame of
// a face, per-vertex tangents and normals, and smoothing by groups.

#include <array>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshUtility.h"
#include "ScriptApi/MeshBuilding/Geometry/UVProjection.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;

namespace
{
// The normal of a triangle list: the mean of its triangles' normals when the index count
// is a whole number of triangles (an empty list gives zero), else the first three points.
template<typename PositionAt>
Vector3 TriangleListNormal(PositionAt positionAt, const int32_t* indexes, int32_t indexCount)
{
    // The fallback passes 0, 1 and 2 straight to positionAt, so it ignores whatever the index list
    // holds and needs at least three positions.
    if (indexes == nullptr || indexCount % 3 != 0)
        return Vector3::Normalize(Vector3::Cross(positionAt(1) - positionAt(0), positionAt(2) - positionAt(0)));
    Vector3 sum = Vector3::zero();
    // Each triangle adds a unit normal, so a small triangle weighs as much as a large one, a
    // degenerate one adds nothing, and two that face opposite ways cancel out.
    for (int32_t k = 0; k < indexCount; k += 3)
        sum = sum + MeshMath::Normal(positionAt(indexes[k]), positionAt(indexes[k + 1]), positionAt(indexes[k + 2]));
    return Vector3::Normalize(sum / static_cast<float>(indexCount / 3));
}

// sdir and tdir of one triangle from its positions and UVs.
void TriangleDirections(Vector3 p0, Vector3 p1, Vector3 p2, Vector2 t0, Vector2 t1, Vector2 t2, Vector3* sdir, Vector3* tdir)
{
    // The two edges are written as combinations of the unknown directions, x1 = s1 * sdir + u1 *
    // tdir and x2 = s2 * sdir + u2 * tdir, and the pair is solved for both. The s values are
    // differences in U, the u values differences in V.
    const Vector3 x1 = p1 - p0;
    const Vector3 x2 = p2 - p0;
    const float s1 = t1.x - t0.x;
    const float s2 = t2.x - t0.x;
    const float u1 = t1.y - t0.y;
    const float u2 = t2.y - t0.y;
    // The sign of r follows the winding of the UVs. With edges (1, 0, 0) and (0, 1, 0) and UVs (0,
    // 0), (-1, 0), (0, 1), r is -1, so sdir is (-1, 0, 0) while tdir stays (0, 1, 0).
    const float r = 1.0f / (s1 * u2 - s2 * u1);
    *sdir = Vector3{(x1.x * u2 - x2.x * u1) * r, (x1.y * u2 - x2.y * u1) * r, (x1.z * u2 - x2.z * u1) * r};
    *tdir = Vector3{(x2.x * s1 - x1.x * s2) * r, (x2.y * s1 - x1.y * s2) * r, (x2.z * s1 - x1.z * s2) * r};
}

// +1, or -1 when the frame of normal and tangent is mirrored against the bitangent direction.
float Handedness(Vector3 normal, Vector3 tangent, Vector3 tdir)
{
    // A dot product of exactly zero counts as not mirrored and gives +1.
    return Vector3::Dot(Vector3::Cross(normal, tangent), tdir) < 0.0f ? -1.0f : 1.0f;
}

ScriptRuntime::Array<int32_t>& IndexesOf(EditableFace& face)
{
    return CoreUtilityDetail::Deref(face.m_Indexes);
}

EditableFace& FaceOf(const ScriptRuntime::Ref<EditableFace>& face)
{
    // A null entry in a mesh's face list raises the script exception here, before a reference is
    // formed from it.
    if (face.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *face.Get();
}
} // namespace

Vector3 MeshMath::Normal(Vector3 p0, Vector3 p1, Vector3 p2)
{
    // The cross product is twice the triangle's area long, so the threshold below is a limit on
    // area. Swapping two of the points reverses the result.
    const Vector3 c = Vector3::Cross(p1 - p0, p2 - p0);
    return c.magnitude() < NuvroEngine::Mathf::Epsilon ? Vector3::zero() : Vector3::Normalize(c);
}

Vector3 MeshMath::Normal(const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<Vector3>& points = CoreUtilityDetail::Deref(positions);
    // A null index array is passed on as a null pointer, which selects the first-three-positions
    // fallback.
    return TriangleListNormal([&points](int32_t i) { return points[i]; }, indexes.Get() != nullptr ? indexes->begin() : nullptr,
                              indexes.Get() != nullptr ? indexes->Length() : 0);
}

Vector3 MeshMath::Normal(const ListRef<ScriptRuntime::Ref<VertexRecord>>& vertices, const ListRef<int32_t>& indexes)
{
    System::Collections::Generic::List<ScriptRuntime::Ref<VertexRecord>>& records = CoreUtilityDetail::Deref(vertices);
    auto positionAt = [&records](int32_t i) {
        const ScriptRuntime::Ref<VertexRecord>& record = records[i];
        // The check runs at each read, so a null record matters only if an index actually selects
        // it.
        if (record.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return record->position;
    };
    return TriangleListNormal(positionAt, indexes.Get() != nullptr ? indexes->begin() : nullptr, indexes.Get() != nullptr ? indexes->Count() : 0);
}

Vector3 MeshMath::Normal(const ArrayRef<Vector3>& positions)
{
    // Unlike the overloads that take indexes, this one answers null or short input with zero.
    if (positions.Get() == nullptr || positions->Length() < 3)
        return Vector3::zero();
    ScriptRuntime::Array<Vector3>& points = *positions.Get();
    // Five positions use only the first three, while six are averaged as two triangles. Past this
    // line the count is at least 3 and a multiple of 3, so the division at the end has a divisor
    // of one or more.
    if (points.Length() % 3 != 0)
        return Normal(points[0], points[1], points[2]);
    Vector3 sum = Vector3::zero();
    for (int32_t k = 0; k < points.Length(); k += 3)
        sum = sum + Normal(points[k], points[k + 1], points[k + 2]);
    return Vector3::Normalize(sum / static_cast<float>(points.Length() / 3));
}

Vector3 MeshMath::FaceNormal(EditableMesh& mesh, EditableFace& face)
{
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(mesh.positions());
    ScriptRuntime::Array<int32_t>& indexes = IndexesOf(face);
    // The first triangle is read before the length is looked at, so a face with fewer than three
    // indexes raises the index error here. NormalTangentBitangent therefore checks the length
    // before it calls this method.
    const Vector3 first = Normal(positions[indexes[0]], positions[indexes[1]], positions[indexes[2]]);
    // For whole triangles the limit falls between 6 and 9 indexes: a quad keeps its first
    // triangle's normal, and three triangles or more go to the fit.
    if (indexes.Length() < 8)
        return first;
    // Fitting over the distinct indexes lets a corner shared by several triangles count once. The
    // fitted normal may point to either side of the plane, so the face's winding, through the
    // first triangle, decides the sign.
    const Vector3 fitted = UVProjection::FitPlane(mesh.positions(), face.distinctIndexes()).normal();
    return Vector3::Dot(first, fitted) < 0.0f ? -fitted : fitted;
}

void MeshMath::NormalTangentBitangent(EditableMesh& mesh, EditableFace& face, Vector3* normal, Vector3* tangent, Vector3* bitangent)
{
    ScriptRuntime::Array<int32_t>& indexes = IndexesOf(face);
    if (indexes.Length() < 3)
    {
        NuvroEngine::Debug::LogWarning(System::String::New("A face needs at least three indexes for a tangent frame."));
        *normal = *tangent = *bitangent = Vector3::zero();
        return;
    }
    *normal = FaceNormal(mesh, face);
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(mesh.positions());
    ScriptRuntime::Array<Vector2>& uvs = CoreUtilityDetail::Deref(mesh.uvs());
    // Only the first triangle supplies the UV directions, even when the normal comes from a plane
    // fitted to the whole face.
    const int32_t a = indexes[0];
    const int32_t b = indexes[1];
    const int32_t c = indexes[2];
    Vector3 sdir;
    Vector3 tdir;
    TriangleDirections(positions[a], positions[b], positions[c], uvs[a], uvs[b], uvs[c], &sdir, &tdir);
    // OrthoNormalize changes its arguments in place, so it works on copies and the caller's normal
    // stays as FaceNormal returned it. The handedness is multiplied into the tangent before the
    // bitangent is formed: with normal +z, t = -x and tdir = +y the sign is -1, the tangent
    // becomes +x and the bitangent +y.
    Vector3 n = *normal;
    Vector3 t = sdir;
    Vector3::OrthoNormalize(&n, &t);
    *tangent = t * Handedness(n, t, tdir);
    *bitangent = Vector3::Cross(*normal, *tangent);
}

void MeshUtility::GenerateTangents(NuvroEngine::Mesh& mesh)
{
    // The refs are kept in named locals because the plain references below point into the arrays
    // they hold.
    const ArrayRef<int32_t> triangles = mesh.triangles();
    const ArrayRef<Vector3> vertices = mesh.vertices();
    const ArrayRef<Vector2> uvs = mesh.uv();
    const ArrayRef<Vector3> normals = mesh.normals();
    ScriptRuntime::Array<int32_t>& corners = CoreUtilityDetail::Deref(triangles);
    ScriptRuntime::Array<Vector3>& points = CoreUtilityDetail::Deref(vertices);
    ScriptRuntime::Array<Vector2>& texture = CoreUtilityDetail::Deref(uvs);
    ScriptRuntime::Array<Vector3>& directions = CoreUtilityDetail::Deref(normals);
    const int32_t count = points.Length();
    std::vector<Vector3> tan1(static_cast<size_t>(count), Vector3::zero());
    std::vector<Vector3> tan2(static_cast<size_t>(count), Vector3::zero());
    for (int32_t k = 0; k < corners.Length(); k += 3)
    {
        const int32_t i1 = corners[k];
        const int32_t i2 = corners[k + 1];
        const int32_t i3 = corners[k + 2];
        Vector3 sdir;
        Vector3 tdir;
        // The arguments read points at all three corners first. That checks the corners before
        // they index tan1 and tan2, which are plain vectors of the same count with no check of
        // their own.
        TriangleDirections(points[i1], points[i2], points[i3], texture[i1], texture[i2], texture[i3], &sdir, &tdir);
        // The directions are summed without normalising, so at a shared vertex a triangle with
        // more surface per unit of UV pulls harder on the result.
        for (int32_t i : {i1, i2, i3})
        {
            tan1[static_cast<size_t>(i)] = tan1[static_cast<size_t>(i)] + sdir;
            tan2[static_cast<size_t>(i)] = tan2[static_cast<size_t>(i)] + tdir;
        }
    }
    ArrayRef<Vector4> tangents = ScriptRuntime::NewArray<Vector4>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // n is a copy, so the mesh's normals are not altered. Here the handedness goes into w and
        // leaves xyz unflipped, unlike NormalTangentBitangent, which multiplies it into the
        // tangent.
        Vector3 n = directions[i];
        Vector3 t = tan1[static_cast<size_t>(i)];
        Vector3::OrthoNormalize(&n, &t);
        (*tangents.Get())[i] = Vector4{t.x, t.y, t.z, Handedness(n, t, tan2[static_cast<size_t>(i)])};
    }
    mesh.set_tangents(std::move(tangents));
}

// Sums are kept by vertex index, not by position, so vertexes that coincide keep separate normals
// until SmoothNormals joins them. The mean is not normalised again: +x and +z give (0.5, 0, 0.5).
ArrayRef<Vector3> MeshUtility::CalculateVertexNormals(EditableMesh& mesh)
{
    const int32_t count = mesh.vertexCount();
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(mesh.positions());
    std::vector<Vector3> sums(static_cast<size_t>(count), Vector3::zero());
    std::vector<int32_t> uses(static_cast<size_t>(count), 0);

    for (const ScriptRuntime::Ref<EditableFace>& face : CoreUtilityDetail::Deref(mesh.faces()))
    {
        ScriptRuntime::Array<int32_t>& indexes = IndexesOf(FaceOf(face));
        // The bound skips one or two indexes left over after the last whole triangle.
        for (int32_t k = 0; k + 2 < indexes.Length(); k += 3)
        {
            const int32_t corners[3] = {indexes[k], indexes[k + 1], indexes[k + 2]};
            // Reading the positions checks the corners before they index the sums.
            const Vector3 normal = MeshMath::Normal(positions[corners[0]], positions[corners[1]], positions[corners[2]]);
            for (int32_t corner : corners)
            {
                const size_t at = static_cast<size_t>(corner);
                sums[at] = sums[at] + normal;
                // A degenerate triangle adds a zero normal but still counts as a use, so it
                // shortens the mean: (0, 0, 1) and zero give (0, 0, 0.5).
                ++uses[at];
            }
        }
    }
    ArrayRef<Vector3> normals = ScriptRuntime::NewArray<Vector3>(count);
    // Vertexes that no triangle uses are skipped, which avoids a division by zero and leaves them
    // at the new array's zero.
    for (int32_t i = 0; i < count; ++i)
        if (uses[static_cast<size_t>(i)] > 0)
            (*normals.Get())[i] = sums[static_cast<size_t>(i)] / static_cast<float>(uses[static_cast<size_t>(i)]);
    return normals;
}

// The normals are rewritten in place. Smoothing groups are first copied from faces to vertexes,
// then each shared position group is averaged separately per smoothing group.
void MeshUtility::SmoothNormals(EditableMesh& mesh, const ArrayRef<Vector3>& normals)
{
    ScriptRuntime::Array<Vector3>& values = CoreUtilityDetail::Deref(normals);
    // A script array, so that an index outside the vertexes raises the runtime's error.
    ArrayRef<int32_t> smoothingArray = ScriptRuntime::NewArray<int32_t>(mesh.vertexCount());
    ScriptRuntime::Array<int32_t>& smoothing = *smoothingArray.Get();
    // A vertex used by several faces ends up with the smoothing group of the last one in the list.
    for (const ScriptRuntime::Ref<EditableFace>& face : CoreUtilityDetail::Deref(mesh.faces()))
    {
        EditableFace& owner = FaceOf(face);
        for (int32_t index : CoreUtilityDetail::Deref(owner.distinctIndexes()))
            smoothing[index] = owner.smoothingGroup;
    }
    // Only groups from 1 to kSmoothingGroupMax smooth. Any other value maps to 0, which both
    // passes below skip, and the mapping also keeps g inside the fixed arrays.
    auto groupOf = [&smoothing](int32_t index) {
        const int32_t g = smoothing[index];
        return g > 0 && g <= kSmoothingGroupMax ? g : 0;
    };
    // The group number is the slot, hence the extra element; slot 0 stays unused. The arrays serve
    // every position group in turn and must be cleared for each.
    std::array<Vector3, kSmoothingGroupMax + 1> sums;
    std::array<float, kSmoothingGroupMax + 1> counts;
    for (const ScriptRuntime::Ref<SharedVertexGroup>& group : CoreUtilityDetail::Deref(mesh.sharedVertexGroups()))
    {
        if (group.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        ScriptRuntime::Array<int32_t>& members = CoreUtilityDetail::Deref(group->m_Indexes);
        sums.fill(Vector3::zero());
        counts.fill(0.0f);
        // All sums must be complete before any normal is written, or a later member would add a
        // value that is already averaged. That is why the members are walked twice.
        for (int32_t index : members)
            if (const int32_t g = groupOf(index); g != 0)
            {
                sums[static_cast<size_t>(g)] = sums[static_cast<size_t>(g)] + values[index];
                counts[static_cast<size_t>(g)] += 1.0f;
            }
        // Each slot reached here was counted at least once in the first pass, so the divisor is
        // never zero. A vertex alone in its slot gets its own normal back.
        for (int32_t index : members)
            if (const int32_t g = groupOf(index); g != 0)
                values[index] = sums[static_cast<size_t>(g)] / counts[static_cast<size_t>(g)];
    }
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::MeshUtility, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "MeshUtility")
{
}
