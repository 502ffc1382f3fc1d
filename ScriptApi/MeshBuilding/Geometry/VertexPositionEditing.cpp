/*
 * Position edits here run in three stages: work out which vertexes are affected, change the
 * model's position array in place, then hand that array to WriteBack once. The translate methods
 * get their vertexes from Expanded, which widens the caller's indexes to whole shared groups,
 * while the group setters take a group's own index list. SetSharedVertexValues takes another
 * route, through vertex records and EditableMesh::SetVertices, and does not touch the engine mesh
 * through WriteBack. The face searches and world-space reads change nothing. PointListShape and
 * its script registration stand apart from the editing code.
 */
#include "ScriptApi/MeshBuilding/Geometry/VertexPositionEditing.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/Snapping.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;

namespace
{
// The model's positions go to the engine mesh's vertex channel and nowhere else.
void WriteBack(EditableMesh& mesh, const ArrayRef<Vector3>& positions)
{
    // The model is set first, so if the engine mesh is missing the exception arrives after the
    // model already holds the new positions.
    mesh.set_positions(positions);
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh.mesh();
    if (NuvroEngine::Object::op_Equality(engineMesh.Get(), nullptr))
        ScriptRuntime::ThrowNullReferenceException();
    engineMesh->set_vertices(positions);
}

// Widens the caller's indexes to the full membership of their shared groups, so coincident
// vertexes cannot be pulled apart by a move. Callers add an offset once per entry, so a vertex
// must appear only once in the result: asking for cube vertex 0 twice still moves its corner by
// one offset.
std::vector<int32_t> Expanded(EditableMesh& mesh, const ArrayRef<int32_t>& indexes, const Lookup& lookup)
{
    ScriptRuntime::Array<int32_t>& given = CoreUtilityDetail::Deref(indexes);
    const std::vector<int32_t> vertexes(given.begin(), given.end());
    // A caller that already has a lookup passes it on; a null one selects the overload that works
    // from the groups alone.
    ListRef<int32_t> all = lookup.Get() != nullptr ? SharedVertexGroup::AllIndexesInGroups(mesh.sharedVertexGroups(), lookup, vertexes)
                                                   : SharedVertexGroup::AllIndexesInGroups(mesh.sharedVertexGroups(), vertexes);
    return std::vector<int32_t>(all->begin(), all->end());
}

// Returns a reference into the array, so assigning through it edits the position in place. A bad
// index raises the script exception instead of reading past the end.
Vector3& At(ScriptRuntime::Array<Vector3>& positions, int32_t index)
{
    if (index < 0 || index >= positions.Length())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return positions[index];
}
} // namespace

// Results go into a new array of the same length, so entry i belongs to vertex i and the model
// keeps its local positions.
ArrayRef<Vector3> VertexPositionEditing::VerticesInWorldSpace(EditableMesh& mesh)
{
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(mesh.positions());
    ScriptRuntime::Ref<NuvroEngine::Transform> transform = mesh.transform();
    ArrayRef<Vector3> world = ScriptRuntime::NewArray<Vector3>(positions.Length());
    for (int32_t i = 0; i < positions.Length(); ++i)
        (*world.Get())[i] = transform->TransformPoint(positions[i]);
    return world;
}

ArrayRef<Vector3> VertexPositionEditing::VerticesInWorldSpace(EditableMesh& mesh, const ArrayRef<int32_t>& indexes)
{
    if (indexes.Get() == nullptr)
    {
        NuvroEngine::Debug::LogWarning(System::String::New("VerticesInWorldSpace needs an index array."));
        return nullptr;
    }
    // The picked positions are converted inside the array that is returned, so no second one is
    // allocated.
    ArrayRef<Vector3> world = CoreUtility::ValuesWithIndexes(mesh.positions(), indexes);
    ScriptRuntime::Ref<NuvroEngine::Transform> transform = mesh.transform();
    for (Vector3& point : *world.Get())
        point = transform->TransformPoint(point);
    return world;
}

