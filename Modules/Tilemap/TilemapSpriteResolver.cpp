// The chunk builds' view of the engine's sprites: texture, texel size, bounds and the
// shared mesh of a sprite, prepared on the main thread when the sprite table is made.

#include "Modules/Tilemap/TilemapChunks.h"

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// Returns false with the entry untouched when the ID names no object or something other than a
// Sprite. The upload flag also decides whether meshKey and gpuMesh are filled.
bool ResolveEngineSprite(int32_t spriteInstanceID, bool upload, TilemapSpriteEntry& entry)
{
    Object* object = Object::IDToPointer(spriteInstanceID);
    if (object == nullptr || !object->Is<Sprite>())
        return false;
    Sprite& sprite = *static_cast<Sprite*>(object);
    // Preparation comes before the texture and the shared mesh are read from the render record.
    sprite.PrepareRenderData(upload);
    const Texture* texture = sprite.GetRenderRecord().GetTexture();
    // A sprite without a texture uses the white one. If that is missing too, the texture ID and
    // texel size keep the values the entry came with.
    if (texture == nullptr)
        texture = GetBuiltinWhiteTexture();
    if (texture != nullptr)
    {
        float texelX = 0.0f;
        float texelY = 0.0f;
        texture->GetTexelSize(texelX, texelY);
        entry.textureID = texture->GetTextureID().m_ID;
        entry.texelSize = Vector4f(texelX, texelY, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    }
    entry.bounds = sprite.GetBounds(false, false, true);
    entry.mesh = sprite.GetRenderRecord().AcquireSharedMesh();
    if (upload)
    {
        entry.meshKey = sprite.GetRuntimeID();
        void* gpuMesh = sprite.GetGpuMesh();
        // The pointer is stored only after a hold was taken on it, so a GPU mesh set here is one
        // that is held.
        if (gpuMesh != nullptr && GetSpriteRenderingServices().holdGpuMesh != nullptr)
        {
            GetSpriteRenderingServices().holdGpuMesh(gpuMesh);
            entry.gpuMesh = gpuMesh;
        }
    }
    return true;
}
} // namespace

void InstallTilemapSpriteResolver()
{
    SetTilemapSpriteResolver(&ResolveEngineSprite);
}
