#pragma once
// RenderTexture: the texture the GPU renders into. It keeps a descriptor (size, colour
// and depth format, samples, dimension, flags) and, once created, up to three device
// surfaces: colour, a single-sample resolve copy of anti-aliased colour, and depth.
// Creation is lazy: the setters only record the descriptor, and Create (or the first
// activation or grab) makes the surfaces. "Created" means the colour or the depth
// surface exists; from then on the descriptor setters are refused with an error.
//
// Serialized part (after the Texture fields): m_Width, m_Height, m_AntiAliasing,
// m_DepthFormat, m_ColorFormat (int), m_MipMap, m_GenerateMips, m_SRGB,
// m_UseDynamicScale, m_BindMS (bool), aligned to 4, m_TextureSettings, m_Dimension,
// m_VolumeDepth (int).

#include <cstdint>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Texture.h"

// Descriptor flag bits.
enum RenderTextureFlags : uint32_t
{
    kRTFlagMipMap = 0x1,
    kRTFlagAutoGenerateMips = 0x2,
    kRTFlagSRGB = 0x4,
    kRTFlagEyeTexture = 0x8,
    kRTFlagRandomWrite = 0x10,
    kRTFlagCreatedFromScript = 0x20,
    kRTFlagDepthCallerBit = 0x40,
    kRTFlagFlip = 0x80,
    kRTFlagNoResolve = 0x100,
    kRTFlagKeepDepthTextureID = 0x200,
    kRTFlagDynamicScale = 0x400,
    kRTFlagBindMS = 0x800,
    kRTFlagSampleableDepth = 0x1000,
    kRTFlagsDefault = kRTFlagAutoGenerateMips | kRTFlagFlip,
};

// Surfaces that need not be kept in memory.
enum RenderTextureMemoryless : uint32_t
{
    kRTMemorylessColor = 0x1,
    kRTMemorylessDepth = 0x2,
    kRTMemorylessMSAA = 0x4,
};

inline constexpr RenderTextureFormat kRTFormatCount = 29;
inline constexpr RenderTextureFormat kRTFormatDepth = 1;
inline constexpr RenderTextureFormat kRTFormatShadowMap = 3;
inline constexpr RenderTextureFormat kRTFormatDefault = 7;
inline constexpr RenderTextureFormat kRTFormatDefaultHDR = 9;

struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    RenderTextureFormat colorFormat = 0;
    DepthBufferFormat depthFormat = 2;  // 0 none, 1 16-bit, 2 depth with stencil
    int32_t dimension = kTexDim2D;
    int32_t shadowSamplingMode = 2;
    int32_t vrUsage = 0;
    uint32_t flags = kRTFlagsDefault;
    uint32_t memoryless = 0;
};

// Bytes per pixel of a render-texture format (0 for an invalid one).
int GetRenderTextureFormatBytes(RenderTextureFormat format);
// Load-time clean-up of a descriptor: sizes at least 1, samples 1..32, no mips on depth
// formats, square cubes.
void SanitizeRenderTextureDesc(RenderTextureDesc& desc);

// Load and store actions an activation replaces with "don't care" (the contents need
// not be kept): bit i for colour target i, and the depth target.
struct RenderTargetActionOverrides
{
    uint32_t colorLoadDontCare = 0;
    uint32_t colorStoreDontCare = 0;
    bool depthLoadDontCare = false;
    bool depthStoreDontCare = false;
};

class RenderTexture : public Texture
{
public:
    typedef Texture Super;

