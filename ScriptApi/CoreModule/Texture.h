#pragma once
// The script texture classes: the Texture base (size, readability, sampler settings),
// plain 2D textures with their pixel calls, 2D texture arrays and 3D textures made at
// run time. The script side checks a format before it asks the engine (an unsupported
// one logs and leaves the object without a native texture), maps texture formats onto
// graphics formats, raises NuvroException when the engine refuses a creation, and
// refuses pixel work on a texture that is not readable before the engine is asked.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
// The texture formats by number; the engine knows 1 to 65.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RGB565 = 7,
    RFloat = 18,
    DXT1 = 10,
    DXT5 = 12,
    PVRTC_RGBA4 = 33,
    ETC_RGB4 = 34,
    ETC2_RGBA8 = 47,
    ASTC_RGBA_4x4 = 54,
};

enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
    Depth = 1,
    Default = 7,
};

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
    Mirror = 2,
    MirrorOnce = 3,
};

enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};

namespace Experimental::Rendering
{
// The graphics formats by number (0 none, up to 146).
enum class GraphicsFormat : int32_t
{
    None = 0,
    R8G8B8A8_SRGB = 4,
    R8G8B8A8_UNorm = 8,
};

enum class TextureCreationFlags : int32_t
{
    None = 0,
    MipChain = 1,
};

enum class FormatUsage : int32_t
{
    Sample = 0,
    Linear = 1,
    Render = 3,
};

class GraphicsFormatUtility : public ScriptRuntime::Object
{
public:
    // The sRGB graphics format when asked for and the texture format has one.
    static GraphicsFormat GetGraphicsFormat(TextureFormat format, bool isSRGB);
    static bool IsSRGBFormat(GraphicsFormat format);
    static RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format);
    static bool IsCompressedFormat(TextureFormat format);
};
} // namespace Experimental::Rendering

class Texture : public Object
{
public:
    virtual int32_t width();
    virtual int32_t height();
    // A plain texture's size is its data's: setting it raises NotImplementedException.
    virtual void set_width(int32_t value);
    virtual void set_height(int32_t value);
    virtual bool isReadable();
    TextureWrapMode wrapMode();
    void set_wrapMode(TextureWrapMode mode);
    void set_filterMode(FilterMode mode);
    Vector2 texelSize();

    // Unsupported compressed formats warn (the engine decompresses them) and pass; other
    // unsupported formats log an error and fail.
    bool ValidateFormat(TextureFormat format);
    bool ValidateFormat(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage);
    bool ValidateFormat(RenderTextureFormat format);
    static Ref<System::Exception> CreateNonReadableException(Texture* texture);
    // No texture format needs the extra creation flag (0x40) here.
    static bool NeedsExtraCreationFlag(TextureFormat format);
    // The creation flags of the constructors that take a texture format: the mip chain
    // when asked for, and the extra flag when the format needs it.
    static Experimental::Rendering::TextureCreationFlags CreationFlagsFor(TextureFormat format, bool mipChain);
};

class Texture2D : public Texture
{
public:
    // RGBA32 with a mip chain, in sRGB.
    void ctor(int32_t width, int32_t height);
    void ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain);
    static Ref<Texture2D> whiteTexture();
    bool isReadable() override;
    TextureFormat format();
    Ref<ScriptRuntime::Array<uint8_t>> GetRawTextureData();
    void SetPixel(int32_t x, int32_t y, Color color);
    Color GetPixel(int32_t x, int32_t y);
    Color GetPixelBilinear(float u, float v);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply() { Apply(true, false); }
    bool Resize(int32_t width, int32_t height);
    bool Resize(int32_t width, int32_t height, TextureFormat format, bool hasMipMap);
    void ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps);
    void ReadPixels(Rect source, int32_t destX, int32_t destY) { ReadPixels(source, destX, destY, true); }
    // The engine checks readability and the level.
    Ref<ScriptRuntime::Array<Color32>> GetPixels32(int32_t mipLevel);
    Ref<ScriptRuntime::Array<Color32>> GetPixels32() { return GetPixels32(0); }

private:
    void Create(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear, intptr_t nativeTexture);
    void CheckReadable();
};

class Texture2DArray : public Texture
{
public:
    void ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
              Experimental::Rendering::TextureCreationFlags flags);
    void ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain, bool linear);
    void ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain) { ctor(width, height, depth, format, mipChain, false); }
    bool isReadable() override;

private:
    void Create(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                Experimental::Rendering::TextureCreationFlags flags);
};

class Texture3D : public Texture
{
public:
    void ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
              Experimental::Rendering::TextureCreationFlags flags);
    // Always linear, whatever the colour space.
    void ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain);
    bool isReadable() override;

private:
    void Create(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                Experimental::Rendering::TextureCreationFlags flags);
};
} // namespace NuvroEngine