void VertexPositionEditing::TranslateVerticesInWorldSpace(EditableMesh& mesh, const ArrayRef<int32_t>& indexes, Vector3 offset)
{
    // A snap value of 0 takes the unsnapped branch below, which never reads the axis flag; the
    // null lookup makes Expanded use the mesh's groups.
    TranslateVerticesInWorldSpace(mesh, indexes, false, nullptr, offset, 0.0f);
}

void VertexPositionEditing::TranslateVerticesInWorldSpace(EditableMesh& mesh, const ArrayRef<int32_t>& indexes, bool snapAxisOnly, const Lookup& lookup, Vector3 offset,
                                                          float snapValue)
{
    // This comes before any position is written, so an index that the expansion rejects leaves the
    // whole mesh unmoved.
    const std::vector<int32_t> moved = Expanded(mesh, indexes, lookup);
    ScriptRuntime::Ref<NuvroEngine::Transform> transform = mesh.transform();
    // The w of 0 keeps the object's translation out of the result, because an offset is a
    // direction and not a point. For an unrotated, unscaled object at (10, 0, 0), offset (1, 0, 0)
    // stays (1, 0, 0); with w of 1 it would become (-9, 0, 0).
    const Vector4 local4 = NuvroEngine::Matrix4x4::op_Multiply(transform->worldToLocalMatrix(), Vector4{offset.x, offset.y, offset.z, 0.0f});
    const Vector3 localOffset{local4.x, local4.y, local4.z};
    ArrayRef<Vector3> positionArray = mesh.positions();
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(positionArray);
    // The absolute value lets a negative step snap as well.
    if (NuvroEngine::Mathf::Abs(snapValue) > NuvroEngine::Mathf::Epsilon)
    {
        const NuvroEngine::Matrix4x4 toWorld = transform->localToWorldMatrix();
        const NuvroEngine::Matrix4x4 toLocal = transform->worldToLocalMatrix();
        // The mask comes from the world offset, not from localOffset, because the grid lies along
        // the world axes. An axis whose step ends up 0 is left unsnapped.
        const Vector3 mask = snapAxisOnly ? MeshMath::ToMask(offset, 0.0001f) : Vector3{1.0f, 1.0f, 1.0f};
        const Vector3 steps = mask * snapValue;
        for (int32_t i : moved)
        {
            Vector3& position = At(positions, i);
            // The moved position is snapped, not the offset. With an identity transform, x 0.2
            // moved by 0.5 is 0.7 and lands on 1 for a step of 1. Local space is restored
            // afterwards because the model stores local positions.
            const Vector3 world = Snapping::SnapValue(toWorld.MultiplyPoint3x4(position + localOffset), steps);
            position = toLocal.MultiplyPoint3x4(world);
        }
    }
    else
    {
        // Without a grid the local offset is enough, which spares each vertex the trip through
        // both matrices.
        for (int32_t i : moved)
        {
            Vector3& position = At(positions, i);
            position = position + localOffset;
        }
    }
    WriteBack(mesh, positionArray);
}

// The offset is already in the mesh's local space, so the transform plays no part here. Coincident
// vertexes still follow, as in the world-space version.
void VertexPositionEditing::TranslateVertices(EditableMesh& mesh, const ArrayRef<int32_t>& indexes, Vector3 offset)
{
    const std::vector<int32_t> moved = Expanded(mesh, indexes, nullptr);
    ArrayRef<Vector3> positionArray = mesh.positions();
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(positionArray);
    for (int32_t i : moved)
    {
        Vector3& position = At(positions, i);
        position = position + offset;
    }
    WriteBack(mesh, positionArray);
}

// The index names a shared group, not a vertex. Its members all receive the same local position
// and so stay coincident, and no expansion is needed because the group is already the complete
// set.
void VertexPositionEditing::SetSharedVertexPosition(EditableMesh& mesh, int32_t groupIndex, Vector3 position)
{
    ScriptRuntime::Array<ScriptRuntime::Ref<SharedVertexGroup>>& groups = CoreUtilityDetail::Deref(mesh.sharedVertexGroups());
    if (groupIndex < 0 || groupIndex >= groups.Length())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    ArrayRef<Vector3> positionArray = mesh.positions();
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(positionArray);
    for (int32_t i : CoreUtilityDetail::Deref(groups[groupIndex]->indexes()))
        At(positions, i) = position;
    WriteBack(mesh, positionArray);
}

