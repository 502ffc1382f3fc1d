/*
 * Turns sprite settings into what drawing needs, through free functions that keep no state of
 * their own. A mask interaction first becomes a stencil state, which is then set on a device; the
 * two steps are tied by the reference value 1, on which the chosen compare functions depend.
 * Colours and texture coordinates are plain conversions, the colours also reading the active
 * colour space.
 */
#include "Runtime/Graphics/SpriteDrawing.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"

namespace
{
// The reference stands on the left of the comparison: over a stored 0, 1 <= 0 fails and 1 > 0
// passes; over a stored 2 it is the other way round.
constexpr uint8_t kStencilCompareLessEqual = 4;
constexpr uint8_t kStencilCompareGreater = 5;
constexpr int kSpriteLinearColorSpace = 1;
} // namespace

const DeviceStencilState* CreateSpriteMaskStencilState(int32_t maskInteraction)
{
    GfxStencilState state;
    switch (maskInteraction)
    {
    case kSpriteMaskInteractionNone:
        break;
    case kSpriteMaskInteractionVisibleInside:
    case kSpriteMaskInteractionVisibleOutside:
    {
        const uint8_t compare = maskInteraction == kSpriteMaskInteractionVisibleInside ? kStencilCompareLessEqual : kStencilCompareGreater;
        state.stencilEnable = true;
        state.writeMask = 0;
        state.stencilFuncFront = state.stencilFuncBack = compare;
        break;
    }
    default:
        return nullptr;
    }
    // Without a device the result is null too, so null alone does not mean an unknown interaction.
    return HasGfxDevice() ? GetGfxDevice().CreateStencilState(state) : nullptr;
}

void ApplySpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state) { device.SetStencilState(state, 1); }

ColorRGBA32 ToColor32InActiveColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != kSpriteLinearColorSpace)
        return ColorRGBA32::FromColorRGBAf(color);
    // Gamma 0.5 is about 0.214 in linear space and becomes the byte 55, while an alpha of 0.5
    // becomes 128.
    return ColorRGBA32::FromColorRGBAf(ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a));
}

void GenerateSpriteUVs(void* uvOut, size_t uvStride, const void* uvEnd, const void* positions, size_t positionStride, const Texture& texture,
                       const Vector2f& pivot, const Rectf& rect, const Vector4f& uvTransform, const Rectf& textureRect, float downscaleMultiplier,
                       const Vector2f& textureRectOffset, uint32_t atlasRotation)
{
    if (atlasRotation > 3)
        return;
    const float texWidth = float(texture.GetDataWidth());
    const float texHeight = float(texture.GetDataHeight());
    // The mirror of a rotation maps the texture rectangle's one edge onto the other.
    const float rightU = uvTransform.y + textureRectOffset.x + textureRect.width - rect.width * pivot.x;
    const float topV = uvTransform.w + textureRectOffset.y + textureRect.height - rect.height * pivot.y;
    // With a transform offset of 8, a rectangle 16 wide, a zero pivot and a texture 64 wide, hiU
    // is 24/64 and loU 8/64, so mirroring takes 8/64 to 24/64 and back.
    const float hiU = rightU / texWidth, loU = (rightU - textureRect.width) / texWidth;
    const float hiV = topV / texHeight, loV = (topV - textureRect.height) / texHeight;
    uint8_t* out = static_cast<uint8_t*>(uvOut);
    const uint8_t* in = static_cast<const uint8_t*>(positions);
    // Only the output end stops the loop, so the positions must hold as many vertices, and
    // uvStride must not be 0.
    for (; out < static_cast<const uint8_t*>(uvEnd); out += uvStride, in += positionStride)
    {
        float position[2];
        std::memcpy(position, in, sizeof(position));
        float u = (position[0] * uvTransform.x + uvTransform.y) / texWidth;
        float v = (position[1] * uvTransform.z + uvTransform.w) / texHeight;
        if (atlasRotation == 1 || atlasRotation == 3)
            u = hiU - u + loU;
        if (atlasRotation == 2 || atlasRotation == 3)
            v = hiV - v + loV;
        // The multiplier comes after the mirroring because the edges hiU, loU, hiV and loV are
        // unscaled.
        const float uv[2] = {u * downscaleMultiplier, v * downscaleMultiplier};
        std::memcpy(out, uv, sizeof(uv));
    }
}