    RenderTexture(MemLabelId label, int creationMode);
    ~RenderTexture() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    size_t GetExtraMemoryBytes() const override { return size_t(m_MemorySize); }
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Texture behaviour.
    void ApplySettings() override;
    int GetShadowSamplingMode() const override { return m_Desc.shadowSamplingMode; }
    bool IsDepthTexture() const override { return IsDepthFormat(); }
    bool IsMemoryless() const override;
    bool IsBoundMultisampled() const override { return (m_Desc.flags & kRTFlagBindMS) != 0; }
    bool HasRandomWrite() const override { return (m_Desc.flags & kRTFlagRandomWrite) != 0; }
    int GetDataWidth() const override { return m_Desc.width; }
    int GetDataHeight() const override { return m_Desc.height; }
    int GetImageCount() const override;
    TextureDimension GetDimension() const override { return TextureDimension(m_Desc.dimension); }
    int GetXRUsage() const override { return m_Desc.vrUsage; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, int) const override { return false; }

    bool IsDepthFormat() const { return m_Desc.colorFormat == kRTFormatDepth || m_Desc.colorFormat == kRTFormatShadowMap; }
    bool IsDepthBoundMultisampled() const { return m_DepthBoundMultisampled; }
    bool IsCreated() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }

    // Creation and release. Create returns true when the texture exists afterwards.
    bool Create(bool skipValidation = false);
    // Clones the given surfaces instead of creating them (a given colour surface that has
    // no storage is not cloned).
    bool CreateWithSurfaces(RenderSurfaceBase* colorToShare, RenderSurfaceBase* depthToShare, bool skipValidation);
    // The texture when it exists or could be created now, else null.
    RenderTexture* CreateIfNeeded();
    void Release();
    void DestroySurfaces();
    // Makes the back buffer current, then releases every render texture (device reset).
    static void ReleaseAll();

    // Descriptor access. The setters log an error and change nothing once created.
    const RenderTextureDesc& GetDesc() const { return m_Desc; }
    void SetWidth(int width);
    void SetHeight(int height);
    void SetFormat(RenderTextureFormat format);
    void SetDepthFormat(DepthBufferFormat format);
    void SetMipMap(bool mipMap);
    void SetAutoGenerateMips(bool autoGenerate);
    void SetSRGBReadWrite(bool sRGB);
    void SetVolumeDepth(int depth);
    void SetAntiAliasing(int samples);
    void SetBindTextureMS(bool bind);
    void SetVRUsage(int usage);
    void SetEyeTexture(bool eyeTexture);
    void SetAllocateWithVRDevice(bool color, bool depth);
    void SetUseDynamicScale(bool dynamicScale);
    void SetDimension(int dimension);
    void SetShadowSamplingMode(int mode);
    void SetRandomWrite(bool randomWrite);
    void SetMemoryless(uint32_t memoryless);
    void SetFlags(uint32_t flags, bool enabled);
    // Copies memoryless, vrUsage and the flag word, then sets the other values through
    // the setters above so that each passes its check.
    void SetRenderTextureDescriptor(const RenderTextureDesc& desc);

    RenderTextureFormat GetColorFormat() const { return m_Desc.colorFormat; }
    RenderTextureFormat GetResolvedColorFormat() const { return m_ResolvedColorFormat; }
    DepthBufferFormat GetDepthFormat() const { return m_Desc.depthFormat; }
    int GetAntiAliasing() const { return m_Desc.antiAliasing; }
    int GetVolumeDepth() const { return m_Desc.volumeDepth; }
    bool GetMipMap() const { return (m_Desc.flags & kRTFlagMipMap) != 0; }
    bool GetAutoGenerateMips() const { return (m_Desc.flags & kRTFlagAutoGenerateMips) != 0; }
    bool GetEffectiveSRGB() const;
    int GetScaledWidth() const;
    int GetScaledHeight() const;

    // The graphics format given to the device for the resolved colour format.
    GraphicsFormat GetColorGraphicsFormat(bool sRGB) const;

    RenderSurfaceBase* GetColorSurface() const { return m_ColorHandle.object; }
    RenderSurfaceBase* GetResolveSurface() const { return m_ResolveHandle.object; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthHandle.object; }
    TextureID GetDepthTextureID() const { return m_DepthTextureID; }
    bool DepthHasTexture() const { return m_DepthHasTexture; }
    uint64_t GetMemorySize() const { return m_MemorySize; }

    void UpdateTexelSize(bool mips);
    void GenerateMips();
    void DiscardContents(bool color, bool depth);
    void ResolveAntiAliasedSurface();
    void ResolveInto(RenderTexture& target);
    // Copies a rectangle of the current render target into the texture (created first).
    void GrabPixels(int x, int y, int width, int height);
    void ClipRect(int& x, int& y, int& width, int& height) const;
    void CorrectVerticalTexelSize(bool positive);
    void* GetNativeTexturePointerPreferDepth() const;
    void SetSurfaceHint(uint8_t value);
    void SetAllocateColorWithVRDevice(bool value) { m_AllocateColorWithVRDevice = value; }

    // The temporary-texture pool's record of this texture (null for other textures).
    void* GetTemporaryPoolRecord() const { return m_TemporaryPoolRecord; }
    void SetTemporaryPoolRecord(void* record) { m_TemporaryPoolRecord = record; }

    // Every loaded or created render texture, in link order.
    static RenderTexture* GetFirstInList();
    RenderTexture* GetNextInList() const { return m_NextInList; }

    // Activation (RenderTextureActivation.cpp). Activation flag bits.
    enum ActivationFlags : uint32_t
    {
        kActivateKeepViewport = 0x1,
        kActivateResolveAlways = 0x2,
        kActivateDontCareColor = 0x4,
        kActivateDontCareDepth = 0x8,
        kActivateDevicePassThrough = 0x10,
        kActivateNoResolve = 0x20,
    };
    // Makes the texture (created first when needed) or, for null or a texture that cannot
    // be created, the back buffer the current target.
    static void SetActive(RenderTexture* texture, int mipLevel = 0, int cubeFace = -1, int depthSlice = 0, uint32_t flags = 0);
    static bool SetActiveSetup(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* texture, int mipLevel, int cubeFace,
                               int depthSlice, uint32_t flags, const RenderTargetActionOverrides* overrides = nullptr);
    // The render texture bound at colour index `index`, or (when no colour surface is
    // bound there) the one of the bound depth surface; null for the back buffer.
    static RenderTexture* GetActive(int index = 0);
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);
    static bool NeedsProjectionFlip(const RenderTexture* texture);
    static bool UsesDynamicScale(const RenderTexture* texture);

