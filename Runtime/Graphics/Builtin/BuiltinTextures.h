#pragma once
// The small textures the engine makes in code at start-up: plain colours for shader
// defaults, lighting lookup tables (attenuation ramp, halo, N.H x roughness, grayscale
// ramp), a random-rotation texture and one default texture per texture dimension. They
// are made once; ReleaseBuiltinTextures only forgets them (the objects go with all the
// others at shutdown).

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/TextureProperty.h"

class Cubemap;
class CubemapArray;
class Texture;
class Texture2D;
class Texture2DArray;
class Texture3D;

// What the device offers the built-ins beyond its capability record (array textures
// follow the array classes' device checks). attenuationFormat: a texture format for the
// attenuation ramp, -1 for the automatic choice (R16 where the 16-bit format samples,
// else R8).
struct BuiltinTextureSupport
{
    bool texture3D = true;
    int32_t attenuationFormat = -1;
};
BuiltinTextureSupport& GetBuiltinTextureSupport();

struct BuiltinTextureSet
{
    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* linearGrey = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Texture2D* default2D = nullptr;
    Texture2D* nhxRoughness = nullptr;
    Cubemap* blackCube = nullptr;
    Cubemap* defaultCube = nullptr;
    Texture3D* default3D = nullptr;
    Texture2DArray* default2DArray = nullptr;
    CubemapArray* defaultCubeArray = nullptr;
    // Indexed by texture dimension; [1] is [2], [0] stays null.
    Texture* defaults[7] = {};
};

void CreateBuiltinTextures();
void ReleaseBuiltinTextures();
const BuiltinTextureSet& GetBuiltinTextureSet();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinRedTexture();
Texture2D* GetBuiltinNormalMapTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
TextureID GetBuiltinDefaultTextureID(int dimension);
// The default texture property record of a dimension (0 to 6), or with special the extra
// 2D record whose flag is set.
const TexturePropertyValue& GetDefaultTextureProperty(int dimension, bool special);

// The xorshift state of the random-rotation texture. It persists across a release and a
// new creation; tests put it back to its start.
struct BuiltinRandomState
{
    uint32_t x, y, z, w;
};
BuiltinRandomState& GetBuiltinRandomState();
void ResetBuiltinRandomState();