void VertexPositionEditing::SetSharedVertexValues(EditableMesh& mesh, int32_t groupIndex, const ScriptRuntime::Ref<VertexRecord>& vertex)
{
    // The edit is made on records, and the model's arrays are not replaced until SetVertices runs
    // at the end. An index failure on the way therefore leaves those arrays as they were.
    ArrayRef<ScriptRuntime::Ref<VertexRecord>> records = VertexRecord::GetVertices(mesh);
    ScriptRuntime::Array<ScriptRuntime::Ref<SharedVertexGroup>>& groups = CoreUtilityDetail::Deref(mesh.sharedVertexGroups());
    if (groupIndex < 0 || groupIndex >= groups.Length())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    for (int32_t i : CoreUtilityDetail::Deref(groups[groupIndex]->indexes()))
    {
        if (i < 0 || i >= records->Length())
            ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
        (*records.Get())[i] = vertex;
    }
    // SetVertices takes a list. The order must be kept, since a record's place in it is its vertex
    // index.
    ListRef<ScriptRuntime::Ref<VertexRecord>> list = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<VertexRecord>>>();
    for (const ScriptRuntime::Ref<VertexRecord>& record : *records.Get())
        list->Add(record);
    mesh.SetVertices(list, false);
}

// Faces are tried in mesh order and the first match wins. The output is written on both outcomes,
// null when no face matches, so a caller's old value never survives.
bool VertexPositionEditing::TryGetFaceWithTriangle(EditableMesh& mesh, const std::vector<int32_t>& indexes, ScriptRuntime::Ref<EditableFace>* face)
{
    for (const ScriptRuntime::Ref<EditableFace>& candidate : CoreUtilityDetail::Deref(mesh.faces()))
        if (candidate->HasTriangleWithin(indexes))
        {
            *face = candidate;
            return true;
        }
    *face = nullptr;
    return false;
}

// Same search as above, but it reports the place in mesh.faces(), or -1. That number holds only
// while the face array keeps its order.
bool VertexPositionEditing::TryGetFaceIndexWithTriangle(EditableMesh& mesh, const std::vector<int32_t>& indexes, int32_t* index)
{
    ScriptRuntime::Array<ScriptRuntime::Ref<EditableFace>>& faces = CoreUtilityDetail::Deref(mesh.faces());
    for (int32_t k = 0; k < faces.Length(); ++k)
        if (faces[k]->HasTriangleWithin(indexes))
        {
            *index = k;
            return true;
        }
    *index = -1;
    return false;
}

// The fields have no initializers of their own, so the list and the flag get their starting values
// here.
void PointListShape::ctor()
{
    m_Points = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    m_Flag = true;
}

ScriptRuntime::Ref<EditableMesh> PointListShape::editableMesh()
{
    // A failed lookup is not remembered: the field still compares equal to null, so the next call
    // searches again. Once found, or set through set_editableMesh, the mesh is returned without a
    // search.
    if (NuvroEngine::Object::op_Equality(m_EditableMesh.Get(), nullptr))
        m_EditableMesh = GetComponent<EditableMesh>();
    return m_EditableMesh;
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::PointListShape, NuvroEngine::NovaBehaviour, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "PointListShape")
{
    using Nuvro::MeshBuilding::PointListShape;
    // These members are public in C++ but registered as private, so script code sees them as
    // private fields.
    c.Field("m_Points", &PointListShape::m_Points, ScriptRuntime::kFieldPrivate);
    c.Field("m_EditableMesh", &PointListShape::m_EditableMesh, ScriptRuntime::kFieldPrivate);
    c.Field("m_Flag", &PointListShape::m_Flag, ScriptRuntime::kFieldPrivate);
    c.Method("get_editableMesh", &PointListShape::editableMesh);
    c.Method("set_editableMesh", &PointListShape::set_editableMesh);
    c.Method("get_flag", &PointListShape::flag);
}
