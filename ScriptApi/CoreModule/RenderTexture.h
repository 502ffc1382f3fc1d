#pragma once
// The script class RenderTexture: a texture cameras render into, made from a size, a
// depth and a format or from a full descriptor, or borrowed from the engine's pool of
// temporaries. Descriptors are checked on the script side before the engine sees them;
// an unsupported format logs and leaves the object without an engine texture.

#include <cstdint>

#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};

// Everything that describes a render texture, in the engine's order of eleven integers.
struct RenderTextureDescriptor
{
    int32_t width;
    int32_t height;
    int32_t antiAliasing;
    int32_t volumeDepth;
    int32_t colorFormat;
    // An index into the depth-bits table {0, 16, 24}.
    int32_t depthFormat;
    int32_t dimension;
    int32_t shadowSamplingMode;
    int32_t xrUsage;
    uint32_t flags;
    int32_t memorylessMode;

    // An index outside the table raises IndexOutOfRangeException.
    int32_t depthBufferBits() const;
    // At most 0 is none, up to 16 is 16 bits, more is 24.
    void set_depthBufferBits(int32_t bits);
};
static_assert(sizeof(RenderTextureDescriptor) == 44, "the descriptor crosses to the engine as eleven integers");

class RenderTexture : public Texture
{
public:
    // Flags of the descriptor the script side sets itself.
    static constexpr uint32_t kFlagMipMap = 0x1;
    static constexpr uint32_t kFlagSRGB = 0x4;
    static constexpr uint32_t kFlagCreatedFromScript = 0x20;
    static constexpr uint32_t kFlagDynamicScale = 0x400;
    static constexpr uint32_t kTemporaryFlags = 0x82;

    void ctor(RenderTextureDescriptor desc);
    // A null source raises ArgumentNullException "textureToCopy".
    void ctor(RenderTexture* textureToCopy);
    void ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format);
    void ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format, RenderTextureReadWrite readWrite);
    void ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format);
    void ctor(int32_t width, int32_t height, int32_t depth);

    int32_t width() override;
    int32_t height() override;
    void set_width(int32_t value) override;
    void set_height(int32_t value) override;
    void set_depth(int32_t bits);
    void set_format(RenderTextureFormat format);
    void set_useMipMap(bool value);
    RenderTextureDescriptor descriptor();
    bool Create();
    void DiscardContents();
    void DiscardContents(bool discardColor, bool discardDepth);

    static Ref<RenderTexture> active();
    static void set_active(RenderTexture* texture);

    static Ref<RenderTexture> GetTemporary(RenderTextureDescriptor desc);
    static Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                           int32_t antiAliasing);
    static Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format);
    static Ref<RenderTexture> GetTemporaryImpl(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                               int32_t antiAliasing, int32_t memorylessMode, int32_t xrUsage, bool useDynamicScale);
    static void ReleaseTemporary(RenderTexture* temporary);

    // Raises ArgumentException for the first of: width, height or volume depth not above
    // 0; samples other than 1, 2, 4 or 8; depth bits other than 0, 16 or 24.
    static void ValidateRenderTextureDesc(const RenderTextureDescriptor& desc);

private:
    void SetSRGBReadWrite(bool sRGB);
    void SetRenderTextureDescriptor(const RenderTextureDescriptor& desc);
};
} // namespace NuvroEngine
