/*
 * Holds the geometry arrays of one text mesh and keeps them in step with the mesh object. A
 * character takes four vertices and six indices, or eight and thirty-six when volumetric. New and
 * Resize size the arrays, fill the constant data and hand positions, normals, tangents and indices
 * to the mesh; uvs and colors stay in the arrays. Clearing and reordering work on the arrays too,
 * and reach the mesh only where positions are uploaded. vertexCount marks the used part, on which
 * tail clearing and quad reversal rely.
 */
#include "ScriptApi/RichText/Materials/RichMeshInfo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
using NuvroEngine::Color32;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;
using ScriptRuntime::Ref;

const Color32 RichMeshInfo::defaultColor = {255, 255, 255, 255};
const Vector3 RichMeshInfo::defaultNormal = {0.0f, 0.0f, -1.0f};
const Vector4 RichMeshInfo::defaultTangent = {-1.0f, 0.0f, 0.0f, 1.0f};
const NuvroEngine::Bounds RichMeshInfo::defaultBounds = {};

namespace
{
// The first six entries are the two triangles of the front quad, and the other five groups of six
// join vertices 0-3 to 4-7 as the rest of a box. Flat characters read only the first six, so the
// front face must stay first.
constexpr int32_t kIndexPattern[36] = {0, 1, 2, 2, 3, 0, 4, 5, 1, 1, 0, 4, 3, 2, 6, 6, 7, 3, 1, 5, 6, 6, 2, 1, 4, 0, 3, 3, 7, 4, 7, 6, 5, 5, 4, 7};

bool LiveMesh(const NuvroEngine::Mesh* mesh)
{
    // A script object can outlive its native mesh; its cached pointer is then null and the mesh
    // must not be written to.
    return mesh != nullptr && mesh->m_CachedPtr != nullptr;
}

int32_t ClampedSize(int32_t size, int32_t verticesPerCharacter)
{
    // A negative size becomes 0. The division rounds down, so the limit falls on a whole character
    // and the vertices never exceed kMaxVertices.
    return std::clamp(size, 0, RichMeshInfo::kMaxVertices / verticesPerCharacter);
}

template<typename T>
void ResizeArray(Ref<ScriptRuntime::Array<T>>& array, int32_t length)
{
    // A new array is made even when the length is unchanged, so a reference taken earlier to the
    // old array no longer sees this struct's data.
    Ref<ScriptRuntime::Array<T>> resized = ScriptRuntime::NewArray<T>(length);
    if (array.Get() != nullptr)
    {
        const int32_t kept = std::min(length, array->Length());
        for (int32_t i = 0; i < kept; ++i)
            (*resized)[i] = (*array)[i];
    }
    array = std::move(resized);
}

// Whether the list names each of its places once: the chains the reordering follows then
// end, and every quad it names is in the buffer.
bool IsPermutation(const ScriptRuntime::Array<int32_t>& order)
{
    std::vector<bool> seen(size_t(order.Length()), false);
    for (int32_t i = 0; i < order.Length(); ++i)
    {
        const int32_t quad = order[i];
        // The range test comes first because the entry is then used as an index. {0, 3, 1} fails
        // on the 3, {1, 1, 0} on the repeated 1.
        if (quad < 0 || quad >= order.Length() || seen[size_t(quad)])
            return false;
        seen[size_t(quad)] = true;
    }
    return true;
}

template<typename T>
void SwapRange(ScriptRuntime::Array<T>& array, int32_t first, int32_t second)
{
    // Both positions are vertex indices, not quad numbers, and each needs three more entries after
    // it.
    for (int32_t k = 0; k < 4; ++k)
        std::swap(array[first + k], array[second + k]);
}
} // namespace

RichMeshInfo RichMeshInfo::New(Ref<NuvroEngine::Mesh> mesh, int32_t size)
{
    return New(std::move(mesh), size, false);
}

RichMeshInfo RichMeshInfo::New(Ref<NuvroEngine::Mesh> mesh, int32_t size, bool volumetric)
{
    RichMeshInfo info{};
    if (mesh.Get() == nullptr)
        mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
    else
        mesh->Clear();
    info.mesh = std::move(mesh);
    const int32_t verticesPerCharacter = volumetric ? 8 : 4;
    const int32_t indicesPerCharacter = volumetric ? 36 : 6;
    const int32_t characters = ClampedSize(size, verticesPerCharacter);
    info.Allocate(characters, verticesPerCharacter, indicesPerCharacter);
    // Only New whitens the colors; characters added later by Resize get normals, tangents and
    // indices but no color.
    for (int32_t i = 0; i < characters * verticesPerCharacter; ++i)
        (*info.colors)[i] = defaultColor;
    info.FillCharacters(0, characters, verticesPerCharacter, indicesPerCharacter);
    // Vertices go in before triangles, since the indices refer to them.
    info.mesh->set_vertices(info.vertices);
    info.mesh->set_normals(info.normals);
    info.mesh->set_tangents(info.tangents);
    info.mesh->set_triangles(info.triangles);
    info.mesh->set_bounds(defaultBounds);
    return info;
}

