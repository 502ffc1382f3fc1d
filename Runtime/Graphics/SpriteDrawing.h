#pragma once
// What the renderers that draw sprites share: the stencil state of a renderer's mask
// interaction, a renderer colour as the vertex colour of the active colour space, and the
// texture coordinates of sprite vertices with the sprite's atlas rotation.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class Texture;
struct DeviceStencilState;

enum SpriteMaskInteraction : int32_t
{
    kSpriteMaskInteractionNone = 0,
    kSpriteMaskInteractionVisibleInside = 1,
    kSpriteMaskInteractionVisibleOutside = 2,
};

// The device's stencil state for a mask interaction: none tests nothing; inside passes
// where a mask wrote 1 or more, outside where none did; the renderer never writes the
// stencil. Null for any other value (the device is not asked).
const DeviceStencilState* CreateSpriteMaskStencilState(int32_t maskInteraction);
// Sets the state with reference value 1.
void ApplySpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state);

// In linear colour space red, green and blue go from gamma to linear first; alpha as is.
ColorRGBA32 ToColor32InActiveColorSpace(const ColorRGBAf& color);

// The texture coordinates of the vertices (one Vector2f each, written at uvOut with
// uvStride bytes between them until uvEnd) from their positions (two floats read at
// positions, positionStride apart): the sprite's texel transform over the texture's
// size, mirrored within its texture rectangle by atlas rotations 1 (u), 2 (v) and 3
// (both), scaled by the downscale multiplier. Rotations above 3 write nothing.
void GenerateSpriteUVs(void* uvOut, size_t uvStride, const void* uvEnd, const void* positions, size_t positionStride, const Texture& texture,
                       const Vector2f& pivot, const Rectf& rect, const Vector4f& uvTransform, const Rectf& textureRect, float downscaleMultiplier,
                       const Vector2f& textureRectOffset, uint32_t atlasRotation);
