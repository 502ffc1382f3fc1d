#pragma once
// What the script bindings need of a sprite until the sprite class exists: its
// rectangle, normalised pivot, border and pixels per unit, its render data (texture
// references by instance ID, texture rectangle, settings word, shared vertex data) and
// the values the sprite queries derive from them. The sprite implements it; tests use
// TestSprite.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

// The vertex data a sprite shares with its renderers; whoever copies it holds it.
struct SpriteVertexData
{
    std::vector<Vector2f> positions;
    std::vector<uint16_t> indices;
    std::vector<Vector2f> uvs;
};

struct SpriteRenderData
{
    int32_t textureInstanceID = 0;
    int32_t alphaTextureInstanceID = 0;
    Rectf textureRect;
    // Bit 0: packed; bit 1: the packing mode.
    uint32_t settings = 0;
    std::shared_ptr<const SpriteVertexData> vertices;
};

class SpriteAccess
{
public:
    virtual const Rectf& GetRect() const = 0;
    virtual Vector2f GetNormalizedPivot() const = 0;
    virtual Vector4f GetBorder() const = 0;
    virtual float GetPixelsPerUnit() const = 0;
    virtual const SpriteRenderData& GetRenderData() const = 0;
    // The sprite queries' answers.
    virtual Vector4f GetInnerUVs() const = 0;
    virtual Vector4f GetOuterUVs() const = 0;
    virtual Vector4f GetPadding() const = 0;
    virtual AABB GetBounds() const = 0;

protected:
    ~SpriteAccess() = default;
};
