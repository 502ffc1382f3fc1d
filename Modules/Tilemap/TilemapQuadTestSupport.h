#pragma once
// The sprite mesh of chunk tests and benchmarks: a unit quad from (0, 0) to (1, 1), its
// positions and first texture coordinates equal, four vertices and six indices.

#include <cstdint>
#include <cstring>

#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Memory/MemoryManager.h"

inline SharedMeshData* NewUnitQuadMesh()
{
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    mesh->m_VertexData.Resize(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        float* p = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i);
        p[0] = corners[i][0];
        p[1] = corners[i][1];
        p[2] = 0;
        float* uv = mesh->m_VertexData.GetChannelIterator(kShaderChannelTexCoord0).As<float>(i);
        uv[0] = corners[i][0];
        uv[1] = corners[i][1];
    }
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->m_IndexBuffer.resize_initialized(12, 0);
    std::memcpy(mesh->m_IndexBuffer.data(), indices, 12);
    mesh->RefreshView();
    return mesh;
}