void RichMeshInfo::Allocate(int32_t size, int32_t verticesPerCharacter, int32_t indicesPerCharacter)
{
    const int32_t vertexLength = size * verticesPerCharacter;
    vertices = ScriptRuntime::NewArray<Vector3>(vertexLength);
    normals = ScriptRuntime::NewArray<Vector3>(vertexLength);
    tangents = ScriptRuntime::NewArray<Vector4>(vertexLength);
    uv0 = ScriptRuntime::NewArray<Vector2>(vertexLength);
    uv2 = ScriptRuntime::NewArray<Vector2>(vertexLength);
    colors = ScriptRuntime::NewArray<Color32>(vertexLength);
    triangles = ScriptRuntime::NewArray<int32_t>(size * indicesPerCharacter);
}

// The constant data of characters [from, to): normals, tangents and indices.
void RichMeshInfo::FillCharacters(int32_t from, int32_t to, int32_t verticesPerCharacter, int32_t indicesPerCharacter)
{
    for (int32_t character = from; character < to; ++character)
    {
        const int32_t first = character * verticesPerCharacter;
        for (int32_t k = 0; k < verticesPerCharacter; ++k)
        {
            (*normals)[first + k] = defaultNormal;
            (*tangents)[first + k] = defaultTangent;
        }
        const int32_t firstIndex = character * indicesPerCharacter;
        // The pattern is shifted by the character's first vertex: flat character 2 starts at
        // vertex 8 and gets indices 8, 9, 10, 10, 11, 8.
        for (int32_t k = 0; k < indicesPerCharacter; ++k)
            (*triangles)[firstIndex + k] = first + kIndexPattern[k];
    }
}

void RichMeshInfo::Resize(int32_t size)
{
    Resize(size, 4, 6);
}

void RichMeshInfo::Resize(int32_t size, bool volumetric)
{
    // The layout is not stored, so the caller must pass the one the arrays were made with: 80
    // vertices are ten volumetric characters but would be read as twenty flat ones.
    Resize(size, volumetric ? 8 : 4, volumetric ? 36 : 6);
}

void RichMeshInfo::Resize(int32_t size, int32_t verticesPerCharacter, int32_t indicesPerCharacter)
{
    const int32_t characters = ClampedSize(size, verticesPerCharacter);
    // Taken before the arrays are replaced, because afterwards the length is already the new one.
    const int32_t old = vertices.Get() != nullptr ? vertices->Length() / verticesPerCharacter : 0;
    const int32_t vertexLength = characters * verticesPerCharacter;
    ResizeArray(vertices, vertexLength);
    ResizeArray(normals, vertexLength);
    ResizeArray(tangents, vertexLength);
    ResizeArray(uv0, vertexLength);
    ResizeArray(uv2, vertexLength);
    ResizeArray(colors, vertexLength);
    ResizeArray(triangles, characters * indicesPerCharacter);
    if (old < characters)
    {
        // When growing, only the added characters are filled, and vertices are uploaded before
        // triangles. From 2 to 5 flat characters the indices reach 19, which needs the 20 new
        // vertices in place.
        FillCharacters(old, characters, verticesPerCharacter, indicesPerCharacter);
        mesh->set_vertices(vertices);
        mesh->set_normals(normals);
        mesh->set_tangents(tangents);
        mesh->set_triangles(triangles);
        return;
    }
    // When shrinking, the order is turned round: the shorter index list goes first, so the mesh
    // never holds indices past the end of its vertices.
    mesh->set_triangles(triangles);
    mesh->set_vertices(vertices);
    mesh->set_normals(normals);
    mesh->set_tangents(tangents);
}

void RichMeshInfo::UploadPositions()
{
    if (LiveMesh(mesh.Get()))
        mesh->set_vertices(vertices);
}

void RichMeshInfo::ClearVertices()
{
    if (vertices.Get() == nullptr)
        return;
    // Zeroing the positions collapses each triangle to a point, so nothing is drawn although
    // arrays and indices keep their size.
    ClearTail(0);
    vertexCount = 0;
    UploadPositions();
}

void RichMeshInfo::ClearVertices(bool uploadGeometry)
{
    if (vertices.Get() == nullptr)
        return;
    // The array is cleared even when no upload is asked for; the mesh then keeps its old positions
    // until the next upload, while its bounds are reset either way.
    ClearTail(0);
    vertexCount = 0;
    if (uploadGeometry)
        UploadPositions();
    if (LiveMesh(mesh.Get()))
        mesh->set_bounds(defaultBounds);
}

