#include "Runtime/GI/Enlighten/GIDebugViews.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GI/Enlighten/GISystemTextures.h"

GIOverlayViewports ComputeGIOverlayViewports(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth, int32_t screenHeight, float scale)
{
    GIOverlayViewports result;
    result.scaled = scale > 0.0f;
    if (result.scaled && (textureWidth <= 0 || textureHeight <= 0))
    {
        result.width = 0;
        result.height = 0;
    }
    else if (result.scaled)
    {
        const float availableHeight = std::floor((float(screenHeight) - 10.0f + 0.5f) * scale);
        const float availableWidth = std::floor((float(screenWidth) - 10.0f + 0.5f) * scale);
        const float aspect = float(textureHeight) / float(textureWidth);
        const float height = std::max(0.0f, std::min(std::floor(aspect * availableWidth), availableHeight));
        const float width = std::floor(height / aspect);
        // Both are bounded by the screen size, so they fit an int32.
        result.height = int32_t(height);
        result.width = int32_t(std::min(width, float(INT32_MAX / 2)));
    }
    else
    {
        result.width = textureWidth;
        result.height = textureHeight;
    }
    const int32_t border[4] = {4, 4, result.width + 2, result.height + 2};
    const int32_t texture[4] = {5, 5, result.width, result.height};
    std::copy(border, border + 4, result.border);
    std::copy(texture, texture + 4, result.texture);
    return result;
}

bool IsBakedGITextureType(int32_t type)
{
    switch (type)
    {
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14: return true;
        default: return false;
    }
}

GIDebugDecode GetDebugDecodeParameters(int32_t type, const Vector4f& bakedDecode, bool deviceSamplesRGB9e5, bool gammaColorSpace)
{
    GIDebugDecode result;
    result.staticUV = IsBakedGITextureType(type);
    if (type == kGITextureBaked)
    {
        result.decode = bakedDecode;
        result.convertToLinear = false;
        return result;
    }
    result.decode = Vector4f(-1.0f, 1.0f, 0.0f, 0.0f);
    if (type == kGITextureIrradiance && !deviceSamplesRGB9e5)
        result.decode.x = 5.0f;
    result.convertToLinear = (type == kGITextureEmissive || type == kGITextureIrradiance) && gammaColorSpace;
    return result;
}
