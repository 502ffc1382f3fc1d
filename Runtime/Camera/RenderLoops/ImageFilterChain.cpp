/*
 * Runs a camera's image filters one after another, each reading the previous result and writing a
 * new one, until the image sits in the destination. The two entry points at the end choose source
 * and destination, from the current stack state if there is one and from the camera otherwise.
 * They hand these to RenderImageFilterChain, or to CopyIntoScriptBuffers when script supplied the
 * buffers. Intermediate images come from the render buffer pool and are given back by the function
 * that took them, while source and destination stay with the caller. In the chain a null texture
 * means the back buffer, so its helpers accept null.
 */
#include "Runtime/Camera/RenderLoops/ImageFilterChain.h"

#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureRegistry.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ShaderColorSpace.h"

namespace
{
constexpr int kEffectAfterScale = 2;
constexpr uint32_t kSurfaceStoreResolve = 4;
constexpr int kTexDim2DArrayValue = 5;

bool Is2DArray(const RenderTexture* texture) { return texture != nullptr && texture->GetDesc().dimension == kTexDim2DArrayValue; }

// Multisampled surfaces are resolved when stored; others keep their store action.
void SetStoreFlagsForResolve(RenderTexture* texture)
{
    if (texture == nullptr || texture->GetAntiAliasing() <= 1 || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (RenderSurfaceBase* color = texture->GetColorSurface())
        device.SetSurfaceFlags(color, kSurfaceStoreResolve, kSurfaceStoreResolve);
    if (RenderSurfaceBase* depth = texture->GetDepthSurface())
        device.SetSurfaceFlags(depth, kSurfaceStoreResolve, kSurfaceStoreResolve);
}

// The back buffer (null) keeps its contents; a texture's need not be loaded again.
void Discard(RenderTexture* texture)
{
    if (texture != nullptr)
        texture->DiscardContents(true, true);
}

void Blit(RenderTexture* source, RenderTexture* destination, int depthSlice, uint32_t flags)
{
    const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();
    if (blits.blitTexture != nullptr)
        blits.blitTexture(source, destination, depthSlice, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), flags);
}

int DestinationSlice(const RenderTexture* destination) { return Is2DArray(destination) ? -1 : 0; }

// The default HDR format stands for the device's HDR format.
bool HasHDRFormat(const RenderTexture& texture)
{
    return IsHDRRenderTextureFormat(texture.GetColorFormat()) || texture.GetColorFormat() == kRTFormatDefaultHDR;
}

void SetPixelRectViewport(GfxDevice& device, const Camera& camera)
{
    // The casts drop fractions from each value separately: x 10.7 with width 99.6 becomes 10 and
    // 99, so the right edge lands at 109, not 110.
    const Rectf rect = camera.GetPixelRect();
    device.SetViewport(RectInt{int(rect.x), int(rect.y), int(rect.width), int(rect.height)});
}

RenderTexture* TakeTemporary(RenderTextureDesc& desc)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(desc) : nullptr;
    if (texture == nullptr)
        return nullptr;
    // Rendered upside down unless the device's textures start at the top.
    if (!GetGraphicsCaps().textureOriginIsTop)
        texture->CorrectVerticalTexelSize(false);
    texture->SetName("ImageEffects Temp");
    return texture;
}

// A temporary of the camera's full pixel size.
RenderTexture* TakeFullSizeTemporary(bool hdr, bool arrayOfTwo)
{
    RenderTextureDesc desc;
    desc.width = desc.height = -1;
    desc.antiAliasing = 1;
    desc.colorFormat = hdr ? kRTFormatDefaultHDR : kRTFormatDefault;
    desc.depthFormat = 0;
    if (arrayOfTwo)
    {
        desc.dimension = kTexDim2DArrayValue;
        desc.volumeDepth = 2;
    }
    return TakeTemporary(desc);
}

// A temporary shaped like `like`: its size, dimension, sampling, VR usage, memoryless
// setting and flags, one sample, no depth, the default format for hdr.
RenderTexture* TakeTemporaryLike(const RenderTexture& like, bool hdr, bool clearDynamicScale, bool setSRGB)
{
    const RenderTextureDesc& source = like.GetDesc();
    RenderTextureDesc desc;
    desc.width = source.width;
    desc.height = source.height;
    desc.volumeDepth = source.volumeDepth;
    desc.antiAliasing = 1;
    desc.colorFormat = hdr ? kRTFormatDefaultHDR : kRTFormatDefault;
    desc.depthFormat = 0;
    desc.dimension = source.dimension;
    desc.shadowSamplingMode = source.shadowSamplingMode;
    desc.vrUsage = source.vrUsage;
    desc.memoryless = source.memoryless;
    desc.flags = source.flags;
    // The flags were copied from `like`, so a dynamically scaled texture would pass its scaling
    // on; callers clear it when the filter that uses this temporary runs after scaling.
    if (clearDynamicScale)
        desc.flags &= ~kRTFlagDynamicScale;
    if (setSRGB)
        desc.flags |= kRTFlagSRGB;
    return TakeTemporary(desc);
}

