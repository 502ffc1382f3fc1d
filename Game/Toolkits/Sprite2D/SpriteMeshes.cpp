/*
 * Copies plain geometry vectors into script arrays of the engine's types and hands them to a mesh
 * channel by channel. DrawIntoFilter only finds or makes the filter's mesh and leaves the filling
 * to DrawIntoMesh.
 */
#include "Game/Toolkits/Sprite2D/SpriteMeshes.h"

#include <cstdint>
#include <vector>

namespace Sprite2DToolkit
{
namespace
{
using ScriptRuntime::Ref;

// From and Convert are deduced, so a caller names just the result's element type. An empty vector
// gives an array of length 0, not null.
template<typename To, typename From, typename Convert>
Ref<ScriptRuntime::Array<To>> ScriptArrayOf(const std::vector<From>& values, Convert convert)
{
    Ref<ScriptRuntime::Array<To>> array = ScriptRuntime::NewArray<To>(int32_t(values.size()));
    To* out = array->begin();
    for (const From& value : values)
        *out++ = convert(value);
    return array;
}
} // namespace

void DrawIntoMesh(const Sprite2D::MeshData& geometry, NuvroEngine::Mesh& mesh)
{
    mesh.Clear();
    mesh.set_vertices(ScriptArrayOf<NuvroEngine::Vector3>(geometry.positions, [](const Sprite2D::Vector3& p) { return NuvroEngine::Vector3{p.x, p.y, p.z}; }));
    const size_t count = geometry.positions.size();
    // After the Clear a skipped channel stays absent: 4 positions with 3 texture coordinates give
    // a mesh without any.
    if (geometry.uvs.size() == count)
        mesh.set_uv(ScriptArrayOf<NuvroEngine::Vector2>(geometry.uvs, [](const Sprite2D::Vector2& uv) { return NuvroEngine::Vector2{uv.x, uv.y}; }));
    if (geometry.colors.size() == count)
        mesh.set_colors(ScriptArrayOf<NuvroEngine::Color>(geometry.colors, [](const Sprite2D::Color& c) { return NuvroEngine::Color{c.r, c.g, c.b, c.a}; }));
    // The indices refer to vertices, so they go in after them.
    mesh.set_triangles(ScriptArrayOf<int32_t>(geometry.indices, [](int32_t index) { return index; }));
    mesh.MarkDynamic();
}

Ref<NuvroEngine::Mesh> DrawIntoFilter(const Sprite2D::MeshData& geometry, NuvroEngine::MeshFilter& filter)
{
    Ref<NuvroEngine::Mesh> mesh = filter.sharedMesh();
    if (mesh == nullptr)
    {
        mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        filter.set_sharedMesh(mesh.Get());
    }
    DrawIntoMesh(geometry, *mesh);
    return mesh;
}
} // namespace Sprite2DToolkit
