#pragma once
// What the render loops bind of a texture, the engine's built-in textures as the device's
// built-in texture properties, and the dither-mask textures of level-of-detail fades.
//
// Dither masks: 16 patterns of 4 x 4 texels, one byte each (0 or 255), pattern k at bytes
// 16 k to 16 k + 15 in row order; pattern k covers k texels for k <= 7 and k + 1 for
// k >= 8, so that patterns k and 15 - k are complements.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Memory/MemoryLabels.h"

class Texture;
class Texture2D;
class Texture3D;

struct TextureBindingInfo
{
    uint32_t textureID = 0;
    int32_t dimension = 0;
    int32_t xrUsage = 0;
    bool boundMultisampled = false;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float decodeValues[4] = {};
};

// With no texture only the id is written (0). useRawID: the id the texture was given and
// its device size, else its current id and data size.
void GetTextureBindingInfo(TextureBindingInfo& out, const Texture* texture, bool useRawID);

inline constexpr int kDitherMaskPatternCount = 16;
inline constexpr int kDitherMaskBytes = kDitherMaskPatternCount * 16;
// The 256 bytes of the 16 patterns.
const uint8_t* GetDitherMaskPatterns();

// Creates "NuvroDitherMask2D" (4 x 64, Alpha8) and, when 3D textures are supported,
// "NuvroDitherMask3D" (4 x 4 x 16); both point-filtered.
void CreateDitherMaskTextures(bool supports3D);
Texture2D* GetDitherMask2D();
Texture3D* GetDitherMask3D();
void ReleaseDitherMaskTextures();

// Assigns the built-in textures to the device's built-in texture properties 0 to 22.
void BindBuiltinTextureProperties();

Texture3D* CreateTexture3DFromCode(int loadMode, MemLabelId label);