void Release(RenderTexture* texture)
{
    if (RenderBufferManager* pool = GetRenderBufferManager(); pool != nullptr && texture != nullptr)
        pool->ReleaseTempBuffer(texture);
}

// Null for a null texture and also for one that is not a render texture; the chain then treats
// either as the back buffer.
RenderTexture* AsRenderTexture(Texture* texture) { return dynamic_cast<RenderTexture*>(texture); }
} // namespace

// Source and destination may be the same texture. `lastCameraOfStack` matters only when there are
// no filters, where it limits the copy to the camera's pixel rectangle.
void RenderImageFilterChain(Camera& camera, RenderTexture* source, RenderTexture* destination, const std::vector<Camera::ImageFilter>& filters,
                            bool lastCameraOfStack)
{
    if (GetGraphicsCaps().renderTextureSupport == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (filters.empty())
    {
        if (source == destination)
            return;
        SetStoreFlagsForResolve(destination);
        Discard(destination);
        // Saved here because the copy may change the device's viewport, and callers should find it
        // as they left it.
        const RectInt viewport = device.GetViewport();
        uint32_t flags = kBlitSetRenderTarget;
        if (destination != nullptr && lastCameraOfStack)
        {
            SetPixelRectViewport(device, camera);
            flags |= kBlitKeepViewport;
        }
        Blit(source, destination, DestinationSlice(destination), flags);
        device.SetViewport(viewport);
        return;
    }

    // Starts from the source's format and can only go from true to false along the chain; a null
    // source counts as not HDR.
    bool hdr = source != nullptr && HasHDRFormat(*source);
    const bool linear = GetShaderActiveColorSpace() == 1;
    RenderTexture* current = source;
    // A single filter working in place needs no copy here, since it gets a temporary as its final
    // target further down. Only the first filter is checked: a later one gets its unscaled input
    // from the loop, which looks one filter ahead.
    if (filters.front().kind == kEffectAfterScale && !(source == destination && filters.size() == 1))
    {
        // Effects that run after scaling read a copy of the camera's full size.
        RenderTexture* scaled = TakeFullSizeTemporary(hdr, Is2DArray(source));
        Discard(scaled);
        Blit(source, scaled, 0, kBlitSetRenderTarget);
        current = scaled;
    }
    // Handles every filter but the last. With A, B and C the image goes source, A, T1, B, T2, C,
    // destination; a single filter skips the loop.
    for (size_t i = 0; i + 1 < filters.size(); ++i)
    {
        const Camera::ImageFilter& filter = filters[i];
        // Applied before the output is taken, so the filter that leaves HDR already writes the
        // default format. If B of A, B, C does so on an HDR source, T1 is HDR and T2 is not.
        hdr = hdr && !filter.transformsToLDR;
        // A null input has no description to copy, so a full-size temporary is used instead.
        RenderTexture* next = current != nullptr ? TakeTemporaryLike(*current, hdr, filters[i + 1].kind == kEffectAfterScale, linear)
                                                 : TakeFullSizeTemporary(hdr, false);
        Discard(next);
        if (next != nullptr)
            next->CreateIfNeeded();
        if (filter.behaviour != nullptr)
            filter.callback(*filter.behaviour, current, next);
        // Released only after the filter has read it. The source belongs to the caller and must
        // not go back to the pool.
        if (current != source)
            Release(current);
        current = next;
    }

    const Camera::ImageFilter& last = filters.back();
    RenderTexture* finalTarget = destination;
    // A filter cannot read and write the same texture. This happens with one filter working in
    // place, including null to null; with two filters the input is already a temporary, so the
    // last one writes straight into the destination.
    if (current == destination)
        finalTarget = destination != nullptr ? TakeTemporaryLike(*destination, hdr, last.kind == kEffectAfterScale, false) : TakeFullSizeTemporary(hdr, false);
    SetStoreFlagsForResolve(finalTarget);
    Discard(finalTarget);
    if (finalTarget != nullptr)
        finalTarget->CreateIfNeeded();
    if (last.behaviour != nullptr)
        last.callback(*last.behaviour, current, finalTarget);
    if (current != source)
        Release(current);
    if (finalTarget != destination)
    {
        SetStoreFlagsForResolve(finalTarget);
        // Must wait until the last filter has run, because in this branch the destination was also
        // that filter's input.
        Discard(destination);
        Blit(finalTarget, destination, DestinationSlice(destination), kBlitSetRenderTarget);
        Release(finalTarget);
    }
}

namespace
{
// The stack's output for a camera whose buffers come from script: the chain (if any) ends
// in a temporary like the source, which is then drawn into the script's colour and depth
// over the camera's pixel rectangle.
void CopyIntoScriptBuffers(Camera& camera, RenderTexture* source, const std::vector<Camera::ImageFilter>& filters)
{
    if (GetGraphicsCaps().renderTextureSupport == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* result = source;
    if (!filters.empty())
    {
        // Requires a non-null source, which RenderImageEffects checks before calling.
        result = TakeTemporaryLike(*source, HasHDRFormat(*source), false, false);
        if (result == nullptr)
            return;
        RenderImageFilterChain(camera, source, result, filters, true);
    }
    const RectInt viewport = device.GetViewport();
    // Bound with the texture that owns it. A texture drawn upside down (like the stack's
    // target) holds its rows in that order: the copy into another such texture keeps them,
    // and only a copy between a flipped and an unflipped target turns them over.
    RenderSurfaceBase* color = camera.GetTargetColorBuffer().object;
    RenderTexture* owner = FindRenderTextureBySurface(color);
    RenderTexture::SetActiveSetup(1, &color, camera.GetTargetDepthBuffer().object, owner, 0, -1, 0, RenderTexture::kActivateKeepViewport);
    SetPixelRectViewport(device, camera);
    float texelWidth = 0.0f, texelHeight = 0.0f;
    result->GetTexelSize(texelWidth, texelHeight);
    const bool sourceFlipped = texelHeight < 0.0f;
    // The vertical texel size is negative for a flipped texture. It stays or becomes negative for
    // the draw only when source and owner differ: a flipped source going into a flipped owner is
    // drawn with a positive size, into an unflipped owner with a negative one.
    const bool turnOver = sourceFlipped != RenderTexture::NeedsProjectionFlip(owner);
    result->CorrectVerticalTexelSize(!turnOver);
    // Null without kBlitSetRenderTarget draws into the surfaces bound above, and the viewport flag
    // keeps the pixel rectangle.
    Blit(result, nullptr, 0, kBlitKeepViewport);
    // Puts the sign back as it was, since `result` may be the caller's own source and be read
    // again later.
    result->CorrectVerticalTexelSize(!sourceFlipped);
    device.SetViewport(viewport);
    if (result != source)
        Release(result);
}

CameraStackRenderingState* CurrentStackState()
{
    RenderManager* manager = GetRenderManager();
    return manager != nullptr ? manager->GetCurrentStackState() : nullptr;
}
} // namespace

// Filters the current target in place, so with no opaque filters the chain returns without
// drawing. The result is the texture that holds the image afterwards: the camera's target without
// a stack, the stack target with one.
RenderTexture* RenderOpaqueImageEffects(Camera& camera)
{
    CameraStackRenderingState* stack = CurrentStackState();
    if (stack == nullptr)
    {
        RenderTexture* target = AsRenderTexture(camera.GetCurrentTargetTexture());
        RenderImageFilterChain(camera, target, target, camera.GetOpaqueImageFilters(), true);
        return target;
    }
    RenderTexture* target = stack->GetCurrentTarget();
    RenderImageFilterChain(camera, target, target, camera.GetOpaqueImageFilters(), stack->IsLastCamera());
    return stack->GetOrCreateStackTarget();
}

RenderTexture* RenderImageEffects(Camera& camera)
{
    CameraStackRenderingState* stack = CurrentStackState();
    if (stack == nullptr)
    {
        RenderTexture* source = AsRenderTexture(camera.GetCurrentTargetTexture());
        RenderTexture* output = AsRenderTexture(camera.GetTargetTexture());
        RenderImageFilterChain(camera, source, output, camera.GetImageFilters(), true);
        return output;
    }
    RenderTexture* source = stack->GetCurrentTarget();
    RenderTexture* output = stack->GetOutputTarget();
    // A null output would otherwise send the image to the back buffer, so the last camera's script
    // buffers are handled separately. Earlier cameras still write to the stack's output.
    if (stack->IsLastCamera() && output == nullptr && source != nullptr && camera.GetTargetBuffersFromScript() && camera.GetTargetColorBuffer().IsValid())
        CopyIntoScriptBuffers(camera, source, camera.GetImageFilters());
    else
        RenderImageFilterChain(camera, source, output, camera.GetImageFilters(), stack->IsLastCamera());
    // After the last camera the stack is finished and its final target is returned; before that,
    // the shared stack target is.
    return stack->IsLastCamera() ? stack->GetFinalTarget() : stack->GetOrCreateStackTarget();
}
