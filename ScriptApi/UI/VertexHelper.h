#pragma once
// The mesh builder every UI graphic fills and mesh modifiers edit: the vertex attributes
// in eight parallel lists plus an index list, borrowed from the list pools at first use
// and given back on disposal, and the conversions between that split form and streams
// of vertex records (done by the canvas renderer's engine calls).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/TextRenderingModule/TextGenerator.h"

namespace NuvroEngine
{
class Mesh;
}

namespace NuvroEngine::UI
{
class VertexHelper : public ScriptRuntime::Object
{
public:
    template<typename T>
    using List = System::Collections::Generic::List<T>;

    // A UI mesh holds fewer vertices than this; 16-bit indices address them.
    static constexpr int32_t kVertexLimit = 65000;

    static Vector3 s_DefaultNormal;
    static Vector4 s_DefaultTangent;

    void ctor() {}
    // The lists, then the mesh's channels and the indices of its first sub-mesh.
    void ctor(NuvroEngine::Mesh* mesh);

    int32_t currentVertCount() { return listsInitialised ? positions->Count() : 0; }
    int32_t currentIndexCount() { return listsInitialised ? indices->Count() : 0; }

    void Clear();
    void Dispose();

    void PopulateUIVertex(UIVertex* vertex, int32_t i);
    void ReadVertex(UIVertex* vertex, int32_t i) { PopulateUIVertex(vertex, i); }
    void SetUIVertex(UIVertex vertex, int32_t i);
    void WriteVertex(UIVertex vertex, int32_t i) { SetUIVertex(vertex, i); }

    // Raises an argument error at the vertex limit, leaving the mesh cleared.
    void FillMesh(NuvroEngine::Mesh* mesh);

    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector2 uv2, Vector2 uv3, Vector3 normal, Vector4 tangent);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
    {
        AddVert(position, color, uv0, uv1, Vector2{}, Vector2{}, normal, tangent);
    }
    void AddVert(Vector3 position, Color32 color, Vector2 uv0) { AddVert(position, color, uv0, Vector2{}, s_DefaultNormal, s_DefaultTangent); }
    // The record's uv2 and uv3 are not taken.
    void AddVert(UIVertex vertex) { AddVert(vertex.position, vertex.color, vertex.uv0, vertex.uv1, vertex.normal, vertex.tangent); }
    void AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2);
    // An array of fewer than four records raises the index error.
    void AddQuad(Ref<ScriptRuntime::Array<UIVertex>> verts);
    void AddVertexStream(Ref<List<UIVertex>> verts, Ref<List<int32_t>> indices);
    void AddTriangleStream(Ref<List<UIVertex>> verts);
    // One record per index, in index order.
    void GetUIVertexStream(Ref<List<UIVertex>> stream);
    void ReadVertexStream(Ref<List<UIVertex>> stream) { GetUIVertexStream(std::move(stream)); }

    Ref<List<Vector3>> positions;
    Ref<List<Color32>> colors;
    Ref<List<Vector2>> uv0s;
    Ref<List<Vector2>> uv1s;
    Ref<List<Vector2>> uv2s;
    Ref<List<Vector2>> uv3s;
    Ref<List<Vector3>> normals;
    Ref<List<Vector4>> tangents;
    Ref<List<int32_t>> indices;
    bool listsInitialised = false;

private:
    void InitializeListIfRequired();
};
} // namespace NuvroEngine::UI
