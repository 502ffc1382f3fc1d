#pragma once
// Everything a sprite needs to be drawn: its texture and alpha-split companion, where the
// sprite lies in that texture, how mesh positions map to texture coordinates, the packing
// settings and the mesh. The mesh is a reference-counted SharedMeshData shared copy-on-
// write with render nodes and tiling jobs; it is copied before it is written while anyone
// else holds it. Its GPU copy lives in a reference-counted MeshBuffers shared the same way
// with the render nodes of a frame, uploaded lazily ("Sprite-Mesh-VB", "Sprite-Mesh-IB").
//
// Stored form (type version 3): texture, alphaTexture PPtr<Texture2D>; m_SubMeshes
// (vector of SubMesh); m_IndexBuffer (vector of UInt8), align; m_VertexData; m_Bindpose
// (vector of Matrix4x4f), align; textureRect Rectf; textureRectOffset, atlasRectOffset
// Vector2f; settingsRaw unsigned int; uvTransform Vector4f; downscaleMultiplier float.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/SerializedValues/SpriteSerializedData.h"

class GfxDevice;
class MeshBuffers;
struct BoneWeights4;
struct SharedMeshData;
class Texture2D;

// Bits of settingsRaw.
inline constexpr uint32_t kSpriteSettingsPacked = 1u << 0;
inline constexpr uint32_t kSpriteSettingsPackingMode = 1u << 1;
inline constexpr uint32_t kSpriteSettingsRotationShift = 2;
inline constexpr uint32_t kSpriteSettingsRotationMask = 0xFu << kSpriteSettingsRotationShift;
inline constexpr uint32_t kSpriteSettingsFinalUVs = 1u << 7;
inline constexpr uint32_t kSpriteSettingsUsableWithoutTexture = 1u << 8;

// Uploads a sprite mesh into its GPU buffers: each used vertex stream ("Sprite-Mesh-VB",
// updated in place when it exists), the interned vertex format, and the indices in their
// own size ("Sprite-Mesh-IB", none for a mesh without indices).
void UploadSpriteMeshBuffers(GfxDevice& device, MeshBuffers& buffers, const SharedMeshData& mesh);

class SpriteRenderRecord final : public SpriteRenderDataTransfer
{
public:
    SpriteRenderRecord();
    ~SpriteRenderRecord() override;
    SpriteRenderRecord(const SpriteRenderRecord&) = delete;
    SpriteRenderRecord& operator=(const SpriteRenderRecord&) = delete;

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset{0, 0};
    Vector2f atlasRectOffset{-1, -1};
    Vector4f uvTransform{1, 0, 1, 0};
    float downscaleMultiplier = 1;
    uint32_t settingsRaw = 0;
    uint8_t uvDirty = 1;
    uint8_t uploadDirty = 1;

    Texture2D* GetTexture() const;
    // The mesh as it is now (read only while it is shared).
    SharedMeshData& GetMesh() const { return *m_Mesh; }
    // The mesh with one more reference, which the caller releases; the writable variant
    // first makes the mesh this record's own.
    SharedMeshData* AcquireSharedMesh();
    SharedMeshData* AcquireWritableMesh();
    // Replaces a mesh others still hold by a copy of its own.
    void MakeMeshUnique();
    // The GPU buffers as they are now (no reference taken).
    MeshBuffers* GetBuffers() const { return m_Buffers; }
    // Replaces buffers others still hold by an empty record of its own.
    void MakeBuffersUnique();
    // Forgets what was uploaded: the GPU buffers are let go, both dirty flags set.
    void MarkBuffersDirty();

    // Writes the texture coordinates (channel 4) from the positions when they are due
    // (or forced), unless the stored coordinates are final and the call is not forced.
    void GenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect);
    // The texture coordinates a position gets: the sprite's texture-space mapping with
    // its packing rotation and downscale. False for rotations this mapping does not know.
    bool ComputeUV(const Vector2f& position, const Vector2f& pivot, const Rectf& rect, Vector2f& uv) const;
    // Brings the mesh's drawing view and its GPU buffers (when a device runs) up to date
    // with its data; clears the upload flag.
    void UploadBuffers();
    // Gives the mesh `count` bone-weight records (blend weights and indices in a stream of
    // their own after the others); a count of 0 or less takes the skin channels away.
    void SetSourceSkin(const BoneWeights4* records, int count);

    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name) override;
    void TransferFastRead(StreamReadTransfer& transfer) override;
    void TransferWrite(StreamWriteTransfer& transfer) const override;
    // The record's fields as one field of type "SpriteRenderData" in a type tree.
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name);
    void SetRuntimeStateFlags() override
    {
        uvDirty = 1;
        uploadDirty = 1;
    }

    template<typename Fields>
    void TransferFields(Fields& fields);

private:
    void ReleaseGpuBuffers();

    SharedMeshData* m_Mesh;
    MeshBuffers* m_Buffers;
};
