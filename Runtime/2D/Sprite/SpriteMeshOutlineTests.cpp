// The boundary of triangle meshes: shared edges are inside, separate pieces give loops of
// their own, and indices past the vertices or degenerate triangles are left out.

#include "Runtime/2D/Sprite/SpriteMeshOutline.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Builds a mesh from plain lists and hands its reference to the caller, who must release it. The
// indices are written two bytes each and no index format is set, so this relies on a new mesh
// using 16-bit indices.
SharedMeshData* NewOutlineMesh(const std::vector<Vector2f>& positions, const std::vector<uint16_t>& indices)
{
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    mesh->m_VertexData.Resize(uint32_t(positions.size()), 1u << kShaderChannelVertex, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    for (uint32_t i = 0; i < positions.size(); ++i)
    {
        // Three floats per vertex; the outline reads just the first two, so z can stay 0.
        const float p[3] = {positions[i].x, positions[i].y, 0};
        std::memcpy(mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<uint8_t>(i), p, sizeof(p));
    }
    mesh->m_IndexBuffer.resize_initialized(indices.size() * 2, 0);
    std::memcpy(mesh->m_IndexBuffer.data(), indices.data(), indices.size() * 2);
    return mesh;
}

// Loops are compared point by point, so a row also fixes where a loop starts and which way it
// runs: from the lowest vertex index, in the direction of the triangles.
TEST(SpriteMeshOutline, BoundaryLoopsOfTriangleMeshes)
{
    const std::vector<Vector2f> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case
    {
        const char* name;
        std::vector<Vector2f> positions;
        std::vector<uint16_t> indices;
        std::vector<std::vector<Vector2f>> loops;
    };
    // In the fourth row 0 1 9 names a vertex past the four positions and 2 2 3 repeats a corner,
    // so only 0 1 2 is left. The last row has two indices, too few for a triangle.
    const Case cases[] = {
        {"one triangle", square, {0, 1, 2}, {{{0, 0}, {1, 0}, {1, 1}}}},
        {"a quad of two triangles", square, {0, 1, 2, 0, 2, 3}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"two separate triangles", {{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}}, {0, 1, 2, 3, 4, 5}, {{{0, 0}, {1, 0}, {0, 1}}, {{5, 5}, {6, 5}, {5, 6}}}},
        {"indices past the vertices and a degenerate triangle", square, {0, 1, 9, 2, 2, 3, 0, 1, 2}, {{{0, 0}, {1, 0}, {1, 1}}}},
        {"no triangles", square, {0, 1}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedMeshData* mesh = NewOutlineMesh(c.positions, c.indices);
        std::vector<dynamic_array<Vector2f>> outlines;
        ComputeMeshOutline(*mesh, outlines);
        // This has to stop the test on a mismatch, because the loop below uses the outline's
        // number to index the expected loops.
        ASSERT_EQ(c.loops.size(), outlines.size());
        for (size_t l = 0; l < outlines.size(); ++l)
            EXPECT_EQ(c.loops[l], std::vector<Vector2f>(outlines[l].begin(), outlines[l].end()));
        mesh->Release();
    }
}
} // namespace
