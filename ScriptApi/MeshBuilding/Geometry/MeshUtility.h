#pragma once
// Operations on meshes as a whole: per-vertex tangents of an engine mesh, per-vertex
// normals of an editable mesh, the smoothing of normals across vertexes that share a
// position and a smoothing group; copies, splits, welds and text dumps of engine meshes,
// and a vertex channel read from an object's additional vertex streams or its mesh.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
class EditableMesh;
class VertexRecord;

class MeshUtility final : public ScriptRuntime::Object
{
public:
    // Reads the mesh's triangles, vertices, first UV set and normals once and assigns
    // the tangents; short channels raise an index error before anything is assigned.
    static void GenerateTangents(NuvroEngine::Mesh& mesh);
    // Per vertex, the mean of the normals of the face triangles that use it, not
    // normalised again; zero for a vertex no triangle uses.
    static ArrayRef<NuvroEngine::Vector3> CalculateVertexNormals(EditableMesh& mesh);
    // Averages in place the normals of vertexes of one position group that carry the
    // same smoothing group (1 to 24); the averages are not normalised again.
    static void SmoothNormals(EditableMesh& mesh, const ArrayRef<NuvroEngine::Vector3>& normals);

    // Name, positions, submesh triangles, uv, uv2, tangents, normals and byte colours.
    static void CopyTo(NuvroEngine::Mesh& source, NuvroEngine::Mesh& destination);
    static ScriptRuntime::Ref<NuvroEngine::Mesh> DeepCopy(NuvroEngine::Mesh* source);
    // Every triangle corner its own vertex, numbered in triangle order; returns the records.
    static ArrayRef<ScriptRuntime::Ref<VertexRecord>> SplitSharedVertices(NuvroEngine::Mesh* mesh);
    // Equal records of one submesh become one vertex; the mesh's own records without any.
    static void WeldVertices(NuvroEngine::Mesh* mesh, const ArrayRef<ScriptRuntime::Ref<VertexRecord>>& records);
    static ScriptRuntime::Ref<System::String> MeshToString(NuvroEngine::Mesh* mesh);
    // The channel read from the renderer's additional vertex streams when it has one entry
    // per vertex of the filter's mesh, else from that mesh when it has; else null.
    template<typename Collection, typename Read>
    static Collection GetMeshChannel(NuvroEngine::GameObject& gameObject, Read read);

    static constexpr int32_t kSmoothingGroupMax = 24;

private:
    static ScriptRuntime::Ref<NuvroEngine::Mesh> SharedMeshOf(NuvroEngine::GameObject& gameObject);
    static ScriptRuntime::Ref<NuvroEngine::Mesh> AdditionalStreamsOf(NuvroEngine::GameObject& gameObject);
    template<typename T>
    static int32_t CountOf(const ArrayRef<T>& values) { return values->Length(); }
    template<typename T>
    static int32_t CountOf(const ListRef<T>& values) { return values->Count(); }
};

template<typename Collection, typename Read>
Collection MeshUtility::GetMeshChannel(NuvroEngine::GameObject& gameObject, Read read)
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> mesh = SharedMeshOf(gameObject);
    if (NuvroEngine::Object::op_Equality(mesh.Get(), nullptr))
        return nullptr;
    const int32_t count = mesh->vertexCount();
    ScriptRuntime::Ref<NuvroEngine::Mesh> streams = AdditionalStreamsOf(gameObject);
    if (!NuvroEngine::Object::op_Equality(streams.Get(), nullptr))
    {
        Collection channel = read(*streams.Get());
        if (channel.Get() != nullptr && CountOf(channel) == count)
            return channel;
    }
    Collection channel = read(*mesh.Get());
    return channel.Get() != nullptr && CountOf(channel) == count ? channel : nullptr;
}
} // namespace Nuvro::MeshBuilding
