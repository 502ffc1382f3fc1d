#pragma once
// The render textures the cameras render the two eyes into while a VR window is active.
// The eyes share textures in one of three layouts (two 2D textures, one double-wide 2D
// texture, one 2D array of two slices); there is one set of textures per buffer of the
// device's swap chain. When the device's buffers cannot be the engine's render targets
// (another layout, a scaled size, or the device asks for it) the cameras render into
// one intermediate entry of engine textures that frame end copies into the device buffer.

#include <cstdint>
#include <vector>

#include "Runtime/Interfaces/VRDeviceOperations.h"
#include "Modules/XR/VR/VRDevice.h"
#include "Modules/XR/VR/VRDistortionMesh.h"

class RenderTexture;
struct RenderSurfaceBase;

// One blit of the mirror view: the eye's texture (and slice), the rectangle of it shown
// and where it goes on the target (both in 0..1).
struct VRMirrorBlit
{
    RenderTexture* texture;
    float slice;
    Rectf source;
    Rectf destination;
};

// Fits the source rectangle of a source size into the destination rectangle of a target
// size keeping the image's aspect: with fit the destination shrinks (bars), without it
// the source is cropped; both keep their centres. Empty sizes leave both alone.
void FitVRMirrorRects(float sourceWidth, float sourceHeight, float targetWidth, float targetHeight, bool fit, Rectf& source, Rectf& destination);

// The record a native plug-in that claims the mirror and resolve render event is given:
// the event, the native texture ID of the frame's device buffer (its right texture, or its
// only one), then four values. Frame end gives {0, 0, layout, 0}; the mirror gives
// {layout, 1 for mirror mode 2 else 0, 0, 0}. 32 bytes, as the threaded device copies.
struct VRPluginMirrorEventParams
{
    uint32_t eventId;
    uint32_t textureId;
    int32_t values[4];
    uint32_t reserved[2];
};
static_assert(sizeof(VRPluginMirrorEventParams) == 32);

// Layout bits: a device accepts a mask of them.
enum VREyeTextureLayout : int32_t
{
    kVREyeTextureLayoutFrameBuffer = 0,
    kVREyeTextureLayoutSeparate = 1,
    kVREyeTextureLayoutDoubleWide = 2,
    kVREyeTextureLayoutTextureArray = 4,
};

// Configuration flag bits of the eye textures (configuration offset 136).
enum VREyeTextureConfigurationFlags : uint32_t
{
    kVREyeFlagRenderIndirectly = 0x1,
    kVREyeFlagNoFlip = 0x2,
    kVREyeFlagAllowTextureArrays = 0x4,
    kVREyeFlagNoSRGB = 0x8,
    kVREyeFlagUnscaledDeviceTextures = 0x10,
    kVREyeFlagDeviceAllocatesDepth = 0x20,
    kVREyeFlagShareNativeDepth = 0x40,
};

const char* GetVREyeTextureLayoutName(int32_t layout);
const char* GetVRStereoRenderingModeName(int32_t mode);
// The accepted mask and the requested layout when they meet; else separate when
// accepted; else the mask itself.
int32_t GetEffectiveVREyeTextureLayout(int32_t accepted, int32_t requested);
// The engine depth format of the configuration's depth format index (an unknown index
// reports an error and gives 24-bit depth).
int32_t GetVREyeTextureDepthFormat(int32_t index);

// The textures of one buffer (or of the intermediate entry): per eye its texture and the
// colour and depth surfaces the device made for it; layouts with one texture use slot 0.
struct VREyeTextureEntry
{
    RenderTexture* textures[2] = {nullptr, nullptr};
    RenderSurfaceBase* colorSurfaces[2] = {nullptr, nullptr};
    RenderSurfaceBase* depthSurfaces[2] = {nullptr, nullptr};
    int32_t layout = kVREyeTextureLayoutFrameBuffer;
};

struct VREyeTextureSetSettings
{
    int32_t requestedLayout = kVREyeTextureLayoutSeparate;
    bool linearColorSpace = false;
    int32_t antiAliasing = 1;
    // The device's depth allocation flag (GetConfigurationFlagBit5).
    bool deviceAllocatesDepth = false;
};

class VREyeTextureSet final : public VREyeTextures
{
public:
    VREyeTextureSet(const VRDeviceConfiguration& configuration, const VREyeTextureSetSettings& settings);
    ~VREyeTextureSet() override;
    VREyeTextureSet(const VREyeTextureSet&) = delete;
    VREyeTextureSet& operator=(const VREyeTextureSet&) = delete;

