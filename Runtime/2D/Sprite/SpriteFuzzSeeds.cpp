/*
 * Builds small sprites in memory and stores their serialized bytes as starting inputs for a fuzz
 * target. The quads come from one builder; the odd-offset variant takes a finished quad and adds a
 * channel to its mesh. The writer serializes each sprite in both byte orders, puts an options byte
 * in front of the stream and then destroys the sprite.
 */
#include "Runtime/2D/Sprite/SpriteFuzzSeeds.h"

#include <cstring>
#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
// A 100 x 50 pixel quad sprite with its mesh in 16-bit or 32-bit indices.
Sprite* NewQuadSprite(bool wideIndices)
{
    Sprite* sprite = NewObject<Sprite>();
    sprite->GetStored().m_Rect = Rectf(0, 0, 100, 50);
    sprite->GetStored().m_Pivot = Vector2f(0.5f, 0.5f);
    sprite->GetStored().m_AtlasTags.push_back("Heroes");
    SpriteRenderRecord& record = sprite->GetRenderRecord();
    record.textureRect = Rectf(0, 0, 100, 50);
    // The mesh comes with a reference for the caller, given back by Release once the data is
    // filled in.
    SharedMeshData* mesh = record.AcquireWritableMesh();
    mesh->m_VertexData.Resize(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    // Only x and y, hence the 8 bytes copied per vertex. The corners span 1 x 0.5, the same
    // two-to-one shape as the 100 x 50 rectangle.
    const float corners[4][2] = {{-0.5f, -0.25f}, {-0.5f, 0.25f}, {0.5f, 0.25f}, {0.5f, -0.25f}};
    for (uint32_t i = 0; i < 4; ++i)
        std::memcpy(mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i), corners[i], 8);
    mesh->m_IndexFormat = wideIndices ? kMeshIndexFormat32 : kMeshIndexFormat16;
    // The size depends on the format, so the format is set first: six indices take 12 bytes at 16
    // bits and 24 at 32 bits.
    const uint32_t indexSize = mesh->GetIndexSize();
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->m_IndexBuffer.resize_initialized(6 * indexSize, 0);
    // Copies the first indexSize bytes of each 32-bit value; for 16-bit indices that is the low
    // half on a little-endian machine.
    for (uint32_t i = 0; i < 6; ++i)
        std::memcpy(mesh->m_IndexBuffer.data() + i * indexSize, &indices[i], indexSize);
    SharedMeshSubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    mesh->subMeshes.push_back(subMesh);
    mesh->RefreshView();
    mesh->Release();
    return sprite;
}
// The quad with a one-byte channel before its texture coordinates, which then lie at an
// odd offset.
Sprite* NewOddOffsetSprite()
{
    Sprite* sprite = NewQuadSprite(false);
    SharedMeshData* mesh = sprite->GetRenderRecord().AcquireWritableMesh();
    VertexChannelsLayout formats = DefaultChannelsLayout;
    formats.Set(kShaderChannelNormal, kVertexFormatUNorm8, 1);
    mesh->m_VertexData.Resize(4, (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, formats);
    mesh->RefreshView();
    mesh->Release();
    return sprite;
}
} // namespace

// The first byte: bit 7 big-endian data. A quad in each index size, one whose texture
// coordinates lie at an odd offset, and an empty sprite.
void WriteSpriteFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/2D/Sprite", "SpriteReadFuzz");
    // Takes over the sprite: it is destroyed at the end, so pass a new one and do not use it
    // afterwards.
    const auto add = [&](const char* name, Sprite& sprite) {
        for (bool bigEndian : {false, true})
        {
            const FuzzSeedBytes stream = StoredObjectBytes(sprite, bigEndian);
            FuzzSeedBytes bytes = {uint8_t(bigEndian ? 0x80 : 0)};
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(name) + (bigEndian ? "-big-endian" : ""), bytes);
        }
        Object::DestroyPersistentAware(&sprite);
    };
    add("quad-16-bit", *NewQuadSprite(false));
    add("quad-32-bit", *NewQuadSprite(true));
    add("odd-offset-channels", *NewOddOffsetSprite());
    add("empty", *NewObject<Sprite>());
}
