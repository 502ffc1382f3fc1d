#pragma once
// The geometry buffer of one material of a rich text: an engine mesh and the vertex arrays
// the layout fills, four vertices and six indices per character quad (eight and 36 for
// volumetric text). Indices are written only when the buffer is made or grows, so a
// frame only writes vertex data and uploads it.
//
// Index pattern of a character whose first vertex is s (flat text uses the first row):
//   s, s+1, s+2, s+2, s+3, s        front
//   s+4, s+5, s+1, s+1, s, s+4      then three sides,
//   s+3, s+2, s+6, s+6, s+7, s+3
//   s+1, s+5, s+6, s+6, s+2, s+1
//   s+4, s, s+3, s+3, s+7, s+4      the fourth side
//   s+7, s+6, s+5, s+5, s+4, s+7    and the back

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"

namespace RichText
{
struct RichMeshInfo
{
    template<typename T>
    using ArrayRef = ScriptRuntime::Ref<ScriptRuntime::Array<T>>;

    // A mesh holds at most 65532 vertices of whole characters.
    static constexpr int32_t kMaxVertices = 65532;

    static const NuvroEngine::Color32 defaultColor;
    static const NuvroEngine::Vector3 defaultNormal;
    static const NuvroEngine::Vector4 defaultTangent;
    static const NuvroEngine::Bounds defaultBounds;

    ScriptRuntime::Ref<NuvroEngine::Mesh> mesh;
    int32_t vertexCount;
    ArrayRef<NuvroEngine::Vector3> vertices;
    ArrayRef<NuvroEngine::Vector3> normals;
    ArrayRef<NuvroEngine::Vector4> tangents;
    ArrayRef<NuvroEngine::Vector2> uv0;
    ArrayRef<NuvroEngine::Vector2> uv2;
    ArrayRef<NuvroEngine::Color32> colors;
    ArrayRef<int32_t> triangles;

    // A buffer for up to size characters (clamped to what one mesh holds, and a negative
    // size to none) over the given mesh, cleared, or a new one.
    static RichMeshInfo New(ScriptRuntime::Ref<NuvroEngine::Mesh> mesh, int32_t size);
    static RichMeshInfo New(ScriptRuntime::Ref<NuvroEngine::Mesh> mesh, int32_t size, bool volumetric);

    // Keeps the leading characters; new characters get the default normal and tangent and
    // their indices, and zero colours. Growing uploads positions, normals, tangents and
    // then triangles; shrinking the triangles first, so no index names a dropped vertex.
    void Resize(int32_t size);
    void Resize(int32_t size, bool volumetric);

    // Zeroes every position and the count and uploads the positions.
    void ClearVertices();
    // The same with the upload optional, and the bounds reset when the mesh lives.
    void ClearVertices(bool uploadGeometry);
    // Zeroes the positions from vertexCount, or from the given vertex, to the end.
    void ClearTail();
    void ClearTail(int32_t firstVertex);
    void ClearTail(int32_t firstVertex, bool uploadGeometry);

    // Kind 1 reverses the drawing order of the used quads; other kinds do nothing.
    void ReorderQuads(int32_t orderKind);
    // Moves the quads into the order the list names (quad list[i] goes to place i). The
    // list is read, never changed.
    void ReorderQuads(ArrayRef<int32_t> order);
    // Swaps the positions, texture coordinates and colours of the quads starting at the
    // two vertices.
    void SwapQuads(int32_t first, int32_t second);

private:
    void Allocate(int32_t size, int32_t verticesPerCharacter, int32_t indicesPerCharacter);
    void FillCharacters(int32_t from, int32_t to, int32_t verticesPerCharacter, int32_t indicesPerCharacter);
    void Resize(int32_t size, int32_t verticesPerCharacter, int32_t indicesPerCharacter);
    void UploadPositions();
};
} // namespace RichText
