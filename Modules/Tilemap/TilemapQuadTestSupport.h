#pragma once
// The sprite mesh of chunk tests and benchmarks: a unit quad from (0, 0) to (1, 1), its
// positions and first texture coordinates equal, four vertices and six indices; and the
// sprite resolver of chunk and node tests, which draws every sprite it knows with that quad.

#include <cstdint>
#include <cstring>
#include <map>

#include "Modules/Tilemap/TilemapChunks.h"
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

// Sprites by instance ID, each drawn with one shared unit quad and a texture of its own, as
// the tilemap's sprite resolver from `Install` to `Remove`. One set is installed at a time.
struct TilemapQuadSprites
{
    // Sprite instance ID to texture ID.
    std::map<int32_t, uint32_t> textures;
    SharedMeshData* quad = nullptr;
    Vector4f texelSize{0, 0, 0, 0};
    AABB bounds;
    TilemapSpriteResolver previous = nullptr;

    void Install(const Vector4f& spriteTexelSize, const AABB& spriteBounds = AABB())
    {
        texelSize = spriteTexelSize;
        bounds = spriteBounds;
        quad = NewUnitQuadMesh();
        textures.clear();
        Installed() = this;
        previous = GetTilemapSpriteResolver();
        SetTilemapSpriteResolver(&Resolve);
    }
    void Remove()
    {
        SetTilemapSpriteResolver(previous);
        Installed() = nullptr;
        quad->Release();
        quad = nullptr;
    }

    static TilemapQuadSprites*& Installed()
    {
        static TilemapQuadSprites* installed = nullptr;
        return installed;
    }
    static bool Resolve(int32_t sprite, bool upload, TilemapSpriteEntry& entry)
    {
        const TilemapQuadSprites& sprites = *Installed();
        const auto found = sprites.textures.find(sprite);
        if (found == sprites.textures.end())
            return false;
        entry.textureID = found->second;
        entry.texelSize = sprites.texelSize;
        entry.bounds = sprites.bounds;
        sprites.quad->AddRef();
        entry.mesh = sprites.quad;
        if (upload)
            entry.meshKey = uint32_t(sprite);
        return true;
    }
};