    // Makes every buffer's textures at the scale (clamped to [0.01, 10]) and clears them.
    bool CreateTextures(float renderScale);
    int32_t ReleaseTextures() override;
    // Clears every texture (flags of GfxDevice::Clear) to black, depth 1, stencil 0.
    void ClearTextures(uint32_t flags);
    void SelectBuffer(uint32_t frame) override;
    void ResolveFrame(bool depth) override;
    void BlitToScreen(int32_t mode, bool fit, const Rectf& left, const Rectf& right, RenderTexture* target) override;
    // The blits of a mirror mode onto a target of that size (at most two); modes 3 and 4
    // show both eyes side by side, 1 the left eye, any other the right eye.
    int32_t PlanMirrorBlits(int32_t mode, bool fit, const Rectf& left, const Rectf& right, float targetWidth, float targetHeight, VRMirrorBlit (&blits)[2]) const;
    void CopyFrom(RenderTexture* left, RenderTexture* right, bool resolve, bool withDepth) override;

    const VREyeTextureDesc& GetDescriptor() const override { return m_Descriptor; }
    bool HasFirstTexture() const override;
    int32_t GetAntiAliasing() const override { return m_AntiAliasing; }
    int32_t GetDepthFormat() const override { return m_DepthFormat; }
    int32_t GetRequestedLayout() const override { return m_RequestedLayout; }
    int32_t GetEffectiveLayout() const override { return GetEffectiveVREyeTextureLayout(m_AcceptedLayouts, m_RequestedLayout); }
    int32_t GetCurrentLayout() const override { return m_Current != nullptr ? m_Current->layout : kVREyeTextureLayoutFrameBuffer; }
    // The current entry's texture of the eye (the single texture for one-texture layouts).
    RenderTexture* GetEyeTexture(int32_t eye) const override;
    bool FindEyeTexture(TextureID id, VREyeTextureSlot& slot) const override;
    void RecordSurface(const VREyeTextureSlot& slot, RenderSurfaceBase* surface) override;

    bool RendersIndirectly() const { return m_RendersIndirectly; }
    float GetRenderScale() const { return m_RenderScale; }
    int32_t GetBufferCount() const { return int32_t(m_DeviceBuffers.size()); }
    const VREyeTextureEntry& GetDeviceBuffer(int32_t index) const { return m_DeviceBuffers[size_t(index)]; }
    const VREyeTextureEntry& GetIntermediateEntry() const { return m_Intermediate; }
    const VREyeTextureEntry* GetCurrentEntry() const { return m_Current; }
    const VREyeTextureEntry* GetCurrentDeviceBuffer() const { return m_CurrentDeviceBuffer; }
    RenderSurfaceBase* GetNativeDepthSurface(int32_t eye) const { return m_NativeDepthSurfaces[eye]; }
    const VRDistortionMeshes& GetDistortionMeshes() const { return m_Distortion; }

private:
    bool CreateEntry(VREyeTextureEntry& entry, int32_t layout, int32_t index, bool device, int32_t antiAliasing);
    bool CreateEyeTexture(RenderTexture*& slot, int32_t eye, const char* name, int32_t width, int32_t height, bool device, int32_t antiAliasing, int32_t vrUsage,
                          bool array);
    void UpdateDescriptor();
    template <typename Visit> void ForEachEntry(Visit visit);
    // Tells a plug-in that claims the mirror and resolve event about the frame's device
    // buffer; false when none claims it or there is no such buffer.
    bool IssueMirrorPluginEvent(VRPluginMirrorEventParams& params, const int32_t (&values)[4]);

    int32_t m_RequestedLayout;
    bool m_LinearColorSpace;
    int32_t m_AntiAliasing;
    bool m_DeviceAllocatesDepth;
    int32_t m_AcceptedLayouts;
    int32_t m_EyeWidth;
    int32_t m_EyeHeight;
    int32_t m_BufferCountWanted;
    int32_t m_ColorFormat;
    int32_t m_DepthFormat;
    uint32_t m_Flags;
    float m_RenderScale = 1.0f;
    std::vector<VREyeTextureEntry> m_DeviceBuffers;
    VREyeTextureEntry m_Intermediate;
    bool m_RendersIndirectly = false;
    VREyeTextureEntry* m_Current = nullptr;
    VREyeTextureEntry* m_CurrentDeviceBuffer = nullptr;
    RenderSurfaceBase* m_NativeDepthSurfaces[2] = {nullptr, nullptr};
    VREyeTextureDesc m_Descriptor = kDefaultVREyeTextureDesc;
    // Kept by the set because a threaded device reads them on the render thread.
    VRPluginMirrorEventParams m_ResolveEventParams = {};
    VRPluginMirrorEventParams m_MirrorEventParams = {};
    VRDistortionSource m_DistortionSource;
    VRDistortionMeshes m_Distortion;
};