private:
    bool RefuseWhenCreated(const char* message) const;
    bool ValidateDesc();
    void UpdateResolvedColorFormat();
    uint64_t ComputeMemorySize() const;
    void LinkIntoList();
    void UnlinkFromList();

    RenderTextureDesc m_Desc;
    RenderTextureFormat m_ResolvedColorFormat = 0;
    TextureID m_DepthTextureID;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolveHandle;
    RenderSurfaceHandle m_DepthHandle;
    uint64_t m_MemorySize = 0;
    RenderTexture* m_PreviousInList = nullptr;
    RenderTexture* m_NextInList = nullptr;
    bool m_InList = false;
    void* m_TemporaryPoolRecord = nullptr;
    bool m_DepthBoundMultisampled = false;
    bool m_DepthHasTexture = false;
    bool m_AllocateColorWithVRDevice = false;
    bool m_AllocateDepthWithVRDevice = false;
};

void RegisterRenderTextureClass();

// Binds the given surfaces as they are (no back-buffer substitution, resolve, viewport
// or projection step): the device's internal clear and blit code uses it.
void SetRenderTargetSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel, int cubeFace,
                             int depthSlice, uint32_t setupFlags);

// Bytes accounted for the surfaces of every created render texture, and the number of
// grabs into render textures.
uint64_t GetRenderTextureMemoryBytes();
uint32_t GetRenderTextureGrabCount();
// Empties the surface registry and zeroes the two figures (tests).
void ResetRenderTextureRegistries();
