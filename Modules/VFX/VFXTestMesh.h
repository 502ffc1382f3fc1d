#pragma once
// Test support: a small mesh for the mesh-drawing tests.

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"

// A mesh of subMeshCount single triangles over the corners of the box (-1,0,0)..(1,2,4);
// sub-mesh s starts at index byte 6 x s.
inline Mesh* MakeVFXTestMesh(uint32_t subMeshCount)
{
    Mesh* mesh = NewObject<Mesh>();
    const Vector3f positions[] = {{-1, 0, 0}, {1, 2, 0}, {0, 0, 4}};
    mesh->ResizeVertices(3, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    for (uint32_t v = 0; v < 3; ++v)
        *it.As<Vector3f>(v) = positions[v];
    std::vector<uint16_t> indices;
    std::vector<SubMesh> subMeshes;
    for (uint32_t s = 0; s < subMeshCount; ++s)
    {
        SubMesh& subMesh = subMeshes.emplace_back();
        subMesh.firstByte = uint32_t(indices.size() * 2);
        subMesh.indexCount = 3;
        subMesh.topology = kMeshTopologyTriangles;
        indices.insert(indices.end(), {0, 1, 2});
    }
    mesh->SetIndexData(kMeshIndexFormat16, indices.data(), uint32_t(indices.size()), subMeshes.data(), subMeshCount);
    for (uint32_t s = 0; s < subMeshCount; ++s)
        mesh->RecalculateSubMeshVertexRange(s);
    mesh->RecalculateBounds();
    return mesh;
}
