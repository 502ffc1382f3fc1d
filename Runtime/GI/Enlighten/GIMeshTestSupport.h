#pragma once
// Meshes that the GI drawing tests draw sub-mesh by sub-mesh.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace gi_test
{
// Four positions and four sub-meshes of one triangle each; sub-mesh i starts at byte 6 i.
inline Mesh* MakeFourSubMeshMesh()
{
    Mesh* mesh = NewObject<Mesh>();
    mesh->ResizeVertices(4, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const uint16_t indices[12] = {0, 1, 2, 1, 3, 2, 0, 1, 3, 0, 2, 3};
    SubMesh subMeshes[4];
    for (int i = 0; i < 4; ++i)
    {
        subMeshes[i].firstByte = uint32_t(i * 6);
        subMeshes[i].indexCount = 3;
        subMeshes[i].vertexCount = 4;
    }
    mesh->SetIndexData(kMeshIndexFormat16, indices, 12, subMeshes, 4);
    return mesh;
}
} // namespace gi_test
