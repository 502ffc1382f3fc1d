// Making render textures, surface sets or the back buffer the current render target:
// the setup record, the resolve of anti-aliased targets being left, the viewport that
// goes with the new targets and the projection flip for texture targets.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureRegistry.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Maps each registered surface to its render texture, which is how GetActive gets from the
// device's bound surface back to a texture. The keys are bare addresses, so an entry has to go
// before its surface does, or a later surface at the same address would find the old texture.
std::unordered_map<const RenderSurfaceBase*, RenderTexture*>& SurfaceRegistry()
{
    // A function-local static is built on the first call, so registration works even during static
    // initialisation of another source file.
    static std::unordered_map<const RenderSurfaceBase*, RenderTexture*> s_Registry;
    return s_Registry;
}

// A null getCurrentCamera here means there is no camera, and viewports then come from the target
// or the screen.
RenderTargetCameraFunctions s_CameraFunctions;

// The last mip level of the surface.
int ActivationMipLimit(const RenderSurfaceBase& surface)
{
    // Levels count from 0, so a 16x16 surface with 5 levels ends at level 4. The depth passed is
    // 1, so volume slices add no levels.
    return CalculateMipMapCount3D(surface.width, surface.height, 1) - 1;
}

// A surface's own actions apply to one activation only, unless it is memoryless.
void ConsumeSurfaceActions(RenderSurfaceBase& surface)
{
    // Resetting a memoryless surface to Load and Store would make its next activation run into the
    // warnings of ValidateMemorylessActions, so its actions stay as they were set.
    if ((surface.flags & kSurfaceCreateMemoryless) != 0)
        return;
    // Load and Store keep the contents, so a Clear or DontCare set for one activation does not
    // wipe the surface at the next.
    surface.loadAction = kGfxRTLoadActionLoad;
    surface.storeAction = kGfxRTStoreActionStore;
}

// Memoryless contents can be neither loaded nor stored.
void ValidateMemorylessActions(const RenderSurfaceBase* surface, uint8_t& loadAction, uint8_t& storeAction)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreateMemoryless) == 0)
        return;
    // The actions are the setup's own copies. The surface keeps its Load action, so the warning
    // returns at each activation until the surface itself is changed. Clear passes through
    // untouched.
    if (loadAction == kGfxRTLoadActionLoad)
    {
        WarningString("A memoryless render surface cannot load its contents; it is bound with load action DontCare.");
        loadAction = kGfxRTLoadActionDontCare;
    }
    if (storeAction == kGfxRTStoreActionStore)
    {
        WarningString("A memoryless render surface cannot store its contents; it is bound with store action DontCare.");
        storeAction = kGfxRTStoreActionDontCare;
    }
}

void ValidateMemorylessSetup(RenderTargetSetup& setup)
{
    for (int i = 0; i < setup.colorCount; ++i)
        ValidateMemorylessActions(setup.color[i], setup.colorLoadAction[i], setup.colorStoreAction[i]);
    ValidateMemorylessActions(setup.depth, setup.depthLoadAction, setup.depthStoreAction);
}

// The two flag words number their bits differently: 0x2 means resolve-always in an activation but
// don't-care depth in a setup. Only 0x10 and 0x20 match and are copied directly. Keep-viewport has
// no setup bit, so 0x31 becomes 0x30.
uint32_t SetupFlagsFromActivation(uint32_t flags)
{
    uint32_t setupFlags = flags & 0x30;
    if ((flags & RenderTexture::kActivateResolveAlways) != 0)
        setupFlags |= 0x8;
    if ((flags & RenderTexture::kActivateDontCareColor) != 0)
        setupFlags |= 0x1;
    if ((flags & RenderTexture::kActivateDontCareDepth) != 0)
        setupFlags |= 0x2;
    return setupFlags;
}

