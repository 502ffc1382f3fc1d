// Vertex records to and from meshes: records read out of an editable or an engine mesh,
// a list of records split into per-attribute arrays, and records written into an engine mesh.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Color;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;
using RecordRef = ScriptRuntime::Ref<VertexRecord>;

namespace
{
template<typename T>
using List = System::Collections::Generic::List<T>;

// The eight sources of a mesh's records; each is used only when it has one entry per vertex.
struct RecordSources
{
    ArrayRef<Vector3> positions;
    ArrayRef<Color> colors;
    ArrayRef<Vector3> normals;
    ArrayRef<Vector4> tangents;
    ArrayRef<Vector2> uv;
    ArrayRef<Vector2> uv2;
    // The two wide UV channels are lists because GetUVs fills a list handed to it, while the other
    // six sources come back as arrays. That is why Present has an overload for each.
    ListRef<Vector4> uvChannel2;
    ListRef<Vector4> uvChannel3;
};

// A null source or one of another length counts as absent and is never indexed: with 4 vertices, a
// colour array of 3 entries gives false. With 0 vertices an empty array counts as present, a null
// one does not.
template<typename T>
bool Present(const ArrayRef<T>& source, int32_t count)
{
    return source.Get() != nullptr && source->Length() == count;
}
// A list that GetUVs leaves empty counts as absent on any mesh that has vertices.
template<typename T>
bool Present(const ListRef<T>& source, int32_t count)
{
    return source.Get() != nullptr && source->Count() == count;
}

// Presence is settled once per channel, before the loop, so all records of one call carry the same
// flags. It is measured against vertexCount and not recordCount, because indexes may name fewer or
// more entries than the mesh has vertices. An index that occurs twice yields two separate records
// with equal values.
ArrayRef<RecordRef> ReadRecords(RecordSources& sources, int32_t vertexCount, int32_t recordCount, const ListRef<int32_t>& indexes)
{
    const bool hasPosition = Present(sources.positions, vertexCount);
    const bool hasColor = Present(sources.colors, vertexCount);
    const bool hasNormal = Present(sources.normals, vertexCount);
    const bool hasTangent = Present(sources.tangents, vertexCount);
    const bool hasUV = Present(sources.uv, vertexCount);
    const bool hasUV2 = Present(sources.uv2, vertexCount);
    const bool hasUVChannel2 = Present(sources.uvChannel2, vertexCount);
    const bool hasUVChannel3 = Present(sources.uvChannel3, vertexCount);
    ArrayRef<RecordRef> records = ScriptRuntime::NewArray<RecordRef>(recordCount);
    for (int32_t i = 0; i < recordCount; ++i)
    {
        RecordRef record = VertexRecord::New(false);
        // k picks the source entry and i the output slot: with indexes {5, 2}, record 0 reads
        // entry 5 of every present channel and record 1 reads entry 2.
        const int32_t k = indexes.Get() != nullptr ? (*indexes.Get())[i] : i;
        // The single = stores the flag and then tests it. An absent attribute keeps the zero that
        // New gave it.
        if ((record->hasPosition = hasPosition))
            record->position = (*sources.positions.Get())[k];
        if ((record->hasColor = hasColor))
            record->color = (*sources.colors.Get())[k];
        if ((record->hasNormal = hasNormal))
            record->normal = (*sources.normals.Get())[k];
        if ((record->hasTangent = hasTangent))
            record->tangent = (*sources.tangents.Get())[k];
        if ((record->hasUV = hasUV))
            record->uv = (*sources.uv.Get())[k];
        if ((record->hasUV2 = hasUV2))
            record->uv2 = (*sources.uv2.Get())[k];
        if ((record->hasUVChannel2 = hasUVChannel2))
            record->uvChannel2 = (*sources.uvChannel2.Get())[k];
        if ((record->hasUVChannel3 = hasUVChannel3))
            record->uvChannel3 = (*sources.uvChannel3.Get())[k];
        (*records.Get())[i] = std::move(record);
    }
    return records;
}
} // namespace