void RichMeshInfo::ClearTail()
{
    // Hides quads left from a longer text: with 40 vertices and a vertexCount of 12, positions 12
    // to 39 become zero.
    ClearTail(vertexCount);
}

void RichMeshInfo::ClearTail(int32_t firstVertex)
{
    if (vertices.Get() == nullptr)
        return;
    // A negative start clears everything, and one past the end clears nothing.
    const int32_t first = std::min(std::max(firstVertex, 0), vertices->Length());
    std::fill(vertices->begin() + first, vertices->end(), Vector3{});
}

void RichMeshInfo::ClearTail(int32_t firstVertex, bool uploadGeometry)
{
    ClearTail(firstVertex);
    if (uploadGeometry)
        UploadPositions();
}

void RichMeshInfo::SwapQuads(int32_t first, int32_t second)
{
    // Normals and tangents are left out because FillCharacters gives every vertex the same ones.
    // The indices stay too, so exchanging the data changes which quad is drawn first.
    SwapRange(*vertices, first, second);
    SwapRange(*uv0, first, second);
    SwapRange(*uv2, first, second);
    SwapRange(*colors, first, second);
}

void RichMeshInfo::ReorderQuads(int32_t orderKind)
{
    if (orderKind != 1 || vertexCount < 4)
        return;
    const int32_t quads = vertexCount / 4;
    for (int32_t i = 0; i < quads; ++i)
    {
        const int32_t other = quads - 1 - i;
        // Stopping at the middle swaps each pair once; going on would undo it. Of five quads, 0
        // and 4 then 1 and 3 change places, and 2 stays.
        if (i < other)
            SwapQuads(i * 4, other * 4);
    }
}

void RichMeshInfo::ReorderQuads(ArrayRef<int32_t> order)
{
    const int32_t quads = order->Length();
    // A list that is not a permutation could trap the loop below: with {1, 0, 0}, place 2 would
    // follow 0, 1, 0, 1 without end.
    if (quads == 0 || vertices->Length() < quads * 4 || !IsPermutation(*order))
        return;
    for (int32_t i = 0; i < quads; ++i)
    {
        int32_t source = (*order)[i];
        // Entry i names the quad that belongs at place i. Places below i are already filled, and
        // their former quads were swapped away, so the chain is followed to where the wanted one
        // is now. With {2, 0, 1}, quads A B C become C B A, then C A B.
        while (source < i)
            source = (*order)[source];
        if (source != i)
            SwapQuads(source * 4, i * 4);
    }
}
} // namespace RichText

using RichText::RichMeshInfo;

NUVRO_SCRIPT_STRUCT(RichText::RichMeshInfo, "Nuvro.RichText.dll", "RichText", "RichMeshInfo")
{
    c.Field("mesh", &RichMeshInfo::mesh);
    c.Field("vertexCount", &RichMeshInfo::vertexCount);
    c.Field("vertices", &RichMeshInfo::vertices);
    c.Field("normals", &RichMeshInfo::normals);
    c.Field("tangents", &RichMeshInfo::tangents);
    c.Field("uv0", &RichMeshInfo::uv0);
    c.Field("uv2", &RichMeshInfo::uv2);
    c.Field("colors", &RichMeshInfo::colors);
    c.Field("triangles", &RichMeshInfo::triangles);
    // The casts choose one overload each, since the bare member name would be ambiguous; overloads
    // share one script name and differ only in signature.
    c.Method("Resize", static_cast<void (RichMeshInfo::*)(int32_t)>(&RichMeshInfo::Resize));
    c.Method("Resize", static_cast<void (RichMeshInfo::*)(int32_t, bool)>(&RichMeshInfo::Resize));
    c.Method("ClearVertices", static_cast<void (RichMeshInfo::*)()>(&RichMeshInfo::ClearVertices));
    c.Method("ClearVertices", static_cast<void (RichMeshInfo::*)(bool)>(&RichMeshInfo::ClearVertices));
    c.Method("ClearTail", static_cast<void (RichMeshInfo::*)()>(&RichMeshInfo::ClearTail));
    c.Method("ClearTail", static_cast<void (RichMeshInfo::*)(int32_t)>(&RichMeshInfo::ClearTail));
    c.Method("ClearTail", static_cast<void (RichMeshInfo::*)(int32_t, bool)>(&RichMeshInfo::ClearTail));
    c.Method("ReorderQuads", static_cast<void (RichMeshInfo::*)(int32_t)>(&RichMeshInfo::ReorderQuads));
    c.Method("ReorderQuads", static_cast<void (RichMeshInfo::*)(RichMeshInfo::ArrayRef<int32_t>)>(&RichMeshInfo::ReorderQuads));
    c.Method("SwapQuads", &RichMeshInfo::SwapQuads);
}