// Building a setup has a side effect: it uses up the one-shot actions of the surfaces it reads, so
// call it once per activation.
RenderTargetSetup BuildSetup(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel, int cubeFace, int depthSlice,
                             uint32_t flags)
{
    RenderTargetSetup setup;
    // At least one colour slot is filled, so a count of 0 still binds the back buffer at index 0.
    setup.colorCount = std::clamp(colorCount, 1, kMaxSupportedRenderTargets);
    for (int i = 0; i < setup.colorCount; ++i)
    {
        // The index test matters when colorCount is 0 but was raised to 1: the caller's array has
        // no entry to read then.
        RenderSurfaceBase* surface = (colors != nullptr && i < colorCount) ? colors[i] : nullptr;
        if (surface == nullptr)
            surface = device.GetBackBufferColorSurface().object;
        setup.color[i] = surface;
        if (surface == nullptr)
            continue;
        // The don't-care flag replaces the load action only; the store action still comes from the
        // surface. Both must be read before ConsumeSurfaceActions resets them.
        setup.colorLoadAction[i] = (flags & RenderTexture::kActivateDontCareColor) != 0 ? uint8_t(kGfxRTLoadActionDontCare) : surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        ConsumeSurfaceActions(*surface);
    }
    // A missing depth surface is replaced on its own, even when the colour surfaces were given by
    // the caller.
    if (depth == nullptr)
        depth = device.GetBackBufferDepthSurface().object;
    setup.depth = depth;
    if (depth != nullptr)
    {
        setup.depthLoadAction = (flags & RenderTexture::kActivateDontCareDepth) != 0 ? uint8_t(kGfxRTLoadActionDontCare) : depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        ConsumeSurfaceActions(*depth);
    }
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    const RenderSurfaceBase* first = setup.color[0];
    // The first colour surface decides the level for the whole set. The back buffer takes level 0
    // whatever was asked; a 64x64 surface allows 0 to 6.
    if (first == nullptr || first->backBuffer)
        setup.mipLevel = 0;
    else
        setup.mipLevel = std::clamp(mipLevel, 0, ActivationMipLimit(*first));
    setup.flags = SetupFlagsFromActivation(flags);
    // This runs after the don't-care flags are applied, so a load they already dropped gives no
    // warning.
    ValidateMemorylessSetup(setup);
    return setup;
}

// Without stereo, a texture target gets its full mip-level size and the camera is not consulted.
// The back buffer takes the rendering camera's pixel rectangle, or the whole screen when no camera
// renders.
RectInt ViewportForTarget(bool backBuffer, const RenderTexture* texture, int width, int height)
{
    const int stereoMode = GetRenderBufferStereoMode();
    if (!backBuffer && stereoMode == 0)
        return RectInt{0, 0, width, height};
    CurrentCameraInfo camera;
    if (GetCurrentCameraInfo(camera) && camera.renderStateFlag)
    {
        if (backBuffer || stereoMode == 0)
            return RectIntFromRectFloat(camera.pixelRect);
        // Only a texture target in stereo mode gets here. The camera's normalized rectangle is
        // scaled to the target: (0.5, 0, 0.5, 1) on 1000x800 gives x 500, y 0, width 500, height
        // 800.
        const Rectf& n = camera.normalizedViewportRect;
        return RectIntFromRectFloat(Rectf(n.x * float(width), n.y * float(height), n.width * float(width), n.height * float(height)));
    }
    if (stereoMode != 0)
    {
        if (texture != nullptr)
            return RectInt{0, 0, texture->GetDesc().width, texture->GetDesc().height};
        return RectInt{0, 0, width, height};
    }
    ScreenManager* screen = GetScreenManagerPtr();
    const Rectf rect = screen != nullptr ? Rectf(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight())) : Rectf();
    return RectIntFromRectFloat(rect);
}