// The count that decides presence is the editable mesh's. If the engine mesh holds normals,
// tangents or a second UV set for another number of vertices, those channels are treated as absent
// and are not read.
ArrayRef<RecordRef> VertexRecord::GetVertices(EditableMesh& mesh, const ListRef<int32_t>& indexes)
{
    const int32_t vertexCount = mesh.vertexCount();
    // An empty index list gives an empty array; only a null one means every vertex.
    const int32_t recordCount = indexes.Get() != nullptr ? indexes->Count() : vertexCount;
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh.mesh();
    // A missing engine mesh raises here, even when indexes is empty, whereas the overload for
    // engine meshes returns null for a missing mesh.
    if (engineMesh.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    RecordSources sources;
    sources.positions = mesh.positions();
    sources.colors = mesh.colors();
    sources.uv = mesh.uvs();
    sources.normals = engineMesh->normals();
    sources.tangents = engineMesh->tangents();
    sources.uv2 = engineMesh->uv2();
    sources.uvChannel2 = ScriptRuntime::New<List<Vector4>>();
    sources.uvChannel3 = ScriptRuntime::New<List<Vector4>>();
    mesh.GetUVs(2, sources.uvChannel2);
    mesh.GetUVs(3, sources.uvChannel3);
    return ReadRecords(sources, vertexCount, recordCount, indexes);
}

ArrayRef<RecordRef> VertexRecord::GetVertices(NuvroEngine::Mesh* mesh)
{
    // The engine's own equality also treats a destroyed mesh as null. A plain pointer test would
    // let one through to the calls below.
    if (NuvroEngine::Object::op_Equality(mesh, nullptr))
        return nullptr;
    const int32_t count = mesh->vertexCount();
    RecordSources sources;
    sources.positions = mesh->vertices();
    sources.colors = mesh->colors();
    sources.normals = mesh->normals();
    sources.tangents = mesh->tangents();
    sources.uv = mesh->uv();
    sources.uv2 = mesh->uv2();
    sources.uvChannel2 = ScriptRuntime::New<List<Vector4>>();
    sources.uvChannel3 = ScriptRuntime::New<List<Vector4>>();
    mesh->GetUVs(2, sources.uvChannel2);
    mesh->GetUVs(3, sources.uvChannel3);
    return ReadRecords(sources, count, count, nullptr);
}

// All eight outputs are replaced before the first record is read, so a null record in the middle
// raises with the outputs already new and only partly filled. An empty list gives eight empty
// outputs, none of them null.
void VertexRecord::GetArrays(const ListRef<RecordRef>& records, ArrayRef<Vector3>* positions, ArrayRef<Color>* colors, ArrayRef<Vector2>* uv, ArrayRef<Vector3>* normals,
                             ArrayRef<Vector4>* tangents, ArrayRef<Vector2>* uv2, ListRef<Vector4>* uvChannel2, ListRef<Vector4>* uvChannel3)
{
    List<RecordRef>& source = CoreUtilityDetail::Deref(records);
    const int32_t n = source.Count();
    *positions = ScriptRuntime::NewArray<Vector3>(n);
    *colors = ScriptRuntime::NewArray<Color>(n);
    *uv = ScriptRuntime::NewArray<Vector2>(n);
    *normals = ScriptRuntime::NewArray<Vector3>(n);
    *tangents = ScriptRuntime::NewArray<Vector4>(n);
    *uv2 = ScriptRuntime::NewArray<Vector2>(n);
    *uvChannel2 = ScriptRuntime::New<List<Vector4>>();
    *uvChannel3 = ScriptRuntime::New<List<Vector4>>();
    (*uvChannel2)->set_Capacity(n);
    (*uvChannel3)->set_Capacity(n);
    for (int32_t i = 0; i < n; ++i)
    {
        const RecordRef& record = source[i];
        // SetMesh depends on this check: it finds a null record anywhere in the list while the
        // mesh is still untouched.
        if (record.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        (**positions)[i] = record->position;
        (**colors)[i] = record->color;
        (**uv)[i] = record->uv;
        (**normals)[i] = record->normal;
        (**tangents)[i] = record->tangent;
        (**uv2)[i] = record->uv2;
        (*uvChannel2)->Add(record->uvChannel2);
        (*uvChannel3)->Add(record->uvChannel3);
    }
}

void VertexRecord::SetMesh(NuvroEngine::Mesh* mesh, const ListRef<RecordRef>& records)
{
    ArrayRef<Vector3> positions;
    ArrayRef<Color> colors;
    ArrayRef<Vector2> uv;
    ArrayRef<Vector3> normals;
    ArrayRef<Vector4> tangents;
    ArrayRef<Vector2> uv2;
    ListRef<Vector4> uvChannel2;
    ListRef<Vector4> uvChannel3;
    // The split walks the whole list, so a missing list or a null record raises here, ahead of
    // Clear.
    GetArrays(records, &positions, &colors, &uv, &normals, &tangents, &uv2, &uvChannel2, &uvChannel3);
    // The first record chooses the channels: an empty list raises here, before the mesh
    // is cleared, so a failed call never leaves the mesh emptied.
    const RecordRef first = (*records.Get())[0];
    // Tested after the list, so when both the list and the mesh are faulty, the list's error is
    // the one raised.
    if (mesh == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    mesh->Clear();
    // Positions go first: Clear leaves the mesh without vertices, and the other channels hold one
    // entry per vertex.
    if (first->hasPosition)
        mesh->set_vertices(positions);
    if (first->hasColor)
        mesh->set_colors(colors);
    if (first->hasUV)
        mesh->set_uv(uv);
    // Flags of later records have no say. If only the first record lacks a normal, the normals of
    // all are dropped; if only the first has one, the others contribute whatever value they store,
    // which is zero for a record read without normals.
    if (first->hasNormal)
        mesh->set_normals(normals);
    if (first->hasTangent)
        mesh->set_tangents(tangents);
    if (first->hasUV2)
        mesh->set_uv2(uv2);
    if (first->hasUVChannel2)
        mesh->SetUVs(2, uvChannel2);
    if (first->hasUVChannel3)
        mesh->SetUVs(3, uvChannel3);
}
} // namespace Nuvro::MeshBuilding
