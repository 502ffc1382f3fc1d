#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

void ForwardRenderLoopPasses::DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, ForwardLoopMode mode, uint32_t flags)
{
    const bool opaque = mode == kForwardLoopOpaque;
    const bool afterDeferred = (flags & kForwardLoopAfterDeferred) != 0;
    ::DoForwardShaderRenderLoop(context, objects, context.cullResults, opaque, afterDeferred, opaque && !afterDeferred, flags);
}

void ForwardRenderLoopPasses::DoDeferredRenderLoop(RenderLoopContext&, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers)
{
    leftovers.assign(objects.begin(), objects.end());
}

void ForwardRenderLoopPasses::DoLegacyDeferredRenderLoop(RenderLoopContext&, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers)
{
    leftovers.assign(objects.begin(), objects.end());
}

ForwardRenderLoopPasses& GetForwardRenderLoopPasses()
{
    static ForwardRenderLoopPasses s_Passes;
    return s_Passes;
}
