#pragma once
// The script cube textures: Cubemap (six square faces) and CubemapArray (a number of
// cubes), made at run time from an edge size and a format. The format is checked before
// the engine is asked (an unsupported one logs and leaves the object without a native
// texture); a creation the engine refuses raises NuvroException.

#include <cstdint>

#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
class Cubemap : public Texture
{
public:
    void ctor(int32_t width, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    void ctor(int32_t width, TextureFormat format, bool mipChain, intptr_t nativeTex);
    void ctor(int32_t width, TextureFormat format, bool mipChain) { ctor(width, format, mipChain, 0); }
    bool isReadable() override;

    static void Internal_Create(Cubemap* mono, int32_t ext, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags,
                                intptr_t nativeTex);
};

class CubemapArray : public Texture
{
public:
    void ctor(int32_t width, int32_t cubemapCount, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    // sRGB unless linear.
    void ctor(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain, bool linear);
    void ctor(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain) { ctor(width, cubemapCount, format, mipChain, false); }
    bool isReadable() override;

    static void Internal_Create(CubemapArray* mono, int32_t ext, int32_t count, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags);
};
} // namespace NuvroEngine