// The targets being left are resolved first, because GetActive reads the device's current binding,
// and ApplyRenderTargets replaces it.
void ActivateSetup(GfxDevice& device, const RenderTargetSetup& setup, RenderTexture* texture, uint32_t flags)
{
    const RenderSurfaceBase* first = setup.color[0];
    const bool backBuffer = first == nullptr || first->backBuffer;

    if ((setup.flags & 0x20) == 0)
    {
        const int activeCount = device.GetActiveRenderTargetCount();
        for (int i = 0; i < activeCount; ++i)
        {
            const RenderSurfaceBase* bound = device.GetActiveRenderColorSurface(i).object;
            // A surface that is also in the new setup is still being rendered to, so its resolve
            // waits until it is really left, unless setup bit 0x8 forces one now.
            const bool staysBound = bound != nullptr && std::find(setup.color, setup.color + setup.colorCount, bound) != setup.color + setup.colorCount;
            if (staysBound && (setup.flags & 0x8) == 0)
                continue;
            RenderTexture* leaving = RenderTexture::GetActive(i);
            // Single-sample textures have nothing to resolve. A texture with the no-resolve or
            // multisampled-binding flag is left as it is.
            if (leaving != nullptr && leaving->GetAntiAliasing() > 1 && (leaving->GetDesc().flags & (kRTFlagNoResolve | kRTFlagBindMS)) == 0)
                leaving->ResolveAntiAliasedSurface();
        }
    }

    ApplyRenderTargets(device, setup);

    int width = 1, height = 1;
    if (first != nullptr)
    {
        // Non-square surfaces need the lower bound: 16x4 at level 4 shifts to 1x0, which becomes
        // 1x1.
        width = std::max(1, int(first->width) >> setup.mipLevel);
        height = std::max(1, int(first->height) >> setup.mipLevel);
        if ((first->flags & kSurfaceCreateDynamicScale) != 0)
        {
            // The scale applies after the mip shift and truncates: 512x256 at level 1 is 256x128,
            // and factors of 0.5 make it 128x64.
            const RenderSurfaceScaleRegistry& scale = GetRenderSurfaceScaleRegistry();
            width = int(float(width) * scale.GetWidthScale());
            height = int(float(height) * scale.GetHeightScale());
        }
    }
    if ((flags & RenderTexture::kActivateKeepViewport) == 0)
        device.SetViewport(ViewportForTarget(backBuffer, texture, width, height));

    // This is set on every activation, the back buffer included, so a flip from an earlier texture
    // target cannot carry over.
    device.SetInvertProjectionMatrix(!backBuffer && RenderTexture::NeedsProjectionFlip(texture));
}
}

// --- Surface registry and camera functions ---------------------------------------------------

void RegisterRenderSurface(const RenderSurfaceBase* surface, RenderTexture* texture)
{
    // Registering a surface again replaces its texture. Null is skipped so that
    // FindRenderTextureBySurface(nullptr) keeps returning null.
    if (surface != nullptr)
        SurfaceRegistry()[surface] = texture;
}

void UnregisterRenderSurface(const RenderSurfaceBase* surface) { SurfaceRegistry().erase(surface); }

RenderTexture* FindRenderTextureBySurface(const RenderSurfaceBase* surface)
{
    // Uses find rather than the subscript operator, which would add an empty entry for each
    // unknown surface.
    const auto& registry = SurfaceRegistry();
    const auto found = registry.find(surface);
    return found != registry.end() ? found->second : nullptr;
}

void ClearRenderSurfaceRegistry() { SurfaceRegistry().clear(); }

void SetRenderTargetCameraFunctions(const RenderTargetCameraFunctions& functions) { s_CameraFunctions = functions; }
const RenderTargetCameraFunctions& GetRenderTargetCameraFunctions() { return s_CameraFunctions; }

bool GetCurrentCameraInfo(CurrentCameraInfo& info)
{
    // The callback may fill info and still return false, so callers must test the result before
    // using the values.
    info = CurrentCameraInfo();
    return s_CameraFunctions.getCurrentCamera != nullptr && s_CameraFunctions.getCurrentCamera(info);
}

// --- Activation --------------------------------------------------------------------------------

void RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubeFace, int depthSlice, uint32_t flags)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // A failed creation gives null here, and the null surfaces below then make BuildSetup choose
    // the back buffer.
    if (texture != nullptr)
        texture = texture->CreateIfNeeded();
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    int mip = 0;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
        // BuildSetup clamps by surface size alone and would accept level 3 for a 16x16 texture
        // without mips. This test is what holds such a texture at level 0.
        if (texture->HasMipMap())
            mip = std::clamp(mipLevel, 0, texture->CountMipmaps() - 1);
    }
    const RenderTargetSetup setup = BuildSetup(*device, 1, &color, depth, mip, cubeFace, depthSlice, flags);
    ActivateSetup(*device, setup, texture, flags);
}

// The surfaces to bind come from the caller; texture only affects the viewport and the projection
// flip. The result is false only when there is no device.
bool RenderTexture::SetActiveSetup(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* texture, int mipLevel, int cubeFace,
                                   int depthSlice, uint32_t flags, const RenderTargetActionOverrides* overrides)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return false;
    RenderTargetSetup setup = BuildSetup(*device, colorCount, colors, depth, mipLevel, cubeFace, depthSlice, flags);
    // The overrides can only turn an action into DontCare, so the memoryless check done in
    // BuildSetup still holds. A colour mask of 0x5 affects targets 0 and 2.
    if (overrides != nullptr)
    {
        for (int i = 0; i < setup.colorCount; ++i)
        {
            if ((overrides->colorLoadDontCare & (1u << i)) != 0)
                setup.colorLoadAction[i] = kGfxRTLoadActionDontCare;
            if ((overrides->colorStoreDontCare & (1u << i)) != 0)
                setup.colorStoreAction[i] = kGfxRTStoreActionDontCare;
        }
        if (overrides->depthLoadDontCare)
            setup.depthLoadAction = kGfxRTLoadActionDontCare;
        if (overrides->depthStoreDontCare)
            setup.depthStoreAction = kGfxRTStoreActionDontCare;
    }
    ActivateSetup(*device, setup, texture, flags);
    return true;
}

RenderTexture* RenderTexture::GetActive(int index)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return nullptr;
    // The depth fallback lets a target without a bound colour surface still be traced to its
    // texture. Surfaces that were never registered give null.
    const RenderSurfaceBase* surface = device->GetActiveRenderColorSurface(index).object;
    if (surface == nullptr)
        surface = device->GetActiveRenderDepthSurface().object;
    return surface != nullptr ? FindRenderTextureBySurface(surface) : nullptr;
}

RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface) { return FindRenderTextureBySurface(surface); }

bool RenderTexture::NeedsProjectionFlip(const RenderTexture* texture)
{
    // The texture's flip flag alone is not enough: the device must also place the texture origin
    // at the bottom.
    return texture != nullptr && (texture->GetDesc().flags & kRTFlagFlip) != 0 && !GetGraphicsCaps().textureOriginIsTop;
}

bool RenderTexture::UsesDynamicScale(const RenderTexture* texture)
{
    return texture != nullptr && (texture->GetDesc().flags & kRTFlagDynamicScale) != 0 && GetGraphicsCaps().hasDynamicResolution;
}

void SetRenderTargetSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel, int cubeFace, int depthSlice,
                             uint32_t setupFlags)
{
    RenderTargetSetup setup;
    // Unlike BuildSetup, this accepts zero colour targets, for a depth-only binding. The colors
    // array must hold an entry, possibly null, for each counted target.
    setup.colorCount = std::clamp(colorCount, 0, kMaxSupportedRenderTargets);
    for (int i = 0; i < setup.colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        setup.color[i] = surface;
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        ConsumeSurfaceActions(*surface);
    }
    setup.depth = depth;
    if (depth != nullptr)
    {
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        ConsumeSurfaceActions(*depth);
    }
    // The level is passed on unclamped, so the caller must give a valid one. setupFlags already
    // uses the setup's bit layout, not ActivationFlags.
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = setupFlags;
    ValidateMemorylessSetup(setup);
    ApplyRenderTargets(device, setup);
}
