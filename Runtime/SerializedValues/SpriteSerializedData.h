#pragma once
// The serialized fields of a sprite asset that follow its named-object base, held by
// the sprite class and transferred by it after its base. Stream order:
//
//   m_Rect Rectf (16) | m_Offset Vector2f (8) | m_Border Vector4f (16) |
//   m_PixelsToUnits float | m_Pivot Vector2f | m_Extrude unsigned int |
//   m_IsPolygon bool, align | m_RenderDataKey pair (GUID "first", SInt64 "second") |
//   m_AtlasTags vector of string, align | m_SpriteAtlas PPtr<SpriteAtlas>, align |
//   m_RD SpriteRenderData, align | m_PhysicsShape vector of vector of Vector2f, align |
//   m_Bones vector of SpriteBone, align
//
// The render data record belongs to the sprite module; these transfers reach it through
// SpriteRenderDataTransfer.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

class StreamWriteTransfer;
class StreamReadTransfer;
class CheckedReadTransfer;

// The sprite module's render data as the sprite's transfers need it.
class SpriteRenderDataTransfer
{
public:
    virtual ~SpriteRenderDataTransfer() = default;
    virtual void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name) = 0;
    virtual void TransferFastRead(StreamReadTransfer& transfer) = 0;
    virtual void TransferWrite(StreamWriteTransfer& transfer) const = 0;
    // Sets both byte flags of the render data's run-time state to 1.
    virtual void SetRuntimeStateFlags() = 0;
};

struct SpriteSerializedData
{
    Rectf m_Rect;
    Vector2f m_Offset = Vector2f(0, 0);
    Vector4f m_Border = Vector4f(0, 0, 0, 0);
    float m_PixelsToUnits = 0;
    Vector2f m_Pivot = Vector2f(0, 0);
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    GUID m_RenderDataKeyGUID;
    int64_t m_RenderDataKeyID = 0;
    dynamic_array<core::string> m_AtlasTags;
    int32_t m_SpriteAtlas = 0; // instance ID of the atlas
    dynamic_array<dynamic_array<Vector2f>> m_PhysicsShape;
    dynamic_array<SpriteBone> m_Bones;

    // The fields after the named-object base. A read under exactly the clone option
    // (0x4000) also sets the render data's run-time flags.
    void TransferCheckedRead(CheckedReadTransfer& transfer, SpriteRenderDataTransfer& renderData);
    void TransferFastRead(StreamReadTransfer& transfer, SpriteRenderDataTransfer& renderData);
    void TransferWrite(StreamWriteTransfer& transfer, const SpriteRenderDataTransfer& renderData) const;
};

// The outer array of m_PhysicsShape: the checked read takes the open "vector" field.
void TransferArrayCheckedRead_Outlines(CheckedReadTransfer& transfer, dynamic_array<dynamic_array<Vector2f>>& outlines);
bool TransferArrayFastRead_Outlines(StreamReadTransfer& transfer, dynamic_array<dynamic_array<Vector2f>>& outlines);
