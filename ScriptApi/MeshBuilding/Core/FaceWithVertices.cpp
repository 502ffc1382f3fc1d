/*
 * Merges a batch of new faces, each with its own vertices, into the lists of an editable mesh.
 * AppendTo fills in whatever lists and lookups the caller left null, hands them to Append, and
 * then stores vertices, faces and groups back in that order. Append works in place: it grows the
 * given lists and lookups and also renumbers the faces inside the records. A record is therefore
 * used up by one append, since a second would shift its already shifted indexes again.
 */
#include "ScriptApi/MeshBuilding/Core/FaceWithVertices.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// Turns a null reference into the script exception for it, before the object is touched. The
// result is a plain reference and keeps nothing alive, so the caller's handle must outlast it.
template<typename T>
T& RecordPart(const ScriptRuntime::Ref<T>& value)
{
    if (value.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *value.Get();
}

// The id list counts as a whole or not at all: two ids for three vertices give -1 for all three,
// not just for the last. The index i must be below count.
int32_t GroupIdOf(const ListRef<int32_t>& ids, int32_t count, int32_t i)
{
    return ids.Get() != nullptr && ids->Count() == count ? (*ids.Get())[i] : -1;
}

template<typename TextOf>
std::string Joined(int32_t count, const TextOf& textOf)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : ", ") + textOf(i);
    return text;
}
} // namespace

// Records are handled one after another with no rollback. If one raises a null-reference error,
// those before it stay appended, and the failing one may already have left entries in the lookups.
void FaceWithVertices::Append(const ListRef<RecordRef>& records, const VertexList& vertices, const FaceList& faces, const Lookup& positionLookup,
                              const Lookup& uvLookup)
{
    System::Collections::Generic::List<ScriptRuntime::Ref<VertexRecord>>& allVertices = RecordPart(vertices);
    System::Collections::Generic::List<ScriptRuntime::Ref<EditableFace>>& allFaces = RecordPart(faces);
    // Position in the combined list of the current record's first vertex. With ten vertices
    // present and records of four and three, it is 10, then 14, and ends at 17.
    int32_t next = allVertices.Count();
    for (const RecordRef& given : RecordPart(records))
    {
        FaceWithVertices& record = RecordPart(given);
        const int32_t count = RecordPart(record.vertices).Count();
        for (int32_t i = 0; i < count; ++i)
        {
            // Lookup keys are combined indexes, not the record's own. These entries are written
            // before the face is checked for null.
            if (positionLookup.Get() != nullptr)
                positionLookup->Set(next + i, GroupIdOf(record.sharedVertexGroupIds, count, i));
            if (uvLookup.Get() != nullptr)
                uvLookup->Set(next + i, GroupIdOf(record.sharedUVGroupIds, count, i));
        }
        record.m_FirstVertex = next;
        EditableFace& face = RecordPart(record.face);
        // Shifts the face's own index array, so 0, 1, 2 becomes 14, 15, 16 when next is 14.
        for (int32_t& index : CoreUtilityDetail::Deref(face.indexes()))
            index += next;
        // Has to follow the shift, so that what the face caches is taken from the combined
        // indexes.
        face.RebuildCaches();
        allFaces.Add(record.face);
        for (const ScriptRuntime::Ref<VertexRecord>& vertex : *record.vertices.Get())
            allVertices.Add(vertex);
        next += count;
    }
}

void FaceWithVertices::AppendTo(const ListRef<RecordRef>& records, EditableMesh& mesh, VertexList vertices, FaceList faces, Lookup positionLookup,
                                Lookup uvLookup)
{
    // The faces are gathered in a new list, so the mesh's own array is not touched while
    // appending. The face objects themselves are shared, not copied.
    if (faces.Get() == nullptr)
    {
        faces = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<EditableFace>>>();
        for (const ScriptRuntime::Ref<EditableFace>& face : CoreUtilityDetail::Deref(mesh.faces()))
            faces->Add(face);
    }
    if (vertices.Get() == nullptr)
    {
        vertices = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<VertexRecord>>>();
        for (const ScriptRuntime::Ref<VertexRecord>& vertex : *VertexRecord::GetVertices(mesh).Get())
            vertices->Add(vertex);
    }
    // A position lookup is made whenever none was given. A UV lookup is made only if the mesh has
    // UV groups; otherwise it stays null and Append skips it.
    if (positionLookup.Get() == nullptr)
        positionLookup = SharedVertexGroup::ToLookup(mesh.sharedVertexGroups());
    if (uvLookup.Get() == nullptr && mesh.sharedUVGroups().Get() != nullptr)
        uvLookup = SharedVertexGroup::ToLookup(mesh.sharedUVGroups());
    Append(records, vertices, faces, positionLookup, uvLookup);
    // Vertices are stored before the faces, whose new indexes point past the old end of the vertex
    // list.
    mesh.SetVertices(vertices, false);
    // Sized only after the append, so that the new faces are counted too.
    EditableMesh::FaceArray faceArray = ScriptRuntime::NewArray<ScriptRuntime::Ref<EditableFace>>(faces->Count());
    for (int32_t i = 0; i < faces->Count(); ++i)
        (*faceArray.Get())[i] = (*faces.Get())[i];
    mesh.SetFaces(faceArray);
    mesh.SetSharedVertexGroups(positionLookup);
    mesh.SetSharedUVGroups(uvLookup);
}

// A missing list prints as empty text, but a null vertex inside the list raises a null-reference
// error. Ids of 4, -1, 4 end the text with "shared groups: 4, -1, 4".
ScriptRuntime::Ref<System::String> FaceWithVertices::ToString() const
{
    const std::string vertexText = Joined(vertices.Get() != nullptr ? vertices->Count() : 0,
                                          [this](int32_t i) { return System::String::Utf8Of(RecordPart((*vertices.Get())[i]).ToString()); });
    const std::string groupText = Joined(sharedVertexGroupIds.Get() != nullptr ? sharedVertexGroupIds->Count() : 0,
                                         [this](int32_t i) { return std::to_string((*sharedVertexGroupIds.Get())[i]); });
    return System::String::New("vertices: " + vertexText + "\nshared groups: " + groupText);
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::FaceWithVertices, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "FaceWithVertices")
{
    using Nuvro::MeshBuilding::FaceWithVertices;
    c.Field("face", &FaceWithVertices::face);
    c.Field("vertices", &FaceWithVertices::vertices);
    c.Field("sharedVertexGroupIds", &FaceWithVertices::sharedVertexGroupIds);
    c.Field("sharedUVGroupIds", &FaceWithVertices::sharedUVGroupIds);
    c.Method("get_firstVertex", &FaceWithVertices::firstVertex);
    c.Method("Append", &FaceWithVertices::Append);
    c.Method("ToString", &FaceWithVertices::ToString);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::IndexPair, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "IndexPair")
{
    using Nuvro::MeshBuilding::IndexPair;
    c.Field("x", &IndexPair::x);
    c.Field("y", &IndexPair::y);
}
