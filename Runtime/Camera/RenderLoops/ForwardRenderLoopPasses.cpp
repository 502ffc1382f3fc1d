/*
 * Connects the render loop's pass interface to the free functions that do the drawing. The methods
 * mostly forward their arguments and add a few decisions: which forward loop counts as the first
 * pass, when a depth pass is skipped and which target rendering goes on in. The class holds no
 * data of its own; what the passes share travels in the loop context, the camera and the camera's
 * pass context.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthAndReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ImageFilterChain.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

void ForwardRenderLoopPasses::DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, ForwardLoopMode mode, uint32_t flags)
{
    // A mode other than the opaque one is drawn as transparent. An opaque loop that does not
    // follow the deferred path is the first pass, which clears the camera's target; the other
    // loops keep its contents.
    const bool opaque = mode == kForwardLoopOpaque;
    const bool afterDeferred = (flags & kForwardLoopAfterDeferred) != 0;
    ::DoForwardShaderRenderLoop(context, objects, context.cullResults, opaque, afterDeferred, opaque && !afterDeferred, flags);
}

// The free function takes the same arguments, so without the leading :: this method would call
// itself without end.
void ForwardRenderLoopPasses::DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers)
{
    ::DoDeferredRenderLoop(context, objects, leftovers);
}

void ForwardRenderLoopPasses::DoLegacyDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                                                         dynamic_array<RenderObjectData>& leftovers)
{
    ::DoLegacyDeferredRenderLoop(context, objects, leftovers);
}

void ForwardRenderLoopPasses::RenderDepthPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects)
{
    // The shared data is dereferenced in the call, so without it the pass is skipped silently.
    if (context.sharedRenderData != nullptr)
        ::RenderDepthPassForObjects(objects, *context.sharedRenderData, ReplacementSelection(), false, GetCameraPassContext());
}

void ForwardRenderLoopPasses::RenderDepthNormalsPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects)
{
    const Shader* shader = GetEnabledBuiltinShader(kBuiltinShaderDepthNormals);
    if (shader != nullptr && context.sharedRenderData != nullptr)
        ::RenderReplacementPassForObjects(objects, *context.sharedRenderData, shader, kShaderTagRenderType, GetCameraPassContext());
}

void ForwardRenderLoopPasses::RenderCameraMotionVectors(RenderLoopContext& context, CullResults&)
{
    ::RenderCameraMotionVectors(context);
}

void ForwardRenderLoopPasses::RenderImageEffects(Camera& camera, bool opaqueOnly)
{
    // Rendering goes on in the target the chain leaves.
    if (opaqueOnly)
        camera.SetCurrentTargetTexture(::RenderOpaqueImageEffects(camera));
    else
        camera.SetCurrentTargetTexture(::RenderImageEffects(camera));
}

ForwardRenderLoopPasses& GetForwardRenderLoopPasses()
{
    // Built on the first call and shared by later callers; the language makes that first
    // initialisation thread-safe.
    static ForwardRenderLoopPasses s_Passes;
    return s_Passes;
}
