#pragma once
// The layout and decode choices of the GI debug views: where the overlay of a GI system
// texture goes on screen (with its one-texel border) and how a texture type is decoded
// and which lightmap UVs show it.

#include <cstdint>

#include "Runtime/Math/Vector4.h"

struct GIOverlayViewports
{
    int32_t width = 0;
    int32_t height = 0;
    // x, y, width, height of the border and of the texture.
    int32_t border[4] = {0, 0, 0, 0};
    int32_t texture[4] = {0, 0, 0, 0};
    // A scaled overlay has a white border and may show the selection's UV layout; an
    // unscaled one is drawn at its own size with an orange border.
    bool scaled = false;
};
GIOverlayViewports ComputeGIOverlayViewports(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth, int32_t screenHeight, float scale);

// The texture types whose data lives in the baked lightmap UVs.
bool IsBakedGITextureType(int32_t type);

struct GIDebugDecode
{
    Vector4f decode;
    bool convertToLinear = false;
    bool staticUV = false;
};
// bakedDecode: the baked lightmaps' decode values, kept for baked lightmaps (type 5).
GIDebugDecode GetDebugDecodeParameters(int32_t type, const Vector4f& bakedDecode, bool deviceSamplesRGB9e5, bool gammaColorSpace);
