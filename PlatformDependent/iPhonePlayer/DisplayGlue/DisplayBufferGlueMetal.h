#pragma once
// The engine surfaces of Metal display buffers: a colour surface keeps its texture, an
// optional resolve texture and an optional tie to the display surface whose drawable it
// stands for; a tied surface gets the drawable's texture the first time a render pass, a
// plug-in or the back-buffer blit uses it. A depth surface keeps its depth and stencil
// textures. The Metal device's current command buffer is reached through a query it
// installs.

#include <memory>

#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"

class MTLCommandBuffer;
class MTLTexture;

RenderSurfaceBase* NuvroUpdateColorBufferMTL(RenderSurfaceBase* existing, std::shared_ptr<MTLTexture> texture, std::shared_ptr<MTLTexture> resolve,
    const DisplayBufferDesc& desc, void* displaySurface);
RenderSurfaceBase* NuvroUpdateDepthBufferMTL(RenderSurfaceBase* existing, std::shared_ptr<MTLTexture> depth, std::shared_ptr<MTLTexture> stencil,
    const DisplayBufferDesc& desc);

struct MetalSurfaceTextures
{
    std::shared_ptr<MTLTexture> texture;
    std::shared_ptr<MTLTexture> resolve;
    std::shared_ptr<MTLTexture> stencil;
    // The display surface whose drawable the surface stands for, null when none.
    void* tie = nullptr;
};
// The Metal textures of a display buffer, null when the surface is none.
const MetalSurfaceTextures* GetMetalSurfaceTextures(const RenderSurfaceBase* surface);
// Releases the Metal textures a surface keeps (its record is freed or becomes a dummy).
void ForgetMetalSurface(const RenderSurfaceBase* surface);

// A surface tied to a display surface takes the drawable's texture (in place of its
// resolve texture when it has one) and loses the tie; nothing for others.
void PluginAcquireDrawable(RenderSurfaceBase* surface);
// The blit into a Metal back buffer: acquires the destination's drawable when it is tied
// and counts the blits (the blitter draws once the Metal backend exists).
void NuvroBlitToBackBufferMTL(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
unsigned GetMetalBackBufferBlitCount();

typedef std::shared_ptr<MTLCommandBuffer> (*CurrentMTLCommandBufferQuery)();
void SetCurrentMTLCommandBufferQuery(CurrentMTLCommandBufferQuery query);
std::shared_ptr<MTLCommandBuffer> NuvroCurrentMTLCommandBuffer();
