#pragma once
// The engine textures of realtime GI systems: the empty, configured Texture2D of each GI
// texture type (outputs, and the views the debug tools show).

#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class Texture2D;

enum GITextureType : int32_t
{
    kGITextureCharting = 0,
    kGITextureAlbedo = 1,
    kGITextureEmissive = 2,
    kGITextureIrradiance = 3,
    kGITextureDirectionality = 4,
    kGITextureBaked = 5,
    kGITextureBakedDirectional = 6,
    kGITextureInputWorkspace = 7,
    kGITextureBakedAlbedo = 9,
    kGITextureBakedEmissive = 10,
    kGITextureBakedCharting = 11,
    kGITextureBakedTexelValidity = 12,
    kGITextureBakedUVOverlap = 13,
    kGITextureBakedLightmapCulling = 14,
};

// How a type's texture is made.
struct GITextureTypeSettings
{
    const char* suffix;
    int32_t textureFormat;
    int32_t lightmapFormat;
    int32_t colorSpace;
    uint32_t creationFlags;
    bool pointFilter;
    bool handled;
};
GITextureTypeSettings GetGITextureTypeSettings(int32_t type);

// A width x height texture of the type, named "Nuvro GI (WxH)<suffix>", clamped, zeroed and
// uploaded; null when the storage cannot be made. label: the object's memory label, or
// null for the default one.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type, const MemLabelId* label);
