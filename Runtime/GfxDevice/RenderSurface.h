#pragma once
// Render surfaces, render-target setups and render-pass descriptions.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateMipmap = 0x2,
    kSurfaceCreateNeverUsed = 0x40,           // the platform part could not be created
    kSurfaceCreateDynamicScale = 0x100,
    kSurfaceCreateVRTexture = 0x400,          // the VR device owns the texture
    kSurfaceCreateNoDynamicScaleDepth = 0x1000,
    kSurfaceCreateMemoryless = 0x2000,        // contents are never kept
};

// One colour or depth surface. Each device appends its own fields; the device's
// GetRenderSurfaceRecordSize gives the full record size.
struct RenderSurfaceBase
{
    TextureID textureID;
    uint16_t width = 0, height = 0;
    uint16_t scaledWidth = 0, scaledHeight = 0;
    uint16_t depth = 0;
    uint8_t samples = 1;
    uint8_t mipCount = 0;
    uint32_t flags = 0;
    int32_t dim = kTexDim2D;
    uint8_t loadAction = kGfxRTLoadActionLoad;
    uint8_t storeAction = kGfxRTStoreActionStore;
    bool colorSurface = false;
    bool backBuffer = false;
    // Set in a record that stands for another record (a threaded client's proxy for the
    // real device's surface): platformData then names the surface it stands for.
    bool redirect = false;
    RenderSurfaceBase* resolveSurface = nullptr;
    void* platformData = nullptr;

    // The record itself, or the surface it stands for.
    RenderSurfaceBase* ResolveBackBuffer() { return redirect ? static_cast<RenderSurfaceBase*>(platformData) : this; }
};

struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;
    RenderSurfaceHandle() = default;
    explicit RenderSurfaceHandle(RenderSurfaceBase* surface) : object(surface) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
};

enum RenderTargetSetupFlags : uint32_t
{
    kRenderTargetFlagDefault = 0x20,
    kRenderTargetFlagReadOnlyDepth = 0x40,
};

struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t cubemapFace = -1;
    int32_t mipLevel = 0;
    int32_t depthSlice = 0;
    uint32_t flags = kRenderTargetFlagDefault;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets] = {};
    uint8_t colorStoreAction[kMaxSupportedRenderTargets] = {};
    uint8_t depthLoadAction = kGfxRTLoadActionLoad;
    uint8_t depthStoreAction = kGfxRTStoreActionStore;
};

inline constexpr int kMaxRenderPassAttachments = 8;
inline constexpr int kMaxRenderPassSubPasses = 8;

// Packed target address of an attachment: mip in bits 28-31, face in 20-27, slice in 0-19.
inline uint32_t PackRenderPassTarget(int mip, int face, int slice)
{
    return (uint32_t(mip & 0xF) << 28) | (uint32_t(face & 0xFF) << 20) | (uint32_t(slice) & 0xFFFFF);
}

struct RenderPassAttachment
{
    RenderSurfaceBase* surface = nullptr;
    uint8_t loadAction = kGfxRTLoadActionLoad;
    uint8_t storeAction = kGfxRTStoreActionStore;
    float clearColor[4] = {0, 0, 0, 0};
    float clearDepth = 1.0f;
    uint32_t clearStencil = 0;
    uint32_t target = 0;
};

struct RenderPassSubPass
{
    int32_t inputs[kMaxRenderPassAttachments] = {};
    int32_t inputCount = 0;
    int32_t colors[kMaxRenderPassAttachments] = {};
    int32_t colorCount = 0;
    bool readOnlyDepth = false;
};

struct RenderPassSetup
{
    RenderPassAttachment attachments[kMaxRenderPassAttachments];
    int32_t attachmentCount = 0;
    RenderPassSubPass subPasses[kMaxRenderPassSubPasses];
    int32_t subPassCount = 0;
    int32_t depthAttachment = -1;
};

// The per-subpass actions an emulating device computes when a pass begins.
struct RenderPassSubPassActions
{
    uint8_t colorLoad[kMaxRenderPassAttachments] = {};
    uint8_t colorStore[kMaxRenderPassAttachments] = {};
    uint8_t depthLoad = kGfxRTLoadActionLoad;
    uint8_t depthStore = kGfxRTStoreActionStore;
};
