// Operations on engine meshes as a whole: copies, splitting every triangle corner into a
// vertex of its own, welding equal vertexes of one submesh, and a text dump.

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/MeshBuilding/Core/VectorHash.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshUtility.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Mesh;
using NuvroEngine::Vector4;

namespace
{
using RecordRef = ScriptRuntime::Ref<VertexRecord>;
using RecordList = System::Collections::Generic::List<RecordRef>;

// Copies element by element into a new array, so later changes to either array leave the other
// alone; an empty source gives an empty array.
template<typename T>
ArrayRef<T> Copied(const ArrayRef<T>& source)
{
    ArrayRef<T> copy = ScriptRuntime::NewArray<T>(source->Length());
    for (int32_t i = 0; i < source->Length(); ++i)
        (*copy.Get())[i] = (*source.Get())[i];
    return copy;
}

// Turns the pointer into a reference and raises the null reference exception first, so a null mesh
// stops the public methods before they read or change anything.
Mesh& Live(Mesh* mesh)
{
    if (mesh == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *mesh;
}

// One triangle list per submesh, at the submesh's own index. Split and weld renumber these lists
// in place and hand them to Rewrite, which relies on the same order.
std::vector<ArrayRef<int32_t>> SubmeshTriangles(Mesh& mesh)
{
    std::vector<ArrayRef<int32_t>> lists;
    for (int32_t s = 0; s < mesh.subMeshCount(); ++s)
        lists.push_back(mesh.GetTriangles(s));
    return lists;
}

// Writes the records, then the submeshes' triangle lists in order.
void Rewrite(Mesh& mesh, const ListRef<RecordRef>& records, const std::vector<ArrayRef<int32_t>>& submeshes)
{
    // The vertices go in before the lists because the indexes already count in the new numbering.
    // The submesh count follows, so that each list has a slot to go to.
    VertexRecord::SetMesh(&mesh, records);
    mesh.set_subMeshCount(static_cast<int32_t>(submeshes.size()));
    for (size_t s = 0; s < submeshes.size(); ++s)
        mesh.SetTriangles(submeshes[s], static_cast<int32_t>(s));
}

// The result refers into the array and is valid only while that array lives. The check matters for
// records passed in by a caller, which may be fewer than the indexes expect.
const RecordRef& RecordAt(const ArrayRef<RecordRef>& records, int32_t index)
{
    if (index < 0 || index >= records->Length())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return (*records.Get())[index];
}

// Must agree with RecordEqual: records that are equal need equal hash codes, or the map in
// WeldVertices would miss duplicates. The step through uint32_t keeps a negative code from being
// sign-extended.
struct RecordHash
{
    size_t operator()(const RecordRef& record) const { return static_cast<size_t>(static_cast<uint32_t>(record->GetHashCode())); }
};
// Asks the record's own Equals, since comparing references would keep apart the separate copies
// that a split makes.
struct RecordEqual
{
    bool operator()(const RecordRef& a, const RecordRef& b) const { return a->Equals(b); }
};

// Expects count floats lying one after another, which is why callers pass the address of a value's
// first component. The values 0.5 and 1 give "0.500, 1.000".
std::string Cells(const float* values, int32_t count)
{
    std::string text;
    char cell[32];
    for (int32_t i = 0; i < count; ++i)
    {
        std::snprintf(cell, sizeof cell, i == 0 ? "%.3f" : ", %.3f", static_cast<double>(values[i]));
        text += cell;
    }
    return text;
}
} // namespace

// All vertex and triangle data is copied before the destination is cleared, so a mesh copied onto
// itself still has its data to write back.
void MeshUtility::CopyTo(Mesh& source, Mesh& destination)
{
    ArrayRef<NuvroEngine::Vector3> positions = Copied(source.vertices());
    ArrayRef<NuvroEngine::Vector2> uv = Copied(source.uv());
    ArrayRef<NuvroEngine::Vector2> uv2 = Copied(source.uv2());
    ArrayRef<Vector4> tangents = Copied(source.tangents());
    ArrayRef<NuvroEngine::Vector3> normals = Copied(source.normals());
    ArrayRef<NuvroEngine::Color32> colors = Copied(source.colors32());
    // Kept per submesh, because one joined list would lose the borders between submeshes.
    std::vector<ArrayRef<int32_t>> submeshes;
    for (const ArrayRef<int32_t>& triangles : SubmeshTriangles(source))
        submeshes.push_back(Copied(triangles));
    destination.Clear();
    destination.set_name(source.name());
    // Positions come first, since the triangle indexes and the per-vertex channels refer to them.
    destination.set_vertices(positions);
    destination.set_subMeshCount(static_cast<int32_t>(submeshes.size()));
    for (size_t s = 0; s < submeshes.size(); ++s)
        destination.SetTriangles(submeshes[s], static_cast<int32_t>(s));
    destination.set_uv(uv);
    destination.set_uv2(uv2);
    destination.set_tangents(tangents);
    destination.set_normals(normals);
    destination.set_colors32(colors);
}

// A null source raises before the new mesh is created.
ScriptRuntime::Ref<Mesh> MeshUtility::DeepCopy(Mesh* source)
{
    Mesh& from = Live(source);
    ScriptRuntime::Ref<Mesh> copy = ScriptRuntime::New<Mesh>();
    CopyTo(from, *copy.Get());
    return copy;
}

// Changes the mesh as well as returning the records. Triangles {0, 1, 2, 2, 1, 3} give six
// records, copied from 0, 1, 2, 2, 1 and 3, and the mesh's indexes become 0 to 5.
ArrayRef<ScriptRuntime::Ref<VertexRecord>> MeshUtility::SplitSharedVertices(Mesh* mesh)
{
    Mesh& target = Live(mesh);
    ArrayRef<RecordRef> records = VertexRecord::GetVertices(&target);
    // Sized by the corners of the whole mesh, because the numbering runs on from one submesh to
    // the next.
    ArrayRef<RecordRef> result = ScriptRuntime::NewArray<RecordRef>(target.triangles()->Length());
    std::vector<ArrayRef<int32_t>> submeshes = SubmeshTriangles(target);
    int32_t next = 0;
    for (ArrayRef<int32_t>& triangles : submeshes)
    {
        for (int32_t j = 0; j < triangles->Length(); ++j)
        {
            int32_t& index = (*triangles.Get())[j];
            (*result.Get())[next + j] = VertexRecord::Copy(RecordAt(records, index));
            // Overwritten only after the old index has picked the record to copy.
            index = next + j;
        }
        // With lists of 3 and 6 indexes, the second submesh is numbered 3 to 8.
        next += triangles->Length();
    }
    // The list holds the same record objects as the returned array.
    ListRef<RecordRef> list = ScriptRuntime::New<RecordList>();
    for (const RecordRef& record : *result.Get())
        list->Add(record);
    Rewrite(target, list, submeshes);
    return result;
}

// With vertices 0 and 3 equal, {0, 1, 2, 3, 2, 1} becomes {0, 1, 2, 0, 2, 1} and three vertices
// remain. A vertex that no triangle uses is dropped, as only indexed records reach the new list.
void MeshUtility::WeldVertices(Mesh* mesh, const ArrayRef<ScriptRuntime::Ref<VertexRecord>>& given)
{
    Mesh& target = Live(mesh);
    // Given records are looked up by the mesh's current indexes, so they must stand in its vertex
    // order.
    ArrayRef<RecordRef> records = given.Get() != nullptr ? given : VertexRecord::GetVertices(&target);
    std::vector<ArrayRef<int32_t>> submeshes = SubmeshTriangles(target);
    ListRef<RecordRef> welded = ScriptRuntime::New<RecordList>();
    for (ArrayRef<int32_t>& triangles : submeshes)
    {
        // Merged within one submesh only; the list keeps the order indexes were handed out.
        std::unordered_map<RecordRef, int32_t, RecordHash, RecordEqual> seen;
        for (int32_t& index : *triangles.Get())
        {
            const RecordRef& record = RecordAt(records, index);
            auto found = seen.find(record);
            if (found != seen.end())
            {
                index = found->second;
                continue;
            }
            // Taken before the record is added, so the count is the position the record is about
            // to get.
            index = welded->Count();
            seen.emplace(record, index);
            welded->Add(record);
        }
    }
    Rewrite(target, welded, submeshes);
}

// A mesh without vertices and triangles gives just the two heading lines.
ScriptRuntime::Ref<System::String> MeshUtility::MeshToString(Mesh* mesh)
{
    Mesh& source = Live(mesh);
    const int32_t count = source.vertexCount();
    ArrayRef<int32_t> triangles = source.triangles();
    std::string text = "vertexes: " + std::to_string(count) + " indexes: " + std::to_string(triangles->Length()) + " submeshes: " +
                       std::to_string(source.subMeshCount()) + "\n";
    text += "position | color | tangent | uv0 | uv2 | uv2channel | uv3channel | index hash\n";
    ArrayRef<NuvroEngine::Vector3> positions = source.vertices();
    ArrayRef<NuvroEngine::Color> colors = source.colors();
    ArrayRef<Vector4> tangents = source.tangents();
    ArrayRef<NuvroEngine::Vector2> uv2 = source.uv2();
    ListRef<Vector4> channels[3];
    // These fill the columns uv0, uv2channel and uv3channel; the uv2 column comes from the array
    // read above.
    const int32_t channelNumbers[3] = {0, 2, 3};
    for (int32_t c = 0; c < 3; ++c)
    {
        channels[c] = ScriptRuntime::New<System::Collections::Generic::List<Vector4>>();
        source.GetUVs(channelNumbers[c], channels[c]);
    }
    constexpr const char* kMissing = "-";
    auto cell = [&](bool present, const float* values, int32_t n) { return present ? Cells(values, n) : std::string(kMissing); };
    for (int32_t i = 0; i < count; ++i)
    {
        // A channel is shown only with exactly one entry per vertex, which also keeps index i
        // within it.
        const bool hasPosition = positions->Length() == count;
        const bool hasColor = colors->Length() == count;
        const bool hasTangent = tangents->Length() == count;
        const bool hasUv2 = uv2->Length() == count;
        auto channelCell = [&](int32_t c) {
            const bool present = channels[c]->Count() == count;
            return present ? Cells(&(*channels[c].Get())[i].x, 4) : std::string(kMissing);
        };
        // The condition is repeated around each address because arguments are evaluated before
        // cell can look at its flag; an absent channel must not be indexed.
        text += cell(hasPosition, hasPosition ? &(*positions.Get())[i].x : nullptr, 3) + " | " + cell(hasColor, hasColor ? &(*colors.Get())[i].r : nullptr, 4) + " | " +
                cell(hasTangent, hasTangent ? &(*tangents.Get())[i].x : nullptr, 4) + " | " + channelCell(0) + " | " +
                cell(hasUv2, hasUv2 ? &(*uv2.Get())[i].x : nullptr, 2) + " | " + channelCell(1) + " | " + channelCell(2) + " | " + std::to_string(i) + " " +
                (hasPosition ? std::to_string(VectorHash::GetHashCode((*positions.Get())[i])) : std::string(kMissing)) + "\n";
    }
    // Only whole triangles are printed: seven indexes would give two lines.
    for (int32_t t = 0; t + 2 < triangles->Length(); t += 3)
        text += std::to_string((*triangles.Get())[t]) + ", " + std::to_string((*triangles.Get())[t + 1]) + ", " + std::to_string((*triangles.Get())[t + 2]) + "\n";
    return System::String::New(text);
}
} // namespace Nuvro::MeshBuilding

namespace Nuvro::MeshBuilding
{
// Null without a mesh filter, on which GetMeshChannel gives up before reading a channel.
ScriptRuntime::Ref<NuvroEngine::Mesh> MeshUtility::SharedMeshOf(NuvroEngine::GameObject& gameObject)
{
    ScriptRuntime::Ref<NuvroEngine::MeshFilter> filter = gameObject.GetComponent<NuvroEngine::MeshFilter>();
    return NuvroEngine::Object::op_Equality(filter.Get(), nullptr) ? nullptr : filter->sharedMesh();
}

// Null without a renderer, in which case GetMeshChannel goes straight to the shared mesh.
ScriptRuntime::Ref<NuvroEngine::Mesh> MeshUtility::AdditionalStreamsOf(NuvroEngine::GameObject& gameObject)
{
    ScriptRuntime::Ref<NuvroEngine::MeshRenderer> renderer = gameObject.GetComponent<NuvroEngine::MeshRenderer>();
    return NuvroEngine::Object::op_Equality(renderer.Get(), nullptr) ? nullptr : renderer->additionalVertexStreams();
}
} // namespace Nuvro::MeshBuilding
